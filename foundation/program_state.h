#pragma once
// The program-wide state every program of the suite shares: the settings of the
// running program, its folders and files, its exit code, the date and time patterns
// of its texts and what it knows about the system it runs on; plus the constant
// tables of start codes and placeholders.
//
// There is one instance, ProgramState(), set up on first use. The main program fills
// the folder, file and name fields at start-up and when the settings are loaded or
// edited, on the UI thread; other threads only read it. Tests build their own
// TProgramState and hand it to the routines that take one.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>

#include "foundation/settings_types.h"

// Codes of the programs that start a run, indexed by StartedBy 0..4 (none, the
// system's task scheduler, Pellusk, KvStarter, KvPlaner). A run started by KvMon
// (StartedBy 5) has no code.
inline constexpr std::array<QStringView, 5> StartedByCodes = {u"", u"WS", u"PL", u"KS", u"KP"};

// The placeholders offered for the command lines of external programs.
inline constexpr std::array<QStringView, 10> ExecPlaceholders = {
    u"%taskname%", u"%dest%",     u"%zipname%",  u"%sysdir%",  u"%taskdir%",
    u"%progpath%", u"%username%", u"%password%", u"%logfile%", u"%status%"};

// The placeholders offered for log file names.
inline constexpr std::array<QStringView, 10> LogNamePlaceholders = {
    u"%date%",     u"%time%",         u"%yaw%",  u"%yam%",   u"%year%",
    u"%username%", u"%computername%", u"%dest%", u"%drive%", u"%volume%"};

// StartedByCodes[startedBy], or an empty text for a value without a code.
QString StartedByCode(int startedBy);

// The code page the FTP session log is read in for a LastFtpEncoding: 1 gives 850,
// 2 gives 65001 (UTF-8), any other value 20127 (US-ASCII).
int FtpLogCodePage(int encoding);

struct TProgramState {
  // Patterns of the program's own date and time texts ("nn" = minutes) and pictures
  // of the date and time pickers; InitLocaleFormats adapts them to the locale.
  QString LocDateFormat = QStringLiteral("yyyy-mm-dd");
  QString LocLongTimeFormat = QStringLiteral("hh:nn:ss");
  QString LocShortTimeFormat = QStringLiteral("hh:nn");
  QString LocDatePicture = QStringLiteral("yyyy-MM-dd");
  QString LocTimePicture = QStringLiteral("HH:mm");

  TKvSettings ProgramSettings;
  QString SettingsFolder;     // folder of the lock file and, by default, the settings file
  QString ProgramIniName;     // the settings file beside the program
  QString SettingsFileName;   // the global settings file in use
  QString DefaultTempFolder;  // the program's own temporary folder
  QString TempFolder;         // the temporary folder in use
  QString DocumentsFolder;    // the user's documents folder with a trailing delimiter
  QString ProductYears;       // "2002-" + the current year + one blank
  QString TaskFolder;         // folder of the task files in use
  QString ProgramLogName;     // the program's own log file
  QString LoginName;          // user name of the process
  int StartedBy = 0;          // 0 none, 1 task scheduler, 2 Pellusk, 3 KvStarter,
                              // 4 KvPlaner, 5 KvMon
  int ProgramExitCode = 0;    // 0..6; becomes the process exit code
  // The name encoding of the last FTP connection of a run that wrote the session log
  // "KvFtp.log" (0 ASCII, 1 8-bit, 2 UTF-8): the log is shown in its code page
  // (FtpLogCodePage). Set by the backup run on the UI thread.
  int LastFtpEncoding = 1;
  bool ScreenReaderActive = false;
  bool EventSourceRegistered = false;  // events are written to the system log only then
  bool TaskSchedulerReady = false;
  bool IsWin64 = false;      // the operating system is 64-bit
  bool IsProcess64 = false;  // this process is 64-bit
  // Operating-system levels. Linux offers everything the newest level stands for, so
  // start-up sets them all.
  bool IsWin2000Up = false;
  bool IsVistaUp = false;
  bool IsWin7Up = false;
  bool IsWin8Up = false;
  bool IsWin10Up = false;
};

// The one program-wide instance; on first use it is initialised with
// InitProgramState for today's date. Thread-safe to obtain.
TProgramState& ProgramState();

// Start-up values: the system flags, ProductYears for the year of today, no task
// scheduler connection, StartedBy and ProgramExitCode 0. ScreenReaderActive is left
// to the screen-reader test of the system information.
void InitProgramState(TProgramState& state, const QDate& today);

// Sets the five date and time patterns from the locale: its clock (12 or 24 hours)
// and its order of day, month and year. The main window calls the form without
// arguments once at creation; it uses the system locale and ProgramState().
void InitLocaleFormats(TProgramState& state, const QLocale& locale);
void InitLocaleFormats();
// A picture of the date and time pickers (LocDatePicture, LocTimePicture; "tt" = am/pm)
// as a Qt date-time format.
QString QtPicture(const QString& picture);

// The locale's long and short name of a weekday numbered 1 = Monday to 7 = Sunday;
// an empty text for any other number.
QString LongDayName(int day, const QLocale& locale = QLocale::system());
QString ShortDayName(int day, const QLocale& locale = QLocale::system());
