#pragma once
// A restore task: what a restore run needs, read from and written to a restore task
// file (".rsj", a TUnicodeIniFile with the sections Restore, Ftp, Mail and User), or
// derived from a backup task file (".buj") so that the restore finds the backup where
// that task's destination layout put it.
//
// Stored passwords (the fixed password and the account's) keep their protected form
// in the file (task/protected_text.h); in memory they are plain. Reading never
// fails: a missing file or key gives its default. Writing raises EWriteError. UI
// thread, or any thread with its own objects.
#include <QDate>
#include <QString>

#include "engine/net/ftp_settings.h"
#include "foundation/settings_types.h"
#include "foundation/text_filter.h"
#include "task/mail_data.h"

class IFileSystem;
class TMemIniFile;
struct TToolHistories;

// Restore modes (key RestoreMode).
inline constexpr int kRestoreSeparateFiles = 0;
inline constexpr int kRestoreZipPerFolder = 1;
inline constexpr int kRestoreSingleZip = 2;

// Overwrite modes (key Overwrite).
inline constexpr int kOverwriteAll = 0;
inline constexpr int kOverwriteOlder = 1;
inline constexpr int kOverwriteNone = 2;

// Bits of the unpack mask (key UnCompress).
inline constexpr int kUnpackGzip = 1;
inline constexpr int kUnpackZip = 2;

struct TRestoreTask {
  QString Source;       // backup folder, or the zip archive in the zip modes
  QString DestDir;      // the chosen folder (when not Origin)
  bool Origin = false;  // restore to where the files came from
  int Overwrite = kOverwriteNone;
  int AgeMode = 0;
  int TimeCount = 0;
  QDate Date;
  int RestoreMode = kRestoreSeparateFiles;
  bool ClearDest = false;  // read only: empty the destination folder first
  int LogMode = 0;
  QString LogName;
  bool CreationTime = true;
  bool CopyPermissions = false;
  bool AllowJunctions = false;
  bool CopySummary = false;
  bool CopyAltStreams = false;
  bool EmptyDirs = false;
  bool ArchBit = false;
  bool SyncMode = false;
  int UnCompress = kUnpackGzip;
  bool NoDecrypt = false;
  QString DefPwd;  // fixed password; empty: ask
  bool SecurityCopies = false;
  // Selection holds the kinds of security copies included in the restore.
  TSecSettings BakSec;
  TSecSettings SyncSec;
  bool Regular = false;
  TFilterMode FilterMode = TFilterMode::fmOff;
  QString Filter;
  QString DriveIdent;
  int DeltaTime = 2;       // seconds of tolerance in "when older"
  bool DstIgnore = false;  // a difference of one hour within the tolerance counts as equal
  bool FtpBackup = false;
  TMailMode MailMode = TMailMode::mmNone;
  TFtpParams FtpPar;
  TMailData MailData;
  QString UserAccount;
  QString UserPwd;
  QString BuJobName;  // the backup task it was derived from
};

// The interactive settings a dialog keeps while a task file is loaded.
struct TROptions {
  QString Source, Dest;
  int Overwrite = 0, RAMode = 0, TmCount = 0, PMode = 0, DTime = 2, RMode = 0;
  QDate Date;
  bool DIgnore = false, RegExp = false, Org = false, SecEnabled = false, GzPack = false,
       ZipPack = false, Decrypt = false, ResArc = false;
  TSecSettings Bak, Sync;
  TFilterMode FilterMode = TFilterMode::fmOff;
  QString DrvId, FilterString;
  TFtpParams FFtpPar;
};
TROptions KeepOptions(const TRestoreTask& task);
// Puts the kept settings back; the options that live only in task files are cleared,
// no fixed password, no mail.
void RestoreOptions(const TROptions& options, TRestoreTask& task);

// A task before anything is read: the program's security-copy naming, drive
// identifier ("?" appended when missing) and log mode for tool runs, date today.
TRestoreTask DefaultRestoreTask(const TKvSettings& program, const QDate& today);

// Reads fileName into task (every key with its default and the legacy rules).
void LoadRestoreTask(const QString& fileName, TRestoreTask& task, const TKvSettings& program,
                     const QDate& today);
// Writes task into fileName, keeping other sections of an existing file.
void SaveRestoreTask(const QString& fileName, const TRestoreTask& task);

// A new task from the backup task file buj (nothing changes when it does not exist but
// the defaults): source, destination, restore mode and unpack mask by the backup's
// destination layout, its security-copy naming and its account.
TRestoreTask DeriveRestoreTask(IFileSystem& disk, const QString& buj, const TKvSettings& program,
                               const QDate& today);

// The dialog's own settings in the program's settings file: section Restore (Source is
// the last source, put at the top of its history) and the histories RSource and RDestination.
// The overwrite mode starts as "when older", the age mode as 0 and the drive
// identifier as the program's in every session.
void ReadRestoreSettings(const TMemIniFile& ini, TRestoreTask& task, TToolHistories& histories,
                         const TKvSettings& program, const QDate& today);
// Erases the section's keys and writes them anew with both histories.
void WriteRestoreSettings(TMemIniFile& ini, const TRestoreTask& task,
                          const TToolHistories& histories);
