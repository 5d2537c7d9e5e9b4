/*
 * Checks how placeholders in log names, zip names, task paths and environment references expand,
 * mostly against literal results. Each test runs on a fixture whose volumes, program state and
 * clock are fixed and reach the functions through one TNameContext or as the state itself. What
 * still comes from the real machine, such as the login name or the user's folders, is either asked
 * for in the same way to build the expected text or checked only in its shape. Tests that need a
 * task file write it into the fixture's temporary folder first and pass on its path.
 */
#include "foundation/task_placeholders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/system_services.h"
#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"

namespace {

// A machine with a labelled backup disk, a fixed clock and its own program state.
class TaskPlaceholdersTest : public ::testing::Test {
 protected:
  // With these two mounts a path under /media/me/BACKUP belongs to the labelled disk, and the
  // other local paths fall to the root volume.
  void SetUp() override {
    m_volumes.Mount("/", "ext4", "/dev/sda2")
        .Mount("/media/me/BACKUP", "ext4", "/dev/sdb1")
        .Label("BACKUP", "sdb1")
        .Flags("sdb1", {false, true, false});
    m_state.ProgramLogName = "/home/me/.config/Korvane6/Korvane.log";
    m_state.SettingsFolder = "/home/me/.config/Korvane6";
    m_state.TaskFolder = "/home/me/Documents/Korvane";
    // The context holds pointers into the fixture, so a later change to m_state is seen through
    // m_context too. Without this line and the next, the expansions would read the running
    // program's state and volumes.
    m_context.state = &m_state;
    m_context.volumes = &m_volumes;
    m_context.now = QDateTime(QDate(2024, 12, 30), QTime(21, 4, 5));  // ISO week 1 of 2025
    // These differ from machine to machine, so the test compares with what the services report.
    m_user = GetLoginName();
    m_computer = GetLocalComputerName();
  }

  // Returns the full path of the new file. QFile closes the file when the function is left, so the
  // text is on disk before the caller uses the path. The check is an EXPECT because gtest's ASSERT
  // macros need a function that returns void.
  QString WriteTask(const char* name, const QByteArray& text) {
    const QString path = m_dir.path() + u'/' + QString::fromUtf8(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }

  TFakeVolumeSystem m_volumes;
  TProgramState m_state;
  TNameContext m_context;
  QTemporaryDir m_dir;
  QString m_user, m_computer;
};

TEST_F(TaskPlaceholdersTest, TaskPlaceholdersOfADestination) {
  // The ISO week of 30 December 2024 belongs to 2025, so %yaw% gives 2025-01 while %yam% and
  // %year% keep to the calendar year 2024. The capitals of %TIME% check that case is ignored.
  EXPECT_EQ(ExpandTaskPlaceholders("%date%_%TIME%_%yaw%_%yam%_%year%", "", m_context),
            "2024-12-30_210405_2025-01_2024-12_2024");
  EXPECT_EQ(ExpandTaskPlaceholders("%username%@%computername%", "", m_context),
            m_user + u'@' + m_computer);
  struct TCase {
    const char* destination;
    const char* expected;  // "%dest%|%drive%|%volume%"
  };
  // A path on the root volume has neither drive nor label. A label form keeps its spelling, so
  // :backup: yields backup although the disk is labelled BACKUP, and the unmounted :GONE: still
  // has a drive but no label.
  const TCase cases[] = {
      {"/media/me/BACKUP/daily", "/media/me/BACKUP/daily|/media/me/BACKUP|BACKUP"},
      {":backup:/daily", ":backup:/daily|:backup:|backup"},
      {":GONE:/daily", ":GONE:/daily|:GONE:|"},
      {"/home/me/backup", "/home/me/backup||"},
      {"//nas/share/x", "//nas/share/x|//nas/share|"},
      {"", "||"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandTaskPlaceholders("%dest%|%drive%|%volume%", QString::fromUtf8(c.destination),
                                     m_context),
              QString::fromUtf8(c.expected))
        << c.destination;
}

TEST_F(TaskPlaceholdersTest, VolumeAndEnvironmentPlaceholders) {
  // The environment belongs to the whole process, so the variable is removed again at the end. A
  // failing EXPECT does not leave the test, so that last line is still reached.
  qputenv("KV_TEST_SITE", "lab");
  qunsetenv("KV_TEST_NONE");
  // The variable without a value leaves its placeholder as written, and %v#2% becomes 1 for the
  // counter 3.
  EXPECT_EQ(ReplaceVolumePlaceholders("/b/%VOLUME%/%evar(KV_TEST_SITE)%/%Evar(KV_TEST_SITE)%/"
                                      "%evar(KV_TEST_NONE)%/%v#2%",
                                      "DATA", 3, m_context),
            "/b/DATA/lab/lab/%evar(KV_TEST_NONE)%/1");
  EXPECT_EQ(GetEnvVarOfPlaceholder("%evar(KV_TEST_SITE)%"), "lab");
  EXPECT_EQ(GetEnvVarOfPlaceholder("%evar%"), "");

  // The last % has no partner and stays, as does the one in 100% below.
  EXPECT_EQ(ExpandEnvVars("%KV_TEST_SITE%-%KV_TEST_NONE%-%"), "lab-%KV_TEST_NONE%-%");
  EXPECT_EQ(ExpandEnvVars("100%"), "100%");
  qunsetenv("KV_TEST_SITE");
}

TEST_F(TaskPlaceholdersTest, LogNames) {
  const QString task = "/home/me/tasks/Daily Docs.buj";
  struct TCase {
    const char* logName;
    const char* taskFile;
    const char* destination;
    bool addFolder;
    const char* expected;
  };
  // A null taskFile stands for task, which leaves the empty string free to mean that there is no
  // task file. The last row shows that an empty destination under %dest% leads to the program's
  // log file, just as an unmounted one does, even without addFolder.
  const TCase cases[] = {
      {"", "t.buj", "", true, ""},
      {"%taskname%.log", "", "", true, ""},  // no task file: no name
      {"%TaskName%-%date%.log", nullptr, "", true,
       "/home/me/.config/Korvane6/Daily Docs-2024-12-30.log"},
      {"%taskname%.log", nullptr, "", false, "Daily Docs.log"},
      {"/var/log/kv-%year%.log", nullptr, "", true, "/var/log/kv-2024.log"},
      {"%dest%/logs/%taskname%.log", nullptr, ":BACKUP:/daily", true,
       "/media/me/BACKUP/daily/logs/Daily Docs.log"},
      {"%dest%/logs/x.log", nullptr, ":GONE:/daily", true,
       "/home/me/.config/Korvane6/Korvane.log"},  // medium not plugged in
      {"%dest%/x.log", nullptr, "", false, "/home/me/.config/Korvane6/Korvane.log"},
  };
  for (const auto& c : cases) {
    const QString taskFile = c.taskFile ? QString::fromUtf8(c.taskFile) : task;
    EXPECT_EQ(ExpandLogName(QString::fromUtf8(c.logName), taskFile,
                            QString::fromUtf8(c.destination), c.addFolder, m_context),
              QString::fromUtf8(c.expected))
        << c.logName;
  }
  EXPECT_EQ(ExpandLogName1("%taskname%.log", task, m_context), "Daily Docs.log");
  // The drive is an absolute path without a trailing slash, so the log file lands beside the mount
  // point, not in it.
  EXPECT_EQ(ExpandLogName2("%drive%.log", task, "/media/me/BACKUP/x", m_context),
            "/media/me/BACKUP.log");
  EXPECT_EQ(ExpandLogName3("a.log", task, true, m_context), "/home/me/.config/Korvane6/a.log");
}

TEST_F(TaskPlaceholdersTest, LogNameOfATaskFile) {
  // Two volumes meet here: %volume% in Destination is PICS from [Dir000], while %volume% in
  // LogName is the label of the destination's disk. With BackupCount 3, %v#2% gives 1, so %dest%
  // becomes /media/me/BACKUP/PICS-1.
  const QString onDisk = WriteTask("Photos.buj",
                                   "[Global]\r\nLogName=%dest%/%volume%/%taskname%.log\r\n"
                                   "Destination=:BACKUP:/%volume%-%v#2%\r\nBackupCount=3\r\n"
                                   "[Dir000]\r\nVolume=PICS\r\n");
  EXPECT_EQ(GetTaskLogName(onDisk, m_context), "/media/me/BACKUP/PICS-1/BACKUP/Photos.log");

  const QString absent = WriteTask("Away.buj",
                                   "[Global]\r\nLogName=%dest%/%taskname%.log\r\n"
                                   "Destination=:GONE:/x\r\n");
  // The destination stays in its label form here, whereas ExpandLogName, given :GONE: directly,
  // returns the program's log file.
  EXPECT_EQ(GetTaskLogName(absent, m_context), ":GONE:/x/Away.log");

  const QString relative = WriteTask("Rel.buj", "[Global]\r\nLogName=%taskname%-%yam%.log\r\n");
  EXPECT_EQ(GetTaskLogName(relative, m_context), "/home/me/.config/Korvane6/Rel-2024-12.log");

  const QString none = WriteTask("None.buj", "[Global]\r\nDestination=/x\r\n");
  EXPECT_EQ(GetTaskLogName(none, m_context), m_state.ProgramLogName);
  EXPECT_EQ(GetTaskLogName(m_dir.path() + "/missing.buj", m_context), m_state.ProgramLogName);
  EXPECT_EQ(GetTaskLogName("", m_context), m_state.ProgramLogName);

  const QString restore = WriteTask("Back.rsj", "[Restore]\r\nLogName=%taskname%_%date%.log\r\n");
  EXPECT_EQ(GetTaskLogNameOfSection("Restore", restore, m_context),
            "/home/me/.config/Korvane6/Back_2024-12-30.log");
  // The file exists but has no [Verify] section, which counts like an empty name.
  EXPECT_EQ(GetTaskLogNameOfSection("Verify", restore, m_context), m_state.ProgramLogName);
}

TEST_F(TaskPlaceholdersTest, FoldersAndTaskPaths) {
  EXPECT_EQ(GetLogFolder(m_state), "/home/me/.config/Korvane6/");
  // LogDir wins while it is set. The application-data folder comes in only once both LogDir and
  // SettingsFolder are empty, as below.
  m_state.ProgramSettings.Directories.LogDir = "/var/log/korvane";
  EXPECT_EQ(GetLogFolder(m_state), "/var/log/korvane/");
  m_state.ProgramSettings.Directories.LogDir.clear();
  m_state.SettingsFolder.clear();
  // This folder depends on the user, so only its trailing slash and a length beyond a bare / are
  // checked.
  EXPECT_TRUE(GetLogFolder(m_state).endsWith(u'/'));
  EXPECT_GT(GetLogFolder(m_state).size(), 1);

  EXPECT_EQ(MakeTaskPath("", "buj", m_state), "");
  EXPECT_EQ(MakeTaskPath("Daily", "buj", m_state), "/home/me/Documents/Korvane/Daily.buj");
  // The extension is compared without regard to case, so no second one is added and the spelling
  // stays.
  EXPECT_EQ(MakeTaskPath("Daily.BUJ", "buj", m_state), "/home/me/Documents/Korvane/Daily.BUJ");
  EXPECT_EQ(MakeTaskPath("/srv/tasks/x", "rsj", m_state), "/srv/tasks/x.rsj");
  // A relative name with a folder in it is typed where the user stands.
  EXPECT_EQ(MakeTaskPath("sub/x", "buj", m_state, "/work/here"), "/work/here/sub/x.buj");
  EXPECT_EQ(MakeTaskPath("./x.buj", "buj", m_state, "/work/here/"), "/work/here/x.buj");
  EXPECT_EQ(MakeTaskPath("x", "buj", m_state, "/work/here"), "/home/me/Documents/Korvane/x.buj");
  EXPECT_FALSE(MakeTaskPath("%perspath%/x", "buj", m_state).contains(u'%'));
  EXPECT_EQ(DefaultZipName(), "KV-Zip-%date%");
}

}  // namespace
