// scripts/install and scripts/uninstall as a user runs them, with this build and a
// prefix, home and XDG folders in a scratch folder: the programs start through their
// links and find their translations, desktops find the task files' MIME types and the
// entries that open them, and nothing is left after the uninstall.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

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
  EXPECT_EQ(entries, (QStringList{"korvane-clean.desktop", "korvane-main.desktop",
                                  "korvane-restore.desktop", "korvane-verify.desktop",
                                  "korvane.desktop"}));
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

  const TRun uninstall = RunIn(env, QStringLiteral(KV_SOURCE_DIR "/scripts/uninstall"), {prefix});
  ASSERT_EQ(uninstall.code, 0) << uninstall.err.toStdString();
  EXPECT_EQ(FilesBelow(prefix), QStringList());
  EXPECT_EQ(FilesBelow(root + "/data"), QStringList());
}

}  // namespace
