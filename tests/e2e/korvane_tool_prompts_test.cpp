// korvane -restore and -clean with -prompt on a desktop run the task at once and ask in
// windows, answered by keys typed with xdotool: the confirmation list, the password of
// encrypted backups (a wrong one first, then Skip and Stop), and a clean-up's list with
// a folder unticked. Without a display the same starts ask nobody: a prompting start
// writes and deletes nothing and fails, a quiet one does what the task says.
#include <QDir>
#include <QDirIterator>

#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "tests/e2e/korvane_desktop.h"

namespace {

class KorvaneToolPrompts : public KorvaneDesktop {
 protected:
  // The encrypted backup of plain/<name> as bk/<name>.enc or .gze (compressed).
  void WriteEncrypted(const QString& name, const QString& ext) {
    WriteFile(Path("plain/" + name), QByteArray(70000, 'x') + name.toUtf8());
    QDir().mkpath(Path("bk"));
    TEncryption crypt("secret", 3, 4096);
    const TCopyOptions options =
        ext == ".gze" ? TCopyOptions{TCopyOption::coCompress} : TCopyOptions{};
    TWinCopyThread copy(Path("plain/" + name), Path("bk/" + name + ext), &crypt, options, 4096);
    copy.Start();
    ASSERT_TRUE(copy.WaitFor(600000));
    ASSERT_EQ(copy.ErrorCode(), 0u);
  }
  QString RestoreTask() {
    WriteFile(Path("r.rsj"),
              ("[Restore]\nSource=" + Path("bk") + "\nDestDir=" + Path("out") +
               "\nOrigin=0\nOverwrite=0\nLogFile=3\nLogName=" + Path("rlog.txt") + "\n")
                  .toUtf8());
    return Path("r.rsj");
  }
  QString CleanupTask() {
    WriteFile(Path("c.cuj"),
              ("[Cleanup]\nDirectory=" + Path("bk") +
               "\nMode=0\nTimeCount=1\nLogFile=3\nLogName=" + Path("clog.txt") + "\n")
                  .toUtf8());
    return Path("c.cuj");
  }
  void CleanupFiles() {
    for (const char* f : {"bk/a.txt", "bk/sub/b.txt", "bk/sub/c.txt"}) WriteFile(Path(f), f);
  }
  QStringList FilesBelow(const QString& rel) const {
    QStringList files;
    QDirIterator it(Path(rel), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next().mid(Path(rel).size() + 1);
    files.sort();
    return files;
  }

  // Types keys into the focused window, with a pause for the toolkit after each.
  void Keys(QProcess& korvane, const QString& display, const QStringList& keys) {
    for (const QString& key : keys) {
      if (korvane.state() != QProcess::Running) return;
      XdoTool(display, {"key", key});
      korvane.waitForFinished(200);
    }
  }
  // Finds the window titled pattern, gives it the focus, types keys (text first when
  // given) and waits until that window is gone; false when korvane ended first.
  bool Answer(QProcess& korvane, const QString& display, const QString& pattern,
              const QStringList& keys, const QString& text = QString()) {
    const QString window = FindWindow(korvane, display, pattern);
    if (window.isEmpty()) return false;
    Focus(korvane, display, window);
    if (!text.isEmpty()) XdoTool(display, {"type", "--delay", "10", text});
    Keys(korvane, display, keys);
    for (int round = 0; round < 100 && korvane.state() == QProcess::Running; ++round) {
      if (!XdoTool(display, {"search", "--onlyvisible", "--name", pattern})
               .split('\n')
               .contains(window))
        return true;
      korvane.waitForFinished(100);
    }
    return korvane.state() == QProcess::Running;
  }
  // Closes every window korvane still shows (the final state, a last message) with
  // Return until it ends; its exit code.
  int CloseAll(QProcess& korvane, const QString& display) {
    for (int round = 0; round < 100 && korvane.state() == QProcess::Running; ++round) {
      const QString window = XdoTool(display, {"search", "--onlyvisible", "--pid",
                                               QString::number(korvane.processId())})
                                 .section('\n', 0, 0);
      if (!window.isEmpty()) {
        XdoTool(display, {"windowfocus", "--sync", window});
        Keys(korvane, display, {"Return"});
      }
      korvane.waitForFinished(200);
    }
    if (korvane.state() == QProcess::Running) {
      QStringList names;
      for (const QString& w : XdoTool(display, {"search", "--onlyvisible", "--pid",
                                                QString::number(korvane.processId())})
                                  .split('\n'))
        names << XdoTool(display, {"getwindowname", w});
      ADD_FAILURE() << "still open: " << names.join(" | ").toStdString();
      korvane.kill();
    }
    return Finish(korvane);
  }
};

TEST_F(KorvaneToolPrompts, AnEncryptedRestoreAsksAgainAfterAWrongPasswordAndRestoresEqualFiles) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  WriteEncrypted("a.txt", ".enc");
  WriteEncrypted("b.txt", ".gze");
  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {"-restore", "-prompt:wait", RestoreTask()});
  ASSERT_TRUE(Answer(korvane, display, "Restore files \\[", {"alt+y"}))
      << korvane.readAllStandardError().toStdString();
  ASSERT_TRUE(Answer(korvane, display, "Restore files from backup", {"Return"}, "wrong"));
  // Refused: asked again, and the right one restores both files.
  ASSERT_TRUE(Answer(korvane, display, "Restore files from backup", {"Return"}, "secret"));
  EXPECT_EQ(CloseAll(korvane, display), 0) << ReadFile(Path("rlog.txt")).toStdString();
  for (const char* file : {"a.txt", "b.txt"})
    EXPECT_EQ(QProcess::execute("/usr/bin/cmp", {"-s", Path("plain/") + file, Path("out/") + file}),
              0)
        << file;
}

TEST_F(KorvaneToolPrompts, SkipLeavesAFileOutAndStopEndsTheRestoreWithFive) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  WriteEncrypted("a.txt", ".enc");
  WriteEncrypted("b.txt", ".enc");
  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {"-restore", "-prompt:wait", RestoreTask()});
  ASSERT_TRUE(Answer(korvane, display, "Restore files \\[", {"alt+y"}))
      << korvane.readAllStandardError().toStdString();
  ASSERT_TRUE(Answer(korvane, display, "Restore files from backup", {"alt+s"}));
  ASSERT_TRUE(Answer(korvane, display, "Restore files from backup", {"Escape"}));
  EXPECT_EQ(CloseAll(korvane, display), 5);
  EXPECT_EQ(FilesBelow("out"), QStringList());
  EXPECT_TRUE(ReadFile(Path("rlog.txt")).contains("Status: Canceled by user"))
      << ReadFile(Path("rlog.txt")).toStdString();
}

TEST_F(KorvaneToolPrompts, ACleanUpWithAFolderUntickedDeletesOnlyTheTickedFiles) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  CleanupFiles();
  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {"-clean", "-prompt:wait", CleanupTask()});
  // "File" of the search, Tab into the folder tree, down to "sub", Space unticks it.
  ASSERT_TRUE(
      Answer(korvane, display, "Delete files \\[", {"alt+l", "Tab", "Down", "space", "alt+y"}))
      << korvane.readAllStandardError().toStdString();
  EXPECT_EQ(CloseAll(korvane, display), 0) << ReadFile(Path("clog.txt")).toStdString();
  EXPECT_EQ(FilesBelow("bk"), (QStringList{"sub/b.txt", "sub/c.txt"}));
}

TEST_F(KorvaneToolPrompts, ACleanUpAnsweredNoDeletesNothing) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  CleanupFiles();
  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {"-clean", "-prompt:wait", CleanupTask()});
  ASSERT_TRUE(Answer(korvane, display, "Delete files \\[", {"alt+n"}))
      << korvane.readAllStandardError().toStdString();
  EXPECT_EQ(CloseAll(korvane, display), 0);
  EXPECT_EQ(FilesBelow("bk"), (QStringList{"a.txt", "sub/b.txt", "sub/c.txt"}));
  EXPECT_TRUE(ReadFile(Path("clog.txt")).contains("Canceled by user"));
}

// Without a display nobody can be asked: a prompting start writes and deletes nothing
// and fails; the quiet starts restore and delete as before.
TEST_F(KorvaneToolPrompts, WithoutADisplayOnlyTheQuietStartsAct) {
  WriteFile(Path("bk/a.txt"), "a");
  WriteFile(Path("bk/sub/b.txt"), "b");
  const QProcessEnvironment env = OnDisplay(Environment(), QString());
  const auto run = [&](const QStringList& args) {
    QProcess p;
    StartKorvane(p, env, args);
    return Finish(p);
  };
  EXPECT_EQ(run({"-restore", "-prompt:wait", RestoreTask()}), 4);
  EXPECT_EQ(FilesBelow("out"), QStringList());
  EXPECT_EQ(run({"-clean", "-prompt:wait", CleanupTask()}), 4);
  EXPECT_EQ(FilesBelow("bk"), (QStringList{"a.txt", "sub/b.txt"}));
  EXPECT_EQ(run({"-restore", "-prompt:quiet", RestoreTask()}), 0);
  EXPECT_EQ(FilesBelow("out"), (QStringList{"a.txt", "sub/b.txt"}));
  EXPECT_EQ(run({"-clean", "-prompt:quiet", CleanupTask()}), 0);
  EXPECT_EQ(FilesBelow("bk"), QStringList());
}

}  // namespace
