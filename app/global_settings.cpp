#include "app/global_settings.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "app/app_log.h"
#include "app/command_line.h"
#include "backup/protected_text.h"
#include "foundation/file_time.h"
#include "foundation/history_list.h"
#include "foundation/path_utils.h"
#include "foundation/program_info.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/unicode_ini_file.h"
#include "foundation/volume_paths.h"

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kUpdates = QStringLiteral("Updates");
const QString kProxy = QStringLiteral("Proxy");

const char* const kNoCompressList =
    "7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,otp,"
    "ots,ott,pdf,png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx";

// The page lists: their section, the extension of their task files and the older
// section that an earlier version kept them in.
struct TListSection {
  const char* section;
  const char* ext;
  const char* oldSection;
};
constexpr TListSection kBackupSection{"MyBackup", "buj", "BackupList"};
constexpr TListSection kRestoreSection{"MyRestore", "rsj", "RestoreList"};
constexpr TListSection kVerifySection{"MyVerify", "vfj", "VerifyList"};
constexpr TListSection kCleanupSection{"MyCleanup", "cuj", "CleanupList"};

constexpr int kAutoTaskCount = 16;

QString S(const char* text) { return QString::fromLatin1(text); }

QString DateText(TDateTime day) {
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(day))).toString(QStringLiteral("yyyy-MM-dd"));
}

// "$" and at least four upper-case hexadecimal digits.
QString HexValue(int value) {
  return QLatin1Char('$') + QStringLiteral("%1").arg(static_cast<uint>(value), 4, 16, QLatin1Char('0')).toUpper();
}

// Folder with trailing "/" after creating it; empty when it cannot be created.
QString CreatedFolder(const QString& folder) {
  if (folder.isEmpty() || !QDir().mkpath(folder)) return QString();
  return AddPathDelimiter(folder);
}

}  // namespace

QString TGlobalSettings::CommandFolder(const QString& folder) const {
  // Relative folders of the command line lie below the task folder.
  return CreatedFolder(IsAbsolutePath(folder) ? ExpandPath(QString(), folder)
                                              : ExpandPath(m_state.TaskFolder, folder));
}

void SetDefaultSettings(TKvSettings& s, const QString& defTaskDir) {
  s = TKvSettings();
  s.CopySettings.NoCompress = S(kNoCompressList);
  s.CopySettings.CompMode = 1;
  s.CopySettings.BufferSize = 4194304;
  s.CopySettings.FTPBufferSize = 262144;
  s.SecCopySettings = {QStringLiteral("~"), QStringLiteral("_"), QStringLiteral("bak"), QStringLiteral("sync")};
  s.ViewSettings.PlaySound = true;
  s.ViewSettings.ShowToolTips = true;
  s.ViewSettings.ShowNotifications = true;
  s.ViewSettings.AutoWaitTime = 5;
  s.ViewSettings.ComBgCol = 0xA0FFFF;
  s.ViewSettings.ComFgCol = 0x0000FF;
  s.StartSettings.FailNotification = true;
  s.StartSettings.ScanOnStart = true;
  s.StartSettings.CheckUpdates = true;
  s.StartSettings.ProxySettings.Port = 80;
  s.StartSettings.StartupDelay = 10;
  s.ShutdownSettings.DownMode = TDownMode::dmShutdown;
  s.PrinterSettings.Margins = QMargins(200, 150, 100, 150);
  s.PrinterSettings.FontName = QStringLiteral("Courier New");
  s.PrinterSettings.FontSize = 10;
  s.LogSettings.LogMode = 57;
  s.LogSettings.LogSize = 1000;
  s.LogSettings.MailLogPrefix = QStringLiteral("KV");
  s.OtherSettings.DefDriveId = DriveNameLabel();
  s.OtherSettings.MinPwdLength = 8;
  s.OtherSettings.MaxWaitTime = 2;
  s.OtherSettings.UseWizard = true;
  s.Directories.TaskDir = defTaskDir;
  s.Directories.UseTaskDir = true;
  s.Directories.UseLogDir = true;
  s.Directories.UseTempDir = true;
}

void ReadTaskList(const TMemIniFile& ini, const QString& section, TTaskList& list,
                  const std::function<bool(const QString&)>& exists) {
  list.clear();
  if (!ini.SectionExists(section)) return;
  const int count = ini.ReadInteger(section, QStringLiteral("Count"), 0);
  for (int i = 0; i < count; ++i) {
    const QString entry = ini.ReadString(section, QStringLiteral("Task") + QString::number(i), QString());
    if (entry.isEmpty()) continue;
    if (entry.startsWith(QLatin1Char('&')))
      list.append({entry.mid(1), true});
    else if (exists(entry))
      list.append({entry, false});
  }
}

void WriteTaskList(TMemIniFile& ini, const QString& section, const TTaskList& list) {
  ini.EraseSection(section);
  ini.WriteInteger(section, QStringLiteral("Count"), static_cast<qint32>(list.size()));
  for (qsizetype i = 0; i < list.size(); ++i)
    ini.WriteString(section, QStringLiteral("Task") + QString::number(i),
                    (list[i].marked ? QStringLiteral("&") : QString()) + list[i].name);
}

TGlobalSettings::TGlobalSettings(TProgramState& state) : m_state(state) {}

TDateTime TGlobalSettings::TodayDate() const {
  return std::floor(Clock());
}

QString TGlobalSettings::TaskPathOf(const QString& name, const QString& ext) const {
  return MakeTaskPath(name, ext, m_state);
}

void TGlobalSettings::ReportWriteError(const QString& message) const {
  qCWarning(lcApp).noquote() << message;
  if (ReportError) ReportError(message);
}

bool TGlobalSettings::LoadFromIni(const QString& fileName) {
  IniName = fileName;
  TKvSettings& s = m_state.ProgramSettings;
  QString readName = fileName;
  const QString besideProgram = ProgramDir + S(kSettingsBaseName) + QStringLiteral(".ini");
  if (!QFileInfo::exists(readName) && QFileInfo::exists(besideProgram)) readName = besideProgram;
  const bool exists = QFileInfo::exists(readName);
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(readName);

  // Window place.
  FormPos.xprim = ini.ReadInteger(kConfig, QStringLiteral("Left"), FormPos.xprim);
  FormPos.xmult = ini.ReadInteger(kConfig, QStringLiteral("MultLeft"),
                                  ini.ReadInteger(kConfig, QStringLiteral("DualMonPos"), FormPos.xprim));
  FormPos.yprim = ini.ReadInteger(kConfig, QStringLiteral("Top"), FormPos.yprim);
  FormPos.ymult = ini.ReadInteger(kConfig, QStringLiteral("MultTop"), FormPos.yprim);
  FormPos.w = ini.ReadInteger(kConfig, QStringLiteral("Width"), Metrics.DefWidth);
  FormPos.h = ini.ReadInteger(kConfig, QStringLiteral("Height"), Metrics.DefHeight);
  if (FormPos.w < Metrics.MinWidth || FormPos.h < Metrics.MinHeight) {
    FormPos.w = Metrics.DefWidth;
    FormPos.h = Metrics.DefHeight;
  }
  FormPos.dpi = ini.ReadInteger(kConfig, QStringLiteral("PixelsPerInch"), Metrics.Dpi);
  LastError = ini.ReadInteger(kConfig, QStringLiteral("LastError"), 0);
  LastExpDir = ini.ReadString(kConfig, QStringLiteral("LastExport"), LastExpDir);

  // Task folder: the command line's, else the stored one, else the default.
  TKvDirectories& d = s.Directories;
  if (!CmdTaskDir.isEmpty()) {
    d.TaskDir = CmdTaskDir;
    d.UseTaskDir = false;
  } else {
    d.TaskDir = AddPathDelimiter(ini.ReadString(kConfig, QStringLiteral("JobDir"), QString()));
    d.UseTaskDir = true;
  }
  if (d.TaskDir == DefTaskDir) d.TaskDir.clear();
  m_state.TaskFolder = CreatedFolder(d.TaskDir);
  if (m_state.TaskFolder.isEmpty()) {
    d.TaskDir.clear();
    QDir().mkpath(DefTaskDir);
    m_state.TaskFolder = DefTaskDir;
  }

  // A first start keeps the defaults; keys missing from an existing file take the
  // values of older versions.
  if (exists) ReadConfigValues(ini);

  // Log folder and the program's own log.
  m_state.ProgramLogName = ReplaceExt(fileName, QStringLiteral("log"));
  d.LogDir = ini.ReadString(kConfig, QStringLiteral("ProtDir"), QString());
  d.UseLogDir = true;
  if (!CmdLogDir.isEmpty()) {
    d.UseLogDir = false;
    const QString created = CommandFolder(CmdLogDir);
    if (!created.isEmpty()) d.LogDir = created;
  }
  const QString logFolder = CreatedFolder(d.LogDir);
  if (!logFolder.isEmpty())
    m_state.ProgramLogName = logFolder + QFileInfo(m_state.ProgramLogName).fileName();

  // Temporary folder.
  d.TempDir = ini.ReadString(kConfig, QStringLiteral("TempDir"), QString());
  d.UseTempDir = true;
  if (!CmdTempDir.isEmpty()) {
    d.UseTempDir = false;
    const QString created = CommandFolder(CmdTempDir);
    if (!created.isEmpty()) d.TempDir = created;
  }
  const QString tempFolder = CreatedFolder(d.TempDir);
  WorkTempDir = tempFolder.isEmpty() ? ProgramTemp : tempFolder;
  m_state.TempFolder = WorkTempDir;

  d.IniLoc = IniLoc;
  if (exists) {
    TKvOtherSettings& o = s.OtherSettings;
    o.DefaultTask = ini.ReadString(kConfig, QStringLiteral("DefaultTask"), QString());
    o.DefDriveId = ini.ReadString(kConfig, QStringLiteral("DriveId"), DriveNameLabel());
    o.MinPwdLength = ini.ReadInteger(kConfig, QStringLiteral("MinPwdLength"), 6);
    o.MaxWaitTime = ini.ReadInteger(kConfig, QStringLiteral("MaxWaitTime"), 2);
    o.UseWizard = ini.ReadBool(kConfig, QStringLiteral("UseWizard"), true);
    const int logFiles = ini.ReadInteger(kConfig, QStringLiteral("LogFiles"), 0);
    o.VssLog = (logFiles & 1) != 0;
    o.SMTPLog = (logFiles & 2) != 0;
  }
  SysTray = ini.ReadBool(kConfig, QStringLiteral("SysTray"), false);
  OldIcon = ini.ReadInteger(kConfig, QStringLiteral("OldIcon"), 0);

  LoadAutoTasks(ini);
  LoadLists(ini);

  if (!ConfigFileName.isEmpty()) {
    try {
      TMemIniFile cfg(ConfigFileName);
      s.ViewSettings.DarkMode = cfg.ReadBool(kConfig, QStringLiteral("DarkMode"), true);
    } catch (const EStreamError& e) {
      qCWarning(lcApp).noquote() << e.Message();
    }
  }
  if (ResetForm) {
    FormPos.xprim = FormPos.xmult = FormPos.yprim = FormPos.ymult = 50;
    FormPos.w = Metrics.DefWidth;
    FormPos.h = Metrics.DefHeight;
  }
  m_state.SettingsFileName = fileName;
  return exists;
}

void TGlobalSettings::ReadConfigValues(const TMemIniFile& ini) {
  TKvSettings& s = m_state.ProgramSettings;
  TKvCopySettings& c = s.CopySettings;
  const QString stored = ini.ReadString(kConfig, QStringLiteral("NoCompress"), QString());
  c.NoCompress = SortCommaText((stored.isEmpty() ? QString() : stored + QLatin1Char(',')) + S(kNoCompressList));
  c.BufferSize = ini.ReadInteger(kConfig, QStringLiteral("BufferSize"), 4194304);
  c.FTPBufferSize = ini.ReadInteger(kConfig, QStringLiteral("FtpBufferSize"), 262144);
  c.CompMode = ini.ReadInteger(kConfig, QStringLiteral("CompPref"), 0);

  TKvSecCopySettings& sc = s.SecCopySettings;
  sc.BakPrefix = ini.ReadString(kConfig, QStringLiteral("BakPrefix"), sc.BakPrefix);
  sc.SyncPrefix = ini.ReadString(kConfig, QStringLiteral("SyncPrefix"), sc.SyncPrefix);
  sc.BakSuffix = ini.ReadString(kConfig, QStringLiteral("BakSuffix"), sc.BakSuffix);
  sc.SyncSuffix = ini.ReadString(kConfig, QStringLiteral("SyncSuffix"), sc.SyncSuffix);

  TKvViewSettings& v = s.ViewSettings;
  v.WindowActions = {};
  v.SizeProgress = ini.ReadBool(kConfig, QStringLiteral("SizeProgress"), false);
  v.InstantShowTask = ini.ReadBool(kConfig, QStringLiteral("InstantShow"), false);
  v.StatusOnTop = ini.ReadBool(kConfig, QStringLiteral("StatusOnTop"), false);
  v.PlaySound = ini.ReadBool(kConfig, QStringLiteral("PlaySound"), true);
  v.ShowToolTips = ini.ReadBool(kConfig, QStringLiteral("ShowHints"), true);
  v.ShowNotifications = ini.ReadBool(kConfig, QStringLiteral("ShowNotifications"), v.ShowToolTips);
  v.AutoWaitTime = ini.ReadInteger(kConfig, QStringLiteral("WaitTime"), v.AutoWaitTime);
  v.ComBgCol = static_cast<TColor>(ini.ReadInteger(kConfig, QStringLiteral("CommentBgColor"), static_cast<qint32>(v.ComBgCol)));
  v.ComFgCol = static_cast<TColor>(ini.ReadInteger(kConfig, QStringLiteral("CommentFgColor"), static_cast<qint32>(v.ComFgCol)));
  v.CustomCols = ini.ReadString(kConfig, QStringLiteral("CustomColors"), QString());

  TKvStartSettings& st = s.StartSettings;
  st.NoSplashScreen = ini.ReadBool(kConfig, QStringLiteral("NoSplash"), false);
  st.FailNotification = ini.ReadBool(kConfig, QStringLiteral("NotifyFailure"), true);
  st.ScanOnStart = ini.ReadBool(kConfig, QStringLiteral("ScanDir"), true);
  st.StartupDelay = ini.ReadInteger(kConfig, QStringLiteral("Startup"), st.StartupDelay);

  TKvShutdownSettings& sd = s.ShutdownSettings;
  int down = ini.ReadInteger(kConfig, QStringLiteral("Shutdown"), static_cast<int>(sd.DownMode));
  if (down == static_cast<int>(TDownMode::dmPowerOff) && m_state.IsWin10Up) down = static_cast<int>(TDownMode::dmShutdown);
  sd.DownMode = OrdinalToEnum<TDownMode>(down).value_or(sd.DownMode);
  sd.LockComputer = ini.ReadBool(kConfig, QStringLiteral("LockComputer"), sd.LockComputer);
  sd.ShutdownDelay = ini.ReadInteger(kConfig, QStringLiteral("ShutdownDelay"), sd.ShutdownDelay);

  TKvLogSettings& l = s.LogSettings;
  l.LogMode = ini.ReadInteger(kConfig, QStringLiteral("Protocol"), l.LogMode);
  l.LogSize = ini.ReadInteger(kConfig, QStringLiteral("ProtocolSize"), l.LogSize);
  l.DecimalSizes = ini.ReadBool(kConfig, QStringLiteral("DecimalSizes"), false);
  l.MailLogPrefix = ini.ReadString(kConfig, QStringLiteral("MailLogPrefix"), l.MailLogPrefix);
  const int del = ini.ReadInteger(kConfig, QStringLiteral("ProtocolDelete"), 0x3006);
  l.LogDelSettings.Date = TodayDate();
  l.LogDelSettings.Count = del & 0xFFF;
  l.LogDelSettings.Auto = (del & 0x10000) ? 2 : 1;
  const int delMode = (del & 0xF000) >> 12;
  l.LogDelSettings.Mode = delMode >= 1 && delMode <= 4 ? delMode : 0;

}

void TGlobalSettings::LoadAutoTasks(const TMemIniFile& ini) {
  AutoTasks.clear();
  AutoActive = WaitActive = LogOffActive = false;
  const int count = ini.ReadInteger(kConfig, QStringLiteral("TaskCount"), 0);
  for (int n = 0; n < std::min(count, kAutoTaskCount); ++n) {
    const QString section = QStringLiteral("AutoTask") + QString::number(n);
    QString name = ini.ReadString(section, QStringLiteral("Name"), QString());
    // A task file that moved with the task folder is found there by its name.
    if (IsAbsolutePath(name) && !QFileInfo::exists(name)) {
      const QString fileName = QFileInfo(name).fileName();
      for (const QString& folder : {m_state.TaskFolder, DefTaskDir}) {
        if (QFileInfo::exists(folder + fileName)) {
          name = folder + fileName;
          break;
        }
      }
    }
    TAutoTask& task = AutoTasks.emplace_back(name, Clock);
    task.LoadFromIni(ini, section);
    const TAutoStart kind = task.BuProcess;
    AutoActive |= kind != TAutoStart::asNone;
    WaitActive |= kind == TAutoStart::asDailyAt || kind == TAutoStart::asLogoff ||
                  kind == TAutoStart::asWeekDay || kind == TAutoStart::asByRequest;
    LogOffActive |= kind == TAutoStart::asLogoff || kind == TAutoStart::asWeekDay;
  }
  while (AutoTasks.size() < static_cast<std::size_t>(kAutoTaskCount)) AutoTasks.emplace_back(QString(), Clock);
  SysTray |= WaitActive;
}

void TGlobalSettings::LoadLists(TMemIniFile& ini) {
  auto read = [&](const TListSection& sec, TTaskList& list) {
    const QString ext = S(sec.ext);
    ReadTaskList(ini, S(sec.section), list,
                 [&](const QString& name) { return QFileInfo::exists(TaskPathOf(name, ext)); });
  };
  // Lists of an earlier version: they fill an empty page list once and are removed.
  auto migrate = [&](const TListSection& sec, TTaskList& list, QStringList& history) {
    if (!ini.SectionExists(S(sec.oldSection))) return;
    QStringList old;
    LoadHistoryDef(ini, S(sec.oldSection), QString(), false, old);
    history = old;
    if (list.isEmpty())
      for (const QString& name : old) list.append({name, false});
    ini.EraseSection(S(sec.oldSection));
  };
  auto unmarked = [](const TTaskList& list) {
    QStringList names;
    for (const TTaskListEntry& e : list)
      if (!e.marked) names.append(e.name);
    return names;
  };
  QStringList backupHistory;
  read(kBackupSection, BackupList);
  CurrentTask = ini.ReadString(QStringLiteral("Backup"), QStringLiteral("LastFile"), QString());
  migrate(kBackupSection, BackupList, backupHistory);

  read(kRestoreSection, RestoreList);
  CurrentRest = ini.ReadString(S(kRestoreSection.section), QStringLiteral("LastFile"), QString());
  migrate(kRestoreSection, RestoreList, RestHistory);
  RestHistory = unmarked(RestoreList);

  read(kVerifySection, VerifyList);
  CurrentVerify = ini.ReadString(S(kVerifySection.section), QStringLiteral("LastFile"), QString());
  migrate(kVerifySection, VerifyList, VerifyHistory);
  VerifyHistory = unmarked(VerifyList);

  read(kCleanupSection, CleanupList);
  CurrentClean = ini.ReadString(S(kCleanupSection.section), QStringLiteral("LastFile"), QString());
  migrate(kCleanupSection, CleanupList, CleanHistory);
  CleanHistory = unmarked(CleanupList);
}

void TGlobalSettings::SaveToIni() {
  const TKvSettings& s = m_state.ProgramSettings;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    ini.WriteProgramInfo(QStringLiteral("Program"), S(kv::kProductName));
    ini.WriteProgramInfo(QStringLiteral("Version"), S(kv::kVersionText));
    ini.EraseSectionValues(kConfig);
    auto str = [&](const char* key, const QString& value) { ini.WriteString(kConfig, S(key), value); };
    auto num = [&](const char* key, int value) { ini.WriteInteger(kConfig, S(key), value); };
    auto flag = [&](const char* key, bool value) { ini.WriteBool(kConfig, S(key), value); };
    num("PixelsPerInch", Metrics.Dpi);
    num("Left", FormPos.xprim);
    num("MultLeft", FormPos.xmult);
    num("Top", FormPos.yprim);
    num("MultTop", FormPos.ymult);
    num("Width", FormPos.w - FormPos.wdiff);
    num("Height", FormPos.h);
    num("LastError", LastError);
    str("LastExport", LastExpDir);
    str("NoCompress", s.CopySettings.NoCompress);
    num("BufferSize", s.CopySettings.BufferSize);
    num("FtpBufferSize", s.CopySettings.FTPBufferSize);
    num("CompPref", s.CopySettings.CompMode);
    str("BakPrefix", s.SecCopySettings.BakPrefix);
    str("SyncPrefix", s.SecCopySettings.SyncPrefix);
    str("BakSuffix", s.SecCopySettings.BakSuffix);
    str("SyncSuffix", s.SecCopySettings.SyncSuffix);
    flag("SizeProgress", s.ViewSettings.SizeProgress);
    flag("InstantShow", s.ViewSettings.InstantShowTask);
    flag("StatusOnTop", s.ViewSettings.StatusOnTop);
    flag("PlaySound", s.ViewSettings.PlaySound);
    flag("ShowHints", s.ViewSettings.ShowToolTips);
    flag("ShowNotifications", s.ViewSettings.ShowNotifications);
    num("WaitTime", s.ViewSettings.AutoWaitTime);
    num("CommentBgColor", static_cast<int>(s.ViewSettings.ComBgCol));
    num("CommentFgColor", static_cast<int>(s.ViewSettings.ComFgCol));
    str("CustomColors", s.ViewSettings.CustomCols);
    num("Startup", s.StartSettings.StartupDelay);
    flag("NoSplash", s.StartSettings.NoSplashScreen);
    flag("NotifyFailure", s.StartSettings.FailNotification);
    flag("ScanDir", s.StartSettings.ScanOnStart);
    num("Shutdown", static_cast<int>(s.ShutdownSettings.DownMode));
    num("ShutdownDelay", s.ShutdownSettings.ShutdownDelay);
    flag("LockComputer", s.ShutdownSettings.LockComputer);
    str("Protocol", HexValue(s.LogSettings.LogMode));
    num("ProtocolSize", s.LogSettings.LogSize);
    flag("DecimalSizes", s.LogSettings.DecimalSizes);
    str("MailLogPrefix", s.LogSettings.MailLogPrefix);
    const TDateSelection& del = s.LogSettings.LogDelSettings;
    int delValue = 0;
    if (del.Mode >= 1 && del.Mode <= 4) delValue = del.Count + 0x1000 * del.Mode;
    if (del.Auto == 2) delValue += 0x10000;
    str("ProtocolDelete", HexValue(delValue));
    const TKvDirectories& d = s.Directories;
    if (d.UseTaskDir) str("JobDir", d.TaskDir);
    if (d.UseLogDir) str("ProtDir", d.LogDir);
    if (d.UseTempDir) str("TempDir", d.TempDir);
    str("DefaultTask", s.OtherSettings.DefaultTask);
    str("DriveId", s.OtherSettings.DefDriveId);
    num("MinPwdLength", s.OtherSettings.MinPwdLength);
    num("MaxWaitTime", s.OtherSettings.MaxWaitTime);
    flag("UseWizard", s.OtherSettings.UseWizard);
    num("LogFiles", (s.OtherSettings.VssLog ? 1 : 0) + (s.OtherSettings.SMTPLog ? 2 : 0));
    flag("SysTray", SysTray);
    num("OldIcon", OldIcon);
    num("TaskCount", static_cast<int>(AutoTasks.size()));
    for (std::size_t i = 0; i < AutoTasks.size(); ++i)
      AutoTasks[i].SaveToIni(ini, QStringLiteral("AutoTask") + QString::number(i));
    // Slots beyond the sixteen that an older file held.
    for (int n = kAutoTaskCount; ini.SectionExists(QStringLiteral("AutoTask") + QString::number(n)); ++n)
      ini.EraseSection(QStringLiteral("AutoTask") + QString::number(n));

    for (const TListSection& sec : {kBackupSection, kRestoreSection, kVerifySection, kCleanupSection})
      ini.EraseSection(S(sec.oldSection));  // moved into the page lists when loaded
    ini.WriteString(QStringLiteral("Backup"), QStringLiteral("LastFile"), CurrentTask);
    WriteTaskList(ini, S(kBackupSection.section), BackupList);
    WriteTaskList(ini, S(kRestoreSection.section), RestoreList);
    WriteTaskList(ini, S(kVerifySection.section), VerifyList);
    WriteTaskList(ini, S(kCleanupSection.section), CleanupList);
    ini.WriteString(S(kRestoreSection.section), QStringLiteral("LastFile"), CurrentRest);
    ini.WriteString(S(kVerifySection.section), QStringLiteral("LastFile"), CurrentVerify);
    ini.WriteString(S(kCleanupSection.section), QStringLiteral("LastFile"), CurrentClean);
    ini.Destroy();
  } catch (const EWriteError& e) {
    ReportWriteError(e.Message());
  }
  if (!ConfigFileName.isEmpty()) {
    try {
      WriteIniBool(ConfigFileName, kConfig, QStringLiteral("DarkMode"), s.ViewSettings.DarkMode);
    } catch (const EStreamError& e) {
      qCWarning(lcApp).noquote() << e.Message();
    }
  }
}

void TGlobalSettings::SaveLastError() {
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    ini.WriteInteger(kConfig, QStringLiteral("LastError"), LastError);
    ini.Destroy();
  } catch (const EWriteError& e) {
    ReportWriteError(e.Message());
  }
}

void TGlobalSettings::SaveDefaultTask() {
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    ini.WriteString(kConfig, QStringLiteral("DefaultTask"), m_state.ProgramSettings.OtherSettings.DefaultTask);
    ini.Destroy();
  } catch (const EWriteError& e) {
    ReportWriteError(e.Message());
  }
}

void TGlobalSettings::SaveScheduleState(int i, int exitCode, bool succeeded) {
  if (i < 0 || i >= static_cast<int>(AutoTasks.size())) return;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    AutoTasks[static_cast<std::size_t>(i)].SaveScheduleToIni(ini, QStringLiteral("AutoTask") + QString::number(i),
                                                            exitCode, succeeded);
    ini.Destroy();
  } catch (const EWriteError& e) {
    ReportWriteError(e.Message());
  }
}

void TGlobalSettings::WriteLastCheck(TMemIniFile& cfg) {
  const TDateTime day = std::floor(LastCheck);
  cfg.WriteString(kUpdates, QStringLiteral("LastCheck"),
                  QString::number(static_cast<qint64>(day)) + QStringLiteral(" ; ") + DateText(day));
}

void TGlobalSettings::LoadUpdateSettings() {
  if (ConfigFileName.isEmpty() || !QFileInfo::exists(ConfigFileName)) return;
  try {
    TMemIniFile cfg(ConfigFileName);
    DownloadDir = cfg.ReadString(kUpdates, QStringLiteral("DownloadDir"), QString());
    LastCheckedVersion = cfg.ReadString(kUpdates, QStringLiteral("LastCheckedVersion"), QString());
    CleanUpDl = cfg.ReadBool(kUpdates, QStringLiteral("DeleteOlderVersion"), true);
    CheckHash = cfg.ReadInteger(kUpdates, QStringLiteral("UseHashCheck"), -1);
    if (CheckHash < 0) CheckHash = cfg.ReadInteger(kUpdates, QStringLiteral("UseMd5Checksum"), 2);
    UpdateDay = cfg.ReadInteger(kUpdates, QStringLiteral("WeekDay"), 0);
    if (UpdateDay > 7 || UpdateDay < 0) UpdateDay = 0;
    const qint64 day = CopyToCharInt(cfg.ReadString(kUpdates, QStringLiteral("LastCheck"), QString()),
                                     QLatin1Char(';'), 0);
    if (day < 1) {
      LastCheck = TodayDate() - 1;
      WriteLastCheck(cfg);
      cfg.UpdateFile();
    } else {
      LastCheck = static_cast<TDateTime>(day);
    }
    TKvStartSettings& st = m_state.ProgramSettings.StartSettings;
    st.CheckUpdates = cfg.ReadBool(kUpdates, QStringLiteral("AutoUpdate"), st.CheckUpdates);
    TProxyParams& p = st.ProxySettings;
    p.UseProxy = cfg.ReadBool(kProxy, QStringLiteral("UseProxy"), p.UseProxy);
    p.Server = cfg.ReadString(kProxy, QStringLiteral("Server"), p.Server);
    p.Port = cfg.ReadInteger(kProxy, QStringLiteral("Port"), p.Port);
    p.Username = cfg.ReadString(kProxy, QStringLiteral("Username"), p.Username);
    p.Password = UnprotectPassword(cfg.ReadString(kProxy, QStringLiteral("Password"), QString()));
  } catch (const EStreamError& e) {
    qCWarning(lcApp).noquote() << e.Message();
  }
}

void TGlobalSettings::SaveUpdateSettings() {
  if (ConfigFileName.isEmpty()) return;
  try {
    TMemIniFile cfg(ConfigFileName);
    const TKvStartSettings& st = m_state.ProgramSettings.StartSettings;
    cfg.WriteBool(kUpdates, QStringLiteral("AutoUpdate"), st.CheckUpdates);
    cfg.WriteBool(kProxy, QStringLiteral("UseProxy"), st.ProxySettings.UseProxy);
    cfg.WriteString(kProxy, QStringLiteral("Server"), st.ProxySettings.Server);
    cfg.WriteInteger(kProxy, QStringLiteral("Port"), st.ProxySettings.Port);
    cfg.WriteString(kProxy, QStringLiteral("Username"), st.ProxySettings.Username);
    cfg.WriteString(kProxy, QStringLiteral("Password"), ProtectPassword(st.ProxySettings.Password));
    cfg.UpdateFile();
  } catch (const EStreamError& e) {
    ReportWriteError(e.Message());
  }
}

void TGlobalSettings::SaveDownloadSettings(const QString& version) {
  if (ConfigFileName.isEmpty()) return;
  LastCheckedVersion = version;
  try {
    TMemIniFile cfg(ConfigFileName);
    cfg.WriteString(kUpdates, QStringLiteral("DownloadDir"), DownloadDir);
    cfg.WriteBool(kUpdates, QStringLiteral("DeleteOlderVersion"), CleanUpDl);
    cfg.WriteInteger(kUpdates, QStringLiteral("UseHashCheck"), CheckHash);
    cfg.WriteString(kUpdates, QStringLiteral("LastCheckedVersion"), version);
    cfg.UpdateFile();
  } catch (const EStreamError& e) {
    ReportWriteError(e.Message());
  }
}

void TGlobalSettings::SaveUpdateDay() {
  if (ConfigFileName.isEmpty()) return;
  try {
    WriteIniInteger(ConfigFileName, kUpdates, QStringLiteral("WeekDay"), UpdateDay);
  } catch (const EStreamError& e) {
    ReportWriteError(e.Message());
  }
}

void TGlobalSettings::SetLastUpdateCheck(TDateTime date) {
  LastCheck = std::floor(date);
  if (ConfigFileName.isEmpty()) return;
  try {
    TMemIniFile cfg(ConfigFileName);
    WriteLastCheck(cfg);
    cfg.UpdateFile();
  } catch (const EStreamError& e) {
    ReportWriteError(e.Message());
  }
}
