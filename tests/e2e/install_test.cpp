// scripts/install and scripts/uninstall as a user runs them, with this build and a
// prefix, home and XDG folders in a scratch folder: the programs start through their
// links and find their translations, desktops find the task files' MIME types and the
// entries that open them, each entry starts its program on a desktop of the test's own
// (a private X server), and nothing is left after the uninstall.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "tests/support/x_server_options.h"

namespace {

struct TRun {
  int code = -1;
  QString out;
  QString err;
};

TRun RunIn(const QProcessEnvironment& env, const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  TRun r;
  if (!p.waitForFinished(300000)) return r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QString ReadText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList FilesBelow(const QString& root) {
  QStringList names;
  QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) names << QDir(root).relativeFilePath(it.next());
  names.sort();
  return names;
}

// A private X server for the entries' windows; its display name (":N"), empty when it
// cannot start. The caller stops it by its process id.
QString StartServer(QProcess& xvfb) {
  xvfb.start("Xvfb", QStringList{"-displayfd", "1"} + XServerOptions("1280x1024x24"));
  if (!xvfb.waitForStarted()) return QString();
  QByteArray number;
  while (!number.endsWith('\n') && xvfb.waitForReadyRead(20000))
    number += xvfb.readAllStandardOutput();
  return number.trimmed().isEmpty() ? QString() : ":" + QString::fromLatin1(number.trimmed());
}

// Waits, a while at most, until done() holds; whether it did.
template <typename TDone>
bool WaitFor(TDone done) {
  for (int tries = 0; tries < 1200; ++tries) {  // a bound against a hang, not a time asked for
    if (done()) return true;
    QThread::msleep(100);
  }
  return false;
}

// Launches a desktop entry as a desktop does (gio launch), with what the started program
// writes going to the file output: a pipe would end the program with the launcher.
int Launch(const QProcessEnvironment& env, const QStringList& args, const QString& output) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setStandardOutputFile(output, QIODevice::Append);
  p.setStandardErrorFile(output, QIODevice::Append);
  p.start("gio", QStringList{"launch"} + args);
  if (!p.waitForFinished(300000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Stops every process started from the installation below prefix, by its process id.
void StopProgramsOf(const QString& prefix) {
  const QString ids =
      RunIn(QProcessEnvironment::systemEnvironment(), "pgrep", {"-f", prefix + "/bin/"}).out;
  for (const QString& id : ids.split('\n', Qt::SkipEmptyParts))
    RunIn(QProcessEnvironment::systemEnvironment(), "kill", {"-KILL", id.trimmed()});
}

// Each menu entry, launched as a desktop launches it, shows its program's window, and the
// entry of backup tasks runs the task it is given.
void LaunchEachEntry(QProcessEnvironment env, const QString& prefix, const QString& root) {
  QProcess xvfb;
  const QString display = StartServer(xvfb);
  ASSERT_FALSE(display.isEmpty());
  env.insert("DISPLAY", display);
  env.remove("QT_QPA_PLATFORM");  // the programs draw on the test's X server
  const QString applications = prefix + "/share/applications/";
  const QString output = root + "/launched.txt";
  for (const char* program : {"korvane", "kvrestore", "kvplaner", "kvmon"}) {
    const QString entry =
        applications + (QString(program) == "korvane" ? "korvane-main" : program) + ".desktop";
    EXPECT_EQ(Launch(env, {entry}, output), 0) << program << ReadText(output).toStdString();
    QString window;
    EXPECT_TRUE(WaitFor([&] {
      window =
          RunIn(env, "xdotool",
                {"search", "--onlyvisible", "--classname", QStringLiteral("^%1$").arg(program)})
              .out.section('\n', 0, 0);
      return !window.isEmpty();
    })) << program
        << " showed no window: " << ReadText(output).toStdString();
    StopProgramsOf(prefix);
  }
  // A backup task opened with the entry of its type is run.
  const QString task = root + "/home/launched.buj";
  QFile file(task);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      QStringLiteral(
          "[Global]\nDestination=%1/dest\nCompress=0\nLogFile=3\nLogName=%1/run.log\nDirCount=1\n"
          "[Dir000]\nEnabled=1\nBackupMode=1\nSource=%1/src\n")
          .arg(root)
          .toUtf8());
  file.close();
  ASSERT_TRUE(QDir().mkpath(root + "/src"));
  QFile source(root + "/src/file.txt");
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("launched from the desktop\n");
  source.close();
  EXPECT_EQ(Launch(env, {applications + "korvane.desktop", task}, output), 0)
      << ReadText(output).toStdString();
  EXPECT_TRUE(WaitFor([&] {
    const QStringList copies =
        FilesBelow(root + "/dest").filter(QRegularExpression("(^|/)file\\.txt$"));
    return !copies.isEmpty() &&
           ReadText(root + "/dest/" + copies.first()) == "launched from the desktop\n";
  })) << ReadText(root + "/run.log").toStdString()
      << ReadText(output).toStdString();
  StopProgramsOf(prefix);
  xvfb.kill();
  xvfb.waitForFinished();
}

TEST(Install, PutsEverythingWhereItIsFoundAndUninstallLeavesNothing) {
  TScratchDir scratch;
  const QString root = scratch.path();
  const QString prefix = root + "/prefix";
  for (const char* dir : {"home", "data", "config", "runtime"})
    ASSERT_TRUE(QDir().mkpath(root + "/" + dir));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", root + "/home");
  env.insert("XDG_DATA_HOME", root + "/data");
  env.insert("XDG_CONFIG_HOME", root + "/config");
  env.insert("XDG_RUNTIME_DIR", root + "/runtime");
  env.insert("XDG_DATA_DIRS", prefix + "/share");
  env.insert("KV_INSTALL_BUILD", QStringLiteral(KV_BINARY_DIR));
  env.insert("GIO_USE_VFS", "local");
  env.insert("LC_ALL", "C.UTF-8");
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");

  const TRun install = RunIn(env, QStringLiteral(KV_SOURCE_DIR "/scripts/install"), {prefix});
  ASSERT_EQ(install.code, 0) << install.err.toStdString() << install.out.toStdString();

  // The four programs through their links; korvane finds its German texts.
  for (const char* program : {"korvane", "kvrestore", "kvplaner", "kvmon"}) {
    const QFileInfo link(prefix + "/bin/" + program);
    EXPECT_TRUE(link.isSymLink() && link.isExecutable()) << program;
  }
  for (const char* file : {"korvane-windows.so", "kvrestore-windows.so", "kvtaskrun",
                           "Language.cfg", "locale/de/LC_MESSAGES/korvane.mo"})
    EXPECT_TRUE(QFileInfo::exists(prefix + "/lib/korvane/" + file)) << file;
  const TRun help = RunIn(env, prefix + "/bin/korvane", {"-lang:de", "--help"});
  EXPECT_EQ(help.code, 0) << help.err.toStdString();
  EXPECT_TRUE(help.out.startsWith("Aufruf: korvane")) << help.out.toStdString();
  const TRun planer = RunIn(env, prefix + "/bin/kvplaner", {"Nope"});
  EXPECT_EQ(planer.code, 1);  // no schedules yet, but the program runs

  // Each entry passes the desktop's own check and opens its kind of task file.
  const QStringList entries =
      QDir(prefix + "/share/applications").entryList({"*.desktop"}, QDir::Files, QDir::Name);
  EXPECT_EQ(entries,
            (QStringList{"korvane-clean.desktop", "korvane-main.desktop", "korvane-restore.desktop",
                         "korvane-verify.desktop", "korvane.desktop", "kvmon.desktop",
                         "kvplaner.desktop", "kvrestore.desktop"}));
  for (const QString& entry : entries) {
    const TRun valid =
        RunIn(env, "desktop-file-validate", {prefix + "/share/applications/" + entry});
    EXPECT_EQ(valid.code, 0) << entry.toStdString() << valid.out.toStdString()
                             << valid.err.toStdString();
  }
  EXPECT_TRUE(QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/korvane.svg"));
  struct TKind {
    const char* file;
    const char* type;
    const char* entry;
  } kinds[] = {
      {"daily.buj", "application/x-korvane-backup-task", "korvane.desktop"},
      {"back.rsj", "application/x-korvane-restore-task", "korvane-restore.desktop"},
      {"check.vfj", "application/x-korvane-verify-task", "korvane-verify.desktop"},
      {"old.cuj", "application/x-korvane-cleanup-task", "korvane-clean.desktop"},
  };
  for (const TKind& k : kinds) {
    const QString file = root + "/home/" + k.file;
    QFile task(file);
    ASSERT_TRUE(task.open(QIODevice::WriteOnly));
    task.write("[Global]\r\n");
    task.close();
    const TRun info = RunIn(env, "gio", {"info", "-a", "standard::content-type", file});
    EXPECT_TRUE(info.out.contains(QStringLiteral("standard::content-type: ") + k.type))
        << k.file << info.out.toStdString() << info.err.toStdString();
    const TRun opener = RunIn(env, "gio", {"mime", k.type});
    EXPECT_TRUE(opener.out.contains(k.entry))
        << k.type << opener.out.toStdString() << opener.err.toStdString();
  }
  const QString exec = ReadText(prefix + "/share/applications/korvane-restore.desktop");
  EXPECT_TRUE(exec.contains("Exec=\"" + prefix + "/bin/korvane\" -restore %f\n"))
      << exec.toStdString();
  LaunchEachEntry(env, prefix, root);

  const TRun uninstall = RunIn(env, QStringLiteral(KV_SOURCE_DIR "/scripts/uninstall"), {prefix});
  ASSERT_EQ(uninstall.code, 0) << uninstall.err.toStdString();
  EXPECT_EQ(FilesBelow(prefix), QStringList());
  EXPECT_EQ(FilesBelow(root + "/data"), QStringList());
}

}  // namespace
