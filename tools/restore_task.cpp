/*
 * Moves the settings of a restore between a TRestoreTask and the forms they are kept in.
 * RestoreRows ties keys of [Restore] to fields and defaults, and both the task files and the
 * dialog's settings are read and written through it, the dialog through two lists of keys. Reading
 * starts with the rows and corrects fields afterwards, because the corrections look at what the
 * rows brought. DeriveRestoreTask goes another way: it reads a backup job and turns its
 * destination layout round into a source and a destination. KeepOptions and RestoreOptions copy a
 * set of fields to a TROptions and back.
 */
#include "tools/restore_task.h"

#include <QFileInfo>

#include "foundation/date_format.h"
#include "foundation/ini_table.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/shell_folders.h"
#include "foundation/stored_history.h"
#include "foundation/unicode_ini_file.h"
#include "foundation/volume_paths.h"
#include "task/date_texts.h"
#include "task/ftp_params.h"
#include "task/protected_text.h"
#include "task/sec_naming.h"
#include "tools/task_file_rules.h"

namespace {

using T = TRestoreTask;
const QString kRestore = QStringLiteral("Restore");

// "ssDirs not in Selection" and the like: the task file stores what is ignored.
TIniRow<T> IgnoredRow(const char* key, TSecSettings T::*sec, TSecSelection kind) {
  // The sense is inverted in both directions: BakDirs=1 takes ssDirs out of BakSec.Selection and
  // BakDirs=0 puts it in. The default is true, so a file without the key leaves that kind of
  // security copy out of the restore.
  return IniAccessorRow<T, bool>(
      "", key, [sec, kind](const T& t) { return !(t.*sec).Selection.contains(kind); },
      [sec, kind](T& t, bool ignored) {
        if (ignored)
          (t.*sec).Selection.remove(kind);
        else
          (t.*sec).Selection.insert(kind);
      },
      true);
}

// The keys of [Restore] in their written order with the defaults of a missing key.
TIniTable<T> RestoreRows(const TKvSettings& program, const QDate& today) {
  // ClearDest is read, but its write condition is constantly false, so a saved file does not carry
  // it. Password is written only when one is set, and passes through ProtectPassword. A Timespan
  // below 1 becomes 2: "Timespan=0" gives a DeltaTime of 2, while 1 stays 1. The prefixes and
  // suffixes of security copies fall back on the program's settings. A new row reaches the
  // dialog's settings only when its key also stands in the key lists further down.
  const TKvSecCopySettings& sec = program.SecCopySettings;
  return {
      IniRow<T>("", "Source", &T::Source, QString()),
      IniRow<T>("", "DestDir", &T::DestDir, QString()),
      IniRow<T>("", "Origin", &T::Origin, false),
      IniRow<T>("", "Overwrite", &T::Overwrite, kOverwriteNone),
      IniRow<T>("", "Mode", &T::AgeMode, 0),
      IniRow<T>("", "TimeCount", &T::TimeCount, 0),
      TaskDateRow<T>(&T::Date, today),
      IniRow<T>("", "RestoreMode", &T::RestoreMode, kRestoreSeparateFiles),
      IniWrittenIf(IniRow<T>("", "ClearDest", &T::ClearDest, false),
                   [](const T&) { return false; }),
      IniRow<T>("", "LogFile", &T::LogMode, GetLogModeBits(16) & 0x07),
      IniRow<T>("", "LogName", &T::LogName, QString()),
      IniRow<T>("", "CreationTime", &T::CreationTime, true),
      IniRow<T>("", "CopyPermissions", &T::CopyPermissions, false),
      IniRow<T>("", "AllowJunctions", &T::AllowJunctions, false),
      IniRow<T>("", "CopySummary", &T::CopySummary, false),
      IniRow<T>("", "CopyAltStreams", &T::CopyAltStreams, false),
      IniRow<T>("", "EmptyDirs", &T::EmptyDirs, false),
      IniRow<T>("", "ArchBit", &T::ArchBit, false),
      IniRow<T>("", "SyncMode", &T::SyncMode, false),
      IniRow<T>("", "UnCompress", &T::UnCompress, kUnpackGzip),
      IniRow<T>("", "NoDecrypt", &T::NoDecrypt, false),
      IniWrittenIf(IniAccessorRow<T, QString>(
                       "", "Password", [](const T& t) { return ProtectPassword(t.DefPwd); },
                       [](T& t, const QString& v) { t.DefPwd = UnprotectPassword(v); }, QString()),
                   [](const T& t) { return !t.DefPwd.isEmpty(); }),
      IniRow<T>("", "SecurityCopies", &T::SecurityCopies, false),
      IgnoredRow("BakDirs", &T::BakSec, TSecSelection::ssDirs),
      IgnoredRow("BakFiles", &T::BakSec, TSecSelection::ssFiles),
      IniRow<T>(
          "", "BakPrefix", [](auto& t) -> auto& { return t.BakSec.DirPrefix; }, sec.BakPrefix),
      IniRow<T>(
          "", "BakSuffix", [](auto& t) -> auto& { return t.BakSec.FileSuffix; }, sec.BakSuffix),
      IgnoredRow("SyncDirs", &T::SyncSec, TSecSelection::ssDirs),
      IgnoredRow("SyncFiles", &T::SyncSec, TSecSelection::ssFiles),
      IniRow<T>(
          "", "SyncPrefix", [](auto& t) -> auto& { return t.SyncSec.DirPrefix; }, sec.SyncPrefix),
      IniRow<T>(
          "", "SyncSuffix", [](auto& t) -> auto& { return t.SyncSec.FileSuffix; }, sec.SyncSuffix),
      IniRow<T>("", "Regular", &T::Regular, false),
      IniRow<T>("", "FilterMode", &T::FilterMode, TFilterMode::fmOff),
      TaskFilterRow<T>(&T::Filter, &T::Regular),
      IniRow<T>("", "DriveId", &T::DriveIdent, kIniKeep),
      IniAccessorRow<T, qint32>(
          "", "Timespan", [](const T& t) { return t.DeltaTime; },
          [](T& t, qint32 v) { t.DeltaTime = v < 1 ? 2 : v; }, 2),
      IniRow<T>("", "IgnoreDst", &T::DstIgnore, false),
      IniRow<T>("", "FtpBackup", &T::FtpBackup, false),
  };
}

}  // namespace

TRestoreTask DefaultRestoreTask(const TKvSettings& program, const QDate& today) {
  TRestoreTask t;
  InitBakSecSettings(t.BakSec, program.SecCopySettings);
  InitSyncSecSettings(t.SyncSec, program.SecCopySettings);
  // Set after the two Init calls, so that it replaces whatever selection they leave. With both
  // kinds included, BuildSecMasks gives no masks for a default task.
  t.BakSec.Selection = t.SyncSec.Selection = {TSecSelection::ssDirs, TSecSelection::ssFiles};
  t.DriveIdent = DriveIdWithPlaceholder(program.OtherSettings.DefDriveId.isEmpty()
                                            ? DriveNameLabel()
                                            : program.OtherSettings.DefDriveId);
  // The whole value is kept here, while a task file without a LogFile key gets only its low three
  // bits.
  t.LogMode = GetLogModeBits(16);
  t.Date = today;
  t.Filter = QStringLiteral("*");
  InitFtpParams(t.FtpPar);
  InitMailData(t.MailData);
  return t;
}

void LoadRestoreTask(const QString& fileName, TRestoreTask& task, const TKvSettings& program,
                     const QDate& today) {
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
  ReadIniRows(ini, kRestore, RestoreRows(program, today), task);
  // Older task files named the source SourceDir; without a source no destination is read.
  // A backup on a server is named by the FTP settings instead.
  if (task.Source.isEmpty())
    task.Source = ini.ReadString(kRestore, QStringLiteral("SourceDir"), QString());
  // This has to follow the SourceDir fallback; before it, an older task file would lose its
  // destination.
  if (task.Source.isEmpty() && !task.FtpBackup) task.DestDir.clear();
  // The two zip modes need a source ending in ".zip", in upper or lower case. For a folder, or an
  // empty source such as a server backup may have, the mode read from the file is overruled.
  if (GetExtNoDot(task.Source).compare(QStringLiteral("zip"), Qt::CaseInsensitive) != 0)
    task.RestoreMode = kRestoreSeparateFiles;
  task.DriveIdent = DriveIdWithPlaceholder(task.DriveIdent);
  ReadFtpParams(ini, QStringLiteral("Ftp"), task.FtpPar);
  ReadTaskMail(ini, kRestore, task.MailData, task.MailMode);
  ReadTaskAccount(ini, task.UserAccount, task.UserPwd);
}

void SaveRestoreTask(const QString& fileName, const TRestoreTask& task) {
  auto ini = TUnicodeIniFile::CreateForWrite(fileName, false);
  ini.EraseSection(QStringLiteral("Global"));
  ini.WriteProgramInfo(QStringLiteral("Program"), QString::fromLatin1(kv::kProductName));
  ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
  // Erasing the section first removes keys that the rows do not write, such as SourceDir,
  // ClearDest or a Password that is now empty. SendMail lies in the same section, so it must be
  // written after this.
  ini.EraseSection(kRestore);
  // Rows read defaults from the program only; the written values come from the task.
  WriteIniRows(ini, kRestore, RestoreRows(TKvSettings(), task.Date), task);
  WriteFtpParams(ini, QStringLiteral("Ftp"), task.FtpPar);
  ini.WriteInteger(kRestore, QStringLiteral("SendMail"), static_cast<int>(task.MailMode));
  WriteMailData(ini, QStringLiteral("Mail"), task.MailData);
  WriteTaskAccount(ini, task.UserAccount, task.UserPwd);
  ini.Destroy();
}

TROptions KeepOptions(const TRestoreTask& t) {
  TROptions o;
  o.Source = t.Source;
  o.Dest = t.DestDir;
  o.Overwrite = t.Overwrite;
  o.RAMode = t.AgeMode;
  o.TmCount = t.TimeCount;
  o.PMode = t.LogMode;
  o.DTime = t.DeltaTime;
  o.RMode = t.RestoreMode;
  o.Date = t.Date;
  o.DIgnore = t.DstIgnore;
  o.RegExp = t.Regular;
  o.Org = t.Origin;
  o.SecEnabled = t.SecurityCopies;
  o.GzPack = (t.UnCompress & kUnpackGzip) != 0;
  o.ZipPack = (t.UnCompress & kUnpackZip) != 0;
  // Decrypt carries NoDecrypt as it stands, not inverted. RestoreOptions copies it back the same
  // way, so the two lines must change together.
  o.Decrypt = t.NoDecrypt;
  o.ResArc = t.ArchBit;
  o.Bak = t.BakSec;
  o.Sync = t.SyncSec;
  o.FilterMode = t.FilterMode;
  o.DrvId = t.DriveIdent;
  o.FilterString = t.Filter;
  o.FFtpPar = t.FtpPar;
  return o;
}

void RestoreOptions(const TROptions& o, TRestoreTask& t) {
  t.Source = o.Source;
  t.DestDir = o.Dest;
  t.Overwrite = o.Overwrite;
  t.AgeMode = o.RAMode;
  t.TimeCount = o.TmCount;
  t.LogMode = o.PMode;
  t.DeltaTime = o.DTime;
  t.RestoreMode = o.RMode;
  t.Date = o.Date;
  t.DstIgnore = o.DIgnore;
  t.Regular = o.RegExp;
  t.Origin = o.Org;
  t.SecurityCopies = o.SecEnabled;
  t.UnCompress = (o.GzPack ? kUnpackGzip : 0) | (o.ZipPack ? kUnpackZip : 0);
  t.NoDecrypt = o.Decrypt;
  t.ArchBit = o.ResArc;
  t.BakSec = o.Bak;
  t.SyncSec = o.Sync;
  t.FilterMode = o.FilterMode;
  t.DriveIdent = o.DrvId;
  t.Filter = o.FilterString;
  t.FtpPar = o.FFtpPar;
  // TROptions gets none of these from KeepOptions, nor the password and mail mode below. Without
  // the reset, t would keep the values of the task it held before. LogName, FtpBackup and the
  // account are not touched and do stay.
  t.CreationTime = t.CopyPermissions = t.CopySummary = t.CopyAltStreams = t.AllowJunctions =
      t.EmptyDirs = t.SyncMode = false;
  t.DefPwd.clear();
  t.MailMode = TMailMode::mmNone;
}

namespace {

// Source, destination and restore mode of a restore from a backup made with layout
// destMode into backupDest from firstSource (the task's first source folder).
void DeriveLayout(TRestoreTask& t, int destMode, const QString& prefix, const QString& backupDest,
                  const QString& firstSource, const QString& zipName) {
  const QString base = AddPathDelimiter(backupDest);
  const QString zip = AddExt(zipName, QStringLiteral("zip"), 0);
  switch (destMode) {
    case 1:
      t.Source = MakeDestinationPath(1, prefix, backupDest, firstSource);
      t.DestDir = firstSource;
      break;
    case 2:
      t.Source = base;
      t.DestDir = firstSource;
      break;
    // The backup holds the source folder under its own name, so the files go to its parent: for
    // the source /home/u/docs the destination is /home/u, and docs in the backup meets docs there.
    case 3:
      t.Source = base;
      t.DestDir = GetParentDir(firstSource);
      break;
    // One archive takes the place of the folder, and its entries are laid out from the root of the
    // first source's path.
    case 4:
      t.Source = base + zip;
      t.DestDir = GetPathRoot(firstSource);
      t.RestoreMode = kRestoreSingleZip;
      break;
    case 5:
      // The archive is named after the source's last folder: /home/u/docs gives docs.zip in the
      // backup folder.
      t.Source = base + GetLastDirName(firstSource) + QStringLiteral(".zip");
      t.DestDir = firstSource;
      t.RestoreMode = kRestoreSingleZip;
      break;
    case 6:
      t.Source = AddPathDelimiter(MakeDestinationPath(6, prefix, backupDest, firstSource)) + zip;
      t.RestoreMode = kRestoreZipPerFolder;
      break;
    case 7:
      t.Source = AddPathDelimiter(MakeDestinationPath(7, prefix, backupDest, firstSource)) + zip;
      t.DestDir = firstSource;
      t.RestoreMode = kRestoreZipPerFolder;
      break;
    // Layout 0 comes here and becomes a restore to the origin below. An unknown number comes here
    // too, but keeps the destination that the caller had set.
    default:
      t.Source = base;
      break;
  }
  t.Origin = destMode == 0 || destMode == 6;
  // DeriveRestoreTask has already put the personal folder into DestDir, so a restore to the origin
  // must clear it, and layouts 0 and 6 set no destination of their own.
  if (t.Origin) t.DestDir.clear();
}

}  // namespace

TRestoreTask DeriveRestoreTask(IFileSystem& disk, const QString& buj, const TKvSettings& program,
                               const QDate& today) {
  TRestoreTask t = DefaultRestoreTask(program, today);
  t.DestDir = GetShellFolder(CSIDL_PERSONAL);
  // Without a job file the result is the default task with the personal folder as its destination.
  if (!ExtFileExists(disk, buj, true)) return t;
  t.BuJobName = buj;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(buj);
  const QString global = QStringLiteral("Global");
  t.FtpBackup = ini.ReadBool(global, QStringLiteral("FtpBackup"), false);
  if (t.FtpBackup) LoadFtpParams(buj, t.FtpPar);
  const QString backupDest = ini.ReadString(global, QStringLiteral("Destination"), QString());
  const QString firstSource = ini.ReadString(QStringLiteral("Dir000"), QStringLiteral("Source"),
                                             GetShellFolder(CSIDL_PERSONAL));
  const bool compress =
      ini.ReadBool(global, QStringLiteral("Compress"), program.CopySettings.CompMode != 0);
  const bool asZip = compress && ini.ReadBool(global, QStringLiteral("CompressAsZip"), false);
  // CompressAsZip counts only together with Compress: Compress=0 with CompressAsZip=1 gives 0, so
  // nothing is unpacked, and Compress=1 alone gives gzip.
  t.UnCompress = !compress ? 0 : asZip ? kUnpackZip : kUnpackGzip;
  const int destMode = ini.ReadInteger(global, QStringLiteral("DestMode"), 0);
  const QString driveId =
      ini.ReadString(global, QStringLiteral("DriveId"), program.OtherSettings.DefDriveId);
  t.DriveIdent = DriveIdWithPlaceholder(driveId.isEmpty() ? DriveNameLabel() : driveId);
  const QString zipName =
      destMode > 3 ? ini.ReadString(global, QStringLiteral("ZipName"), QStringLiteral("KV-Zip"))
                   : QString();
  // DriveIdent must be set by now, since it is the prefix from which the backup's folder path is
  // rebuilt.
  DeriveLayout(t, destMode, t.DriveIdent, backupDest, firstSource, zipName);
  // Cut only once the layout is complete, since the backup destination, the drive prefix and the
  // archive name can all bring placeholders into Source.
  t.Source = PathBeforePlaceholder(t.Source);
  ReadTaskSecSettings(buj, t.BakSec, t.SyncSec, program.SecCopySettings);
  ReadTaskAccount(ini, t.UserAccount, t.UserPwd);
  return t;
}

namespace {
// The keys of the dialog's settings that are read back; Overwrite, Mode and DriveId
// are written but start afresh in every session.
const QStringList kRestoreSettingsRead = {
    "DestDir",   "TimeCount",      "Date",       "RestoreMode", "Origin",    "UnCompress",
    "NoDecrypt", "SecurityCopies", "BakDirs",    "BakFiles",    "BakPrefix", "BakSuffix",
    "SyncDirs",  "SyncFiles",      "SyncPrefix", "SyncSuffix",  "Regular",   "FilterMode",
    "Filter",    "Timespan",       "IgnoreDst"};
// This list has four keys more than the one above: Source, Overwrite, Mode and DriveId. Source is
// read back on its own in ReadRestoreSettings. Password stands in neither list, so the dialog's
// settings do not store it.
const QStringList kRestoreSettingsWritten = {
    "Source",         "DestDir",     "Overwrite",  "Mode",       "TimeCount",
    "Date",           "RestoreMode", "Origin",     "UnCompress", "NoDecrypt",
    "SecurityCopies", "BakDirs",     "BakFiles",   "BakPrefix",  "BakSuffix",
    "SyncDirs",       "SyncFiles",   "SyncPrefix", "SyncSuffix", "Regular",
    "FilterMode",     "Filter",      "Timespan",   "IgnoreDst",  "DriveId"};
}  // namespace

void ReadRestoreSettings(const TMemIniFile& ini, TRestoreTask& task, TToolHistories& histories,
                         const TKvSettings& program, const QDate& today) {
  LoadHistoryDef(ini, QStringLiteral("RSource"), QString(), false, histories.Source);
  LoadHistoryDef(ini, QStringLiteral("RDestination"), QString(), false, histories.Dest);
  // Read apart from the rows because the default differs: a missing key keeps the source that the
  // caller put into task, where the row would make it empty.
  task.Source = ini.ReadString(kRestore, QStringLiteral("Source"), task.Source);
  AddToHistoryDef(histories.Source, task.Source);
  ReadIniRows(ini, kRestore, RestoreRows(program, today), task, kRestoreSettingsRead);
  // The destination arrives with the rows, so it can enter the history only after they are read.
  AddToHistoryDef(histories.Dest, task.DestDir);
  // The same rule as in LoadRestoreTask; it has to come after the rows, which bring in
  // RestoreMode.
  if (GetExtNoDot(task.Source).compare(QStringLiteral("zip"), Qt::CaseInsensitive) != 0)
    task.RestoreMode = kRestoreSeparateFiles;
  task.Overwrite = kOverwriteOlder;
  task.AgeMode = 0;
}

void WriteRestoreSettings(TMemIniFile& ini, const TRestoreTask& task,
                          const TToolHistories& histories) {
  SaveHistoryDef(ini, QStringLiteral("RSource"), QString(), false, histories.Source, true);
  SaveHistoryDef(ini, QStringLiteral("RDestination"), QString(), false, histories.Dest, true);
  // WriteIniRows gets only the keys in the written list, so any others already in the section
  // would remain if they were not deleted first.
  for (const QString& key : ini.ReadSection(kRestore)) ini.DeleteKey(kRestore, key);
  WriteIniRows(ini, kRestore, RestoreRows(TKvSettings(), task.Date), task, kRestoreSettingsWritten);
}
