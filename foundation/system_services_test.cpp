#include "foundation/system_services.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/program_info.h"
#include "foundation/testing/fake_logon_sessions.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/test_files.h"
#include "platform/win_error.h"

namespace {

// A file that cannot be opened reads as no lines, and the newline that ends the last line adds no
// empty entry.
QStringList ReadLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(EventLog, WritesOneLinePerEventToTheFileStandIn) {
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("events.log"));
  TScopedEnv env("KORVANE_EVENT_LOG", QFile::encodeName(log));

  // The CR LF inside the string must fold into one " / ", which keeps the event on a single line.
  EXPECT_EQ(WriteEventLog(QStringLiteral("Korvane"), 1, 1, 0xC000000D,
                          {QStringLiteral("Log file not opened:\r\n/home/u/x.log")}),
            0);
  // Type 4 is neither error nor warning and takes the information branch. Without strings the line
  // ends right after the id, with no trailing blank.
  EXPECT_EQ(WriteEventLog(QStringLiteral("Korvane"), 4, 1, 0x40000001, {}), 0);
  // An empty source counts as success but writes nothing, which the two-line comparison below
  // confirms.
  EXPECT_EQ(WriteEventLog(QString(), 1, 1, 0xC0000011, {QStringLiteral("never written")}), 0);

  EXPECT_EQ(ReadLines(log),
            QStringList({QStringLiteral("Korvane: C000000D Log file not opened: / /home/u/x.log"),
                         QStringLiteral("Korvane: 40000001")}));
  EXPECT_TRUE(EventSourceExists(QStringLiteral("Korvane")));
}

TEST(EventLog, ReportsAFileThatCannotBeWritten) {
  TScopedEnv env("KORVANE_EVENT_LOG", "/nonexistent-folder/events.log");
  EXPECT_NE(WriteEventLog(QStringLiteral("Korvane"), 1, 1, 1, {QStringLiteral("x")}), 0);
}

TEST(PowerRequests, GoToTheDryRunFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("power"));
  TScopedEnv env("KORVANE_POWER_DRYRUN", QFile::encodeName(file));

  EXPECT_TRUE(SuspendComputer(false, false, false));
  EXPECT_TRUE(SuspendComputer(true, true, true));
  // Nothing is held for window 7 yet, so this fails and must leave no line in the file; the same
  // goes for the second clear below.
  EXPECT_FALSE(ClearShutdownBlockReason(7));
  EXPECT_TRUE(SetShutdownBlockReason(7, QStringLiteral("Backup on log-off")));
  EXPECT_TRUE(ClearShutdownBlockReason(7));
  EXPECT_FALSE(ClearShutdownBlockReason(7));

  EXPECT_EQ(ReadLines(file), QStringList({QStringLiteral("Suspend"), QStringLiteral("Hibernate"),
                                          QStringLiteral("Inhibit shutdown: Backup on log-off"),
                                          QStringLiteral("Release shutdown inhibitor")}));
}

TEST(FileVersion, ReadsTheBlockOfOurProgramsOnly) {
  TFileVersionInfo info;
  ASSERT_TRUE(ReadFileVersionInfo(QStringLiteral("/proc/self/exe"), info));
  EXPECT_EQ(info.Version, QString::fromLatin1(kv::kVersionText));
  EXPECT_EQ(info.Company, QString::fromLatin1(kv::kProductName));
  EXPECT_TRUE(info.InternalName.isEmpty());

  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("run.sh"));
  ASSERT_TRUE(WriteTestFile(script, "#!/bin/sh\nexit 0\n"));
  for (const QString& other :
       {QStringLiteral("/bin/sh"), script, dir.filePath(QStringLiteral("none"))}) {
    // Refilled on each round to prove that a failed read also clears what the caller had in the
    // structure.
    info.Version = QStringLiteral("stale");
    EXPECT_FALSE(ReadFileVersionInfo(other, info)) << other.toStdString();
    EXPECT_TRUE(info.Version.isEmpty());
  }
}

TEST(DataStreams, ListTheMainStreamAndEachUserAttribute) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("file.txt"));
  ASSERT_TRUE(WriteTestFile(path, "12345"));
  const QByteArray bytes = QFile::encodeName(path);
  // Some file systems refuse user attributes, which says nothing about the code under test, so the
  // test is skipped there.
  if (setxattr(bytes.constData(), "user.summary", "abc", 3, 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  // An attribute with an empty value must still be listed, with size 0.
  ASSERT_EQ(setxattr(bytes.constData(), "user.Zone.Identifier", "", 0, 0), 0);

  TWin32FindStream stream;
  ASSERT_EQ(FindFirstStream(path, stream), 0);
  EXPECT_EQ(stream.Name, QStringLiteral("::$DATA"));
  EXPECT_EQ(stream.Size, 5);
  // File systems promise no order for attributes, so the entries are gathered in a sorted map
  // before they are compared.
  QMap<QString, qint64> named;
  while (FindNextStream(stream) == 0) named.insert(stream.Name, stream.Size);
  EXPECT_EQ(FindNextStream(stream), static_cast<int>(kErrorHandleEof));
  EXPECT_EQ(named, (QMap<QString, qint64>{{QStringLiteral(":summary:$DATA"), 3},
                                          {QStringLiteral(":Zone.Identifier:$DATA"), 0}}));
  FindCloseStream(stream);
  // After closing, the answer changes from end of data to invalid handle.
  EXPECT_EQ(FindNextStream(stream), 6);

  // The structure is reused on purpose: a failed start must leave it closed, with the error code 2
  // for a file that is not found.
  EXPECT_EQ(FindFirstStream(dir.filePath(QStringLiteral("missing")), stream), 2);
  EXPECT_EQ(stream.FindHandle, -1);
}

// The user name is derived from the id, so session "4" belongs to "user4" and a wrong pick shows
// up in the name.
TLogindSession Session(const char* id, quint32 audit, const char* cls, bool active, bool remote,
                       qint64 since = 1700000000000) {
  TLogindSession s;
  s.id = QString::fromLatin1(id);
  s.auditId = audit;
  s.userName = QStringLiteral("user") + s.id;
  s.sessionClass = QString::fromLatin1(cls);
  s.active = active;
  s.remote = remote;
  s.since = QDateTime::fromMSecsSinceEpoch(since);
  return s;
}

TEST(LogonSessions, InteractiveSessionIsTheActiveUserSessionOfThisProcess) {
  TFakeLogonSessions fake;
  // One session for each reason to be passed over, a greeter and an inactive one, plus the one
  // that qualifies. Only "4" has its own start time, so GetLogonTime cannot pass with another
  // session's value.
  fake.sessions = {Session("c1", 0, "greeter", true, false), Session("3", 3, "user", false, false),
                   Session("4", 4, "user", true, true, 1700000123000)};
  TSessionData data;
  fake.current = QStringLiteral("3");  // ours, but not active
  EXPECT_FALSE(GetInteractiveSessionData(data, fake));
  fake.current = QStringLiteral("4");
  ASSERT_TRUE(GetInteractiveSessionData(data, fake));
  EXPECT_EQ(data.UserLuid, 4u);
  EXPECT_EQ(data.UserName, QStringLiteral("user4"));
  EXPECT_EQ(data.LogonType, kLogonRemoteInteractive);
  EXPECT_EQ(GetLogonTime(fake), QDateTime::fromMSecsSinceEpoch(1700000123000));

  fake.reachable = false;
  EXPECT_FALSE(GetInteractiveSessionData(data, fake));
  // With no session to ask, the current time is returned; its exact value is unpredictable, so
  // only validity is tested.
  EXPECT_TRUE(GetLogonTime(fake).isValid());
}

TEST(LogonSessions, CountsUserSessionsThatOwnOtherProcesses) {
  TFakeLogonSessions fake;
  fake.sessions = {Session("c1", 0, "greeter", true, false), Session("2", 2, "user", true, false),
                   Session("5", 5, "user", false, true), Session("6", 6, "user", true, false)};
  // Sessions 2 and 5 own processes and are listed, the second although it is inactive. Session 6
  // is a user session without a process, and 99 matches no session; both must drop out.
  fake.processIds = {2, 5, 99};
  TSessionList list;
  ASSERT_TRUE(GetLoggedOnSessions(list, fake));
  // The test process must leave itself out, or its own session would be counted on its account
  // alone.
  EXPECT_EQ(fake.excluded, getpid());
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].LogonType, kLogonInteractive);
  EXPECT_EQ(list[1].UserLuid, 5u);
  EXPECT_EQ(GetLoggedOnSessionCount(fake), 2);

  fake.processIds = {99};  // only services and sessions without a user
  EXPECT_EQ(GetLoggedOnSessionCount(fake), -1);
  fake.reachable = false;
  fake.processIds = {2};
  EXPECT_EQ(GetLoggedOnSessionCount(fake), -1);
}

TEST(LogonSessions, ProcessIdsCollectNothingForPidZero) {
  TFakeLogonSessions fake;
  // The repeated 3 checks that each id is collected once.
  fake.processIds = {3, 3, 4};
  TLuidArray ids;
  EXPECT_EQ(GetProcessLogonIds(0, ids, fake), 0);
  EXPECT_TRUE(ids.isEmpty());
  EXPECT_EQ(GetProcessLogonIds(1, ids, fake), 0);
  EXPECT_EQ(ids, TLuidArray({3, 4}));
}

}  // namespace
