// kvrestore on a desktop of the test's own, driven by keys: a gzip file handed to it
// (as a file manager does) opens the window with that file picked, Restore writes it
// back, and Quit writes the settings; "-zip" with an archive of 10^5 members lists them
// all.
#include "platform/testing/python_runner.h"
#include "restore-program/restore_command_line.h"
#include "restore-program/restore_settings.h"
#include "tests/e2e/korvane_desktop.h"

namespace {

class KvRestoreWindow : public KorvaneDesktop {
 protected:
  // The window of the program other than main whose title matches pattern (a message
  // box titled with the window's caption), waiting while it runs; empty when it ended.
  QString OtherWindow(QProcess& p, const QString& display, const QString& pattern,
                      const QString& main) {
    while (p.state() == QProcess::Running) {
      for (const QString& w : XdoTool(display, {"search", "--onlyvisible", "--name", pattern})
                                  .split('\n', Qt::SkipEmptyParts))
        if (w != main) return w;
      p.waitForFinished(200);
    }
    return QString();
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
  // The title names the page and the version once, with nothing added to it.
  const QString title = XdoTool(display, {"getwindowname", window});
  EXPECT_TRUE(QRegularExpression("^Restore files from backup - \\d+-bit \\([^)]*\\)$")
                  .match(title)
                  .hasMatch())
      << title.toStdString();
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

// An archive of 10^5 members in 1000 folders, written by Python's zipfile (Zip64 for the
// count): kvrestore lists it on its start, and Restore of everything takes up each
// member. Every destination file exists already, so that "Never" leaves them all as they
// are: the run log names each member once, and nothing is written.
TEST_F(KvRestoreWindow, AnArchiveOfATenthOfAMillionMembersIsListedWhole) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  constexpr int kMembers = 100000;
  const TPythonResult made = RunPython(R"(
import os, sys, zipfile
archive, out, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
with zipfile.ZipFile(archive, 'w') as z:
    for i in range(n):
        folder = 'd%03d' % (i // 100)
        if i % 100 == 0:
            os.makedirs(os.path.join(out, folder))
        name = '%s/f%06d.txt' % (folder, i)
        z.writestr(name, 'member %d\n' % i)
        os.close(os.open(os.path.join(out, name), os.O_CREAT | os.O_WRONLY, 0o644))
)",
                                       {Path("big.zip"), Path("out"), QString::number(kMembers)});
  ASSERT_TRUE(made.ok()) << made.err.toStdString();
  WriteFile(Path("config/Korvane6/KvRestore.ini"),
            ("[Config]\nTarget=" + Path("out") + "\n").toUtf8());
  QProcess kvrestore;
  kvrestore.setProcessEnvironment(Desktop(display));
  kvrestore.start(QStringLiteral(KVRESTORE_EXE), {"-zip", Path("big.zip")});
  ASSERT_TRUE(kvrestore.waitForStarted());
  const QString window = FindWindow(kvrestore, display, "Restore files from zip archive");
  ASSERT_FALSE(window.isEmpty()) << kvrestore.readAllStandardError().toStdString();
  // The listing runs behind its status window, the main window disabled meanwhile.
  kvrestore.waitForFinished(500);
  while (kvrestore.state() == QProcess::Running &&
         !XdoTool(display, {"search", "--onlyvisible", "--name", "Scanning zip archive"}).isEmpty())
    kvrestore.waitForFinished(200);
  Focus(kvrestore, display, window);
  Keys(kvrestore, display, {"ctrl+a", "alt+r"});
  // The summary ("No files copied") once the run has passed every member.
  const QString summary = OtherWindow(kvrestore, display, "Restore files from zip archive", window);
  ASSERT_FALSE(summary.isEmpty()) << kvrestore.readAllStandardError().toStdString();
  XdoTool(display, {"windowfocus", "--sync", summary});
  Keys(kvrestore, display, {"Return"});
  Focus(kvrestore, display, window);
  Keys(kvrestore, display, {"alt+q"});
  EXPECT_EQ(Finish(kvrestore), 0) << kvrestore.readAllStandardError().toStdString();

  const TPythonResult log = RunPython(R"(
import sys
names, kept = set(), 0
for line in open(sys.argv[1], encoding='utf-8', errors='replace'):
    if 'Restore: ' in line:
        names.add(line.split('Restore: ', 1)[1].split(' to ', 1)[0].split(':')[-1].strip())
    kept += 'An existing file was not overwritten' in line
print(len(names), kept, min(names), max(names))
)",
                                      {Path("config/Korvane6/KvRestore.log")});
  ASSERT_TRUE(log.ok()) << log.err.toStdString();
  EXPECT_EQ(log.out.trimmed(),
            QStringLiteral("%1 %1 d000/f000000.txt d999/f099999.txt").arg(kMembers));
}

}  // namespace
