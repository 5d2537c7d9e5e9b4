/*
 * Checks the key table and the help topics without opening a window. The first test runs one table
 * of key, modifiers and entry kind through EditorKeyTarget and compares the whole target,
 * including keys that must stay unhandled. The second calls EditorHelpTopic with arguments that
 * compete with each other, to show which of them wins. A new shortcut needs a row here as well as
 * a case in the key functions.
 */
#include "editor/editor_keys.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

using A = TEditorKeyAction;
// Names for the flags, so that a row reads as "kCtrl, !kShift" rather than as a run of bare true
// and false.
constexpr bool kCtrl = true, kShift = true, kTypes = true;

TEST(EditorKeys, EveryKeyOfTheWindowHasItsPagesAndAction) {
  // Y appears twice under each modifier combination because it is the key whose result depends on
  // typesShown. An empty target at the end of a row expects Handled false, all pages -1 and no
  // action.
  const struct {
    int key;
    bool ctrl, shift, types;
    TEditorKeyTarget target;
  } cases[] = {
      {Qt::Key_A,
       kCtrl,
       kShift,
       kTypes,
       {true, kPageDirectories, kSelSubdirs, -1, A::ApplyFolderFilters}},
      {Qt::Key_B,
       kCtrl,
       kShift,
       kTypes,
       {true, kPageDirectories, kSelSubdirs, -1, A::ShowAllFiles}},
      {Qt::Key_D,
       kCtrl,
       kShift,
       kTypes,
       {true, kPageDirectories, kSelSubdirs, -1, A::EditFolderFilters}},
      {Qt::Key_F,
       kCtrl,
       kShift,
       kTypes,
       {true, kPageDirectories, kSelFiles, -1, A::FileNameFilter}},
      {Qt::Key_Y,
       kCtrl,
       kShift,
       kTypes,
       {true, kPageDirectories, kSelTypes, kToolTypes, A::TypeFilter}},
      // A single-files entry has no "Types" page: only the directories page shows.
      {Qt::Key_Y, kCtrl, kShift, !kTypes, {true, kPageDirectories, -1, -1, A::None}},
      {Qt::Key_B,
       kCtrl,
       !kShift,
       kTypes,
       {true, kPageDirectories, kSelSubdirs, -1, A::FocusSourceList}},
      {Qt::Key_D,
       kCtrl,
       !kShift,
       kTypes,
       {true, kPageDirectories, kSelSubdirs, kToolDirs, A::AddDirectory}},
      {Qt::Key_F,
       kCtrl,
       !kShift,
       kTypes,
       {true, kPageDirectories, kSelFiles, -1, A::ShowFileSelection}},
      {Qt::Key_O, kCtrl, !kShift, kTypes, {true, kPageOptions, -1, -1, A::FocusSyncGroup}},
      {Qt::Key_S, kCtrl, !kShift, kTypes, {true, kPageSettings, -1, -1, A::FocusMethodGroup}},
      {Qt::Key_T,
       kCtrl,
       !kShift,
       kTypes,
       {true, kPageDirectories, -1, kToolDirs, A::SelectDestination}},
      {Qt::Key_U,
       kCtrl,
       !kShift,
       kTypes,
       {true, kPageDirectories, kSelSubdirs, -1, A::FocusSubdirMode}},
      {Qt::Key_Y,
       kCtrl,
       !kShift,
       kTypes,
       {true, kPageDirectories, kSelTypes, kToolTypes, A::ShowTypeList}},
      {Qt::Key_Y, kCtrl, !kShift, !kTypes, {true, -1, -1, -1, A::None}},
      {Qt::Key_F2, !kCtrl, !kShift, kTypes, {true, -1, -1, -1, A::HelpOverview}},
      {Qt::Key_F5, !kCtrl, !kShift, kTypes, {true, -1, -1, -1, A::UpdateView}},
      {Qt::Key_F10, !kCtrl, !kShift, kTypes, {true, -1, -1, -1, A::MainMenu}},
      {Qt::Key_F11, !kCtrl, !kShift, kTypes, {true, -1, -1, -1, A::ShowHint}},
      {Qt::Key_F12, !kCtrl, !kShift, kTypes, {true, -1, -1, -1, A::NavigationMenu}},
      // Keys the Part does not name stay with the focused control.
      {Qt::Key_C, kCtrl, !kShift, kTypes, {}},
      {Qt::Key_O, kCtrl, kShift, kTypes, {}},
      {Qt::Key_F5, !kCtrl, kShift, kTypes, {}},
      {Qt::Key_B, !kCtrl, !kShift, kTypes, {}},
  };
  for (const auto& c : cases) {
    // Names the key code and modifiers of the failing row. The entry kind is not printed, so the
    // two Y rows of a combination are told apart by the expected target.
    SCOPED_TRACE(testing::Message()
                 << c.key << (c.ctrl ? " ctrl" : "") << (c.shift ? " shift" : ""));
    // The defaulted equality compares all five fields, so a wrong page fails the row even when the
    // action is right.
    EXPECT_EQ(EditorKeyTarget(c.key, c.ctrl, c.shift, c.types), c.target);
  }
}

TEST(EditorKeys, TheHelpTopicFollowsPageTabAndDestination) {
  // A focused tab and an FTP destination are both given here, and the settings page still wins
  // over them.
  EXPECT_EQ(EditorHelpTopic(kPageSettings, kSelTypes, true), "kv-settings.html");
  EXPECT_EQ(EditorHelpTopic(kPageOptions, -1, false), "kv-options.html");
  EXPECT_EQ(EditorHelpTopic(kPageDirectories, kSelTypes, false), "kv-selections.html#types");
  // The focused tab wins over the FTP destination; only with -1, as in the last two checks, does
  // the destination choose the topic.
  EXPECT_EQ(EditorHelpTopic(kPageDirectories, kSelFiles, true), "kv-selections.html#filesel");
  EXPECT_EQ(EditorHelpTopic(kPageDirectories, kSelSubdirs, false), "kv-selections.html#subdir");
  EXPECT_EQ(EditorHelpTopic(kPageDirectories, -1, true), "kv-task.html#ftp");
  EXPECT_EQ(EditorHelpTopic(kPageDirectories, -1, false), "kv-task.html#budialog");
}

}  // namespace
