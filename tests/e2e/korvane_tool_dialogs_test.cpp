// korvane -restore and -clean with a task file on a desktop open the task in its
// dialog; a user types the task in with the keyboard, saves it and starts it, and the
// run's windows are answered by keys: files come back equal to the backup's source,
// and a clean-up whose confirmation list is answered "No" deletes nothing.
#include "tests/e2e/korvane_desktop.h"

namespace {

class KorvaneToolDialogs : public KorvaneDesktop {
 protected:
  void SetUp() override {
    KorvaneDesktop::SetUp();
    WriteFile(Path("src/a.txt"), QByteArray(200000, 'a'));
    WriteFile(Path("src/sub/b.txt"), "bee\n");
    // The backup: the source's files in one folder, as plain copies.
    ASSERT_EQ(
        Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})),
        0)
        << m_output.toStdString();
  }

  // Types keys into korvane's focused window, each pressed rounds times with a pause
  // for the toolkit between (an accelerator works only once the window is active).
  void Keys(QProcess& korvane, const QString& display, const QStringList& keys, int rounds = 1) {
    for (const QString& key : keys)
      for (int round = 0; round < rounds && korvane.state() == QProcess::Running; ++round) {
        XdoTool(display, {"key", key});
        korvane.waitForFinished(200);
      }
  }
  void Type(QProcess& korvane, const QString& display, const QString& text) {
    XdoTool(display, {"type", "--delay", "10", text});
    korvane.waitForFinished(200);
  }
  // Closes the window titled pattern with keys, giving it the focus each round (a window
  // that closed leaves the focus nowhere), until it is gone; at most a few rounds.
  void CloseDialog(QProcess& korvane, const QString& display, const QString& pattern,
                   const QStringList& keys) {
    for (int round = 0; round < 20 && korvane.state() == QProcess::Running; ++round) {
      const QString window =
          XdoTool(display, {"search", "--onlyvisible", "--name", pattern}).section('\n', 0, 0);
      if (window.isEmpty()) return;
      XdoTool(display, {"windowfocus", "--sync", window});
      Keys(korvane, display, keys);
    }
  }
  // Finds the window titled pattern and gives it the focus; false when korvane ended.
  bool FocusWindow(QProcess& korvane, const QString& display, const QString& pattern) {
    const QString window = FindWindow(korvane, display, pattern);
    if (window.isEmpty()) return false;
    Focus(korvane, display, window);
    return true;
  }
};

TEST_F(KorvaneToolDialogs, ARestoreTypedIntoItsDialogIsSavedAndBringsTheFilesBack) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString task = Path("r.rsj");
  WriteFile(task, QByteArray());  // a task with nothing in it yet
  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {"-restore", task});
  ASSERT_TRUE(FocusWindow(korvane, display, "Restore files from backup"))
      << korvane.readAllStandardError().toStdString();
  // The source: "Local or network directory", then its folder field.
  Keys(korvane, display, {"alt+l"}, 8);
  Keys(korvane, display, {"Tab", "ctrl+a"});
  Type(korvane, display, Path("dest"));
  // "Selected directory", then its folder field.
  Keys(korvane, display, {"alt+r"}, 3);
  Keys(korvane, display, {"Tab", "ctrl+a"});
  Type(korvane, display, Path("out"));
  Keys(korvane, display, {"alt+s", "Return"});
  // The confirmation list: "Yes"; the final state: "Done"; the dialog: closed.
  ASSERT_TRUE(FocusWindow(korvane, display, "Restore files \\["))
      << korvane.readAllStandardError().toStdString();
  Keys(korvane, display, {"alt+y"});
  ASSERT_TRUE(FocusWindow(korvane, display, "=> .*r.rsj"));
  // The final state closes with Escape; a key that reaches the dialog instead closes it.
  CloseDialog(korvane, display, "=> .*r.rsj", {"Escape"});
  CloseDialog(korvane, display, "Restore files from backup", {"Escape"});
  EXPECT_EQ(Finish(korvane), 0) << korvane.readAllStandardError().toStdString();

  for (const char* file : {"a.txt", "sub/b.txt"})
    EXPECT_EQ(QProcess::execute("/usr/bin/cmp", {"-s", Path("src/") + file, Path("out/") + file}),
              0)
        << file;
  const QString saved =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(ReadFile(task).constData() + 2),
                         (ReadFile(task).size() - 2) / 2);
  EXPECT_TRUE(saved.contains("Source=" + Path("dest"))) << saved.toStdString();
  EXPECT_TRUE(saved.contains("DestDir=" + Path("out"))) << saved.toStdString();
}

TEST_F(KorvaneToolDialogs, ACleanUpAnsweredNoInItsConfirmationListDeletesNothing) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString task = Path("c.cuj");
  WriteFile(task, "[Cleanup]\nMode=0\nTimeCount=1\nLogFile=3\nLogName=" +
                      Path("clog.txt").toUtf8() + "\n");
  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {"-clean", task});
  ASSERT_TRUE(FocusWindow(korvane, display, "Clean up backup directory"))
      << korvane.readAllStandardError().toStdString();
  Keys(korvane, display, {"alt+l"}, 8);
  Keys(korvane, display, {"Tab", "ctrl+a"});
  Type(korvane, display, Path("dest"));
  Keys(korvane, display, {"Return"});
  ASSERT_TRUE(FocusWindow(korvane, display, "Delete .*\\["));
  Keys(korvane, display, {"alt+n"});
  // The changed task is not kept: closing asks, and "No" drops the change.
  CloseDialog(korvane, display, "Clean up backup directory", {"Escape", "alt+n"});
  EXPECT_EQ(Finish(korvane), 0) << korvane.readAllStandardError().toStdString();
  EXPECT_TRUE(QFile::exists(Path("dest/a.txt")));
  EXPECT_TRUE(QFile::exists(Path("dest/sub/b.txt")));
  EXPECT_TRUE(ReadFile(Path("clog.txt")).contains("Canceled by user"))
      << ReadFile(Path("clog.txt")).toStdString();
}

}  // namespace
