#pragma once
// The vocabulary every part of the suite shares: the modes and results of runs and
// tasks, the small settings records and the program-wide settings record
// TKvSettings.
//
// Enumerations are stored in one byte; task and settings files keep their ordinals,
// so the order of the values must never change. Sets are one-byte bit sets (bit n =
// value n). Colours are 32-bit values laid out as 0x00BBGGRR.
//
// A record constructed without arguments has empty strings, zero numbers, false
// flags and the first value of each enumeration; the program defaults are filled in
// by the main program's settings reader.
#include <QChar>
#include <QMargins>
#include <QString>
#include <cstdint>

#include "foundation/date_time.h"
#include "foundation/enum_set.h"

using TColor = std::uint32_t;

// Where security copies of replaced files are kept: beside the file, in a subfolder
// of each folder, in a separate folder, in a folder at the destination's root, the
// same separated by backup date, the same separated by drive.
enum class TSecDirMode : std::uint8_t {
  sdNone = 0,
  sdSubDir = 1,
  sdSepDir = 2,
  sdRootDir = 3,
  sdRootDate = 4,
  sdRootDrive = 5,
};

// What a security-copy rule applies to.
enum class TSecSelection : std::uint8_t { ssDirs = 0, ssFiles = 1 };
using TSecSelections = TEnumSet<TSecSelection>;

// Kind of tool task.
enum class TAction : std::uint8_t { taRestore = 0, taVerify = 1, taCleanup = 2 };

// Action after runs.
enum class TDownMode : std::uint8_t {
  dmNone = 0,
  dmPowerOff = 1,
  dmShutdown = 2,
  dmLogOff = 3,
  dmRestart = 4,
  dmIdleOff = 5,  // shut down when the system is idle
  dmHybrid = 6,
};

// Suspend after runs.
enum class TSuspendMode : std::uint8_t { smNone = 0, smStandby = 1, smHibernate = 2 };

// Interaction mode of a run. iaQuiet and iaQuietError are the quiet modes; errors
// prompt the user in iaPrompt, iaErrorPrompt and iaQuietError.
enum class TInteraction : std::uint8_t {
  iaPrompt = 0,       // prompts wait for the user
  iaDelay = 1,        // prompts close themselves after the wait time
  iaQuiet = 2,        // no prompts
  iaErrorPrompt = 3,  // prompts on errors
  iaQuietError = 4,   // quiet, but errors are reported to the user
  iaNone = 5,         // not set
};

// Placement of the progress window.
enum class TStatusStyle : std::uint8_t { ssDefault = 0, ssNormal = 1, ssOnTop = 2, ssBehind = 3 };

// Whether a list selects or rejects.
enum class TIncludeMode : std::uint8_t { buInclude = 0, buExclude = 1 };

// Caption kind of the task editor window.
enum class TACaptionType : std::uint8_t { ctNew = 0, ctNewTask = 1, ctBuTask = 2 };

// Edit state of a task.
enum class TEditStatus : std::uint8_t { esNew = 0, esChanged = 1, esSaved = 2 };

// File-size filter: all sizes, smaller than, larger than, between two sizes.
enum class TSizeMode : std::uint8_t { szAll = 0, szSmaller = 1, szLarger = 2, szBetween = 3 };

// Automatic start of a task.
enum class TAutoStart : std::uint8_t {
  asNone = 0,       // deactivated
  asLogon = 1,      // at every log-on
  asDaily = 2,      // once a day at log-on
  asDailyAt = 3,    // at a set time on set weekdays
  asLogoff = 4,     // at log-off, not before a set time
  asWeekly = 5,     // at the first log-on on set weekdays
  asWeekDay = 6,    // at the first log-off on set weekdays
  asByRequest = 7,  // only on request
};

// Status of a run.
enum class TBuStatus : std::uint8_t {
  bsOK = 0,
  bsCanceled = 1,   // this task cancelled
  bsCancelAll = 2,  // all tasks cancelled
  bsFull = 3,       // cancelled because the destination volume is full
  bsBroken = 4,     // broken off, for example when the FTP connection was lost
};

// Result of a run, naming what follows it.
enum class TBuResult : std::uint8_t {
  brOK = 0,
  brShutdown = 1,
  brLogOff = 2,
  brStandby = 3,
  brHibernate = 4,
  brError = 5,
  brWait = 6,
  brRepeat = 7,  // run the task again
};

// Replacement of characters in names.
enum class TCharRepl : std::uint8_t { cpNot = 0, cpSimple = 1 };

// Where the settings folder came from: the default, the registry value, the command
// line.
enum class TIniLoc : std::uint8_t { ilNormal = 0, ilRegistry = 1, ilCommand = 2 };

// File system of a drive.
enum class TFileSystem : std::uint8_t {
  fsNotAvail = 0,
  fsNtfs = 1,
  fsExtFat = 2,
  fsLtfs = 3,
  fsRemote = 4,
  fsReFS = 5,
  fsBTRFS = 6,
  fsCryptomat = 7,
  fsExt4 = 8,
  fsFat = 9,
};

// Partial backups of a schedule: as the task defines, differential, incremental, and
// the two variants that count cycles in pairs.
enum class TSchedMode : std::uint8_t {
  smNormal = 0,
  smDiff = 1,
  smIncr = 2,
  smDiff2 = 3,
  smIncr2 = 4,
};

// Actions that a change of the view settings asks the windows to take.
enum class TWindowAction : std::uint8_t {
  waDefPos = 0,      // reset positions
  waChangeSize = 1,  // change sizes
  waToolTips = 2,    // apply the tool-tip setting to all windows
};
using TWindowActions = TEnumSet<TWindowAction>;

// The full/differential/incremental cycle of an automatic task.
struct TSchedule {
  int StepMode = 0;  // 0 none; 1 daily change over NumZyk days; 2 daily with a weekly
                     // change over NumZyk weeks; 3 weekly change over NumZyk weeks
  int LastZyk = 0;   // step of the last run (1000 after a reset)
  int AktZyk = 0;    // current step in the cycle, from 1
  int WeekZyk = 0;   // current week within a cycle of several weeks, from 0
  int NumZyk = 0;    // length of the cycle in days or weeks
  int FullZyk = 0;   // weekday of the full backup in a cycle counted in weeks, 0 = Monday
  TSchedMode SchedMode = TSchedMode::smNormal;

  friend bool operator==(const TSchedule&, const TSchedule&) = default;
};

// How security copies of replaced files are named and kept.
struct TSecSettings {
  TSecDirMode DirMode = TSecDirMode::sdNone;
  QString DirPrefix;
  QString DirSuffix;
  QString FileSuffix;  // may hold placeholders, among them "%bdate%"
  int MaxHist = 0;
  int MinHist = 0;
  int AgeInWeeks = 0;  // maximum age of older versions; 0 keeps all
  TSecSelections Selection;
  QChar BDateSeparator;  // the character right after "%bdate%" in FileSuffix, or 0

  // Sets BDateSeparator from FileSuffix: the character that follows the first
  // "%bdate%" (found ignoring case), or 0 when there is none or it ends the suffix.
  void GetBDateSeparator();

  friend bool operator==(const TSecSettings&, const TSecSettings&) = default;
};

// A stored window position.
struct TFormPos {
  int xprim = 0;  // left edge on a desktop of one monitor
  int xmult = 0;  // left edge on a desktop of several monitors
  int yprim = 0;  // top edge, one monitor
  int ymult = 0;  // top edge, several monitors
  int w = 0;
  int h = 0;
  int wdiff = 0;  // client width minus w when measured; subtracted when saved
  int dpi = 0;    // pixels per inch at which the position was saved

  friend bool operator==(const TFormPos&, const TFormPos&) = default;
};

// A date chosen as fixed or relative to now.
struct TDateSelection {
  int Mode = 0;        // 0 a fixed date; 1 days, 2 weeks, 3 months, 4 years before now
  int Count = 0;       // number of those units
  int Auto = 0;        // 2 when applied automatically at program start, else 1
  TDateTime Date = 0;  // the fixed date, whole days

  friend bool operator==(const TDateSelection&, const TDateSelection&) = default;
};

// Proxy of the update check over HTTP.
struct TProxyParams {
  bool UseProxy = false;
  QString Server;
  QString Username;
  QString Password;
  int Port = 0;

  friend bool operator==(const TProxyParams&, const TProxyParams&) = default;
};

enum class TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
using TFontStyles = TEnumSet<TFontStyle>;

enum class TPrinterOrientation : std::uint8_t { poPortrait = 0, poLandscape = 1 };

// Print settings of the text viewer, kept with the program settings.
struct TPrinterSettings {
  QString PrinterName;  // empty: no printer chosen
  QMargins Margins;     // left, top, right, bottom
  int PaperFeed = 0;
  QString FontName;
  int FontSize = 0;
  TFontStyles FontStyle;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;

  friend bool operator==(const TPrinterSettings&, const TPrinterSettings&) = default;
};

struct TKvCopySettings {
  QString NoCompress;  // comma-separated extensions (without dots) never compressed
  int CompMode = 0;    // preset for new tasks: 0 none, 1 zip archives, else single files
  int BufferSize = 0;  // copy buffer in bytes
  int FTPBufferSize = 0;

  friend bool operator==(const TKvCopySettings&, const TKvCopySettings&) = default;
};

// Default prefixes and suffixes of security copies made during backups and during
// synchronisation.
struct TKvSecCopySettings {
  QString BakPrefix;
  QString SyncPrefix;
  QString BakSuffix;
  QString SyncSuffix;

  friend bool operator==(const TKvSecCopySettings&, const TKvSecCopySettings&) = default;
};

struct TKvViewSettings {
  TWindowActions WindowActions;  // pending after the settings were edited; empty when loaded
  bool SizeProgress = false;     // progress by size
  bool InstantShowTask = false;  // show a task at once when selected
  bool StatusOnTop = false;      // progress window on top
  bool PlaySound = false;
  bool ShowNotifications = false;
  bool ShowToolTips = false;
  bool DarkMode = false;
  int AutoWaitTime = 0;  // seconds after which timed prompts close themselves
  TColor ComBgCol = 0;   // background of task comments
  TColor ComFgCol = 0;   // text colour of task comments
  QString CustomCols;    // custom colours of the colour dialog

  friend bool operator==(const TKvViewSettings&, const TKvViewSettings&) = default;
};

struct TKvStartSettings {
  bool NoSplashScreen = false;
  bool FailNotification = false;  // notify of failed runs
  bool ScanOnStart = false;       // scan folders at start
  bool UpdateChg = false;         // an update changed the settings
  bool CheckUpdates = false;
  TProxyParams ProxySettings;  // proxy of the update check
  int StartupDelay = 0;        // seconds before the first automatic action

  friend bool operator==(const TKvStartSettings&, const TKvStartSettings&) = default;
};

struct TKvShutdownSettings {
  TDownMode DownMode = TDownMode::dmNone;  // action after log-off backups
  bool LockComputer = false;               // lock the workstation first
  int ShutdownDelay = 0;                   // seconds before the end of the session

  friend bool operator==(const TKvShutdownSettings&, const TKvShutdownSettings&) = default;
};

struct TKvLogSettings {
  int LogMode = 0;                // log options for new tasks (bits 0x47 the mode, 0x200 the name
                                  // "%taskname%.log")
  int LogSize = 0;                // size limit of a log in kilobytes
  bool DecimalSizes = false;      // a kilobyte is 1000 bytes, else 1024
  QString MailLogPrefix;          // prefix of the report-mail log
  TDateSelection LogDelSettings;  // which old log entries are deleted

  friend bool operator==(const TKvLogSettings&, const TKvLogSettings&) = default;
};

struct TKvOtherSettings {
  QString DefaultTask;       // task offered at start
  QString DefDriveId;        // default drive label for destinations identified by label
  int MinPwdLength = 0;      // minimum length of encryption passwords
  int MaxWaitTime = 0;       // maximum waiting time handed to the engine
  bool ContextMenu = false;  // file-manager context-menu entry
  bool UseWizard = false;    // new tasks through the wizard
  bool VssLog = false;       // write the shadow-copy log
  bool SMTPLog = false;      // write the mail log
  int DeflateThreads = 0;    // threads that deflate side by side; 0: the cores, at most 8
  int CopyThreads = 0;       // files a backup copies side by side; 0: the cores, at most 8

  friend bool operator==(const TKvOtherSettings&, const TKvOtherSettings&) = default;
};

// Configured folders (empty = default) and where the settings folder came from.
struct TKvDirectories {
  QString TaskDir;
  QString LogDir;
  QString TempDir;
  TIniLoc IniLoc = TIniLoc::ilNormal;
  bool UseTaskDir = false;
  bool UseLogDir = false;
  bool UseTempDir = false;

  friend bool operator==(const TKvDirectories&, const TKvDirectories&) = default;
};

// The program-wide settings, kept in the global settings file.
struct TKvSettings {
  TKvCopySettings CopySettings;
  TKvSecCopySettings SecCopySettings;
  TKvViewSettings ViewSettings;
  TKvStartSettings StartSettings;
  TKvShutdownSettings ShutdownSettings;
  TPrinterSettings PrinterSettings;
  TKvLogSettings LogSettings;
  TKvOtherSettings OtherSettings;
  TKvDirectories Directories;

  friend bool operator==(const TKvSettings&, const TKvSettings&) = default;
};
