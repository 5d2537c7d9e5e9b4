#pragma once
// A verify task: what a verify run needs, read from and written to a verify task file
// (".vfj", a TUnicodeIniFile with the sections Verify, Ftp, Mail and User), or derived
// from a backup task file (".buj") so that the verify finds the backup where that
// task's destination layout put it and compares it with the folders it was made from.
//
// Stored passwords (the fixed password and the account's) keep their protected form
// in the file (task/protected_text.h); in memory they are plain. Reading never
// fails: a missing file or key gives its default. UI thread, or any thread with its
// own objects.
#include <QDate>
#include <QString>

#include "engine/net/ftp_settings.h"
#include "foundation/settings_types.h"
#include "foundation/text_filter.h"
#include "task/mail_data.h"

class IFileSystem;
class TMemIniFile;
struct TToolHistories;

// Verify modes (key VerifyMode).
inline constexpr int kVerifySeparateFiles = 0;
inline constexpr int kVerifyZipPerFolder = 1;
inline constexpr int kVerifySingleZip = 2;

struct TVerifyTask {
  QString Source;      // backup folder, or the zip archive (or a mask of names) in the zip modes
  QString ZipBase;     // the root of the archive tree of a per-folder zip backup
  QString DestDir;     // the chosen reference folder (when not Origin)
  bool Origin = true;  // compare with the source folders found through the drive folders
  int AgeMode = 0;
  int TimeCount = 0;
  QDate Date;
  int VerifyMode = kVerifySeparateFiles;
  int LogMode = 0;
  QString LogName;
  bool UnCompress = true;  // examine compressed single files
  bool NoDecrypt = false;  // compare ".enc" files as they are
  QString DefPwd;          // fixed password; empty: ask
  // Security copies that a run does not verify; Selection always holds both kinds.
  TSecSettings BakSec;
  TSecSettings SyncSec;
  bool Regular = false;
  TFilterMode FilterMode = TFilterMode::fmOff;
  QString Filter;
  QString DriveIdent;
  bool FtpBackup = false;
  TMailMode MailMode = TMailMode::mmNone;
  TFtpParams FtpPar;
  TMailData MailData;
  QString UserAccount;
  QString UserPwd;
  QString BuJobName;  // the backup task it was derived from
  // esSaved after loading and after a successful save; esNew after a derivation.
  TEditStatus EditStatus = TEditStatus::esNew;
};

// The interactive settings a dialog keeps while a task file is loaded.
struct TVOptions {
  QString Source, ZBase, Dest;
  int RAMode = 0, TmCount = 0, PMode = 0, BuMode = 0;
  QDate Date;
  bool DIgnore = false, FiSuffix = false, SySuffix = false, Org = true, RegExp = false,
       UnPack = true, Decrypt = false;
  TSecSettings Bak, Sync;
  TFilterMode FilterMode = TFilterMode::fmOff;
  QString DrvId, FilterString;
  TFtpParams FFtpPar;
};
TVOptions KeepOptions(const TVerifyTask& task);
// Puts the kept settings back; the fixed password and the mail are cleared.
void RestoreOptions(const TVOptions& options, TVerifyTask& task);

// A task before anything is read: the program's security-copy naming (both kinds
// selected), drive identifier ("?" appended when missing), the given log mode, date
// today.
TVerifyTask DefaultVerifyTask(const TKvSettings& program, const QDate& today, int logMode);

// Reads fileName into task (every key with its default); the task is then esSaved.
void LoadVerifyTask(const QString& fileName, TVerifyTask& task, const TKvSettings& program,
                    const QDate& today);
// Writes task into fileName, keeping other sections of an existing file. True and
// esSaved on success; false with the task left esChanged and the reason in error when
// the file cannot be written.
bool SaveVerifyTask(const QString& fileName, TVerifyTask& task, QString& error);

// The zip name of a backup task as a verify looks for it: cut before its first "%"
// with "*" appended, ".zip" appended when it has another extension.
QString VerifyZipName(const QString& zipName);

// The run's task as a dialog would set it up for a local backup: location aSource (cut
// before its first folder holding "%"), archive root aBase, reference aDest (empty:
// the source folders), drive identifier ("?" appended), verify mode by the backup's
// layout destMode (0 for 0-3, 2 for 4 and 5, 1 for 6 and 7), unpack option unComp.
// Log mode, log name, age mode and name filter go back to their defaults.
void VerifyDir(TVerifyTask& task, const QString& buTask, const QString& aSource,
               const QString& aBase, const QString& aDest, const QString& driveId, int destMode,
               bool unComp);
// The same for a backup on an FTP server: its settings (name case off, the remote
// folder cut before its first component holding "%"), separate files.
void VerifyFTP(TVerifyTask& task, const TFtpParams& aFtpPar, const QString& buTask,
               const QString& aDest, const QString& driveId);
// A new task from the backup task file buj: location, reference, verify mode and
// unpack option by the backup's destination layout (DestMode 0-7), its security-copy
// naming, drive identifier and account; esNew. A missing file gives an empty location
// and the documents folder as reference.
TVerifyTask VerifyNew(IFileSystem& disk, const QString& buj, const TKvSettings& program,
                      const QDate& today);
// A new task (esNew) for a backup that the caller describes, over the defaults: VerifyDir
// for a local backup, VerifyFTP for one on an FTP server.
TVerifyTask VerifyDirTask(const TKvSettings& program, const QDate& today, const QString& buTask,
                          const QString& aSource, const QString& aBase, const QString& aDest,
                          const QString& driveId, int destMode, bool unComp);
TVerifyTask VerifyFtpTask(const TKvSettings& program, const QDate& today, const TFtpParams& aFtpPar,
                          const QString& buTask, const QString& aDest, const QString& driveId);
// The task of the verify task file verFile (LoadVerifyTask over the defaults).
TVerifyTask VerifyTask(const QString& verFile, const TKvSettings& program, const QDate& today,
                       int logMode);

// The dialog's own settings in the program's settings file: section Verify (Source is
// the last source, put at the top of its history) and the histories VSource and VDestination.
// The age mode starts as 0, the reference as the source folders, both kinds of
// security copies selected.
void ReadVerifySettings(const TMemIniFile& ini, TVerifyTask& task, TToolHistories& histories,
                        const TKvSettings& program, const QDate& today);
// Erases the section's keys and writes them anew with both histories.
void WriteVerifySettings(TMemIniFile& ini, const TVerifyTask& task,
                         const TToolHistories& histories);
