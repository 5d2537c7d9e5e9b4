// Tasks made by a scripted editing session, as the editor's window will drive it, run
// by korvane -force; and korvane -edit where no window can open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "editor/destination_controls.h"
#include "editor/source_entries.h"
#include "editor/task_file_flows.h"
#include "editor/testing/recording_editor_host.h"
#include "editor/testing/recording_editor_ui.h"
#include "korvane_run.h"
#include "platform/testing/python_runner.h"
#include "task/testing/fake_task_services.h"
#include "tests/e2e/ftp_peer.h"

namespace {

// Drives the editor's task logic without a window and checks the saved tasks by what korvane does
// with them. The flows, source entries and destination controls all work on one session, which
// holds the task. Dialogs are answered from a queue: a test calls ui.Expect before the step that
// opens the dialog, in the order the dialogs will appear. MakeTask builds and saves a task through
// those steps, and most tests then pass its file to the program and look at the results on disk.
class EditorScript : public KorvaneRun {
 protected:
  void SetUp() override {
    KorvaneRun::SetUp();
    QDir().mkpath(Path("tasks"));
    WriteFile(Path("src/one/a.txt"), "first file\n");
    WriteFile(Path("src/one/deep/b.bin"), QByteArray(70000, 'b'));
    WriteFile(Path("src/two/c.txt"), "third file\n");
    // flows is declared before sources, so it cannot get it in its constructor and is linked here.
    flows.Sources = &sources;
    session.Shown = true;
  }

  // The steps of a user who makes a new task: destination, two folders, a layout,
  // save under name. The file written.
  QString MakeTask(int layout, const QString& name) {
    EXPECT_EQ(flows.StartNewTask(QString(), false, {}), TWizardResult::mrNo);
    ui.Expect({"Folder", {}, {}, true, Path("dest")});
    EXPECT_TRUE(dest.BtnDirClick());
    // The results are positions in the task's folder list, so this needs a task without folders:
    // src/one becomes 0 and src/two becomes 1.
    EXPECT_EQ(sources.AddDirEntry(Path("src/one"), false), 0);
    EXPECT_EQ(sources.AddDirEntry(Path("src/two"), false), 1);
    // The layout is written straight into the task, past the controls, so the session has to be
    // told of the change by hand.
    task.DestMode = layout;
    session.SetEditStatus(TEditStatus::esChanged);
    // The dialog's answer has no extension; saving adds it, so "full" ends up as tasks/full.buj.
    ui.Expect({"SaveFile", {}, {}, true, Path("tasks/" + name)});
    EXPECT_TRUE(flows.SaveTaskItemClick());
    EXPECT_TRUE(ui.Exhausted());
    return Path("tasks/" + name + ".buj");
  }

  bool Same(const QString& a, const QString& b) { return RunTool("cmp", {a, b}).ok(); }

  // Members are built in this order: session takes the task, ui and services above it, and the
  // later objects take session. Keep it when adding members.
  TFakeTaskServices services;
  TBackupTask task{45000};
  TRecordingEditorUi ui;
  TEditorSession session{task, ui, services};
  TRecordingEditorHost host{Path("tasks") + "/"};
  TTaskFileFlows flows{session, host};
  TSourceEntries sources{session};
  TDestinationControls dest{session, sources};
};

TEST_F(EditorScript, ANewTaskWithFullPathsRunsAndAnExportedTaskToo) {
  const QString file = MakeTask(1, "full");
  ASSERT_EQ(Korvane(file), 0) << m_output.toStdString();
  // Layout 1 repeats the whole source path below the destination. With a test root of /t,
  // /t/src/one/a.txt is expected at /t/dest/t/src/one/a.txt.
  for (const char* rel : {"one/a.txt", "one/deep/b.bin", "two/c.txt"})
    EXPECT_TRUE(Same(Path("src/") + rel, Path("dest") + Path("src/") + rel)) << rel;

  // Clears the first run's copies, so that whatever is found below was written by the exported
  // task.
  ASSERT_TRUE(QDir(Path("dest")).removeRecursively());
  // Answer "1" picks the second folder, src/two, which is why src/one must be missing after the
  // run.
  ui.Expect({"SelectList", {}, {}, true, "1"});
  ui.Expect({"SaveFile", {}, {}, true, Path("tasks/part.buj")});
  flows.ExportItemClick();
  // Exporting must not switch the session to the exported file.
  EXPECT_EQ(session.ActTaskName, file);
  ASSERT_EQ(Korvane(Path("tasks/part.buj")), 0) << m_output.toStdString();
  EXPECT_TRUE(Same(Path("src/two/c.txt"), Path("dest") + Path("src/two/c.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("dest") + Path("src/one")));
}

TEST_F(EditorScript, ANewTaskWithOneZipArchiveRuns) {
  const QString file = MakeTask(4, "zipped");
  ASSERT_EQ(Korvane(file), 0) << m_output.toStdString();
  const QStringList archives = QDir(Path("dest")).entryList({"*.zip"}, QDir::Files);
  ASSERT_EQ(archives.size(), 1) << archives.join(',').toStdString();
  const QString archive = Path("dest/" + archives[0]);
  EXPECT_TRUE(RunTool("unzip", {"-tq", archive}).ok());
  // Names are cut to their last part and folder entries skipped, so the check does not depend on
  // the paths stored in the archive. Both text files hold 10 characters and a newline, hence 11.
  const TPythonResult py = RunPython(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "print(sorted((n.split('/')[-1], len(z.read(n))) for n in z.namelist() if not "
      "n.endswith('/')))\n",
      {archive});
  ASSERT_TRUE(py.ok()) << py.err.toStdString();
  EXPECT_EQ(py.out.trimmed().toStdString(), "[('a.txt', 11), ('b.bin', 70000), ('c.txt', 11)]");
}

TEST_F(EditorScript, EditWithoutADisplaySaysSoAndLeavesTheTaskAlone) {
  const QString file = MakeTask(1, "kept");
  const QByteArray before = ReadFile(file);
  QProcess p;
  QProcessEnvironment env = Environment();
  // Both variables must go, as either one could still lead Qt to a display.
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KORVANE_EXE), {"-edit", file});
  // A program that waits for a window instead of giving up fails here after 60 seconds.
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 1);
  const QByteArray err = p.readAllStandardError();
  EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  EXPECT_TRUE(err.contains("task editor")) << err.toStdString();
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(EditorScript, RemovingAFolderDeletesItsBackupOnTheFtpServerOnlyAfterTheLogin) {
  TFtpPeerOptions options;
  options.root = Path("ftproot");
  QDir().mkpath(options.root);
  QDir().mkpath(Path("peer"));
  TFtpPeer peer(options, Path("peer"));
  ASSERT_TRUE(peer.ok()) << peer.error().toStdString();
  // The remote folder is the FTP directory, then the DriveId without its question mark, then the
  // full local path.
  const QString one = "/backup/Drv" + Path("src/one");
  const QString two = "/backup/Drv" + Path("src/two");
  WriteFile(options.root + one + "/a.txt", "x");
  WriteFile(options.root + one + "/deep/b.bin", "y");
  WriteFile(options.root + two + "/c.txt", "z");
  task.DriveId = "Drv?";
  ASSERT_EQ(sources.AddDirEntry(Path("src/one"), false), 0);
  ASSERT_EQ(sources.AddDirEntry(Path("src/two"), false), 1);
  task.BuFtp = true;
  task.FtpPar.Host = "127.0.0.1";
  task.FtpPar.Port = peer.port();
  task.FtpPar.Username = "user";
  task.FtpPar.Password = "wrong";
  task.FtpPar.Directory = "/backup";
  const TUiAnchor rem{"RemBtn", TAnchorCorner::TopLeft};

  session.ItemIndex = 0;
  ui.Expect({"RemoveDir", Path("src/one") + "|" + one, rem, true, {}, 2});
  ui.Expect({"Message", "Connection to FTP server failed"});
  // A failed login still removes the entry from the task, leaving one folder, but the server's
  // files stay.
  EXPECT_TRUE(sources.RemBtnClick());
  EXPECT_TRUE(QFileInfo::exists(options.root + one + "/deep/b.bin"));
  ASSERT_EQ(task.Dirs.size(), 1u);

  // src/two has moved up to 0, so the folder returns at 1. ItemIndex is not set again: the second
  // removal relies on this entry being the selected one.
  ASSERT_EQ(sources.AddDirEntry(Path("src/one"), false), 1);
  task.FtpPar.Password = "secret";
  ui.Expect({"RemoveDir", {}, rem, true, {}, 2});
  // The count covers subfolders too: a.txt and deep/b.bin.
  ui.Expect({"Message", "Directory was deleted: \"" + one + "\"\r\n2 files deleted"});
  EXPECT_TRUE(sources.RemBtnClick());
  EXPECT_TRUE(ui.Exhausted());
  // A separate FTP client confirms that only src/one went and that its neighbour kept its file.
  // Names are cut to the last part because a server may list full paths.
  const TPythonResult py = RunPython(
      "import ftplib, sys\n"
      "f = ftplib.FTP()\nf.connect('127.0.0.1', int(sys.argv[1]))\nf.login('user', 'secret')\n"
      "f.cwd(sys.argv[2])\nprint(sorted(n.split('/')[-1] for n in f.nlst()))\n"
      "f.cwd('two')\nprint(sorted(n.split('/')[-1] for n in f.nlst()))\nf.quit()\n",
      {QString::number(peer.port()), "/backup/Drv" + Path("src")});
  ASSERT_TRUE(py.ok()) << py.err.toStdString();
  EXPECT_EQ(py.out.toStdString(), "['two']\n['c.txt']\n");
}

}  // namespace
