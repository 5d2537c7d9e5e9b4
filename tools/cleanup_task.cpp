/*
 * Carries a clean-up task between its task file, the dialog's settings and a run. One table of
 * rows ties the section's keys to the task's fields and defaults, and both reading and writing go
 * through it. Some rows keep what the task already holds when their key is missing, so a task is
 * first filled with the program's defaults and then read. After the rows, loading a task file
 * settles what a plain row cannot: the size text, the older age format, the drive identifier and
 * the date separators.
 */
#include "tools/cleanup_task.h"

#include "foundation/ini_table.h"
#include "foundation/long_path.h"
#include "foundation/mem_ini_file.h"
#include "foundation/placeholders.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/shell_folders.h"
#include "foundation/size_text.h"
#include "foundation/stored_history.h"
#include "foundation/stream_errors.h"
#include "foundation/unicode_ini_file.h"
#include "foundation/volume_paths.h"
#include "task/ftp_params.h"
#include "task/sec_naming.h"
#include "tools/task_file_rules.h"

// 4102 is 0x1006: the low 12 bits give count 6, the next four give unit 1, and bit 16 is clear, so
// the option is off. Nothing is range-checked here; a stored count can come out as high as 4095
// and a unit as high as 15.
TSecAge DecodeSecOptions(int secOptions) {
  return {secOptions & 0xFFF, (secOptions >> 12) & 0xF, (secOptions & 0x10000) != 0};
}

// Count 3, unit 2 and on give 3 + 8192 + 65536 = 73731. The masks keep an oversized field out of
// its neighbours but cut it: a count of 4096 would be stored as 0.
int EncodeSecOptions(const TSecAge& age) {
  return (age.Count & 0xFFF) | ((age.Unit & 0xF) << 12) | (age.On ? 0x10000 : 0);
}

namespace {

using T = TCleanupTask;
const QString kCleanup = QStringLiteral("Cleanup");

// A selection bit of a security-copy kind as a key of its own.
TIniRow<T> SelectionRow(const char* key, TSecSettings T::*sec, TSecSelection kind) {
  // sec chooses between BakSec and SyncSec. The setter touches one member of the set and leaves
  // the other, so the two rows for folders and files can fill the same Selection in either order.
  return IniAccessorRow<T, bool>(
      "", key, [sec, kind](const T& t) { return (t.*sec).Selection.contains(kind); },
      [sec, kind](T& t, bool on) {
        if (on)
          (t.*sec).Selection.insert(kind);
        else
          (t.*sec).Selection.remove(kind);
      },
      false);
}

// SpaceSize in decimal, "0x" hex or a size text with a unit; anything else, or a
// negative size, marks the task's size invalid.
void ReadSpaceSize(const TMemIniFile& ini, T& t) {
  // Has to run after the rows are read, because the table has a plain SpaceSize row too and this
  // result must replace what that row stored.
  const QString text = ini.ReadString(kCleanup, QStringLiteral("SpaceSize"), QString()).trimmed();
  t.SpaceSizeValid = true;
  // A missing key is a valid task with the default size, unlike a key whose text cannot be read,
  // which also gets the default but is marked invalid.
  if (!ini.ValueExists(kCleanup, QStringLiteral("SpaceSize"))) {
    t.SpaceSize = kDefaultSpaceSize;
    return;
  }
  // The plain number is tried before the size text. A text that neither accepts becomes -1 and so
  // shares the path of a negative number: "-5" and "lots" both end as invalid, while "0" passes.
  std::int64_t size = 0;
  if (const auto number = ParseIniInt64(text))
    size = *number;
  else if (!StrToSize(text, size, u'.'))
    size = -1;
  t.SpaceSizeValid = size >= 0;
  t.SpaceSize = t.SpaceSizeValid ? size : kDefaultSpaceSize;
}

// The keys of [Cleanup] in their written order with the defaults of a missing key.
TIniTable<T> CleanupRows(const TKvSettings& program, const QDate& today) {
  const TKvSecCopySettings& sec = program.SecCopySettings;
  // TimeCount defaults to 0 here, although a new task starts with 1, so that ConvertLegacyAge can
  // tell a file without a count. The kIniKeep rows leave the field as it was when the key is
  // missing. LogFile has no fixed default either: a missing key gives the low three bits of the
  // log mode the task already holds.
  return {
      IniRow<T>("", "Directory", &T::Directory, QString()),
      IniRow<T>("", "Mode", &T::AgeMode, 2),
      IniRow<T>("", "TimeCount", &T::TimeCount, 0),
      TaskDateRow<T>(&T::Date, today),
      IniRow<T>("", "Types", &T::TypesMode, kTypesAll),
      IniRow<T>("", "Subject", &T::Subject, kCleanFiles),
      IniRow<T>("", "Compressed", &T::Compressed, true),
      IniRow<T>("", "IgnoreEnc", &T::IgnoreEnc, true),
      IniRow<T>("", "FreeSpace", &T::FreeSpace, false),
      IniRow<T>("", "SpaceSize", &T::SpaceSize, kDefaultSpaceSize),
      IniRow<T>("", "TypeList", &T::TypeList, QString()),
      IniRow<T>("", "DriveId", &T::DriveIdent, kIniKeep),
      IniRow<T>("", "Sync", &T::SyncMode, kCleanSyncOff),
      IniRow<T>("", "SyncDir", &T::SyncDir, kIniKeep),
      IniRow<T>("", "UseRecycler", &T::UseRecycler, false),
      IniRow<T>("", "EmptyDirs", &T::EmptyDirs, true),
      IniRow<T>("", "EmptyRoot", &T::EmptyRoot, true),
      SelectionRow("BakDirs", &T::BakSec, TSecSelection::ssDirs),
      SelectionRow("BakFiles", &T::BakSec, TSecSelection::ssFiles),
      IniRow<T>(
          "", "BakPrefix", [](auto& t) -> auto& { return t.BakSec.DirPrefix; }, sec.BakPrefix),
      IniRow<T>(
          "", "BakSuffix", [](auto& t) -> auto& { return t.BakSec.FileSuffix; }, sec.BakSuffix),
      SelectionRow("SyncDirs", &T::SyncSec, TSecSelection::ssDirs),
      SelectionRow("SyncFiles", &T::SyncSec, TSecSelection::ssFiles),
      IniRow<T>(
          "", "SyncPrefix", [](auto& t) -> auto& { return t.SyncSec.DirPrefix; }, sec.SyncPrefix),
      IniRow<T>(
          "", "SyncSuffix", [](auto& t) -> auto& { return t.SyncSec.FileSuffix; }, sec.SyncSuffix),
      IniRow<T>("", "SecOptions", &T::SecOptions, kDefaultSecOptions),
      IniRow<T>("", "Regular", &T::Regular, false),
      IniRow<T>("", "FilterMode", &T::FilterMode, TFilterMode::fmOff),
      TaskFilterRow<T>(&T::Filter, &T::Regular),
      IniAccessorRow<T, qint32>(
          "", "LogFile", [](const T& t) { return t.LogMode; },
          [](T& t, qint32 v) { t.LogMode = v; }, [](const T& t) { return t.LogMode & 0x07; }),
      IniRow<T>("", "LogName", &T::LogName, QString()),
      IniRow<T>("", "FtpBackup", &T::FtpBackup, false),
  };
}

// A task of the older format (no count) names its age by the mode alone.
void ConvertLegacyAge(T& t) {
  // Mode 1 becomes one week, mode 2 four weeks, mode 3 six months and mode 4 one year; the other
  // modes keep their number and get count 1. Each branch leaves a count above 0, so converting a
  // task again changes nothing.
  if (t.TimeCount != 0) return;
  switch (t.AgeMode) {
    case 1:
      t.AgeMode = 2;
      t.TimeCount = 1;
      break;
    case 2:
      t.TimeCount = 4;
      break;
    case 3:
      t.TimeCount = 6;
      break;
    default:
      t.TimeCount = 1;
      break;
  }
}

}  // namespace

TCleanupTask DefaultCleanupTask(const TKvSettings& program, const QDate& today) {
  TCleanupTask t;
  InitBakSecSettings(t.BakSec, program.SecCopySettings);
  InitSyncSecSettings(t.SyncSec, program.SecCopySettings);
  // Cleared after the two Init calls so that only the program's naming is taken over from them:
  // which security copies exist must come from a task or from the dialog.
  t.BakSec.Selection = t.SyncSec.Selection = {};
  t.DriveIdent = DriveIdWithPlaceholder(program.OtherSettings.DefDriveId.isEmpty()
                                            ? DriveNameLabel()
                                            : program.OtherSettings.DefDriveId);
  t.LogMode = GetLogModeBits(32);
  t.Date = today;
  t.Filter = QStringLiteral("*");
  InitFtpParams(t.FtpPar);
  InitMailData(t.MailData);
  return t;
}

void LoadCleanupTask(const QString& fileName, TCleanupTask& task, const TKvSettings& program,
                     const QDate& today) {
  // The order counts from here on. The size and the age are settled after the rows have filled
  // their fields, and the date separators are worked out last from the prefixes and suffixes just
  // read; GetBDateSeparator is called for the BDateSeparator it stores, not for its result.
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
  ReadIniRows(ini, kCleanup, CleanupRows(program, today), task);
  ReadSpaceSize(ini, task);
  ConvertLegacyAge(task);
  task.DriveIdent = DriveIdWithPlaceholder(task.DriveIdent);
  task.BakSec.GetBDateSeparator();
  task.SyncSec.GetBDateSeparator();
  ReadFtpParams(ini, QStringLiteral("Ftp"), task.FtpPar);
  ReadTaskMail(ini, kCleanup, task.MailData, task.MailMode);
  ReadTaskAccount(ini, task.UserAccount, task.UserPwd);
  task.EditStatus = TEditStatus::esSaved;
}

bool SaveCleanupTask(const QString& fileName, TCleanupTask& task, QString& error) {
  // The callback writes the Cleanup rows alone; FTP, mail and account data travel in the braced
  // group. The task is not const because its EditStatus records how the save went.
  return WriteToolTaskFile(
      fileName, kCleanup,
      [&](TUnicodeIniFile& ini) {
        WriteIniRows(ini, kCleanup, CleanupRows(TKvSettings(), task.Date), task);
      },
      {task.FtpPar, task.MailMode, task.MailData, task.UserAccount, task.UserPwd}, task.EditStatus,
      error);
}

// A field added here needs its counterpart in RestoreOptions. The folder, EmptyRoot, the log name,
// FtpBackup, the mail data and the account are not kept, so after a restore they are still those
// of the task that was loaded meanwhile.
TDOptions KeepOptions(const TCleanupTask& t) {
  TDOptions o;
  o.DeleteMode = t.AgeMode;
  o.SyncMd = t.SyncMode;
  o.TmCount = t.TimeCount;
  o.SMode = t.Subject;
  o.PMode = t.LogMode;
  o.SecMode = t.SecOptions;
  o.VolSize = t.SpaceSize;
  o.Date = t.Date;
  o.Incl = t.TypesMode == kTypesOnly;
  o.Excl = t.TypesMode == kTypesExcept;
  o.DelVol = t.FreeSpace;
  o.Unpack = t.Compressed;
  o.NoCrypt = t.IgnoreEnc;
  // TDOptions holds the opposite sense of this flag, and RestoreOptions turns it round again;
  // changing one side alone would swap deleting and keeping empty folders.
  o.EmptyDirs = !t.EmptyDirs;
  o.Recycle = t.UseRecycler;
  o.Bak = t.BakSec;
  o.Sync = t.SyncSec;
  o.SDir = t.SyncDir;
  o.DrvId = t.DriveIdent;
  o.Types = t.TypeList;
  o.RegExp = t.Regular;
  o.FilterMode = t.FilterMode;
  o.FilterString = t.Filter;
  o.FFtpPar = t.FtpPar;
  return o;
}

void RestoreOptions(const TDOptions& o, TCleanupTask& t) {
  t.AgeMode = o.DeleteMode;
  t.SyncMode = o.SyncMd;
  t.TimeCount = o.TmCount;
  t.Subject = o.SMode;
  t.LogMode = o.PMode;
  t.SecOptions = o.SecMode;
  t.SpaceSize = o.VolSize;
  // Safe to set without a check on the text, because SpaceSize holds the default whenever a file's
  // size was invalid, so the kept value is a usable number.
  t.SpaceSizeValid = true;
  t.Date = o.Date;
  // Two flags stand for three modes: "except" was kept as Incl false and Excl true and comes back
  // as kTypesExcept, and both false mean all types. If both were set, Incl would win.
  t.TypesMode = o.Incl ? kTypesOnly : o.Excl ? kTypesExcept : kTypesAll;
  t.FreeSpace = o.DelVol;
  t.Compressed = o.Unpack;
  t.IgnoreEnc = o.NoCrypt;
  t.EmptyDirs = !o.EmptyDirs;
  t.UseRecycler = o.Recycle;
  t.BakSec = o.Bak;
  t.SyncSec = o.Sync;
  t.SyncDir = o.SDir;
  t.DriveIdent = o.DrvId;
  t.TypeList = o.Types;
  t.Regular = o.RegExp;
  t.FilterMode = o.FilterMode;
  t.Filter = o.FilterString;
  t.FtpPar = o.FFtpPar;
  t.MailMode = TMailMode::mmNone;
}

namespace {

void ResetForRun(TCleanupTask& t, const QString& driveId) {
  t.DriveIdent = DriveIdWithPlaceholder(driveId);
  t.LogMode = GetLogModeBits(32);
  t.LogName.clear();
}

}  // namespace

// "/bk/%date%/x" becomes "/bk/", so the clean-up covers every folder the placeholder has produced.
// The FTP settings are reset as well, so that none remain from a server clean-up set up earlier in
// the same task.
void CleanupDir(TCleanupTask& t, const QString& aVerz, const QString& driveId) {
  ResetForRun(t, driveId);
  InitFtpParams(t.FtpPar);
  t.FtpBackup = false;
  t.Directory = PathBeforePlaceholder(aVerz);
}

// The remote folder lives in FtpPar.Directory; t.Directory is not touched and keeps whatever it
// held, so FtpBackup decides which of the two applies.
void CleanupFtp(TCleanupTask& t, const TFtpParams& aFtpPar, const QString& driveId) {
  ResetForRun(t, driveId);
  t.FtpPar = aFtpPar;
  t.FtpPar.CaseMode = TTextChange::tcNone;
  t.FtpBackup = true;
  if (!t.FtpPar.Directory.isEmpty()) t.FtpPar.Directory = PathBeforePlaceholder(t.FtpPar.Directory);
}

TCleanupTask CleanUpNew(IFileSystem& disk, const QString& buj, const TKvSettings& program,
                        const QDate& today) {
  TCleanupTask t = DefaultCleanupTask(program, today);
  t.Subject = kCleanFiles;
  // This early return leaves BuJobName empty and the naming and account at the program's defaults,
  // since there is no backup task to take them from.
  if (!ExtFileExists(disk, buj, true)) {
    CleanupDir(t, GetShellFolder(CSIDL_PERSONAL), t.DriveIdent);
    return t;
  }
  t.BuJobName = buj;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(buj);
  const QString global = QStringLiteral("Global");
  const bool ftp = ini.ReadBool(global, QStringLiteral("FtpBackup"), false);
  // The identifier in t already carries its placeholder and serves as the fallback;
  // DriveIdWithPlaceholder is applied to it once more in ResetForRun.
  const QString driveId = ini.ReadString(global, QStringLiteral("DriveId"), t.DriveIdent);
  ReadTaskSecSettings(buj, t.BakSec, t.SyncSec, program.SecCopySettings);
  t.BakSec.GetBDateSeparator();
  t.SyncSec.GetBDateSeparator();
  ReadTaskAccount(ini, t.UserAccount, t.UserPwd);
  if (ftp) {
    TFtpParams ftpPar;
    LoadFtpParams(buj, ftpPar);
    CleanupFtp(t, ftpPar, driveId);
  } else {
    CleanupDir(t, ini.ReadString(global, QStringLiteral("Destination"), QString()), driveId);
  }
  t.EditStatus = TEditStatus::esNew;
  return t;
}

TCleanupTask CleanupTask(const QString& cleanFile, const TKvSettings& program, const QDate& today) {
  TCleanupTask t = DefaultCleanupTask(program, today);
  LoadCleanupTask(cleanFile, t, program, today);
  return t;
}

namespace {
// The names must match the keys in CleanupRows, but their order is free to differ from it. A new
// setting that the dialog should remember needs a row there and its key here; without the key it
// is neither written nor read back.
const QStringList kCleanupSettingsWritten = {
    "Subject",    "Mode",       "TimeCount",  "Date",      "Types",      "UseRecycler",
    "EmptyDirs",  "Compressed", "IgnoreEnc",  "TypeList",  "BakDirs",    "BakFiles",
    "BakPrefix",  "BakSuffix",  "SyncDirs",   "SyncFiles", "SyncPrefix", "SyncSuffix",
    "SecOptions", "Regular",    "FilterMode", "Filter",    "DriveId"};
}  // namespace

void ReadCleanupSettings(const TMemIniFile& ini, TCleanupTask& task, TToolHistories& histories,
                         const TKvSettings& program, const QDate& today) {
  LoadHistoryDef(ini, QStringLiteral("CSource"), QString(), false, histories.Source);
  LoadHistoryDef(ini, QStringLiteral("CSyncDir"), QString(), false, histories.Dest);
  QStringList keys = kCleanupSettingsWritten;
  keys.removeAll(QStringLiteral("DriveId"));
  // ConvertLegacyAge is not applied to the dialog's settings: a missing count arrives as 0 and is
  // raised to 1, so mode 2 means one week here but four weeks in a task file.
  ReadIniRows(ini, kCleanup, CleanupRows(program, today), task, keys);
  // The count field keeps every value within 1 to 999.
  task.TimeCount = qBound(1, task.TimeCount, 999);
  if (task.TypeList.isEmpty()) task.TypesMode = kTypesAll;
  // The keys of these fields are not in the list read above, so the task passed in could still
  // hold values from earlier use; they are set outright to give the dialog the same start each
  // time.
  task.FreeSpace = false;
  task.SpaceSize = kDefaultSpaceSize;
  task.EmptyRoot = true;
  task.SyncMode = kCleanSyncOff;
}

void WriteCleanupSettings(TMemIniFile& ini, const TCleanupTask& task,
                          const TToolHistories& histories) {
  SaveHistoryDef(ini, QStringLiteral("CSource"), QString(), false, histories.Source, true);
  SaveHistoryDef(ini, QStringLiteral("CSyncDir"), QString(), false, histories.Dest, true);
  // Erasing first removes keys that are no longer written, which would otherwise stay in the
  // settings file beside the new ones.
  ini.EraseSection(kCleanup);
  WriteIniRows(ini, kCleanup, CleanupRows(TKvSettings(), task.Date), task, kCleanupSettingsWritten);
}
