/*
 * Builds, loads and saves the settings of a verify run. One row table describes the keys of the
 * Verify section and serves both task files and the program's remembered settings, the latter
 * through lists of selected keys. A verify task can also be derived from a backup task: LayoutOf
 * translates the backup's destination mode into a location and a reference, and VerifyDir or
 * VerifyFTP puts them into the task. An empty reference in these calls means that files are
 * compared with their places of origin.
 */
#include "tools/verify_task.h"

#include "foundation/date_format.h"
#include "foundation/ini_table.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/shell_folders.h"
#include "foundation/stored_history.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/unicode_ini_file.h"
#include "foundation/volume_paths.h"
#include "task/date_texts.h"
#include "task/ftp_params.h"
#include "task/protected_text.h"
#include "task/sec_naming.h"
#include "tools/task_file_rules.h"

namespace {

using T = TVerifyTask;
const QString kVerify = QStringLiteral("Verify");
const QString kUser = QStringLiteral("User");

// The keys of [Verify] in their written order with the defaults of a missing key.
TIniTable<T> VerifyRows(const TKvSettings& program, const QDate& today) {
  // The same rows serve reading and writing, so a new key is added once here, and also to the
  // settings lists further down if the program should remember it. The program settings only
  // provide defaults for the backup and sync name parts.
  const TKvSecCopySettings& sec = program.SecCopySettings;
  // Rows with kIniKeep leave the task's value alone when the key is missing, so DestDir and
  // DriveId must be preset before reading. LogFile is written with its low three bits only: a
  // LogMode of 11 is stored as 3. Password goes through ProtectPassword and is left out when
  // empty.
  return {
      IniRow<T>("", "VerifyMode", &T::VerifyMode, kVerifySeparateFiles),
      IniRow<T>("", "Source", &T::Source, QString()),
      IniRow<T>("", "Directory", &T::ZipBase, QString()),
      IniRow<T>("", "DestDir", &T::DestDir, kIniKeep),
      IniRow<T>("", "Origin", &T::Origin, true),
      IniRow<T>("", "Mode", &T::AgeMode, 0),
      IniRow<T>("", "TimeCount", &T::TimeCount, 0),
      TaskDateRow<T>(&T::Date, today),
      IniAccessorRow<T, qint32>(
          "", "LogFile", [](const T& t) { return t.LogMode; },
          [](T& t, qint32 v) { t.LogMode = v; }, [](const T& t) { return t.LogMode & 0x07; }),
      IniRow<T>("", "LogName", &T::LogName, QString()),
      IniRow<T>("", "UnCompress", &T::UnCompress, true),
      IniRow<T>("", "NoDecrypt", &T::NoDecrypt, false),
      IniWrittenIf(IniAccessorRow<T, QString>(
                       "", "Password", [](const T& t) { return ProtectPassword(t.DefPwd); },
                       [](T& t, const QString& v) { t.DefPwd = UnprotectPassword(v); }, QString()),
                   [](const T& t) { return !t.DefPwd.isEmpty(); }),
      IniRow<T>(
          "", "BakPrefix", [](auto& t) -> auto& { return t.BakSec.DirPrefix; }, sec.BakPrefix),
      IniRow<T>(
          "", "BakSuffix", [](auto& t) -> auto& { return t.BakSec.FileSuffix; }, sec.BakSuffix),
      IniRow<T>(
          "", "SyncPrefix", [](auto& t) -> auto& { return t.SyncSec.DirPrefix; }, sec.SyncPrefix),
      IniRow<T>(
          "", "SyncSuffix", [](auto& t) -> auto& { return t.SyncSec.FileSuffix; }, sec.SyncSuffix),
      IniRow<T>("", "Regular", &T::Regular, false),
      IniRow<T>("", "FilterMode", &T::FilterMode, TFilterMode::fmOff),
      TaskFilterRow<T>(&T::Filter, &T::Regular),
      IniRow<T>("", "DriveId", &T::DriveIdent, kIniKeep),
      IniRow<T>("", "FtpBackup", &T::FtpBackup, false),
  };
}

// Judges by extension alone and ignores case, so a mask such as KV-*.ZIP counts while a plain
// folder name does not.
bool IsZipName(const QString& name) {
  return GetExtNoDot(name).compare(QStringLiteral("zip"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Supplies the starting values that loading relies on, including fields without a row in the
// table. The drive identifier comes from the program settings, or from DriveNameLabel when none is
// set there.
TVerifyTask DefaultVerifyTask(const TKvSettings& program, const QDate& today, int logMode) {
  TVerifyTask t;
  InitBakSecSettings(t.BakSec, program.SecCopySettings);
  InitSyncSecSettings(t.SyncSec, program.SecCopySettings);
  t.BakSec.Selection = t.SyncSec.Selection = {TSecSelection::ssDirs, TSecSelection::ssFiles};
  t.DriveIdent = DriveIdWithPlaceholder(program.OtherSettings.DefDriveId.isEmpty()
                                            ? DriveNameLabel()
                                            : program.OtherSettings.DefDriveId);
  t.LogMode = logMode;
  t.Date = today;
  t.Filter = QStringLiteral("*");
  InitFtpParams(t.FtpPar);
  InitMailData(t.MailData);
  return t;
}

// Expects a task that already holds defaults, as VerifyTask provides, because some rows keep the
// present value. Fields that depend on others or have no row are put right after the rows are
// read.
void LoadVerifyTask(const QString& fileName, TVerifyTask& task, const TKvSettings& program,
                    const QDate& today) {
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
  ReadIniRows(ini, kVerify, VerifyRows(program, today), task);
  // The zip modes need an archive name or mask in Source; any other source, an empty one included,
  // falls back to separate files whatever the file says.
  if (!IsZipName(task.Source)) task.VerifyMode = kVerifySeparateFiles;
  // The selection has no key in the file, so it is set to folders and files after each load.
  task.BakSec.Selection = task.SyncSec.Selection = {TSecSelection::ssDirs, TSecSelection::ssFiles};
  // Applied after reading too, since the file may hold an identifier without the placeholder.
  task.DriveIdent = DriveIdWithPlaceholder(task.DriveIdent);
  ReadFtpParams(ini, QStringLiteral("Ftp"), task.FtpPar);
  ReadTaskMail(ini, kVerify, task.MailData, task.MailMode);
  ReadTaskAccount(ini, task.UserAccount, task.UserPwd);
  task.EditStatus = TEditStatus::esSaved;
}

bool SaveVerifyTask(const QString& fileName, TVerifyTask& task, QString& error) {
  // ZipBase matters only for one zip per folder. It is cleared in a copy, so the caller's task
  // keeps its value while the file does not get it.
  TVerifyTask written = task;
  if (written.VerifyMode != kVerifyZipPerFolder) written.ZipBase.clear();
  return WriteToolTaskFile(
      fileName, kVerify,
      [&](TUnicodeIniFile& ini) {
        // Empty program settings are enough here, because they feed only the defaults of missing
        // keys, which play a part in reading.
        WriteIniRows(ini, kVerify, VerifyRows(TKvSettings(), task.Date), written);
      },
      {task.FtpPar, task.MailMode, task.MailData, task.UserAccount, task.UserPwd}, task.EditStatus,
      error);
}

// Counterpart of RestoreOptions: an option added here has to be added there as well, or it is lost
// on the way back. Log name, mail settings, account, password and the FtpBackup flag are not part
// of the snapshot.
TVOptions KeepOptions(const TVerifyTask& t) {
  TVOptions o;
  o.Source = t.Source;
  o.ZBase = t.ZipBase;
  o.Dest = t.DestDir;
  o.RAMode = t.AgeMode;
  o.TmCount = t.TimeCount;
  o.PMode = t.LogMode;
  o.BuMode = t.VerifyMode;
  o.Date = t.Date;
  o.Org = t.Origin;
  o.RegExp = t.Regular;
  o.UnPack = t.UnCompress;
  o.Decrypt = t.NoDecrypt;
  o.Bak = t.BakSec;
  o.Sync = t.SyncSec;
  o.FilterMode = t.FilterMode;
  o.DrvId = t.DriveIdent;
  o.FilterString = t.Filter;
  o.FFtpPar = t.FtpPar;
  return o;
}

// Besides copying the snapshot back, it clears the password and turns mail off. Other fields
// outside the snapshot, such as LogName and FtpBackup, keep their current values.
void RestoreOptions(const TVOptions& o, TVerifyTask& t) {
  t.Source = o.Source;
  t.ZipBase = o.ZBase;
  t.DestDir = o.Dest;
  t.AgeMode = o.RAMode;
  t.TimeCount = o.TmCount;
  t.LogMode = o.PMode;
  t.VerifyMode = o.BuMode;
  t.Date = o.Date;
  t.Origin = o.Org;
  t.Regular = o.RegExp;
  t.UnCompress = o.UnPack;
  t.NoDecrypt = o.Decrypt;
  t.BakSec = o.Bak;
  t.SyncSec = o.Sync;
  t.FilterMode = o.FilterMode;
  t.DriveIdent = o.DrvId;
  t.Filter = o.FilterString;
  t.FtpPar = o.FFtpPar;
  t.DefPwd.clear();
  t.MailMode = TMailMode::mmNone;
}

// Turns a backup's zip name into a mask by cutting at the first percent sign: KV-%x.zip becomes
// KV-* and then KV-*.zip. A name without placeholder only gains the extension if it lacks it, so
// KV-Zip becomes KV-Zip.zip.
QString VerifyZipName(const QString& zipName) {
  QString z = zipName;
  const qsizetype percent = z.indexOf(u'%');
  if (percent >= 0) z = z.left(percent) + u'*';
  if (!IsZipName(z)) z += QStringLiteral(".zip");
  return z;
}

namespace {

// Sets the options a derived task does not inherit: no age limit, no filter, no log name. An empty
// aDest selects comparison with the origins and leaves DestDir untouched; otherwise aDest becomes
// the chosen folder.
void ResetForRun(TVerifyTask& t, const QString& buTask, const QString& driveId,
                 const QString& aDest) {
  t.BuJobName = buTask;
  t.DriveIdent = DriveIdWithPlaceholder(driveId);
  t.LogMode = GetLogModeBits(8);
  t.LogName.clear();
  t.AgeMode = 0;
  t.Regular = false;
  t.FilterMode = TFilterMode::fmOff;
  t.Filter = QStringLiteral("*");
  t.Origin = aDest.isEmpty();
  if (!aDest.isEmpty()) t.DestDir = aDest;
}

// Location L and reference R of a backup made with layout destMode into dest from
// source (the task's first source folder); Z the verify form of its zip name.
struct TVerifyLayout {
  QString Location, Reference, ZipBase;
};
TVerifyLayout LayoutOf(int destMode, const QString& driveId, const QString& dest,
                       const QString& source, const QString& z, const QString& volume,
                       qint64 count) {
  // Ends in a delimiter so that the zip cases can append a file name directly; the folder cases
  // return dest as given.
  const QString base = AddPathDelimiter(dest);
  switch (destMode) {
    case 1:
      return {MakeDestinationPath(1, driveId, dest, source), source, {}};
    case 2:
      return {dest, source, {}};
    case 3:
      // The reference is one level up, so that the source folder's own name lines up on both
      // sides: for D:\Data\Photos it is D:\Data, and Photos below dest meets D:\Data\Photos.
      return {dest, GetParentDir(source), {}};
    case 4:
      return {base + z, GetPathRoot(source), {}};
    case 5: {
      // The archive is named after the source folder and keeps the zip name from its first dash
      // on. With z as KV-Zip-*.zip and the source D:\Data\Photos, the tail is -Zip-* and the
      // result Photos-Zip-*.zip if no volume placeholder is replaced. Without a dash it is
      // Photos.zip.
      const QString stem = RemoveExt(z);
      const qsizetype dash = stem.indexOf(u'-');
      const QString tail = dash >= 0 ? stem.mid(dash) : QString();
      return {base + GetLastDirName(source) + ReplaceVolumePlaceholders(tail, volume, count) +
                  QStringLiteral(".zip"),
              source,
              {}};
    }
    case 6:
      // The empty reference makes the run look up the origins, and dest is kept as ZipBase. The
      // next case differs in having the source itself as reference.
      return {AddPathDelimiter(MakeDestinationPath(6, driveId, dest, source)) + z, QString(), dest};
    case 7:
      return {AddPathDelimiter(MakeDestinationPath(7, driveId, dest, source)) + z, source, dest};
    default:
      // Mode 0 and unknown modes have no single reference folder, so the origins are looked up.
      return {dest, QString(), {}};
  }
}

}  // namespace

// Fills t for a backup on a drive. ResetForRun must come first: it derives Origin from aDest, and
// the single zip rule below then overrides it.
void VerifyDir(TVerifyTask& t, const QString& buTask, const QString& aSource, const QString& aBase,
               const QString& aDest, const QString& driveId, int destMode, bool unComp) {
  ResetForRun(t, buTask, driveId, aDest);
  // Removes server settings that an earlier FTP setup may have left in the same task.
  InitFtpParams(t.FtpPar);
  t.FtpBackup = false;
  // Only the part before a placeholder is a fixed path that can be opened; an empty aSource keeps
  // the location already in t.
  if (!aSource.isEmpty()) t.Source = PathBeforePlaceholder(aSource);
  t.ZipBase = aBase;
  // Modes up to 3 are plain folders, 4 and 5 one archive, and 6 upwards one archive per folder,
  // matching the cases of LayoutOf.
  t.VerifyMode = destMode <= 3   ? kVerifySeparateFiles
                 : destMode <= 5 ? kVerifySingleZip
                                 : kVerifyZipPerFolder;
  // The zip modes compare with a chosen folder only.
  if (t.VerifyMode == kVerifySingleZip) t.Origin = false;
  t.UnCompress = unComp;
}

// Server counterpart of VerifyDir. It works on a copy of the parameters, so cutting the directory
// at a placeholder leaves the caller's set alone. Source and ZipBase are not touched.
void VerifyFTP(TVerifyTask& t, const TFtpParams& aFtpPar, const QString& buTask,
               const QString& aDest, const QString& driveId) {
  ResetForRun(t, buTask, driveId, aDest);
  t.FtpPar = aFtpPar;
  t.FtpPar.CaseMode = TTextChange::tcNone;
  t.FtpBackup = true;
  t.VerifyMode = kVerifySeparateFiles;
  if (!t.FtpPar.Directory.isEmpty()) t.FtpPar.Directory = PathBeforePlaceholder(t.FtpPar.Directory);
}

// Derives a verify task from the backup task file buj, using its Global section and its first
// source folder only. Every key has a default, so an incomplete file still yields a task. The
// result is marked new, as it has not been saved as a verify task.
TVerifyTask VerifyNew(IFileSystem& disk, const QString& buj, const TKvSettings& program,
                      const QDate& today) {
  TVerifyTask t = DefaultVerifyTask(program, today, GetLogModeBits(8));
  const QString documents = GetShellFolder(CSIDL_PERSONAL);
  // Without a backup task the result is a blank one: no source, separate files, and the documents
  // folder as the chosen reference.
  if (!ExtFileExists(disk, buj, true)) {
    VerifyDir(t, QString(), QString(), QString(), documents, t.DriveIdent, 0, false);
    t.EditStatus = TEditStatus::esNew;
    return t;
  }
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(buj);
  const QString global = QStringLiteral("Global");
  const bool ftp = ini.ReadBool(global, QStringLiteral("FtpBackup"), false);
  TFtpParams ftpPar;
  if (ftp) LoadFtpParams(buj, ftpPar);
  // An FTP backup has no local destination. LayoutOf still runs for it, but only its Reference is
  // used below.
  const QString dest =
      ftp ? QString() : ini.ReadString(global, QStringLiteral("Destination"), QString());
  const int destMode = ini.ReadInteger(global, QStringLiteral("DestMode"), 0);
  const QString driveId = DriveIdWithPlaceholder(ini.ReadString(
      global, QStringLiteral("DriveId"), t.DriveIdent.isEmpty() ? DriveNameLabel() : t.DriveIdent));
  const bool compress = ini.ReadBool(global, QStringLiteral("Compress"), false);
  const qint64 count = ini.ReadInteger(global, QStringLiteral("BackupCount"), 1);
  // A missing key gives KV-Zip, which VerifyZipName turns into KV-Zip.zip.
  const QString z =
      VerifyZipName(ini.ReadString(global, QStringLiteral("ZipName"), QStringLiteral("KV-Zip")));
  const QString dir0 = QStringLiteral("Dir000");
  const QString source = ini.ReadString(dir0, QStringLiteral("Source"), documents);
  const QString volume = ini.ReadString(dir0, QStringLiteral("Volume"), QString());
  const TVerifyLayout layout = LayoutOf(destMode, driveId, dest, source, z, volume, count);
  ReadTaskSecSettings(buj, t.BakSec, t.SyncSec, program.SecCopySettings);
  // Follows ReadTaskSecSettings so that the backup task's own selection cannot narrow the verify
  // run.
  t.BakSec.Selection = t.SyncSec.Selection = {TSecSelection::ssDirs, TSecSelection::ssFiles};
  ReadTaskAccount(ini, t.UserAccount, t.UserPwd);
  if (ftp)
    VerifyFTP(t, ftpPar, buj, layout.Reference, driveId);
  else
    VerifyDir(t, buj, layout.Location, layout.ZipBase, layout.Reference, driveId, destMode,
              compress);
  t.EditStatus = TEditStatus::esNew;
  return t;
}

// For callers that already know the backup's location and layout; starts from defaults, so nothing
// of an earlier task remains.
TVerifyTask VerifyDirTask(const TKvSettings& program, const QDate& today, const QString& buTask,
                          const QString& aSource, const QString& aBase, const QString& aDest,
                          const QString& driveId, int destMode, bool unComp) {
  TVerifyTask t = DefaultVerifyTask(program, today, GetLogModeBits(8));
  VerifyDir(t, buTask, aSource, aBase, aDest, driveId, destMode, unComp);
  t.EditStatus = TEditStatus::esNew;
  return t;
}

// The same for a backup on a server, which is always verified as separate files.
TVerifyTask VerifyFtpTask(const TKvSettings& program, const QDate& today, const TFtpParams& aFtpPar,
                          const QString& buTask, const QString& aDest, const QString& driveId) {
  TVerifyTask t = DefaultVerifyTask(program, today, GetLogModeBits(8));
  VerifyFTP(t, aFtpPar, buTask, aDest, driveId);
  t.EditStatus = TEditStatus::esNew;
  return t;
}

// The defaults come first because LoadVerifyTask keeps present values for some missing keys.
// logMode therefore only prepares the task; the LogFile row decides after loading.
TVerifyTask VerifyTask(const QString& verFile, const TKvSettings& program, const QDate& today,
                       int logMode) {
  TVerifyTask t = DefaultVerifyTask(program, today, logMode);
  LoadVerifyTask(verFile, t, program, today);
  return t;
}

namespace {
// Source is absent because ReadVerifySettings reads it separately, with the task's current value
// as default instead of the empty text of its row.
const QStringList kVerifySettingsRead = {"DestDir",    "TimeCount", "Date",      "VerifyMode",
                                         "UnCompress", "NoDecrypt", "BakPrefix", "BakSuffix",
                                         "SyncPrefix", "SyncSuffix"};
// Password is not listed, so a password in the task does not reach the program's settings.
const QStringList kVerifySettingsWritten = {
    "Source",    "DestDir",   "Mode",      "TimeCount",  "Date",       "VerifyMode", "UnCompress",
    "NoDecrypt", "BakPrefix", "BakSuffix", "SyncPrefix", "SyncSuffix", "DriveId"};
}  // namespace

// Loads the histories before adding the current folders to them, then restores the remembered
// keys. Age mode, Origin and ZipBase are set to fixed values at the end, so a new session starts
// with no age limit and with comparison against the origins.
void ReadVerifySettings(const TMemIniFile& ini, TVerifyTask& task, TToolHistories& histories,
                        const TKvSettings& program, const QDate& today) {
  LoadHistoryDef(ini, QStringLiteral("VSource"), QString(), false, histories.Source);
  LoadHistoryDef(ini, QStringLiteral("VDestination"), QString(), false, histories.Dest);
  task.Source = ini.ReadString(kVerify, QStringLiteral("Source"), task.Source);
  AddToHistoryDef(histories.Source, task.Source);
  ReadIniRows(ini, kVerify, VerifyRows(program, today), task, kVerifySettingsRead);
  AddToHistoryDef(histories.Dest, task.DestDir);
  // The same rule as in LoadVerifyTask, needed here because Source and VerifyMode are read
  // independently of each other.
  if (!IsZipName(task.Source)) task.VerifyMode = kVerifySeparateFiles;
  task.BakSec.Selection = task.SyncSec.Selection = {TSecSelection::ssDirs, TSecSelection::ssFiles};
  task.AgeMode = 0;
  task.Origin = true;
  task.ZipBase.clear();
}

void WriteVerifySettings(TMemIniFile& ini, const TVerifyTask& task,
                         const TToolHistories& histories) {
  SaveHistoryDef(ini, QStringLiteral("VSource"), QString(), false, histories.Source, true);
  SaveHistoryDef(ini, QStringLiteral("VDestination"), QString(), false, histories.Dest, true);
  // Only the listed keys are written afterwards, so erasing the section first removes older keys
  // that would otherwise stay.
  ini.EraseSection(kVerify);
  WriteIniRows(ini, kVerify, VerifyRows(TKvSettings(), task.Date), task, kVerifySettingsWritten);
}
