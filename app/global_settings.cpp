/*
 * Loads the program's settings from an ini file into the shared program state and this object, and
 * writes them back. The table from ConfigRows drives both directions for the [Config] section,
 * while schedules, page lists, tools and printer settings have code of their own. LoadFromIni
 * works in a fixed order: rows first, then the folders made from them, then the schedules that
 * search those folders. Dark mode, update and proxy settings live in a second file,
 * ConfigFileName, and are skipped when it has no name. Small save methods write single values
 * without storing the rest, and write errors mostly end in ReportWriteError.
 */
#include "app/global_settings.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "app/app_log.h"
#include "app/command_line.h"
#include "app/prefs_rules.h"
#include "app/task_list_rules.h"
#include "foundation/file_time.h"
#include "foundation/ini_table.h"
#include "foundation/path_utils.h"
#include "foundation/program_info.h"
#include "foundation/stored_history.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/unicode_ini_file.h"
#include "foundation/viewer_settings.h"
#include "foundation/volume_paths.h"
#include "task/protected_text.h"

namespace {

// [Config] occurs in both files: the settings file holds the rows below, the second file only
// DarkMode. [Updates] and [Proxy] are used in the second file alone.
const QString kConfig = QStringLiteral("Config");
const QString kUtilities = QStringLiteral("Utilities");
const QString kPrinter = QStringLiteral("Printer");
const QString kUpdates = QStringLiteral("Updates");
const QString kProxy = QStringLiteral("Proxy");

// The page lists: their section, the extension of their task files and the older
// section that an earlier version kept them in.
struct TListSection {
  const char* section;
  const char* ext;
  // Read once by LoadLists to fill an empty page list, and erased from the file by SaveToIni.
  const char* oldSection;
};
// The last opened backup task is kept in [Backup], not in this section; the other three pages keep
// theirs beside their list.
constexpr TListSection kBackupSection{"MyBackup", "buj", "BackupList"};
constexpr TListSection kRestoreSection{"MyRestore", "rsj", "RestoreList"};
constexpr TListSection kVerifySection{"MyVerify", "vfj", "VerifyList"};
constexpr TListSection kCleanupSection{"MyCleanup", "cuj", "CleanupList"};

// AutoTasks is padded to this length after loading, so a slot number below it is a valid index
// even when the file holds fewer schedules.
constexpr int kAutoTaskCount = 16;

// The keys of [Config] read also when the settings file is missing: the window's place,
// the folders and the tray; the others keep the program's defaults on a first start.
const QStringList kAlwaysReadKeys = {
    "PixelsPerInch", "Left",       "MultLeft", "Top",     "MultTop", "Width",   "Height",
    "LastError",     "LastExport", "JobDir",   "ProtDir", "TempDir", "SysTray", "OldIcon"};

QString S(const char* text) { return QString::fromLatin1(text); }

// Day 0 is 1899-12-30 and the fraction is the time of day, which floor drops: 2.75 counts as day 2
// and gives 1900-01-01.
QString DateText(TDateTime day) {
  return QDate(1899, 12, 30)
      .addDays(static_cast<qint64>(std::floor(day)))
      .toString(QStringLiteral("yyyy-MM-dd"));
}

// "$" and at least four upper-case hexadecimal digits.
QString HexValue(int value) {
  // Four is the least width, not the greatest: 57 gives "$0039" and 0x13006 gives "$13006". The
  // cast to unsigned keeps a minus sign out of the text.
  return QLatin1Char('$') +
         QStringLiteral("%1").arg(static_cast<uint>(value), 4, 16, QLatin1Char('0')).toUpper();
}

// Folder with trailing "/" after creating it; empty when it cannot be created.
QString CreatedFolder(const QString& folder) {
  // mkpath also succeeds for a folder that already exists. An empty argument gives an empty result
  // and creates nothing, which ApplyFolders relies on to reach its fallbacks.
  if (folder.isEmpty() || !QDir().mkpath(folder)) return QString();
  return AddPathDelimiter(folder);
}

}  // namespace

// One table serves reading and writing, so a setting added here is both loaded and saved. Its
// lambdas reach the program state through the object passed in, never through a captured one,
// because the table is shared by all instances.
const TIniTable<TGlobalSettings>& TGlobalSettings::ConfigRows() {
  using G = TGlobalSettings;
  // The program's settings: the record of the program state.
  auto program = [](auto& g) -> auto& { return g.m_state.ProgramSettings; };
  // The accessors take auto& so that the same lambda works on a const object when writing and on a
  // changeable one when reading.
  auto copy = [program](auto& g) -> auto& { return program(g).CopySettings; };
  auto sec = [program](auto& g) -> auto& { return program(g).SecCopySettings; };
  auto view = [program](auto& g) -> auto& { return program(g).ViewSettings; };
  auto start = [program](auto& g) -> auto& { return program(g).StartSettings; };
  auto down = [program](auto& g) -> auto& { return program(g).ShutdownSettings; };
  auto log = [program](auto& g) -> auto& { return program(g).LogSettings; };
  auto dirs = [program](auto& g) -> auto& { return program(g).Directories; };
  auto other = [program](auto& g) -> auto& { return program(g).OtherSettings; };
  // Built on the first call and kept. Some defaults are other settings, as MultLeft falls back to
  // Left and ShowNotifications to ShowHints; the row relied on stands before the one that uses it,
  // and that order should be kept.
  static const TIniTable<G> rows = {
      // The main window's place, stored with the monitor's pixel density.
      IniAccessorRow<G, int>(
          "", "PixelsPerInch", [](const G& g) { return g.Metrics.Dpi; },
          [](G& g, int v) { g.FormPos.dpi = v; }, [](const G& g) { return g.Metrics.Dpi; }),
      IniRow<G>(
          "", "Left", [](auto& g) -> auto& { return g.FormPos.xprim; }, kIniKeep),
      IniRow<G>(
          "", "MultLeft", [](auto& g) -> auto& { return g.FormPos.xmult; },
          [](const G& g) { return g.FormPos.xprim; }),
      IniRow<G>(
          "", "Top", [](auto& g) -> auto& { return g.FormPos.yprim; }, kIniKeep),
      IniRow<G>(
          "", "MultTop", [](auto& g) -> auto& { return g.FormPos.ymult; },
          [](const G& g) { return g.FormPos.yprim; }),
      IniAccessorRow<G, int>(
          "", "Width", [](const G& g) { return g.FormPos.w - g.FormPos.wdiff; },
          [](G& g, int v) { g.FormPos.w = v; }, [](const G& g) { return g.Metrics.DefWidth; }),
      IniRow<G>(
          "", "Height", [](auto& g) -> auto& { return g.FormPos.h; },
          [](const G& g) { return g.Metrics.DefHeight; }),
      IniRow<G>("", "LastError", &G::LastError, 0),
      IniRow<G>("", "LastExport", &G::LastExpDir, kIniKeep),

      // The extensions never compressed always include the built-in ones.
      IniAccessorRow<G, QString>(
          "", "NoCompress", [copy](const G& g) { return copy(g).NoCompress; },
          [copy](G& g, const QString& v) {
            // The comma is added only behind a list that is not empty, so an empty value leaves
            // just the built-in extensions, without a blank first entry.
            copy(g).NoCompress = SortCommaText((v.isEmpty() ? QString() : v + QLatin1Char(',')) +
                                               DefaultNoCompressList());
          },
          QString()),
      IniRow<G>(
          "", "BufferSize", [copy](auto& g) -> auto& { return copy(g).BufferSize; }, 4194304),
      IniRow<G>(
          "", "FtpBufferSize", [copy](auto& g) -> auto& { return copy(g).FTPBufferSize; }, 262144),
      IniRow<G>(
          "", "CompPref", [copy](auto& g) -> auto& { return copy(g).CompMode; }, 0),
      IniRow<G>(
          "", "BakPrefix", [sec](auto& g) -> auto& { return sec(g).BakPrefix; }, kIniKeep),
      IniRow<G>(
          "", "SyncPrefix", [sec](auto& g) -> auto& { return sec(g).SyncPrefix; }, kIniKeep),
      IniRow<G>(
          "", "BakSuffix", [sec](auto& g) -> auto& { return sec(g).BakSuffix; }, kIniKeep),
      IniRow<G>(
          "", "SyncSuffix", [sec](auto& g) -> auto& { return sec(g).SyncSuffix; }, kIniKeep),
      IniRow<G>(
          "", "SizeProgress", [view](auto& g) -> auto& { return view(g).SizeProgress; }, false),
      IniRow<G>(
          "", "InstantShow", [view](auto& g) -> auto& { return view(g).InstantShowTask; }, false),
      IniRow<G>(
          "", "StatusOnTop", [view](auto& g) -> auto& { return view(g).StatusOnTop; }, false),
      IniRow<G>(
          "", "PlaySound", [view](auto& g) -> auto& { return view(g).PlaySound; }, true),
      IniRow<G>(
          "", "ShowHints", [view](auto& g) -> auto& { return view(g).ShowToolTips; }, true),
      IniRow<G>(
          "", "ShowNotifications", [view](auto& g) -> auto& { return view(g).ShowNotifications; },
          [view](const G& g) { return view(g).ShowToolTips; }),
      IniRow<G>(
          "", "WaitTime", [view](auto& g) -> auto& { return view(g).AutoWaitTime; }, kIniKeep),
      IniRow<G>(
          "", "CommentBgColor", [view](auto& g) -> auto& { return view(g).ComBgCol; }, kIniKeep),
      IniRow<G>(
          "", "CommentFgColor", [view](auto& g) -> auto& { return view(g).ComFgCol; }, kIniKeep),
      IniRow<G>(
          "", "CustomColors", [view](auto& g) -> auto& { return view(g).CustomCols; }, QString()),
      IniRow<G>(
          "", "Startup", [start](auto& g) -> auto& { return start(g).StartupDelay; }, kIniKeep),
      IniRow<G>(
          "", "NoSplash", [start](auto& g) -> auto& { return start(g).NoSplashScreen; }, false),
      IniRow<G>(
          "", "NotifyFailure", [start](auto& g) -> auto& { return start(g).FailNotification; },
          true),
      IniRow<G>(
          "", "ScanDir", [start](auto& g) -> auto& { return start(g).ScanOnStart; }, true),
      // A plain power-off is a shutdown where the system tells them apart.
      IniAccessorRow<G, int>(
          "", "Shutdown", [down](const G& g) { return Ordinal(down(g).DownMode); },
          [down](G& g, int v) {
            // Replaced while reading, so the next save stores the shutdown mode in place of the
            // power-off one.
            if (v == Ordinal(TDownMode::dmPowerOff) && g.m_state.IsWin10Up)
              v = Ordinal(TDownMode::dmShutdown);
            // A number outside the enumeration leaves the mode as it was.
            down(g).DownMode = OrdinalToEnum<TDownMode>(v).value_or(down(g).DownMode);
          },
          kIniKeep),
      IniRow<G>(
          "", "ShutdownDelay", [down](auto& g) -> auto& { return down(g).ShutdownDelay; },
          kIniKeep),
      IniRow<G>(
          "", "LockComputer", [down](auto& g) -> auto& { return down(g).LockComputer; }, kIniKeep),
      // Written in hexadecimal; a value that is no number keeps the mode.
      IniAccessorRow<G, QString>(
          "", "Protocol", [log](const G& g) { return HexValue(log(g).LogMode); },
          [log](G& g, const QString& v) {
            // The default LogMode of 57 is stored as "$0039" and has to come back as 57.
            log(g).LogMode = ParseIniInt32(v).value_or(log(g).LogMode);
          },
          kIniKeep),
      IniRow<G>(
          "", "ProtocolSize", [log](auto& g) -> auto& { return log(g).LogSize; }, kIniKeep),
      IniRow<G>(
          "", "DecimalSizes", [log](auto& g) -> auto& { return log(g).DecimalSizes; }, false),
      IniRow<G>(
          "", "MailLogPrefix", [log](auto& g) -> auto& { return log(g).MailLogPrefix; }, kIniKeep),
      // The deletion of old log entries in one hexadecimal word: the count in bits 0-11,
      // the unit in bits 12-15, bit 16 for "applied at program start".
      IniAccessorRow<G, QString>(
          "", "ProtocolDelete",
          [log](const G& g) {
            // A count of 6 with Mode 3 gives 6 + 0x3000 = 0x3006, and Auto 2 raises that to
            // 0x13006. The count has to stay within 4095 to leave the unit bits alone.
            const TDateSelection& del = log(g).LogDelSettings;
            int value = 0;
            // Any other Mode writes no count either, so the count is not kept while no unit is
            // chosen.
            if (del.Mode >= 1 && del.Mode <= 4) value = del.Count + 0x1000 * del.Mode;
            if (del.Auto == 2) value += 0x10000;
            return HexValue(value);
          },
          [log](G& g, const QString& v) {
            // Text that is no number is read as 0x3006: a count of 6, Mode 3, and Auto 1 because
            // bit 16 is clear.
            const int value = ParseIniInt32(v).value_or(0x3006);
            TDateSelection& del = log(g).LogDelSettings;
            // The date is not part of the stored word, so it starts at today with each load.
            del.Date = g.TodayDate();
            del.Count = value & 0xFFF;
            del.Auto = (value & 0x10000) ? 2 : 1;
            // Four bits can hold 0 to 15, but only 1 to 4 are units; the rest become 0. For
            // 0x13006 the mask leaves 0x3000 and the shift gives 3.
            const int mode = (value & 0xF000) >> 12;
            del.Mode = mode >= 1 && mode <= 4 ? mode : 0;
          },
          HexValue(0x3006)),
      // Folders chosen on the command line are not stored.
      IniWrittenIf(
          IniRow<G>(
              "", "JobDir", [dirs](auto& g) -> auto& { return dirs(g).TaskDir; }, QString()),
          [dirs](const G& g) { return dirs(g).UseTaskDir; }),
      IniWrittenIf(
          IniRow<G>(
              "", "ProtDir", [dirs](auto& g) -> auto& { return dirs(g).LogDir; }, QString()),
          [dirs](const G& g) { return dirs(g).UseLogDir; }),
      IniWrittenIf(
          IniRow<G>(
              "", "TempDir", [dirs](auto& g) -> auto& { return dirs(g).TempDir; }, QString()),
          [dirs](const G& g) { return dirs(g).UseTempDir; }),
      IniRow<G>(
          "", "DefaultTask", [other](auto& g) -> auto& { return other(g).DefaultTask; }, QString()),
      IniRow<G>(
          "", "DriveId", [other](auto& g) -> auto& { return other(g).DefDriveId; },
          [](const G&) { return DriveNameLabel(); }),
      IniRow<G>(
          "", "MinPwdLength", [other](auto& g) -> auto& { return other(g).MinPwdLength; }, 6),
      IniRow<G>(
          "", "MaxWaitTime", [other](auto& g) -> auto& { return other(g).MaxWaitTime; }, 2),
      IniRow<G>(
          "", "UseWizard", [other](auto& g) -> auto& { return other(g).UseWizard; }, true),
      IniRow<G>(
          "", "DeflateThreads", [other](auto& g) -> auto& { return other(g).DeflateThreads; }, 0),
      IniRow<G>(
          "", "CopyThreads", [other](auto& g) -> auto& { return other(g).CopyThreads; }, 0),
      // Bit 0 the shadow-copy log, bit 1 the mail log.
      IniAccessorRow<G, int>(
          "", "LogFiles",
          [other](const G& g) { return (other(g).VssLog ? 1 : 0) + (other(g).SMTPLog ? 2 : 0); },
          [other](G& g, int v) {
            // A value of 3 switches both logs on. Higher bits are ignored and are gone after the
            // next save, since the writer adds up only 1 and 2.
            other(g).VssLog = (v & 1) != 0;
            other(g).SMTPLog = (v & 2) != 0;
          },
          0),
      IniRow<G>("", "SysTray", &G::SysTray, false),
      IniRow<G>("", "OldIcon", &G::OldIcon, 0),
  };
  return rows;
}

// Needs m_state.TaskFolder, so ApplyFolders calls it only after the task folder is settled. The
// result is empty when the folder cannot be created.
QString TGlobalSettings::CommandFolder(const QString& folder) const {
  // Relative folders of the command line lie below the task folder.
  return CreatedFolder(IsAbsolutePath(folder) ? ExpandPath(QString(), folder)
                                              : ExpandPath(m_state.TaskFolder, folder));
}

// Belongs before LoadFromIni: on a first start most rows are not read, and what is set here stays.
// The assignment of a new record first also clears fields not named below.
void SetDefaultSettings(TKvSettings& s, const QString& defTaskDir) {
  s = TKvSettings();
  s.CopySettings.NoCompress = DefaultNoCompressList();
  // These are the values of a first start. An existing file without the CompPref key gets 0 from
  // the row table instead, so the two defaults differ on purpose of the key being absent.
  s.CopySettings.CompMode = 1;
  s.CopySettings.BufferSize = 4194304;
  s.CopySettings.FTPBufferSize = 262144;
  // Filled by position, so the order of these four texts has to follow the fields of the record.
  s.SecCopySettings = {QStringLiteral("~"), QStringLiteral("_"), QStringLiteral("bak"),
                       QStringLiteral("sync")};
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
  // A first start asks for 8 characters, while an existing file without the key gets 6 from its
  // row.
  s.OtherSettings.MinPwdLength = 8;
  s.OtherSettings.MaxWaitTime = 2;
  s.OtherSettings.UseWizard = true;
  // The three Use flags are true while a folder may be stored; ApplyFolders clears one when the
  // command line sets that folder.
  s.Directories.TaskDir = defTaskDir;
  s.Directories.UseTaskDir = true;
  s.Directories.UseLogDir = true;
  s.Directories.UseTempDir = true;
}

// The list is emptied first, so a missing section or Count gives an empty list and not the
// previous one.
void ReadTaskList(const TMemIniFile& ini, const QString& section, TTaskList& list) {
  list.clear();
  if (!ini.SectionExists(section)) return;
  const int count = ini.ReadInteger(section, QStringLiteral("Count"), 0);
  for (int i = 0; i < count; ++i) {
    const QString entry =
        ini.ReadString(section, QStringLiteral("Task") + QString::number(i), QString());
    // Gaps are skipped, so the list may end up shorter than Count; the next save numbers the
    // entries anew without gaps.
    if (entry.isEmpty()) continue;
    // A task whose file is gone stays listed: the page shows it greyed with the
    // reason, and only the user removes it.
    list.append(entry.startsWith(QLatin1Char('&')) ? TTaskListEntry{entry.mid(1), true}
                                                   : TTaskListEntry{entry, false});
  }
}

// Writes the entries as Task0, Task1 and so on, with "&" before the name of a marked one: a marked
// a.buj is stored as "&a.buj", and ReadTaskList cuts the sign off again.
void WriteTaskList(TMemIniFile& ini, const QString& section, const TTaskList& list) {
  // Without this, a list that became shorter would leave its old higher Task keys behind. It also
  // removes LastFile from the section, which SaveToIni therefore writes afterwards.
  ini.EraseSection(section);
  ini.WriteInteger(section, QStringLiteral("Count"), static_cast<qint32>(list.size()));
  for (qsizetype i = 0; i < list.size(); ++i)
    ini.WriteString(section, QStringLiteral("Task") + QString::number(i),
                    (list[i].marked ? QStringLiteral("&") : QString()) + list[i].name);
}

TGlobalSettings::TGlobalSettings(TProgramState& state) : m_state(state) {}

// Clock supplies date and time in one number; the whole part is the day.
TDateTime TGlobalSettings::TodayDate() const { return std::floor(Clock()); }

// The log gets each message, the callback only when one is set, so a start without a user
// interface can leave ReportError empty.
void TGlobalSettings::ReportWriteError(const QString& message) const {
  qCWarning(lcApp).noquote() << message;
  if (ReportError) ReportError(message);
}

// The task folder comes first because relative log and temporary folders of the command line are
// placed below it. The Use flags set on the way decide whether JobDir, ProtDir and TempDir are
// written by the row table.
void TGlobalSettings::ApplyFolders() {
  TKvDirectories& d = m_state.ProgramSettings.Directories;
  // Task folder: the command line's, else the stored one, else the default.
  if (!CmdTaskDir.isEmpty()) {
    d.TaskDir = CmdTaskDir;
    d.UseTaskDir = false;
  } else {
    // The trailing "/" has to be there before the comparison with DefTaskDir below, which is a
    // plain text comparison.
    d.TaskDir = AddPathDelimiter(d.TaskDir);
    d.UseTaskDir = true;
  }
  // An empty TaskDir stands for the default folder. CreatedFolder then returns an empty text as
  // well, and the branch below takes DefTaskDir, the same way as for a folder that cannot be
  // created.
  if (d.TaskDir == DefTaskDir) d.TaskDir.clear();
  m_state.TaskFolder = CreatedFolder(d.TaskDir);
  if (m_state.TaskFolder.isEmpty()) {
    d.TaskDir.clear();
    QDir().mkpath(DefTaskDir);
    m_state.TaskFolder = DefTaskDir;
  }

  // Log folder and the program's own log.
  m_state.ProgramLogName = ReplaceExt(IniName, QStringLiteral("log"));
  d.UseLogDir = true;
  if (!CmdLogDir.isEmpty()) {
    d.UseLogDir = false;
    // When the folder cannot be created, LogDir keeps the stored value and that one is tried next;
    // UseLogDir stays false either way.
    const QString created = CommandFolder(CmdLogDir);
    if (!created.isEmpty()) d.LogDir = created;
  }
  const QString logFolder = CreatedFolder(d.LogDir);
  // logFolder already ends with "/", so the bare file name can follow directly.
  if (!logFolder.isEmpty())
    m_state.ProgramLogName = logFolder + QFileInfo(m_state.ProgramLogName).fileName();

  // Temporary folder.
  d.UseTempDir = true;
  if (!CmdTempDir.isEmpty()) {
    d.UseTempDir = false;
    const QString created = CommandFolder(CmdTempDir);
    if (!created.isEmpty()) d.TempDir = created;
  }
  const QString tempFolder = CreatedFolder(d.TempDir);
  // WorkTempDir falls back to ProgramTemp when no folder is set or it cannot be created, while the
  // TempDir setting itself is left as it is.
  WorkTempDir = tempFolder.isEmpty() ? ProgramTemp : tempFolder;
  m_state.TempFolder = WorkTempDir;
}

// Returns whether a settings file was found, either fileName itself or the one beside the program.
// Callers must have set the folders, Metrics and Clock before, since the steps below use them.
bool TGlobalSettings::LoadFromIni(const QString& fileName) {
  IniName = fileName;
  TKvSettings& s = m_state.ProgramSettings;
  QString readName = fileName;
  const QString besideProgram = ProgramDir + S(kSettingsBaseName) + QStringLiteral(".ini");
  // The file beside the program is only read, as a starting point. IniName keeps fileName, so
  // saving goes there and that file is the one found at the next start.
  if (!QFileInfo::exists(readName) && QFileInfo::exists(besideProgram)) readName = besideProgram;
  const bool exists = QFileInfo::exists(readName);
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(readName);

  // A first start keeps the program's defaults; keys missing from an existing file take
  // the values of older versions.
  ReadIniRows(ini, kConfig, ConfigRows(), *this, exists ? QStringList() : kAlwaysReadKeys);
  // An older file kept the left edge on several monitors as "DualMonPos".
  if (!ParseIniInt32(ini.ReadString(kConfig, QStringLiteral("MultLeft"), QString())))
    FormPos.xmult = ini.ReadInteger(kConfig, QStringLiteral("DualMonPos"), FormPos.xprim);
  // One side that is too small resets both, so the window does not keep an odd mixture of stored
  // and default size.
  if (FormPos.w < Metrics.MinWidth || FormPos.h < Metrics.MinHeight) {
    FormPos.w = Metrics.DefWidth;
    FormPos.h = Metrics.DefHeight;
  }
  if (exists) s.ViewSettings.WindowActions = {};

  // Has to follow the rows, which supply the stored folders, and to precede LoadAutoTasks, which
  // looks for moved task files in the task folder.
  ApplyFolders();

  s.Directories.IniLoc = IniLoc;

  LoadAutoTasks(ini);
  LoadLists(ini);
  AppList = LoadAppList(ini, kUtilities);

  if (!ConfigFileName.isEmpty()) {
    try {
      TMemIniFile cfg(ConfigFileName);
      // A file without the key gives dark mode on. If the file cannot be read, the value held so
      // far stays and only the log notes it.
      s.ViewSettings.DarkMode = cfg.ReadBool(kConfig, QStringLiteral("DarkMode"), true);
    } catch (const EStreamError& e) {
      qCWarning(lcApp).noquote() << e.Message();
    }
  }
  try {
    // Reads the file by name, from the same place as the rest, and is left out on a first start so
    // that the default printer settings stay.
    if (exists) LoadPrinterSettings(readName, kPrinter, s.PrinterSettings);
  } catch (const EStreamError& e) {
    qCWarning(lcApp).noquote() << e.Message();
  }
  // Comes after everything that sets the window's place, so the reset wins over stored values. The
  // next SaveToIni makes it permanent.
  if (ResetForm) {
    FormPos.xprim = FormPos.xmult = FormPos.yprim = FormPos.ymult = 50;
    FormPos.w = Metrics.DefWidth;
    FormPos.h = Metrics.DefHeight;
  }
  m_state.SettingsFileName = fileName;
  return exists;
}

void TGlobalSettings::LoadAutoTasks(const TMemIniFile& ini) {
  AutoTasks.clear();
  // The loop only ever switches these on, so they have to be cleared for a second load.
  AutoActive = WaitActive = LogOffActive = false;
  const int count = ini.ReadInteger(kConfig, QStringLiteral("TaskCount"), 0);
  // A larger count in the file is cut to 16, and a count of 0 or less reads nothing; the padding
  // below fills the rest.
  for (int n = 0; n < std::min(count, kAutoTaskCount); ++n) {
    const QString section = QStringLiteral("AutoTask") + QString::number(n);
    QString name = ini.ReadString(section, QStringLiteral("Name"), QString());
    // A task file that moved with the task folder is found there by its name.
    if (IsAbsolutePath(name) && !QFileInfo::exists(name)) {
      const QString fileName = QFileInfo(name).fileName();
      // The folder of the current run is tried before the default one. Both end with "/", so the
      // name is simply appended; if neither has the file, the stored path stays.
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
    // AutoActive covers any schedule, WaitActive the four kinds for which the program has to stay
    // running, and LogOffActive the two of them tied to logging off.
    AutoActive |= kind != TAutoStart::asNone;
    WaitActive |= kind == TAutoStart::asDailyAt || kind == TAutoStart::asLogoff ||
                  kind == TAutoStart::asWeekDay || kind == TAutoStart::asByRequest;
    LogOffActive |= kind == TAutoStart::asLogoff || kind == TAutoStart::asWeekDay;
  }
  // Empty slots up to sixteen let the rest of the program address each slot by number. They do not
  // touch the flags above.
  while (AutoTasks.size() < static_cast<std::size_t>(kAutoTaskCount))
    AutoTasks.emplace_back(QString(), Clock);
  // A waiting schedule switches the tray icon on but its absence does not switch it off, so a
  // user's own choice of the tray survives.
  SysTray |= WaitActive;
}

// For each page the current list is read first, then an older one is moved in, then the history is
// taken from the result.
void TGlobalSettings::LoadLists(TMemIniFile& ini) {
  auto read = [&](const TListSection& sec, TTaskList& list) {
    ReadTaskList(ini, S(sec.section), list);
  };
  // Lists of an earlier version: they fill an empty page list once and are removed.
  auto migrate = [&](const TListSection& sec, TTaskList& list, QStringList& history) {
    // Without an older section nothing is changed, which is the usual case after the first save.
    if (!ini.SectionExists(S(sec.oldSection))) return;
    QStringList old;
    LoadHistoryDef(ini, S(sec.oldSection), QString(), false, old);
    history = old;
    // Entries already in the page list win; the older names are added only to an empty list,
    // unmarked.
    if (list.isEmpty())
      for (const QString& name : old) list.append({name, false});
    // Removes the section from the copy in memory. The file itself loses it in SaveToIni.
    ini.EraseSection(S(sec.oldSection));
  };
  QStringList backupHistory;
  read(kBackupSection, BackupList);
  CurrentTask = ini.ReadString(QStringLiteral("Backup"), QStringLiteral("LastFile"), QString());
  migrate(kBackupSection, BackupList, backupHistory);

  read(kRestoreSection, RestoreList);
  CurrentRest = ini.ReadString(S(kRestoreSection.section), QStringLiteral("LastFile"), QString());
  migrate(kRestoreSection, RestoreList, RestHistory);
  // Taken after the migration, so names that came from the older section are included.
  RestHistory = TaskNamesOf(RestoreList);

  read(kVerifySection, VerifyList);
  CurrentVerify = ini.ReadString(S(kVerifySection.section), QStringLiteral("LastFile"), QString());
  migrate(kVerifySection, VerifyList, VerifyHistory);
  VerifyHistory = TaskNamesOf(VerifyList);

  read(kCleanupSection, CleanupList);
  CurrentClean = ini.ReadString(S(kCleanupSection.section), QStringLiteral("LastFile"), QString());
  migrate(kCleanupSection, CleanupList, CleanHistory);
  CleanHistory = TaskNamesOf(CleanupList);
}

// Writes everything to IniName. A write error ends the first block, so later parts of it are left
// out, but dark mode in the second file is still saved.
void TGlobalSettings::SaveToIni() {
  const TKvSettings& s = m_state.ProgramSettings;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    ini.WriteProgramInfo(QStringLiteral("Program"), S(kv::kProductName));
    ini.WriteProgramInfo(QStringLiteral("Version"), S(kv::kVersionText));
    ini.EraseSectionValues(kConfig);
    WriteIniRows(ini, kConfig, ConfigRows(), *this);
    // TaskCount is not in the row table, so it has its own line, after the section was cleared.
    // After a load it is 16, with the empty slots counted.
    ini.WriteInteger(kConfig, QStringLiteral("TaskCount"), static_cast<int>(AutoTasks.size()));
    for (std::size_t i = 0; i < AutoTasks.size(); ++i)
      AutoTasks[i].SaveToIni(ini, QStringLiteral("AutoTask") + QString::number(i));
    // Slots beyond the sixteen that an older file held.
    for (int n = kAutoTaskCount; ini.SectionExists(QStringLiteral("AutoTask") + QString::number(n));
         ++n)
      ini.EraseSection(QStringLiteral("AutoTask") + QString::number(n));

    for (const TListSection& sec :
         {kBackupSection, kRestoreSection, kVerifySection, kCleanupSection})
      ini.EraseSection(S(sec.oldSection));  // moved into the page lists when loaded
    ini.WriteString(QStringLiteral("Backup"), QStringLiteral("LastFile"), CurrentTask);
    WriteTaskList(ini, S(kBackupSection.section), BackupList);
    WriteTaskList(ini, S(kRestoreSection.section), RestoreList);
    WriteTaskList(ini, S(kVerifySection.section), VerifyList);
    WriteTaskList(ini, S(kCleanupSection.section), CleanupList);
    // These must follow WriteTaskList, which erases the whole section and would take LastFile with
    // it. The backup page's entry lies in a section of its own and could be written earlier.
    ini.WriteString(S(kRestoreSection.section), QStringLiteral("LastFile"), CurrentRest);
    ini.WriteString(S(kVerifySection.section), QStringLiteral("LastFile"), CurrentVerify);
    ini.WriteString(S(kCleanupSection.section), QStringLiteral("LastFile"), CurrentClean);
    SaveAppList(ini, kUtilities, AppList);
    // Called inside the try block, so that a write error it raises is reported. The printer
    // settings follow because they open the file again by its name.
    ini.Destroy();
    SavePrinterSettings(IniName, kPrinter, s.PrinterSettings);
  } catch (const EWriteError& e) {
    ReportWriteError(e.Message());
  }
  if (!ConfigFileName.isEmpty()) {
    try {
      // An error here is only logged, unlike one in the settings file, which also goes to
      // ReportError.
      WriteIniBool(ConfigFileName, kConfig, QStringLiteral("DarkMode"), s.ViewSettings.DarkMode);
    } catch (const EStreamError& e) {
      qCWarning(lcApp).noquote() << e.Message();
    }
  }
}

// Writes this one key, so other settings changed in memory but not yet saved stay out of the file.
void TGlobalSettings::SaveLastError() {
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    ini.WriteInteger(kConfig, QStringLiteral("LastError"), LastError);
    ini.Destroy();
  } catch (const EWriteError& e) {
    ReportWriteError(e.Message());
  }
}

// Stores the default task at once, without the other pending settings; SaveToIni writes the same
// key through its row.
void TGlobalSettings::SaveDefaultTask() {
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    ini.WriteString(kConfig, QStringLiteral("DefaultTask"),
                    m_state.ProgramSettings.OtherSettings.DefaultTask);
    ini.Destroy();
  } catch (const EWriteError& e) {
    ReportWriteError(e.Message());
  }
}

void TGlobalSettings::SaveScheduleState(int i, int exitCode, bool succeeded) {
  // A number outside the slots is ignored without a message, which also covers a negative one for
  // a run that belongs to no slot.
  if (i < 0 || i >= static_cast<int>(AutoTasks.size())) return;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(IniName, false);
    // The section name uses the slot's index, the same numbering as in LoadAutoTasks and
    // SaveToIni, so only this schedule's state changes.
    AutoTasks[static_cast<std::size_t>(i)].SaveScheduleToIni(
        ini, QStringLiteral("AutoTask") + QString::number(i), exitCode, succeeded);
    ini.Destroy();
  } catch (const EWriteError& e) {
    ReportWriteError(e.Message());
  }
}

// Day 2 is stored as "2 ; 1900-01-01". Only the number is read back; the date is there for a
// person who opens the file. The caller has to call UpdateFile afterwards.
void TGlobalSettings::WriteLastCheck(TMemIniFile& cfg) {
  const TDateTime day = std::floor(LastCheck);
  cfg.WriteString(
      kUpdates, QStringLiteral("LastCheck"),
      QString::number(static_cast<qint64>(day)) + QStringLiteral(" ; ") + DateText(day));
}

// Without the second file the values in memory stay as they are, among them those of
// SetDefaultSettings.
void TGlobalSettings::LoadUpdateSettings() {
  if (ConfigFileName.isEmpty() || !QFileInfo::exists(ConfigFileName)) return;
  try {
    TMemIniFile cfg(ConfigFileName);
    DownloadDir = cfg.ReadString(kUpdates, QStringLiteral("DownloadDir"), QString());
    LastCheckedVersion = cfg.ReadString(kUpdates, QStringLiteral("LastCheckedVersion"), QString());
    CleanUpDl = cfg.ReadBool(kUpdates, QStringLiteral("DeleteOlderVersion"), true);
    CheckHash = cfg.ReadInteger(kUpdates, QStringLiteral("UseHashCheck"), -1);
    // -1 marks a missing UseHashCheck. The older key is asked then, and 2 applies when neither
    // exists.
    if (CheckHash < 0) CheckHash = cfg.ReadInteger(kUpdates, QStringLiteral("UseMd5Checksum"), 2);
    UpdateDay = cfg.ReadInteger(kUpdates, QStringLiteral("WeekDay"), 0);
    // Only 0 to 7 are accepted; any other stored number becomes 0.
    if (UpdateDay > 7 || UpdateDay < 0) UpdateDay = 0;
    // Takes the number in front of the semicolon; a missing entry gives 0 and so leads into the
    // branch below.
    const qint64 day = CopyToCharInt(
        cfg.ReadString(kUpdates, QStringLiteral("LastCheck"), QString()), QLatin1Char(';'), 0);
    if (day < 1) {
      // Without a usable day the last check counts as yesterday, and that is stored at once, so
      // later starts count from the same day and not from a new yesterday each time.
      LastCheck = TodayDate() - 1;
      WriteLastCheck(cfg);
      cfg.UpdateFile();
    } else {
      LastCheck = static_cast<TDateTime>(day);
    }
    TKvStartSettings& st = m_state.ProgramSettings.StartSettings;
    // The current values serve as defaults here and for the proxy, so a missing key changes
    // nothing.
    st.CheckUpdates = cfg.ReadBool(kUpdates, QStringLiteral("AutoUpdate"), st.CheckUpdates);
    TProxyParams& p = st.ProxySettings;
    p.UseProxy = cfg.ReadBool(kProxy, QStringLiteral("UseProxy"), p.UseProxy);
    p.Server = cfg.ReadString(kProxy, QStringLiteral("Server"), p.Server);
    p.Port = cfg.ReadInteger(kProxy, QStringLiteral("Port"), p.Port);
    p.Username = cfg.ReadString(kProxy, QStringLiteral("Username"), p.Username);
    // The counterpart of ProtectPassword in SaveUpdateSettings: the file holds the protected form,
    // the settings in memory the plain one.
    p.Password = UnprotectPassword(cfg.ReadString(kProxy, QStringLiteral("Password"), QString()));
  } catch (const EStreamError& e) {
    qCWarning(lcApp).noquote() << e.Message();
  }
}

// Covers the automatic check and the proxy only. The day of the last check, the weekday and the
// download options each have their own save method, and their keys in [Updates] are not written
// here.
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
  // Set after the test for a file name, so without a second file the remembered version does not
  // change in memory either.
  LastCheckedVersion = version;
  try {
    TMemIniFile cfg(ConfigFileName);
    cfg.WriteString(kUpdates, QStringLiteral("DownloadDir"), DownloadDir);
    cfg.WriteBool(kUpdates, QStringLiteral("DeleteOlderVersion"), CleanUpDl);
    // Always stored under the newer key, so after this the older UseMd5Checksum is no longer asked
    // when loading.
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
    // Written as it stands; the range of 0 to 7 is enforced when it is loaded.
    WriteIniInteger(ConfigFileName, kUpdates, QStringLiteral("WeekDay"), UpdateDay);
  } catch (const EStreamError& e) {
    ReportWriteError(e.Message());
  }
}

void TGlobalSettings::SetLastUpdateCheck(TDateTime date) {
  // Set before the test for a file name: without a second file the day still holds for the running
  // program, just not for the next start.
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
