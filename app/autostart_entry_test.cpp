/*
 * Tests the autostart entry in two stages. The first checks the bare decision and the arguments
 * from a table of values; the second takes a real file in a scratch folder through writing,
 * keeping and removal. The calls of the second stage build on each other: each one finds the entry
 * as the one before left it.
 */
#include "app/autostart_entry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "foundation/desktop_shortcut.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// The space in the path is deliberate: it makes the Exec line need quotes.
const QString kProgram = QStringLiteral("/opt/kv tools/korvane");

TEST(AutostartEntry, Decision) {
  using enum TAutostartStep;
  struct Case {
    bool disabled, autoActive, keep, readable;
    const char* target;
    TAutostartStep step;
  } const cases[] = {
      {true, false, false, true, "/opt/kv tools/korvane", kLeave},  // -disable touches nothing
      {false, false, false, true, "/opt/kv tools/korvane", kDelete},
      {false, false, true, true, "/opt/kv tools/korvane", kLeave},  // arguments are not compared
      {false, true, false, false, "", kWrite},                      // missing or unreadable
      {false, true, false, true, "/usr/bin/korvane", kWrite},       // another program
      {false, true, true, true, "/opt/kv tools/Korvane", kWrite},   // names are exact
      {false, true, false, true, "/opt/kv tools/korvane", kLeave},
  };
  for (const Case& c : cases) {
    // Names the failing row by its inputs, as the expectation's line is the same for them all.
    SCOPED_TRACE(testing::Message()
                 << c.disabled << c.autoActive << c.keep << c.readable << c.target);
    EXPECT_EQ(DecideAutostart(c.disabled, c.autoActive, c.keep, c.readable,
                              QString::fromUtf8(c.target), kProgram),
              c.step);
  }
  EXPECT_EQ(AutostartArguments(true), QStringLiteral("-auto"));
  EXPECT_EQ(AutostartArguments(false), QStringLiteral("-auto -stay"));
}

// Written into a folder that does not exist yet, valid for the desktop, read back
// with its absolute program path; left alone while it runs the same program, and
// removed when nothing needs the automatic start.
TEST(AutostartEntry, WrittenKeptAndRemoved) {
  TScratchDir dir;
  // Neither "config" nor "autostart" exists yet, so the first update has to create both levels.
  const QString folder = dir.path() + QStringLiteral("/config/autostart");
  const QString entry = AutostartEntryName(folder);
  EXPECT_EQ(UpdateAutostartShortcut(folder, kProgram, dir.path(), false, false, true),
            TAutostartStep::kWrite);
  ASSERT_TRUE(QFile::exists(entry));
  // The validator is optional: without it on the machine this check is skipped and the rest still
  // runs. Valid means no output and exit code 0.
  if (!QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
    QProcess validator;
    validator.start(QStringLiteral("desktop-file-validate"), {entry});
    ASSERT_TRUE(validator.waitForFinished(30000));
    EXPECT_EQ(validator.readAll(), QByteArray());
    EXPECT_EQ(validator.exitCode(), 0);
  }
  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Looks at the raw text, since reading back through ReadShortcut alone would not show how the
  // path is quoted.
  EXPECT_TRUE(file.readAll().contains("\nExec=\"/opt/kv tools/korvane\" -auto -stay\n"));
  QString target, args, description, workDir;
  ASSERT_TRUE(ReadShortcut(entry, target, args, description, workDir));
  EXPECT_EQ(target, kProgram);
  EXPECT_EQ(args, QStringLiteral("-auto -stay"));
  EXPECT_EQ(workDir, dir.path());

  // autoActive is now true, for which a new entry would get "-auto" alone, yet the one with "-auto
  // -stay" is kept: the target is the same.
  EXPECT_EQ(UpdateAutostartShortcut(folder, kProgram, dir.path(), false, true, true),
            TAutostartStep::kLeave);
  // With both reasons for the entry gone, only disabled keeps it from being deleted; the same call
  // without it follows below and removes the file.
  EXPECT_EQ(UpdateAutostartShortcut(folder, kProgram, dir.path(), true, false, false),
            TAutostartStep::kLeave);
  EXPECT_TRUE(QFile::exists(entry));
  EXPECT_EQ(UpdateAutostartShortcut(folder, kProgram, dir.path(), false, false, false),
            TAutostartStep::kDelete);
  EXPECT_FALSE(QFile::exists(entry));
  // Both reasons for an entry are given here, so only the empty folder can lead to kLeave.
  EXPECT_EQ(UpdateAutostartShortcut(QString(), kProgram, dir.path(), false, true, true),
            TAutostartStep::kLeave);
}

}  // namespace
