// korvane -force on task files made here, checked with independent tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <cstring>

#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Each case spoils the task in another way and expects its own exit code: 6 for a task without a
// source or with its destination inside it, 3 for a missing source, 2 for a destination that
// cannot be made, 1 for a missing task file.
TEST_F(KorvaneRun, InvalidTaskMissingSourceAndUnavailableDestination) {
  WriteFile(Path("src/a/file.txt"), "a");
  EXPECT_EQ(Korvane(Task({"Destination=" + Path("dest")}, {})), 6);
  EXPECT_THAT(Log(), HasSubstr("Invalid task configuration"));

  EXPECT_EQ(Korvane(Task({"Destination=" + Path("src/a/inside")}, {Path("src/a")})), 6);
  EXPECT_FALSE(QFileInfo::exists(Path("src/a/inside")));

  EXPECT_EQ(Korvane(Task({"Destination=" + Path("dest")}, {Path("src/missing")})), 3);
  EXPECT_THAT(Log(), HasSubstr("not found!"));

  // A plain file in the place of a parent folder stops the creation of folders below it, whatever
  // rights the test runs with.
  WriteFile(Path("blocker"), "not a folder");
  EXPECT_EQ(Korvane(Task({"Destination=" + Path("blocker/dest")}, {Path("src/a")})), 2);
  EXPECT_THAT(Log(), HasSubstr("not available for backup!"));

  EXPECT_EQ(Korvane(Path("no-such-task.buj")), 1);
}

TEST_F(KorvaneRun, NewBackupLeavesATimestampOfItsStart) {
  WriteFile(Path("src/a/file.txt"), "content");
  // Cutting the milliseconds keeps a stamp that holds whole seconds from seeming to precede the
  // run; the check below allows one more second.
  const QDateTime before =
      QDateTime::currentDateTime().addMSecs(-QDateTime::currentDateTime().time().msec());
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("dest"), "DestMode=1", "ClearDest=1", "ArchBit=1"},
                         {Path("src/a")})),
            0)
      << m_output.toStdString() << Log();
  const QDateTime after = QDateTime::currentDateTime();
  const QByteArray stamp = ReadFile(Path("dest/$TimeStamp.kvu"));
  ASSERT_EQ(stamp.size(), 8);
  double days;
  std::memcpy(&days, stamp.constData(), 8);
  // The stamp is a count of days since 30 December 1899 in local time: 1.5 is 129,600,000 ms and
  // means 31 December 1899, 12:00. Rounding, not cutting, absorbs the error of the fraction.
  const QDateTime start = QDateTime(QDate(1899, 12, 30), QTime(0, 0))
                              .addMSecs(static_cast<qint64>(std::llround(days * 86400000.0)));
  EXPECT_GE(start, before.addSecs(-1));
  EXPECT_LE(start, after);
  EXPECT_LE(std::abs(QFileInfo(Path("dest/$TimeStamp.kvu")).lastModified().msecsTo(start)), 1000);
}

// PreWait=8222 is 0x2000 (8192) plus 30 seconds. The script's exit code 3 reaches PreErrorLevel=2,
// so the run ends with 4.
TEST_F(KorvaneRun, ProgramBeforeTheBackupThatFailsStopsIt) {
  WriteFile(Path("src/a/file.txt"), "a");
  const QString fail = Path("fail.sh");
  WriteFile(fail, "#!/bin/sh\nexit 3\n");
  ::chmod(QFile::encodeName(fail).constData(), 0755);
  // Switched on (0x2000), at most 30 seconds; exit codes from 2 on are failures.
  EXPECT_EQ(Korvane(Task({"Destination=" + Path("dest/run"), "PreCommand=" + fail, "PreWait=8222",
                          "PreErrorLevel=2"},
                         {Path("src/a")})),
            4);
  EXPECT_THAT(Log(), HasSubstr("Returned errorlevel = 3"));
  // The program runs before the destination is touched, so its failure leaves not even an empty
  // folder.
  EXPECT_FALSE(QFileInfo::exists(Path("dest/run")));
}

// The wait is 8192 + 16384 + 1 = 24577. The script sleeps far longer than that one second, so the
// time-out is what ends the wait.
TEST_F(KorvaneRun, WaitingProgramThatTimesOutIsLogged) {
  WriteFile(Path("src/a/file.txt"), "a");
  const QString slow = Path("slow.sh");
  WriteFile(slow, "#!/bin/sh\nsleep 20\n");
  ::chmod(QFile::encodeName(slow).constData(), 0755);
  // One second, and a time-out is accepted (0x4000): the backup goes on.
  EXPECT_EQ(Korvane(Task({"Destination=" + Path("dest"), "PreCommand=" + slow,
                          "PreWait=" + QString::number(0x2000 | 0x4000 | 1)},
                         {Path("src/a")})),
            0)
      << Log();
  EXPECT_THAT(Log(), HasSubstr("Time out executing external program: " + slow.toStdString()));
}

TEST_F(KorvaneRun, FolderNamesNeverBecomeCommands) {
  const QString odd = Path("a;touch x");
  WriteFile(odd + "/file.txt", "a");
  const QString record = Path("record.sh");
  // One line is written for each argument, so a folder name split at its space or cut at its
  // semicolon would differ from the single line expected below.
  WriteFile(record, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
  ::chmod(QFile::encodeName(record).constData(), 0755);
  EXPECT_EQ(Korvane(Task({"Destination=" + odd + "-backup", "DestMode=3",
                          "PostCommand=" + record + " %dest%", "PostWait=8222", "PostConditions=0"},
                         {odd})),
            0)
      << Log();
  EXPECT_EQ(QString::fromUtf8(ReadFile(record + ".args")), odd + "-backup\n");
  const TToolResult found = RunTool("find", {m_root, "-name", "x"});
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found.out.isEmpty()) << found.out.toStdString();
}

// A link to a file is backed up as that file, and an update run copies it again only
// when that file changed: the link's own time (newer here) is not the copy's.
TEST_F(KorvaneRun, ALinkToAFileIsCopiedAgainOnlyWhenItsTargetChanges) {
  WriteFile(Path("src/a.txt"), "alpha");
  QDir().mkpath(Path("src/notes"));
  // Access and modification time are both set back to 2020, so the link made afterwards is newer
  // than its target.
  const struct utimbuf old { 1'600'000'000, 1'600'000'000 };
  ASSERT_EQ(::utime(QFile::encodeName(Path("src/a.txt")).constData(), &old), 0);
  ASSERT_TRUE(QFile::link("../a.txt", Path("src/notes/link-to-a")));
  for (const char* layout : {"DestMode=2\nCompress=0", "DestMode=2\nCompress=1"}) {
    SCOPED_TRACE(layout);
    // The last character of the layout, 0 or 1, gives dest0 or dest1, so each layout starts with a
    // destination of its own.
    const QString dest = Path("dest") + QString::fromLatin1(layout).right(1);
    const QString task = Task({"Destination=" + dest, layout}, {Path("src")});
    ASSERT_EQ(Korvane(task), 0) << Log();
    EXPECT_THAT(Log(), HasSubstr("Copied: \"notes/link-to-a\""));
    QFile::remove(Path("log.txt"));
    ASSERT_EQ(Korvane(task), 0) << Log();
    EXPECT_THAT(Log(), Not(HasSubstr("Copied:")));
    // The target changes: the link is copied again, with the new contents.
    WriteFile(Path("src/a.txt"), "alpha two");
    QFile::remove(Path("log.txt"));
    ASSERT_EQ(Korvane(task), 0) << Log();
    EXPECT_THAT(Log(), HasSubstr("Copied: \"notes/link-to-a\" (U"));
    WriteFile(Path("src/a.txt"), "alpha");  // as it was for the next layout
    // Without the old time the target would be newer than the link, and the next layout would not
    // test what this one did.
    ASSERT_EQ(::utime(QFile::encodeName(Path("src/a.txt")).constData(), &old), 0);
  }
}

}  // namespace
