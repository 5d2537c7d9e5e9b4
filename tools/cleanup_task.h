#pragma once
// A clean-up task: what a clean-up run needs, read from and written to a clean-up task
// file (".cuj", a TUnicodeIniFile with the sections Cleanup, Ftp, Mail and User), or
// derived from a backup task file (".buj") so that it cleans that task's destination.
//
// The account's password keeps its protected form in the file (task/protected_text.h);
// in memory it is plain. Reading never fails: a missing file or key gives its default,
// and a task of the older format (TimeCount 0) is converted. UI thread, or any thread
// with its own objects.
#include <QDate>
#include <QString>

#include "engine/net/ftp_settings.h"
#include "foundation/settings_types.h"
#include "foundation/text_filter.h"
#include "task/mail_data.h"

class IFileSystem;
class TMemIniFile;
struct TToolHistories;

// What a clean-up deletes (key Subject).
inline constexpr int kCleanFiles = 0;
inline constexpr int kCleanRootDirs = 1;
inline constexpr int kCleanSecurityCopies = 2;

// Age modes (key Mode): 0 all, 1-4 older than N days, weeks, months, years, 5 before
// a date, 6 since a date.
inline constexpr int kCleanAgeAll = 0;
inline constexpr int kCleanAgeBefore = 5;
inline constexpr int kCleanAgeSince = 6;

// Types modes (key Types).
inline constexpr int kTypesAll = 0;
inline constexpr int kTypesOnly = 1;
inline constexpr int kTypesExcept = 2;

// Synchronisation (key Sync).
inline constexpr int kCleanSyncOff = 0;
inline constexpr int kCleanSyncOrigin = 1;
inline constexpr int kCleanSyncFolder = 2;

inline constexpr qint64 kDefaultSpaceSize = 104857600;  // 100 MiB

// The age option of security copies (key SecOptions): bits 0-11 the count (1-999),
// bits 12-15 the unit (0 weeks, 1 months, 2 years), bit 16 on.
inline constexpr int kDefaultSecOptions = 4102;  // 6 months, off
struct TSecAge {
  int Count = 6;
  int Unit = 1;
  bool On = false;
};
TSecAge DecodeSecOptions(int secOptions);
int EncodeSecOptions(const TSecAge& age);

struct TCleanupTask {
  QString Directory;  // the backup folder (may be in the volume-label form)
  int AgeMode = 2;
  int TimeCount = 1;
  QDate Date;
  int TypesMode = kTypesAll;
  int Subject = kCleanFiles;
  bool Compressed = true;  // examine compressed single files
  bool IgnoreEnc = true;   // judge ".enc" files by their name without ".enc"
  bool FreeSpace = false;  // delete only the oldest files up to SpaceSize
  qint64 SpaceSize = kDefaultSpaceSize;
  // False when the task file's SpaceSize is no size: the run refuses the task.
  bool SpaceSizeValid = true;
  QString TypeList;  // comma-separated extensions without dots
  QString DriveIdent;
  int SyncMode = kCleanSyncOff;
  QString SyncDir;
  bool UseRecycler = false;  // into the Trash instead of deleting
  bool EmptyDirs = true;     // delete folders left empty
  bool EmptyRoot = true;     // delete the clean-up folder itself when left empty
  TSecSettings BakSec;       // Selection: which security copies exist
  TSecSettings SyncSec;
  int SecOptions = kDefaultSecOptions;
  bool Regular = false;
  TFilterMode FilterMode = TFilterMode::fmOff;
  QString Filter;
  int LogMode = 0;
  QString LogName;
  bool FtpBackup = false;
  TMailMode MailMode = TMailMode::mmNone;
  TFtpParams FtpPar;
  TMailData MailData;
  QString UserAccount;
  QString UserPwd;
  QString BuJobName;
  TEditStatus EditStatus = TEditStatus::esNew;
};

// The interactive settings a dialog keeps while a task file is loaded.
struct TDOptions {
  int DeleteMode = 0, SyncMd = 0, TmCount = 0, SMode = 0, PMode = 0, SecMode = kDefaultSecOptions;
  qint64 VolSize = kDefaultSpaceSize;
  QDate Date;
  bool Incl = false, Excl = false, DelVol = false, Unpack = true, NoCrypt = true, EmptyDirs = false,
       Recycle = false;
  TSecSettings Bak, Sync;
  QString SDir, DrvId, Types;
  bool RegExp = false;
  TFilterMode FilterMode = TFilterMode::fmOff;
  QString FilterString;
  TFtpParams FFtpPar;
};
TDOptions KeepOptions(const TCleanupTask& task);
// Puts the kept settings back; mail off.
void RestoreOptions(const TDOptions& options, TCleanupTask& task);

// A task before anything is read: the program's security-copy naming, drive
// identifier ("?" appended), log mode for clean-ups, date today.
TCleanupTask DefaultCleanupTask(const TKvSettings& program, const QDate& today);

// Reads fileName into task (every key with its default and the legacy conversion); the
// task is then esSaved.
void LoadCleanupTask(const QString& fileName, TCleanupTask& task, const TKvSettings& program,
                     const QDate& today);
// Writes task into fileName, keeping other sections. True and esSaved on success; false
// with the task left esChanged and the reason in error.
bool SaveCleanupTask(const QString& fileName, TCleanupTask& task, QString& error);

// The run's task as a dialog sets it up for a local folder: aVerz cut before its first
// component holding "%", the drive identifier ("?" appended), no FTP, no task file.
void CleanupDir(TCleanupTask& task, const QString& aVerz, const QString& driveId);
// The same for an FTP folder: its settings (name case off, the remote folder cut the
// same way).
void CleanupFtp(TCleanupTask& task, const TFtpParams& aFtpPar, const QString& driveId);
// A new clean-up of the destination of the backup task file buj (subject files, its
// drive identifier, security-copy naming and account); esNew. A missing file gives the
// program's default data folder.
TCleanupTask CleanUpNew(IFileSystem& disk, const QString& buj, const TKvSettings& program,
                        const QDate& today);
// The task of the clean-up task file cleanFile.
TCleanupTask CleanupTask(const QString& cleanFile, const TKvSettings& program, const QDate& today);

// The dialog's own settings in the program's settings file: section Cleanup and the
// histories CSource (the folder field) and CSyncDir (the synchronisation folder).
// Synchronisation, the free-space target and "Retain empty root directories" start
// off, the count within 1 to 999; DriveId is written only.
void ReadCleanupSettings(const TMemIniFile& ini, TCleanupTask& task, TToolHistories& histories,
                         const TKvSettings& program, const QDate& today);
// Erases the section's keys and writes them anew with both histories.
void WriteCleanupSettings(TMemIniFile& ini, const TCleanupTask& task,
                          const TToolHistories& histories);
