// kvrestore on a desktop of the test's own, driven by keys: a gzip file handed to it
// (as a file manager does) opens the window with that file picked, Restore writes it
// back, and Quit writes the settings.
#include "restore-program/restore_command_line.h"
#include "restore-program/restore_settings.h"
#include "tests/e2e/korvane_desktop.h"

namespace {

class KvRestoreWindow : public KorvaneDesktop {
 protected:
  void Keys(QProcess& p, const QString& display, const QStringList& keys) {
    for (const QString& key : keys) {
      XdoTool(display, {"key", key});
      p.waitForFinished(200);
    }
  }
};

TEST_F(KvRestoreWindow, AGzipFileHandedToItIsRestoredByKeys) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  WriteFile(Path("bak/a.txt"), "the text of a\n");
  ASSERT_TRUE(QProcess::execute("gzip", {"-N", Path("bak/a.txt")}) == 0);
  QDir().mkpath(Path("out"));
  // The destination comes from the settings, as a user left it.
  WriteFile(Path("config/Korvane6/KvRestore.ini"),
            ("[Config]\nTarget=" + Path("out") + "\n").toUtf8());
  QProcess kvrestore;
  kvrestore.setProcessEnvironment(Desktop(display));
  kvrestore.start(QStringLiteral(KVRESTORE_EXE), {Path("bak/a.txt.gz")});
  ASSERT_TRUE(kvrestore.waitForStarted());
  const QString window = FindWindow(kvrestore, display, "Restore files from backup");
  ASSERT_FALSE(window.isEmpty()) << kvrestore.readAllStandardError().toStdString();
  Focus(kvrestore, display, window);
  // Restore: the file picked on the command line comes back unpacked.
  for (int round = 0; round < 50 && !QFileInfo::exists(Path("out/a.txt")); ++round) {
    if (round % 10 == 0) Keys(kvrestore, display, {"alt+r"});
    kvrestore.waitForFinished(100);
  }
  EXPECT_EQ(ReadFile(Path("out/a.txt")), "the text of a\n");
  // The summary box goes with Enter; then Quit.
  for (int round = 0; round < 30 && kvrestore.state() == QProcess::Running; ++round) {
    const QStringList windows =
        XdoTool(display, {"search", "--onlyvisible", "--name", "Restore files"})
            .split('\n', Qt::SkipEmptyParts);
    QString top = window;  // the summary box while it is there, else the window
    for (const QString& w : windows)
      if (w != window) top = w;
    XdoTool(display, {"windowfocus", "--sync", top});
    Keys(kvrestore, display, {top == window ? "alt+q" : "Return"});
  }
  EXPECT_EQ(Finish(kvrestore), 0) << kvrestore.readAllStandardError().toStdString();
  const TRestoreSettings settings = ReadRestoreSettingsFile(
      Path("config/Korvane6/KvRestore.ini"), QString(), Path("home"), QDate::currentDate());
  EXPECT_EQ(settings.Mode, kSourceSelectedFiles);
  EXPECT_EQ(settings.Source, Path("bak"));
  EXPECT_EQ(settings.Target, Path("out"));
}

}  // namespace
