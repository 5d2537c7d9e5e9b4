/*
 * Checks how the program's settings travel between INI files and memory. Each test prepares files
 * in a scratch folder, lets TGlobalSettings load them, and compares the results in the settings
 * object and in the TProgramState it was built on. The saving tests then read the written file
 * back through TMemIniFile or as raw text. SaveToIni takes no file name and writes to the one
 * given to LoadFromIni, so a load comes before each save, even where the file does not exist yet.
 */
#include "app/global_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "foundation/date_format.h"
#include "foundation/mem_ini_file.h"
#include "foundation/unicode_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "task/protected_text.h"

namespace {

// Day number 46370 with a third of a day on top. The dates expected below are whole days counted
// from it: 46370 for today and 46369 for yesterday.
const TDateTime kNow = ToDateTime(QDate(2026, 12, 14), QTime(8, 0));

// googletest builds a new fixture for each test, so every test starts with its own empty folder
// and unloaded settings.
class GlobalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a folder.
    ASSERT_TRUE(dir.isValid());
    // The closing slash lets the paths below be built by plain appending.
    root = dir.path() + "/";
    state.IsWin10Up = true;
    SetDefaultSettings(state.ProgramSettings, root + "Docs/Korvane/");
    settings.ProgramDir = root + "prog/";
    settings.DefTaskDir = root + "Docs/Korvane/";
    settings.ProgramTemp = root + "tmp/Kv/";
    settings.ConfigFileName = root + "Korvane.cfg";
    // FormPos.w is expected to be 800, the third number here, wherever the file holds no usable
    // width.
    settings.Metrics = {400, 300, 800, 600, 96};
    // A fixed clock keeps the expected dates the same on whatever day the tests run.
    settings.Clock = [] { return kNow; };
    // The file is named but not created: a test that does not write it loads a missing file.
    ini = root + "Korvane.ini";
  }

  // Writes a settings file with the given [Config] keys.
  void WriteConfig(const QList<QPair<QString, QString>>& keys) {
    TUnicodeIniFile f = TUnicodeIniFile::CreateForWrite(ini, true);
    for (const auto& [k, v] : keys) f.WriteString("Config", k, v);
    f.Destroy();
  }
  // The whole file as text. It must be UTF-16 in the byte order of the machine, with a two-byte
  // mark in front: the mark is skipped and the remaining bytes are halved into characters, so 22
  // bytes give 10.
  QString Text(const QString& name) {
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2),
                              (b.size() - 2) / 2);
  }

  TScratchDir dir;
  QString root, ini;
  TProgramState state;
  // Declared after state, because members are built in the order of their declaration and this one
  // is given state. Loading through settings changes state, which is why the tests look at both.
  TGlobalSettings settings{state};
};

// A missing file makes LoadFromIni return false, yet the settings, folders and log name are ready
// for use afterwards.
TEST_F(GlobalSettingsTest, MissingFileGivesTheDefaults) {
  EXPECT_FALSE(settings.LoadFromIni(ini));
  const TKvSettings& s = state.ProgramSettings;
  EXPECT_EQ(s.OtherSettings.MinPwdLength, 8);
  EXPECT_EQ(s.CopySettings.CompMode, 1);
  // 57 is hexadecimal 39, which the saving test below finds in the file as $0039.
  EXPECT_EQ(s.LogSettings.LogMode, 57);
  EXPECT_EQ(s.ShutdownSettings.DownMode, TDownMode::dmShutdown);
  EXPECT_EQ(settings.FormPos.w, 800);
  EXPECT_EQ(settings.AutoTasks.size(), 16u);
  EXPECT_EQ(state.TaskFolder, root + "Docs/Korvane/");
  // The test itself never makes this folder; the code under test does.
  EXPECT_TRUE(QDir(root + "Docs/Korvane").exists());
  EXPECT_EQ(state.ProgramLogName, root + "Korvane.log");
  EXPECT_EQ(state.TempFolder, root + "tmp/Kv/");

  // Without any load, the same values must come from SetDefaultSettings alone.
  TKvSettings first;
  SetDefaultSettings(first, "/t/");
  EXPECT_EQ(first.OtherSettings.MinPwdLength, 8);
  EXPECT_EQ(first.CopySettings.CompMode, 1);
  EXPECT_TRUE(first.StartSettings.CheckUpdates);
  EXPECT_EQ(first.StartSettings.ProxySettings.Port, 80);
  EXPECT_EQ(first.LogSettings.LogDelSettings, TDateSelection());
}

// A file that lacks a key does not give the same value as no file at all: MinPwdLength is 6 here
// but 8 above, and CompMode 0 instead of 1. The two sets of fallbacks must stay apart.
TEST_F(GlobalSettingsTest, MissingKeysOfAnExistingFile) {
  WriteConfig({{"ShowHints", "0"}});
  EXPECT_TRUE(settings.LoadFromIni(ini));
  const TKvSettings& s = state.ProgramSettings;
  EXPECT_EQ(s.OtherSettings.MinPwdLength, 6);
  EXPECT_EQ(s.CopySettings.CompMode, 0);
  EXPECT_FALSE(s.ViewSettings.ShowNotifications);  // follows ShowHints
  EXPECT_EQ(s.LogSettings.LogDelSettings.Mode, 3);
  EXPECT_EQ(s.LogSettings.LogDelSettings.Count, 6);
  EXPECT_EQ(s.LogSettings.LogDelSettings.Auto, 1);
  // The clock stands at 8:00, but the date is the whole day without the time.
  EXPECT_EQ(s.LogSettings.LogDelSettings.Date, 46370.0);  // today
  EXPECT_TRUE(s.ViewSettings.DarkMode);                   // "Korvane.cfg" without the key
}

TEST_F(GlobalSettingsTest, StoredValuesAndTheirSpecialReadings) {
  WriteConfig({{"ProtocolDelete", "$13006"},
               {"Shutdown", "1"},
               {"NoCompress", "zip,abc"},
               {"Protocol", "$00C6"},
               {"Width", "100"},
               {"LogFiles", "3"}});
  settings.LoadFromIni(ini);
  const TKvSettings& s = state.ProgramSettings;
  // One stored number fills three fields: $13006 reads as Mode 3, Count 6 and Auto 2. The saving
  // test goes the other way with the same numbers.
  EXPECT_EQ(s.LogSettings.LogDelSettings.Mode, 3);
  EXPECT_EQ(s.LogSettings.LogDelSettings.Count, 6);
  EXPECT_EQ(s.LogSettings.LogDelSettings.Auto, 2);
  EXPECT_EQ(s.ShutdownSettings.DownMode, TDownMode::dmShutdown);
  EXPECT_EQ(s.LogSettings.LogMode, 0xC6);
  // The stored order was zip, abc. The loaded list is sorted and holds zip once, so it is checked
  // by its parts and not against the stored string.
  const QStringList ext = s.CopySettings.NoCompress.split(',');
  EXPECT_EQ(ext.count("zip"), 1);
  EXPECT_TRUE(ext.contains("abc"));
  EXPECT_TRUE(std::is_sorted(ext.begin(), ext.end()));
  EXPECT_EQ(settings.FormPos.w, 800);  // below the minimum: the default size
  // LogFiles is one number for several switches; 3 turns on both of these.
  EXPECT_TRUE(s.OtherSettings.VssLog && s.OtherSettings.SMTPLog);
}

// Covers the exact form of the written file first, then loads it into a second settings object to
// prove that nothing was lost.
TEST_F(GlobalSettingsTest, SaveWritesKeysInOrderWithHexForms) {
  settings.LoadFromIni(ini);
  TKvSettings& s = state.ProgramSettings;
  s.LogSettings.LogDelSettings = {3, 6, 2, 0};
  s.OtherSettings.DefaultTask = "Daily.buj";
  settings.BackupList = {{"a.buj", false}, {"gone.buj", true}};
  s.PrinterSettings.PrinterName = "Office";
  s.PrinterSettings.FontSize = 12;
  // Four different margins, so that two swapped sides would show in the comparison at the end.
  s.PrinterSettings.Margins = QMargins(11, 22, 33, 44);
  // Opening a file for writing does not create its folder, so the folder has to come first.
  QDir().mkpath(root + "prog");
  QFile(root + "prog/disk check").open(QIODevice::WriteOnly);
  // The utility programs: one whose program is gone is not read back.
  settings.AppList = {{"Gone", root + "prog/gone"}, {"Disk check", root + "prog/disk check"}};
  settings.SaveToIni();

  // The raw text is needed here, since reading by key would hide the line ends, the leading
  // section and the hexadecimal spelling.
  const QString text = Text(ini);
  EXPECT_TRUE(text.startsWith("[Unicode]\r\nEncoding=UTF-16LE\r\nProgram=Korvane\r\nVersion="))
      << text.left(80).toStdString();
  EXPECT_TRUE(text.contains("\r\nProtocol=$0039\r\n"));
  EXPECT_TRUE(text.contains("\r\nProtocolDelete=$13006\r\n"));
  // The section must match this list exactly. A key that is added, dropped or moved in SaveToIni
  // needs the same change here.
  const QStringList order = {"PixelsPerInch",
                             "Left",
                             "MultLeft",
                             "Top",
                             "MultTop",
                             "Width",
                             "Height",
                             "LastError",
                             "LastExport",
                             "NoCompress",
                             "BufferSize",
                             "FtpBufferSize",
                             "CompPref",
                             "BakPrefix",
                             "SyncPrefix",
                             "BakSuffix",
                             "SyncSuffix",
                             "SizeProgress",
                             "InstantShow",
                             "StatusOnTop",
                             "PlaySound",
                             "ShowHints",
                             "ShowNotifications",
                             "WaitTime",
                             "CommentBgColor",
                             "CommentFgColor",
                             "CustomColors",
                             "Startup",
                             "NoSplash",
                             "NotifyFailure",
                             "ScanDir",
                             "Shutdown",
                             "ShutdownDelay",
                             "LockComputer",
                             "Protocol",
                             "ProtocolSize",
                             "DecimalSizes",
                             "MailLogPrefix",
                             "ProtocolDelete",
                             "JobDir",
                             "ProtDir",
                             "TempDir",
                             "DefaultTask",
                             "DriveId",
                             "MinPwdLength",
                             "MaxWaitTime",
                             "UseWizard",
                             "DeflateThreads",
                             "CopyThreads",
                             "LogFiles",
                             "SysTray",
                             "OldIcon",
                             "TaskCount"};
  TMemIniFile read(ini);
  EXPECT_EQ(read.ReadSection("Config"), order);
  // Entries are numbered from 0, so Task1 is the second one; its true flag is stored as a leading
  // "&".
  EXPECT_EQ(read.ReadString("MyBackup", "Task1", ""), "&gone.buj");
  // The number of slots, written although no automatic task was set up.
  EXPECT_EQ(read.ReadInteger("Config", "TaskCount", 0), 16);
  // The second program of the list, with its name and path joined by "|".
  EXPECT_EQ(read.ReadString("Utilities", "App01", ""), "Disk check|" + root + "prog/disk check");
  EXPECT_EQ(read.ReadString("Printer", "Printer", ""), "Office");

  // What was saved reads back as it was.
  const TKvSettings saved = s;
  // A second state and settings object are used so that a value still in memory cannot pass for
  // one read from the file.
  TProgramState other;
  other.IsWin10Up = true;
  SetDefaultSettings(other.ProgramSettings, root + "Docs/Korvane/");
  TGlobalSettings again(other);
  again.DefTaskDir = settings.DefTaskDir;
  again.ProgramTemp = settings.ProgramTemp;
  again.ConfigFileName = settings.ConfigFileName;
  again.Clock = settings.Clock;
  EXPECT_TRUE(again.LoadFromIni(ini));
  TKvSettings reread = other.ProgramSettings;
  // The saved date was 0, while a load may put in a day from the clock, so this field is evened
  // out before the comparison.
  reread.LogSettings.LogDelSettings.Date = saved.LogSettings.LogDelSettings.Date;
  EXPECT_TRUE(reread == saved);
  // a.buj does not exist and stays listed.
  EXPECT_EQ(again.BackupList, TTaskList({{"a.buj", false}, {"gone.buj", true}}));
  // Programs are treated differently from tasks: an entry whose file is missing is dropped on
  // loading.
  EXPECT_EQ(again.AppList, TAppList({{"Disk check", root + "prog/disk check"}}));
}

// Folders from the command line win over the stored ones for this run. After a save the file holds
// neither kind.
TEST_F(GlobalSettingsTest, CommandLineFoldersAreNotSaved) {
  WriteConfig(
      {{"JobDir", root + "jobs"}, {"ProtDir", root + "plogs"}, {"TempDir", root + "ptemp"}});
  settings.CmdTaskDir = root + "cmdtasks/";
  settings.CmdLogDir = "cmdlogs";  // relative: below the task folder
  settings.CmdTempDir = root + "cmdtemp";
  settings.LoadFromIni(ini);
  EXPECT_EQ(state.TaskFolder, root + "cmdtasks/");
  // The relative name is resolved against the task folder of the command line and not the stored
  // one, so the task folder has to be settled first.
  EXPECT_EQ(state.ProgramSettings.Directories.LogDir, root + "cmdtasks/cmdlogs/");
  EXPECT_EQ(state.ProgramLogName, root + "cmdtasks/cmdlogs/Korvane.log");
  // The folder was given without a closing slash and gets one.
  EXPECT_EQ(state.TempFolder, root + "cmdtemp/");
  settings.SaveToIni();
  TMemIniFile read(ini);
  EXPECT_FALSE(read.ValueExists("Config", "JobDir"));
  EXPECT_FALSE(read.ValueExists("Config", "ProtDir"));
  EXPECT_FALSE(read.ValueExists("Config", "TempDir"));
}

// Stores 20 tasks for 16 slots, one of them with an outdated path.
TEST_F(GlobalSettingsTest, AutomaticTaskSections) {
  QDir().mkpath(root + "Docs/Korvane");
  QFile(root + "Docs/Korvane/moved.buj").open(QIODevice::WriteOnly);
  {
    TUnicodeIniFile f = TUnicodeIniFile::CreateForWrite(ini, true);
    f.WriteInteger("Config", "TaskCount", 20);
    for (int n = 0; n < 20; ++n)
      f.WriteString(QString("AutoTask%1").arg(n), "Name", QString("/x/t%1.buj").arg(n));
    // Replaces the name that the loop gave to this slot, so it must follow the loop.
    f.WriteString("AutoTask2", "Name", root + "old/place/moved.buj");
    f.WriteInteger("AutoTask2", "Mode", static_cast<int>(TAutoStart::asLogoff));
    f.Destroy();
  }
  settings.LoadFromIni(ini);
  // Stops the test here if the size is wrong, since the next line indexes the list.
  ASSERT_EQ(settings.AutoTasks.size(), 16u);
  // Nothing exists at the stored path, but the task folder has a file of that name, so the entry
  // is pointed there.
  EXPECT_EQ(settings.AutoTasks[2].TaskPath, root + "Docs/Korvane/moved.buj");
  EXPECT_TRUE(settings.AutoActive && settings.WaitActive && settings.LogOffActive &&
              settings.SysTray);
  settings.SaveToIni();
  TMemIniFile read(ini);
  EXPECT_TRUE(read.SectionExists("AutoTask15"));
  // Sections 16 to 19 were in the file before; the save removes them and keeps 15, the last slot.
  EXPECT_FALSE(read.SectionExists("AutoTask16"));
  EXPECT_FALSE(read.SectionExists("AutoTask19"));

  // Reaches the file at once, without another SaveToIni.
  settings.SaveScheduleState(2, 4, false);
  EXPECT_EQ(TMemIniFile(ini).ReadInteger("AutoTask2", "ErrorStatus", 0), 4);
}

TEST_F(GlobalSettingsTest, TaskListsKeepEntriesWhoseFilesAreMissing) {
  QDir().mkpath(root + "Docs/Korvane");
  QFile(root + "Docs/Korvane/here.buj").open(QIODevice::WriteOnly);
  QFile(root + "Docs/Korvane/r.rsj").open(QIODevice::WriteOnly);
  {
    TUnicodeIniFile f = TUnicodeIniFile::CreateForWrite(ini, true);
    f.WriteInteger("MyBackup", "Count", 4);
    f.WriteString("MyBackup", "Task0", "here");
    f.WriteString("MyBackup", "Task1", "gone.buj");
    // An empty name is left out but does not end the list: Task3 after it is still read, so a
    // Count of 4 gives three entries.
    f.WriteString("MyBackup", "Task2", "");
    f.WriteString("MyBackup", "Task3", "&marked.buj");
    f.WriteString("RestoreList", "History0", "r.rsj");
    f.Destroy();
  }
  settings.LoadFromIni(ini);
  EXPECT_EQ(settings.BackupList,
            TTaskList({{"here", false}, {"gone.buj", false}, {"marked.buj", true}}));
  EXPECT_EQ(settings.RestoreList, TTaskList({{"r.rsj", false}}));  // from the older section
  // The single entry of the older section fills both the list and the history.
  EXPECT_EQ(settings.RestHistory, QStringList{"r.rsj"});
  settings.SaveToIni();
  EXPECT_FALSE(TMemIniFile(ini).SectionExists("RestoreList"));
}

TEST_F(GlobalSettingsTest, UpdateSettingsOfTheConfigurationFile) {
  {
    TMemIniFile cfg(settings.ConfigFileName);
    cfg.WriteInteger("Updates", "UseMd5Checksum", 1);
    // 9 is no day of the week and is loaded as 0.
    cfg.WriteInteger("Updates", "WeekDay", 9);
    cfg.WriteString("Proxy", "Password", ProtectPassword("s3cret"));
    cfg.WriteInteger("Proxy", "Port", 3128);
    cfg.UpdateFile();
  }
  settings.LoadUpdateSettings();
  EXPECT_EQ(settings.CheckHash, 1);
  EXPECT_EQ(settings.UpdateDay, 0);
  // No LastCheck was stored, so the load takes the day before the clock's, 46370 - 1.
  EXPECT_EQ(settings.LastCheck, 46369.0);  // yesterday, written back
  EXPECT_EQ(TMemIniFile(settings.ConfigFileName).ReadString("Updates", "LastCheck", ""),
            "46369 ; 2026-12-13");
  EXPECT_EQ(state.ProgramSettings.StartSettings.ProxySettings.Password, "s3cret");
  EXPECT_EQ(state.ProgramSettings.StartSettings.ProxySettings.Port, 3128);

  state.ProgramSettings.StartSettings.ProxySettings.Password = "other";
  settings.SaveUpdateSettings();
  const QString stored = TMemIniFile(settings.ConfigFileName).ReadString("Proxy", "Password", "");
  // The stored form must differ from the plain password and still turn back into it.
  EXPECT_NE(stored, "other");
  EXPECT_EQ(UnprotectPassword(stored), "other");
  // Noon of the day; the file gets the whole day number and the readable date.
  settings.SetLastUpdateCheck(46370.5);
  EXPECT_EQ(TMemIniFile(settings.ConfigFileName).ReadString("Updates", "LastCheck", ""),
            "46370 ; 2026-12-14");
}

TEST_F(GlobalSettingsTest, UnwritableSettingsFileIsReported) {
  QStringList errors;
  settings.ReportError = [&](const QString& m) { errors << m; };
  // The missing folder makes writing fail whatever rights the user running the test has.
  settings.LoadFromIni(root + "no/such/folder/Korvane.ini");
  settings.SaveToIni();
  // The list covers the load as well, so a missing file by itself must report nothing.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Error writing to \"")) << errors[0].toStdString();
}

}  // namespace
