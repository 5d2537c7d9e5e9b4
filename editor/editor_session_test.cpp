/*
 * Tests the session's captions, its loading and its handling of alternate streams on real task
 * files in the fixture's folder. The tests edit the shared draft, save it with TTaskFile and let
 * InitTask read it back into the same draft, so a value seen afterwards has gone through the file
 * and the normalising.
 */
#include "editor/editor_session.h"

#include <gtest/gtest.h>

#include "editor/testing/editor_fixture.h"

namespace {

class EditorSessionTest : public TEditorFixture {};

}  // namespace

TEST_F(EditorSessionTest, CaptionsByKind) {
  EXPECT_TRUE(TEditorSession::WindowCaption().endsWith(" - Configure backup task"));
  session.ACaptType = TACaptionType::ctNew;
  EXPECT_EQ(session.TaskCaption(), (TTaskCaption{"New backup task", "New backup task"}));
  session.ActTaskName = "/home/u/tasks/Daily.buj";
  session.ACaptType = TACaptionType::ctNewTask;
  EXPECT_EQ(session.TaskCaption(),
            (TTaskCaption{"New task: Daily", "New task: /home/u/tasks/Daily.buj"}));
  session.ACaptType = TACaptionType::ctBuTask;
  // The quotes group a field of the comma text and are gone from the hint; the label gets " (S)"
  // but not the note.
  task.TaskNote = "\"first line\",second";
  task.SyncMode = 1;
  EXPECT_EQ(session.TaskCaption(),
            (TTaskCaption{"Backup task: Daily (S)",
                          "Backup task: /home/u/tasks/Daily.buj\r\nfirst line\r\nsecond"}));
}

TEST_F(EditorSessionTest, InitTaskLoadsAnExistingFileElseDefaults) {
  // The file does not exist yet, so the first call must set defaults although a name is given.
  session.ActTaskName = dir.filePath("Weekly.buj");
  EXPECT_FALSE(session.InitTask());
  EXPECT_EQ(session.ACaptType, TACaptionType::ctNewTask);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esNew);

  AddSources(task, 2);
  task.DestMode = 6;
  task.ClearDest = true;  // without archive boxes: shown as update
  task.SetBackupModeIndex(0);
  ASSERT_TRUE(TTaskFile(task, services).SaveTask(session.ActTaskName));
  // A leftover index from an earlier task, which InitTask must reset to -1.
  session.LastIndex = 1;
  EXPECT_TRUE(session.InitTask());
  EXPECT_EQ(session.ACaptType, TACaptionType::ctBuTask);
  // Must hold although InitTask normalises the draft after loading it.
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
  EXPECT_EQ(session.LastIndex, -1);
  EXPECT_EQ(task.Dirs.size(), 2u);
  EXPECT_EQ(session.ZipLayout, 6);
  EXPECT_FALSE(session.SaveEnabled());

  // Without a name the two sources loaded before must be gone as well.
  session.ActTaskName.clear();
  EXPECT_FALSE(session.InitTask());
  EXPECT_EQ(session.ACaptType, TACaptionType::ctNew);
  EXPECT_TRUE(task.Dirs.empty());
  EXPECT_TRUE(session.SaveEnabled());
}

TEST_F(EditorSessionTest, OpeningKeepsAlternateStreamsWhereTheDestinationKeepsThem) {
  const QString keeps = dir.filePath("keeps"), plain = dir.filePath("plain");
  // Stands in for the file system query: only the folder "keeps" holds alternate streams.
  session.Env().KeepsAltStreams = [keeps](const QString& folder) { return folder == keeps; };
  session.ActTaskName = dir.filePath("Streams.buj");
  AddSources(task, 1);
  task.CopyAltStreams = true;
  for (const QString& dest : {keeps, plain}) {
    task.Destination = dest;
    // InitTask loads into this same draft and may clear the flag, so each round sets it again
    // before saving.
    task.CopyAltStreams = true;
    ASSERT_TRUE(TTaskFile(task, services).SaveTask(session.ActTaskName));
    ASSERT_TRUE(session.InitTask());
    EXPECT_EQ(task.CopyAltStreams, dest == keeps) << dest.toStdString();
  }
}
