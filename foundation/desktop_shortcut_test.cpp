/*
 * Runs the shortcut routines against real files in temporary folders. Entries are written, judged
 * by the external desktop-file-validate tool and read back to the same fields; hand-written
 * entries then cover what the writer never produces. The tool must be installed for the round-trip
 * test to pass.
 */
#include "foundation/desktop_shortcut.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

// desktop-file-validate's complaints about a file; empty when it is well-formed.
QString ValidatorComplaints(const QString& file) {
  QProcess validator;
  validator.start(QStringLiteral("desktop-file-validate"), {file});
  // A tool that fails to start or hangs for 30 seconds yields a text too, so the comparison with
  // an empty string fails instead of passing unnoticed.
  if (!validator.waitForFinished(30000)) return QStringLiteral("desktop-file-validate did not run");
  return QString::fromUtf8(validator.readAllStandardOutput() + validator.readAllStandardError());
}

TEST(DesktopShortcut, WritesAValidEntryAndReadsItBack) {
  QTemporaryDir dir;
  // The args texts are compared character by character after the round trip, so they must have the
  // form the reader writes: quotes only around fields that need them. The third case gathers
  // characters with a meaning in Exec lines, and a line break in the description.
  struct TCase {
    const char* target;
    const char* args;
    const char* workDir;
    const char* description;
    bool runAsAdmin;
  } const cases[] = {
      {"/usr/bin/korvane", "\"/home/ann/My Tasks/daily.buj\" -r -h", "/home/ann/My Tasks",
       "Backup: daily", false},
      {"/opt/kv tools/kvmon", "-hide -force", "", "", true},
      {"/usr/bin/korvane", "\"/tasks/$HOME `x` \\back\\ 100% it's (1).buj\" -prompt:quiet", "/tmp",
       "Line one\nline two", false},
      {"/usr/bin/kvplaner", "", "", "", false},
  };
  int n = 0;
  for (const TCase& c : cases) {
    // The link is asked for, and later read, under its .lnk name, while the file on disk carries
    // the .desktop one.
    const QString link = dir.filePath(QStringLiteral("Kv-Bu-%1.lnk").arg(++n));
    const QString written = dir.filePath(QStringLiteral("Kv-Bu-%1.desktop").arg(n));
    ASSERT_EQ(CreateShortcut(link, QString::fromUtf8(c.target), QString::fromUtf8(c.args),
                             QString::fromUtf8(c.workDir), QString::fromUtf8(c.description),
                             c.runAsAdmin),
              0);
    ASSERT_TRUE(QFileInfo::exists(written)) << c.args;
    EXPECT_TRUE(QFileInfo(written).isExecutable());
    EXPECT_EQ(ValidatorComplaints(written), QString()) << c.args;

    QString target, args, description, workDir;
    // Starts as the opposite of the expected value, so a reader that leaves it untouched is
    // caught.
    bool runAsAdmin = !c.runAsAdmin;
    ASSERT_EQ(ReadShortcutEx(link, target, args, runAsAdmin, description, workDir), 0);
    EXPECT_EQ(target, QString::fromUtf8(c.target));
    EXPECT_EQ(args, QString::fromUtf8(c.args));
    EXPECT_EQ(workDir, QString::fromUtf8(c.workDir));
    EXPECT_EQ(description, QString::fromUtf8(c.description));
    EXPECT_EQ(runAsAdmin, c.runAsAdmin);
  }
}

TEST(DesktopShortcut, ReadingAMissingOrForeignFileClearsTheOutputs) {
  QTemporaryDir dir;
  // Filled beforehand, so that empty outputs prove the clearing.
  QString target = QStringLiteral("x"), args = QStringLiteral("x"),
          description = QStringLiteral("x"), workDir = QStringLiteral("x");
  bool runAsAdmin = true;
  EXPECT_EQ(ReadShortcutEx(dir.filePath(QStringLiteral("none.lnk")), target, args, runAsAdmin,
                           description, workDir),
            2);
  EXPECT_EQ(target + args + description + workDir, QString());
  EXPECT_FALSE(runAsAdmin);

  const QString link = dir.filePath(QStringLiteral("site.desktop"));
  ASSERT_TRUE(WriteTestFile(link, "[Desktop Entry]\nType=Link\nURL=https://example.org\n"));
  // A well-formed entry of another type must give a negative status, not the 2 of a missing file.
  EXPECT_LT(ReadShortcutEx(link, target, args, runAsAdmin, description, workDir), 0);
  EXPECT_FALSE(ReadShortcut(link, target, args, description, workDir));

  // An entry written by someone else: field codes are not arguments.
  ASSERT_TRUE(
      WriteTestFile(link,
                    "# by hand\n[Desktop Entry]\nType=Application\nName=Kv\n"
                    "Exec=\"/usr/bin/kv restore\" %F --now\n[Desktop Action x]\nExec=other\n"));
  ASSERT_TRUE(ReadShortcut(link, target, args, description, workDir));
  EXPECT_EQ(target, QStringLiteral("/usr/bin/kv restore"));
  // The %F leaves no empty argument behind, and the Exec of the action group is ignored.
  EXPECT_EQ(args, QStringLiteral("--now"));
}

TEST(DesktopShortcut, ReportsAFolderThatCannotHoldTheFile) {
  QTemporaryDir dir;
  // The parent folder doesn't exist, so the write fails and its exception must arrive here as a
  // negative status.
  EXPECT_LT(CreateShortcut(dir.filePath(QStringLiteral("missing/x.lnk")),
                           QStringLiteral("/bin/true"), QString(), QString(), QString(), false),
            0);
}

}  // namespace
