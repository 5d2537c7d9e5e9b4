/*
 * Reads and writes the INI file of a backup task and keeps fields that depend on each other
 * consistent. A load sets defaults, reads the table of [Global] rows, applies the rules that join
 * several keys, then reads the numbered folder sections and applies their folder masks. A save
 * brings derived fields up to date and runs the same table the other way. After a run, just the
 * run's results are written into the existing file. A separate writer makes a ready task file for
 * a mail profile from fixed keys. Failures reach the user through the services, as messages or log
 * lines.
 */
#include "task/task_file.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/file_info.h"
#include "foundation/file_tree.h"
#include "foundation/ini_table.h"
#include "foundation/path_utils.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "platform/file_attributes.h"
#include "task/backup_log.h"
#include "task/date_texts.h"
#include "task/protected_text.h"
#include "task/sec_naming.h"
#include "task/source_scan.h"

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kFtp = QStringLiteral("Ftp");
const QString kMail = QStringLiteral("Mail");
const QString kUser = QStringLiteral("User");
const QString kDirFilter = QStringLiteral("DirFilter");
const QString kDefaultZipName = QStringLiteral("KV-Zip-%date%");
const QString kNoTypesMark = QStringLiteral("#");
const QString kTbNoCompress = QStringLiteral(
    "7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,otp,"
    "ots,ott,pdf,png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx");
// Bits 0, 1, 2 and 6 are the part of the program's LogMode that a task takes as its default. The
// bit below is not among them; it just decides whether a new task gets a log name.
constexpr int kTaskLogModeBits = 0x47;
constexpr int kTaskLogNameBit = 0x200;
// 16 GiB, or 17179869184 bytes. The shift is done in 64 bits, because the result does not fit in a
// 32-bit int.
constexpr std::int64_t kDefaultMaxSize = std::int64_t{16} << 30;

// Pads to at least three digits: 7 gives "Dir007", 1000 gives "Dir1000".
QString DirSection(int n) { return QStringLiteral("Dir%1").arg(n, 3, 10, QChar(u'0')); }
// The numbers n below count whose section DirSection(n) the file holds, in ascending
// order: the sections that exist, found in time proportional to the file however
// large a count it states.
QList<int> DirSectionNumbers(const TMemIniFile& ini, int count) {
  QList<int> numbers;
  for (const QString& name : ini.ReadSections()) {
    if (!name.startsWith(QStringLiteral("Dir"), Qt::CaseInsensitive)) continue;
    bool ok = false;
    // Names such as "DirFilter" have no number behind "Dir" and drop out here.
    const int n = QStringView(name).mid(3).toInt(&ok);
    // Building the name again from n accepts just the spelling that DirSection writes. "Dir7"
    // gives 7, but the reads that follow would look for "Dir007" and not find it.
    if (ok && n >= 0 && n < count && DirSection(n).compare(name, Qt::CaseInsensitive) == 0)
      numbers.append(n);
  }
  // A file may hold its sections in any order, while the order of the task's entries and the
  // rescan mark that ReadDirs carries from folder to folder depend on ascending numbers. A number
  // found twice, say as "DIR001" and "Dir001", is kept once.
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

QString NumberedKey(const char* key, int n) {
  return QString::fromLatin1(key) + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
}

bool FileExists(const QString& path) {
  std::uint32_t attributes = 0;
  // A folder of that name and attributes that cannot be read both count as no file.
  return ReadFileAttributes(path, true, attributes) == 0 &&
         (attributes & kFileAttributeDirectory) == 0;
}

QString Unquoted(const QString& value) {
  // The length check keeps a single quote character from serving as opening and closing quote at
  // once. Text quoted at one end is returned as it is.
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
    return value.mid(1, value.size() - 2);
  return value;
}

QString QuotedIfBlank(const QString& value) {
  // Unquoted takes the quotes off again for the masks; for subfolder names ReadDirs removes them
  // itself.
  return value.contains(u' ') ? u'"' + value + u'"' : value;
}

// The 64-bit number at the front of a size text (up to a "|", leading blanks
// skipped); false when there is none.
bool ReadSizeText(const QString& text, std::int64_t& value) {
  bool ok = false;
  const std::int64_t v = CopyToChar(text, u'|').trimmed().toLongLong(&ok);
  // On failure value keeps what the caller had in it: "4096|x" gives 4096, "x" changes nothing.
  if (ok) value = v;
  return ok;
}

using T = TBackupTask;

QString NoCompTypesText(const QStringList& types) {
  // Without the mark, a list that the user emptied would be stored as an empty value and come back
  // as the program's list.
  return types.isEmpty() ? kNoTypesMark : JoinCommaText(types);
}

// A command as stored: protected when the task says so, otherwise with its quotes as "#".
QString StoredCommand(const T& t, const QString& command) {
  return t.CmdEnc == 1 ? ProtectCommand(command) : HashQuote(command);
}
QString CommandOfStored(const T& t, const QString& stored) {
  return t.CmdEnc == 1 ? UnprotectCommand(stored) : HashUnquote(stored);
}

// The keys of [Global] in their stored order and the defaults of a task file that lacks
// them; some defaults come from the program's settings. Rows read in this order, so a
// row may depend on the rows above it (the buffer size on the FTP switch, the zip name
// on the layout, the commands on their protection). The rules that join several keys
// are applied after the rows have been read (TTaskFile::ApplyGlobalRules) and before
// they are written (TTaskFile::PrepareGlobal).
TIniTable<T> GlobalRows(const TKvSettings& program) {
  // Some rows hold a reference to copy in their lambdas, so the table must not outlive the
  // settings passed in. The callers build it afresh for each read or write.
  const TKvCopySettings& copy = program.CopySettings;
  const TKvSecCopySettings& sec = program.SecCopySettings;
  return {
      IniRow<T>("", "FtpBackup", &T::BuFtp, false),
      IniRow<T>("", "Destination", &T::Destination, QString()),
      IniAccessorRow<T, QString>(
          "", "Note", [](const T& t) { return HashQuote(t.TaskNote); },
          [](T& t, const QString& v) { t.TaskNote = HashUnquote(v); }, QString()),
      IniAccessorRow<T, QString>(
          "", "TaskPwd", [](const T& t) { return ProtectPassword(t.TaskPwd); },
          [](T& t, const QString& v) { t.TaskPwd = UnprotectPassword(v); }, QString()),
      IniRow<T>("", "DriveId", &T::DriveId, program.OtherSettings.DefDriveId),
      // Missing, it keeps the rate of the older key [Ftp] Speed put there before.
      IniRow<T>("", "Speed", &T::MaxRate, kIniKeep),
      IniRow<T>("", "MaxLoad", &T::FullSpeed, true),
      IniRow<T>("", "Priority", &T::TaskPriority, 3),
      IniRow<T>("", "SendMail", &T::MailMode, TMailMode::mmNone),
      IniRow<T>("", "DeleteFile", &T::DeleteFile, false),
      IniRow<T>("", "DeleteDirs", &T::DelSourceDelDir, 0),
      IniRow<T>("", "Verify", &T::Verify, false),
      IniRow<T>("", "UseVss", &T::UseVss, false),
      IniRow<T>("", "Compress", &T::Compress, copy.CompMode != 0),
      IniRow<T>("", "CompressAsZip", &T::CompressAsZip, false),
      // "#" stands for no types at all; an empty value for the program's list.
      IniAccessorRow<T, QString>(
          "", "NoCompTypes", [](const T& t) { return NoCompTypesText(t.AktNoComp); },
          [&copy](T& t, const QString& v) {
            if (v == kNoTypesMark)
              t.AktNoComp.clear();
            else
              t.AktNoComp = SplitCommaText(v.isEmpty() ? copy.NoCompress : v);
          },
          QString()),
      // The encryption setting as last saved; the task's encryption follows from it.
      IniRow<T>("", "Encrypt", &T::LastCrypt, 0),
      IniAccessorRow<T, bool>(
          "", "EncryptFilenames", [](const T& t) { return t.Encrypt && t.EncryptFilenames; },
          [](T& t, bool v) { t.EncryptFilenames = v; }, false),
      IniRow<T>("", "ChangedEnc", &T::EncChg, false),
      IniRow<T>("", "FixPassword", &T::FixPassword, false),
      IniAccessorRow<T, QString>(
          "", "Password",
          [](const T& t) { return t.FixPassword ? ProtectPassword(t.CryptPwd) : QString(); },
          [](T& t, const QString& v) { t.CryptPwd = UnprotectPassword(v); }, QString()),
      IniRow<T>("", "ChangeNames", &T::FnMode, TTextChange::tcNone),
      IniRow<T>("", "BufferSize", &T::TaskBufferSize,
                [&copy](const T& t) { return t.BuFtp ? copy.FTPBufferSize : copy.BufferSize; }),
      IniRow<T>("", "Timeout", &T::CopyTimeout, 60),
      IniRow<T>("", "TimeoutMax", &T::TimeOutMax, 5),
      IniRow<T>("", "LogFile", &T::TaskProtMode, program.LogSettings.LogMode & kTaskLogModeBits),
      IniRow<T>("", "LogName", &T::TaskLogName, QString()),
      IniRow<T>("", "Timespan", &T::DeltaTime, 2),
      IniRow<T>("", "IgnoreDst", &T::DstIgnore, 2),
      IniRow<T>("", "CompareMode", &T::CompareMode, 0),
      IniRow<T>("", "IgnoreJunctions", &T::IgnoreJunctions, true),
      IniRow<T>("", "AllowJunctions", &T::UseJunctions, false),
      IniRow<T>("", "FollowJunctions", &T::FollowJunctions, false),
      IniRow<T>("", "ScanDirectories", &T::ScanDirs, false),
      IniRow<T>("", "NoWriteCache", &T::NoWriteCache, false),
      IniRow<T>("", "TimestampFile", &T::WriteTsFile, false),
      IniRow<T>("", "SkipUnavailDir", &T::SkipDir, false),
      IniRow<T>("", "AllowDisplayOff", &T::DisplayOff, false),
      IniRow<T>("", "NoVolumeCheck", &T::NoVolCheck, false),
      IniRow<T>("", "ReplMode", &T::ReplMode, TCharRepl::cpNot),
      IniAccessorRow<T, int>(
          "", "ReplChar", [](const T& t) { return t.ReplChar.unicode(); },
          [](T& t, int v) { t.ReplChar = QChar(static_cast<char16_t>(v)); }, 126),
      IniRow<T>("", "DestMode", &T::DestMode, 0),
      IniRow<T>("", "ZipDefault", &T::UserZipName, kDefaultZipName),
      // One zip file per root folder stores only the part of the name after the root.
      IniAccessorRow<T, QString>(
          "", "ZipName",
          [](const T& t) {
            // For one zip per root, the text before the first "-" is the translated label that
            // reading puts in front, so it is left out of the file. "<root directory>-Docs" is
            // stored as "-Docs", and a name without "-" as an empty text.
            if (t.DestMode != kZipPerRootDestMode) return t.ZipNameText;
            const qsizetype dash = t.ZipNameText.indexOf(u'-');
            return dash < 0 ? QString() : t.ZipNameText.mid(dash);
          },
          [](T& t, const QString& v) {
            // DestMode and UserZipName are already known here, as their rows stand above. An empty
            // name in the other layouts means the default zip name of the task.
            if (t.DestMode == kZipPerRootDestMode)
              t.ZipNameText = Tr("<root directory>") + v;
            else
              t.ZipNameText = v.isEmpty() ? t.UserZipName : v;
          },
          [](const T& t) { return t.DestMode == kZipPerRootDestMode ? QString() : t.UserZipName; }),
      IniRow<T>("", "ZipSize", &T::MaxZipSize, std::int64_t{0}),
      IniRow<T>("", "SyncMode", &T::SyncMode, 0),
      IniRow<T>("", "SyncBefore", &T::SyncBefore, false),
      IniRow<T>("", "UseRecycler", &T::UseRecycler, false),
      IniRow<T>("", "BakFiles", &T::BakFiles, false),
      IniRow<T>(
          "", "BakSecMode", [](auto& t) -> auto& { return t.BakSec.DirMode; }, TSecDirMode::sdNone),
      IniRow<T>(
          "", "BakPrefix", [](auto& t) -> auto& { return t.BakSec.DirPrefix; }, sec.BakPrefix),
      // The suffix carries the history counters of the security copies.
      IniAccessorRow<T, QString>(
          "", "BakSuffix",
          [](const T& t) {
            const TSecSettings& b = t.BakSec;
            return BuildSecCounter(b.FileSuffix, b.MaxHist, b.MinHist, b.AgeInWeeks);
          },
          [](T& t, const QString& v) {
            TSecSettings& b = t.BakSec;
            // FileSuffix first takes the whole stored text; ParseSecCounter then gets it by name
            // together with the three counters, the reverse of BuildSecCounter above.
            b.FileSuffix = v;
            ParseSecCounter(b.FileSuffix, b.MaxHist, b.MinHist, b.AgeInWeeks);
          },
          sec.BakSuffix),
      IniRow<T>("", "SyncFiles", &T::SyncFiles, false),
      IniRow<T>(
          "", "SyncSecMode", [](auto& t) -> auto& { return t.SyncSec.DirMode; },
          TSecDirMode::sdNone),
      IniRow<T>(
          "", "SyncPrefix", [](auto& t) -> auto& { return t.SyncSec.DirPrefix; }, sec.SyncPrefix),
      IniRow<T>(
          "", "DirSuffix", [](auto& t) -> auto& { return t.SyncSec.DirSuffix; }, sec.SyncPrefix),
      IniRow<T>(
          "", "SyncSuffix", [](auto& t) -> auto& { return t.SyncSec.FileSuffix; }, sec.SyncSuffix),
      IniRow<T>("", "CopySummary", &T::CopySummary, false),
      IniRow<T>("", "CopyAltStreams", &T::CopyAltStreams, false),
      IniRow<T>("", "CopyPermissions", &T::CopyPermissions, false),
      IniRow<T>("", "CreationTime", &T::CreationTime, true),
      IniRow<T>("", "CopyNoAttributes", &T::CopyNoAttributes, false),
      IniRow<T>("", "EmptyDirs", &T::EmptyDirs, false),
      IniRow<T>("", "EncryptCommands", &T::CmdEnc, 0),
      IniAccessorRow<T, QString>(
          "", "PreCommand", [](const T& t) { return StoredCommand(t, t.BuPreCmd.Command); },
          [](T& t, const QString& v) { t.BuPreCmd.Command = CommandOfStored(t, v); }, QString()),
      IniRow<T>(
          "", "PreWait", [](auto& t) -> auto& { return t.BuPreCmd.Wait; }, 0u),
      IniRow<T>(
          "", "PreErrorLevel", [](auto& t) -> auto& { return t.BuPreCmd.ErrorLevel; }, 1),
      IniAccessorRow<T, QString>(
          "", "PostCommand", [](const T& t) { return StoredCommand(t, t.BuPostCmd.Command); },
          [](T& t, const QString& v) { t.BuPostCmd.Command = CommandOfStored(t, v); }, QString()),
      IniRow<T>(
          "", "PostWait", [](auto& t) -> auto& { return t.BuPostCmd.Wait; }, 0u),
      IniRow<T>(
          "", "PostConditions", [](auto& t) -> auto& { return t.BuPostCmd.ErrorLevel; }, 1),
      IniRow<T>("", "ClearDest", &T::ClearDest, false),
      IniRow<T>("", "ArchBit", &T::ArchBit, false),
      IniRow<T>("", "UseArch", &T::UseArch, false),
      IniRow<T>("", "OnlyArch", &T::OnlyArch, false),
      IniRow<T>("", "BackupCount", &T::BackupCount, 1),
      IniRow<T>("", "LastBackup", &T::LastBackupText, QString()),
  };
}

// The keys that a task without source folders keeps.
const QStringList kReducedGlobalKeys = {"Destination", "Compress",   "CompressAsZip", "NoCompTypes",
                                        "DestMode",    "ZipDefault", "ZipName",       "LastBackup"};

// The name and extension filters of a source folder.
void ReadDirFilters(const TUnicodeIniFile& ini, const QString& section, TExtensionList& e) {
  e.FFilter->SetRegular(ini.ReadBool(section, QStringLiteral("Regular"), false));
  // A missing key reads as -1 and, like a number outside the enum, gives fmInclude. The extension
  // filter further down falls back to fmOff instead.
  const int filterMode = ini.ReadInteger(section, QStringLiteral("FilterMode"), -1);
  e.FFilter->SetMode(filterMode < 0
                         ? TFilterMode::fmInclude
                         : OrdinalToEnum<TFilterMode>(filterMode).value_or(TFilterMode::fmInclude));
  QString filterText = ini.ReadString(section, QStringLiteral("Filter"), e.FFilter->MatchAll());
  // "*.*" is the form of a mask; as a regular expression its first star would have nothing to
  // repeat. So it is replaced by the filter's own text for every name.
  if (filterText == QStringLiteral("*.*")) filterText = e.FFilter->MatchAll();
  try {
    e.FFilter->SetFilter(filterText);
  } catch (const EFilterError&) {
    // The filter keeps its fallback, which selects every name.
  }
  // A name filter that selects every name is no filter (a file filter completes "*" to "*.*").
  const QString stored = e.FFilter->Filter();
  // A section without any filter keys thus starts as fmInclude with the text for every name, and
  // ends as fmOff when that text is "*" or "*.*". A regular expression keeps its mode whatever it
  // matches.
  if (!e.FFilter->Regular() && (stored == QStringLiteral("*") || stored == QStringLiteral("*.*")))
    e.FFilter->SetMode(TFilterMode::fmOff);

  e.EFilter->SetRegular(ini.ReadBool(section, QStringLiteral("ExtRegular"), false));
  e.EFilter->SetMode(
      OrdinalToEnum<TFilterMode>(ini.ReadInteger(section, QStringLiteral("ExtFilterMode"), 0))
          .value_or(TFilterMode::fmOff));
  // A text that the filter refuses does not end the load; the remaining keys of the section are
  // still read.
  try {
    e.EFilter->SetFilter(
        ini.ReadString(section, QStringLiteral("ExtFilter"), e.EFilter->MatchAll()));
  } catch (const EFilterError&) {
  }
}

// Which files of a source folder are chosen: by time, size, attributes and lists.
void ReadDirSelection(const TUnicodeIniFile& ini, const QString& section, TExtensionList& e) {
  e.TmPeriod.Days = ini.ReadInteger(section, QStringLiteral("Days"), 1);
  const int timeMode = ini.ReadInteger(section, QStringLiteral("TimeMode"), 0);
  // tmUpdate serves as the upper end of the valid range; a number outside it gives tmAll.
  e.TmPeriod.Mode = timeMode < 0 || timeMode > static_cast<int>(TTimeMode::tmUpdate)
                        ? TTimeMode::tmAll
                        : static_cast<TTimeMode>(timeMode);
  e.TmPeriod.TmRef =
      OrdinalToEnum<TTimeRef>(ini.ReadInteger(section, QStringLiteral("UseCreationTime"), 0))
          .value_or(TTimeRef::trModify);
  const QString dayTime =
      ini.ReadString(section, QStringLiteral("DayTime"), QStringLiteral("06:00"));
  const QString dateFrom = ini.ReadString(section, QStringLiteral("DateFrom"), QString());
  const QString dateTo = ini.ReadString(section, QStringLiteral("DateTo"), QString());
  // The three texts count together: the first one that cannot be read sets tmAll, and those after
  // it are not looked at. Files are then not judged by a rule that was half read.
  if (!TextToTime(dayTime, e.TmPeriod.DayTime) || !TextToDate(dateFrom, e.TmPeriod.Dat1) ||
      !TextToDate(dateTo, e.TmPeriod.Dat2))
    e.TmPeriod.Mode = TTimeMode::tmAll;

  e.SizeLimits.Mode =
      OrdinalToEnum<TSizeMode>(ini.ReadInteger(section, QStringLiteral("SizeMode"), 0))
          .value_or(TSizeMode::szAll);
  // ReadSizeText leaves the limit alone when the text holds no number, so a damaged value keeps
  // the limit the entry was made with.
  ReadSizeText(ini.ReadString(section, QStringLiteral("MinSize"), QStringLiteral("0")),
               e.SizeLimits.MinSize);
  ReadSizeText(ini.ReadString(section, QStringLiteral("MaxSize"), QString::number(kDefaultMaxSize)),
               e.SizeLimits.MaxSize);
  e.Attributes = AttributesFromInt(ini.ReadInteger(section, QStringLiteral("Attributes"), 0));

  // Just the lowest bit counts, so 1 and 3 both mean buExclude; a missing key means buInclude.
  // WriteDir writes 1 or 0.
  e.InclMode = (ini.ReadInteger(section, QStringLiteral("BackupMode"), 0) & 1) != 0
                   ? TIncludeMode::buExclude
                   : TIncludeMode::buInclude;
  // WriteDir stores the list that belongs to the mode and deletes the other key, so after a load
  // one of the two is normally empty until a scan fills in the types it finds.
  e.Include.SetNames(SplitCommaText(ini.ReadString(section, QStringLiteral("Include"), QString())));
  e.Exclude.SetNames(SplitCommaText(ini.ReadString(section, QStringLiteral("Exclude"), QString())));
}

}  // namespace

// The size switch counts just together with the exact one: neither gives 0, exact alone 1, both 2,
// and size alone 0.
int LegacyCompareMode(bool compareExact, bool compareSize) {
  if (!compareExact) return 0;
  return compareSize ? 2 : 1;
}

// Keeps double quotes out of the stored text; HashUnquote brings them back on reading. The text
// "copy "a b"" is stored as "copy #a b#".
QString HashQuote(const QString& text) { return QString(text).replace(u'"', u'#'); }
QString HashUnquote(const QString& text) { return QString(text).replace(u'#', u'"'); }

TTaskFile::TTaskFile(TBackupTask& task, ITaskServices& services, const TProgramState& state)
    : m_task(task), m_services(services), m_state(state) {}

// Choosing a mode other than 0 also starts the SyncCount of the folders anew; mode 0 leaves it.
// During a load this runs before ReadDirs, so the counts read from the file are not lost.
void TTaskFile::SetSyncMode(int mode) {
  m_task.SyncMode = mode;
  if (mode != 0 && m_task.ExtList != nullptr)
    for (auto& entry : m_task.Dirs) entry->SyncCount = 0;
}

// Brings the settings back to those of a new task, partly taken from the program's settings. The
// source folders in Dirs, the account in CmdAltUser and a default zip name already set are kept.
// LoadTask calls this before it reads [Global], so nothing of a task held before shows through
// where the file has no key.
void TTaskFile::SetTaskDefaults() {
  TBackupTask& t = m_task;
  const TKvSettings& program = m_state.ProgramSettings;
  t.DeleteFile = false;
  t.DelSourceDelDir = 0;
  t.Verify = false;
  t.UseVss = false;
  t.Encrypt = false;
  t.EncKeyLength = TEncKeyLength::ekAuto;
  t.FixPassword = false;
  t.CryptPwd.clear();
  t.TaskNote.clear();
  t.TaskPwd.clear();
  t.MailMode = TMailMode::mmNone;
  t.MaxRate = 0;
  t.MaskExprs.clear();
  t.FnMode = TTextChange::tcNone;
  t.CompareMode = 0;
  t.DisplayOff = false;
  t.SkipDir = false;
  t.WriteTsFile = false;
  t.NoVolCheck = false;
  t.UseJunctions = false;
  t.FollowJunctions = false;
  t.NoWriteCache = false;
  t.ScanDirs = false;
  t.ShowErrors = false;
  t.ReplMode = TCharRepl::cpNot;
  t.BuFtp = false;
  t.LastBackupText.clear();
  t.LastBackupTime = 0;
  t.DestMode = 0;
  t.MaxZipSize = 0;
  t.SyncMode = 0;
  t.SyncBefore = false;
  t.UseRecycler = false;
  t.SyncFiles = false;
  t.BakFiles = false;
  t.CopySummary = false;
  t.CopyAltStreams = false;
  t.CopyPermissions = false;
  t.CopyNoAttributes = false;
  t.EmptyDirs = false;
  t.CmdEnc = 0;
  t.ClearDest = false;
  t.ArchBit = false;
  t.UseArch = false;
  t.OnlyArch = false;
  t.EncryptFilenames = false;
  t.EncChg = false;
  t.LastCrypt = 0;
  t.Destination.clear();

  InitFtpParams(t.FtpPar);
  InitMailData(t.MailData);
  t.Compress = program.CopySettings.CompMode != 0;
  // CompMode 0 means no compression, 1 compression as zip, and any other value compression without
  // zip.
  t.CompressAsZip = program.CopySettings.CompMode == 1;
  // The plain buffer size fits, because BuFtp was switched off above. The BufferSize row chooses
  // between the two sizes once the file has set that switch.
  t.TaskBufferSize = program.CopySettings.BufferSize;
  t.AktNoComp = SplitCommaText(program.CopySettings.NoCompress);
  t.BackupCount = 1;
  t.CopyTimeout = 60;
  t.FullSpeed = true;
  t.TaskPriority = 3;
  t.TaskProtMode = program.LogSettings.LogMode & kTaskLogModeBits;
  t.TaskLogName = (program.LogSettings.LogMode & kTaskLogNameBit) != 0
                      ? QStringLiteral("%taskname%.log")
                      : QString();
  t.DeltaTime = 2;
  t.DstIgnore = 2;
  t.IgnoreJunctions = true;
  t.ReplChar = u'~';
  t.UserAccount = t.CmdAltUser.Username;
  t.UserPwd = t.CmdAltUser.Password;
  t.DriveId = program.OtherSettings.DefDriveId;
  // Has to come before the zip name, which is copied from it.
  if (t.UserZipName.isEmpty()) t.UserZipName = kDefaultZipName;
  t.ZipNameText = t.UserZipName;
  InitBakSecSettings(t.BakSec, program.SecCopySettings);
  InitSyncSecSettings(t.SyncSec, program.SecCopySettings);
  t.CreationTime = true;
  InitExternalProg(1, t.BuPreCmd);
  InitExternalProg(1, t.BuPostCmd);
  // LoadTask changes this to esSaved when the file has been read to its end.
  t.EditStatus = TEditStatus::esNew;
}

// With loadAll the whole task is replaced; without it just the folder sections are read into the
// task as it stands. The order is fixed: the folders need the layout from [Global], and the masks
// need the folders. After a false the task may already hold defaults and part of the file. A file
// that does not exist gives false without a message.
bool TTaskFile::LoadTask(const QString& fileName, bool loadAll, TInteraction interAct) {
  if (!FileExists(fileName)) return false;
  m_task.LoadedTaskName = fileName;
  if (loadAll) SetTaskDefaults();
  bool complete = true;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
    if (loadAll) ReadGlobal(ini, fileName);
    complete = ReadDirs(ini, IsErrorPromptMode(interAct));
  } catch (const EStreamError& e) {
    m_services.ShowError(e.Message());
    return false;
  } catch (const std::exception& e) {
    m_services.ShowError(QString::fromUtf8(e.what()));
    return false;
  }
  // The search for a volume was cancelled. That is no error, so no message is shown, but the task
  // does not become esSaved.
  if (!complete) return false;

  ApplyDirMasks(fileName);

  // The backup mode shown by the editor: ClearDest without either archive switch in
  // a single-file layout is "Update", and full, differential and incremental backups
  // do not synchronise.
  if (m_task.ClearDest && m_task.DestMode < kFirstZipDestMode) {
    m_task.ClearDest = m_task.ArchBit || m_task.UseArch;
    if (m_task.ClearDest) SetSyncMode(0);
  }
  m_task.EditStatus = TEditStatus::esSaved;
  // The file's counts belong to the folder that ReplSourceDir has replaced, so the one entry is
  // counted again at once. If that scan fails, DoUpdate stays set from ReadDirs and the load still
  // succeeds.
  if (!m_task.ReplSourceDir.isEmpty() && !m_task.Dirs.empty()) {
    TSourceScanner scanner(m_task, m_services);
    if (scanner.ScanDirEntry(*m_task.Dirs.front(), false)) {
      m_task.Dirs.front()->SyncCount = 0;
      m_task.Dirs.front()->DoUpdate = false;
    }
  }
  return true;
}

void TTaskFile::ReadGlobal(TUnicodeIniFile& ini, const QString& fileName) {
  TBackupTask& t = m_task;
  // The log file is named with the run count that the task held before this file.
  const int previousCount = t.BackupCount;
  // The rate under [Ftp] is the older place. It is put in first, so a missing [Global] Speed keeps
  // it, and it is used again below when [Global] holds 0. With 200 here, a [Global] Speed of 50
  // gives 50, while 0 or no key gives 200.
  const int oldSpeed = ini.ReadInteger(kFtp, QStringLiteral("Speed"), 0);
  t.MaxRate = oldSpeed;
  ReadIniRows(ini, kGlobal, GlobalRows(m_state.ProgramSettings), t);
  ReadFtpParams(ini, kFtp, t.FtpPar);
  ReadMailData(ini, kMail, t.MailData);
  if (t.MaxRate == 0 && oldSpeed > 0) t.MaxRate = oldSpeed;
  // An older file spelled the key of encrypted names without its "t".
  const QString oldNamesKey = QStringLiteral("EncrypFilenames");
  // When present, the old key wins over the new one. WriteGlobal deletes it, so this happens until
  // the next full save.
  if (ini.ValueExists(kGlobal, oldNamesKey))
    t.EncryptFilenames = ini.ReadBool(kGlobal, oldNamesKey, false);
  // An older file stored the compare mode as two switches.
  if (!ini.ValueExists(kGlobal, QStringLiteral("CompareMode")))
    t.CompareMode = LegacyCompareMode(ini.ReadBool(kGlobal, QStringLiteral("CompareExact"), false),
                                      ini.ReadBool(kGlobal, QStringLiteral("CompareSize"), false));
  // Has to wait until the older keys and the mail data are in, as the rules test both.
  ApplyGlobalRules();

  if (!t.Destination.isEmpty()) m_services.AddDestinationHistory(t.Destination);
  t.TargetType = m_services.GetFileSystemType(t.Destination);
  // ReadDirs runs later, so this is the volume of an entry the task already held, or empty.
  const QString firstVolume = t.Dirs.empty() ? QString() : t.Dirs.front()->VName;
  t.LastLogFile =
      m_services.TaskLogFile(t.TaskLogName, fileName, t.Destination, firstVolume, previousCount);

  // An account in CmdAltUser goes before the one in the file. Without it the file's account is
  // taken if it has a name; otherwise the values from before stay.
  if (t.CmdAltUser.Username.isEmpty()) {
    const QString user = ini.ReadString(kUser, QStringLiteral("Username"), QString());
    if (!user.isEmpty()) {
      t.UserAccount = user;
      t.UserPwd = UnprotectPassword(ini.ReadString(kUser, QStringLiteral("Password"), QString()));
    }
  } else {
    t.UserAccount = t.CmdAltUser.Username;
    t.UserPwd = t.CmdAltUser.Password;
  }

  t.MaskExprs.clear();
  const int maskCount = ini.ReadInteger(kDirFilter, QStringLiteral("Count"), 0);
  for (int n = 0; n < maskCount; ++n) {
    const QString value = Unquoted(ini.ReadString(kDirFilter, NumberedKey("Mask", n), QString()));
    // A stored mask may have two parts around a "|", of which the second counts unless it is
    // empty: "name|*cache*" and "*cache*|" both give "*cache*".
    const qsizetype bar = value.indexOf(u'|');
    if (bar < 0)
      t.MaskExprs << value;
    else if (bar + 1 < value.size())
      t.MaskExprs << value.mid(bar + 1);
    else
      t.MaskExprs << value.left(bar);
  }
}

void TTaskFile::ApplyGlobalRules() {
  TBackupTask& t = m_task;
  // Mail needs a server and a recipient; without either, the stored mode is dropped rather than
  // failing at the end of a run.
  const bool mailReady = !t.MailData.SMTP.isEmpty() && !t.MailData.Recipients.isEmpty();
  if (!mailReady) t.MailMode = TMailMode::mmNone;
  t.CompressAsZip = t.Compress && t.CompressAsZip;

  // Sets Encrypt from the stored number, so it has to come before the three rules below, which
  // test Encrypt.
  t.SetEncryptSetting(t.LastCrypt);
  // Encrypted names exist just in the zip layouts, and a fixed password needs encryption and a
  // text. Without encryption no password stays in the task.
  t.EncryptFilenames = t.Encrypt && t.EncryptFilenames && t.DestMode >= kFirstZipDestMode;
  t.FixPassword = t.Encrypt && t.FixPassword && !t.CryptPwd.isEmpty();
  if (!t.Encrypt) t.CryptPwd.clear();

  // ShowErrors is one bit of TaskProtMode held as a field of its own; PrepareGlobal puts it back
  // into the number before a save.
  t.ShowErrors = (t.TaskProtMode & TBackupTask::kShowErrorsBit) != 0;
  // IgnoreJunctions goes before the two switches, which therefore count just when it is off.
  t.UseJunctions = !t.IgnoreJunctions && t.UseJunctions;
  t.FollowJunctions = !t.IgnoreJunctions && t.FollowJunctions;

  // Sets the value it already has, for the sake of the reset of SyncCount.
  SetSyncMode(t.SyncMode);
  // An empty suffix is replaced just when there is no folder mode either; one of the two is enough
  // to keep the user's choice.
  if (t.SyncSec.FileSuffix.isEmpty() && t.SyncSec.DirMode == TSecDirMode::sdNone)
    t.SyncSec.FileSuffix = m_state.ProgramSettings.SecCopySettings.SyncSuffix;

  t.ClearDest = t.ClearDest && t.DestMode < kFirstZipDestMode;
  // OnlyArch needs one of the two switches in any layout. ArchBit is dropped just in the
  // single-file layouts, so a zip task may keep it alone.
  if (!t.ClearDest && !t.UseArch) {
    if (t.DestMode < kFirstZipDestMode) t.ArchBit = false;
    t.OnlyArch = false;
  }
  t.LastBackupTime = 0;
  // A text that is not a date gives 0, whatever the failed call left in the field.
  if (!TextToDateTime(t.LastBackupText, t.LastBackupTime)) t.LastBackupTime = 0;
}

bool TTaskFile::ReadDirs(TUnicodeIniFile& ini, bool prompt) {
  TBackupTask& t = m_task;
  const int dirCount = ini.ReadInteger(kGlobal, QStringLiteral("DirCount"), 0);
  // This goes by the number of folders stated in the file, before a replaced source folder reduces
  // it to one below.
  if (t.DestMode >= kFirstZipDestMode || (t.DestMode == 2 && dirCount > 1)) t.ClearDest = false;
  const int sections = t.ReplSourceDir.isEmpty() ? dirCount : std::min(dirCount, 1);
  // Once set, the mark stays set for the folders that follow. If the second of three folders has
  // unknown counts, DoUpdate becomes false, true, true.
  bool rescanFromHere = !t.ReplSourceDir.isEmpty();
  for (const int n : DirSectionNumbers(ini, sections)) {
    const QString section = DirSection(n);
    const QString source = ini.ReadString(section, QStringLiteral("Source"), QString());
    if (source.isEmpty()) continue;
    const auto mode =
        OrdinalToEnum<TSubDirMode>(ini.ReadInteger(section, QStringLiteral("FileMode"), 0))
            .value_or(TSubDirMode::sdmNormal);
    auto entry = std::make_unique<TExtensionList>(t.NewPeriod, mode);
    TExtensionList& e = *entry;
    e.VPath = source;
    e.VName = ini.ReadString(section, QStringLiteral("Volume"), QString());
    if (!t.ReplSourceDir.isEmpty()) {
      // The volume name described the old path, so it goes with it.
      e.VPath = t.ReplSourceDir;
      e.VName.clear();
    }
    // VPath keeps the text with its placeholders, which WriteDir stores again; SPath is the path
    // the scans use.
    e.SPath = m_services.ExpandPathPlaceholders(e.VPath);
    if (!m_services.IsRemovableOrNoRoot(e.SPath)) e.VName.clear();
    const int located = m_services.LocateVolume(e, prompt);
    // Both results end the whole load. Other failures do not: the folder is loaded with its rules
    // and marked as not available.
    const bool cancelled =
        located == ITaskServices::kErrorCancelled || located == ITaskServices::kErrorNotConnected;
    if (!cancelled) e.IsAvailable = located == 0 && m_services.CanReadDir(e.SPath);
    e.Selected = ini.ReadBool(section, QStringLiteral("Enabled"), true);
    if (cancelled) {
      // The entry is kept with its paths and its Selected mark, but its filters and the sections
      // after it are not read.
      t.AddDir(std::move(entry));
      return false;
    }

    ReadDirFilters(ini, section, e);
    ReadDirSelection(ini, section, e);
    e.ICount = ini.ReadInteger(section, QStringLiteral("FileCount"), -1);
    // The byte count is stored as two 32-bit halves: 5368709120 is 1 and 1073741824. The low half
    // goes through an unsigned type, since a half above 2147483647 is stored as a negative number
    // whose sign would otherwise fill the high half. With both keys missing, the two -1 join to -1
    // again.
    const std::int64_t high = ini.ReadInteger(section, QStringLiteral("ByteCountH"), -1);
    const std::uint32_t low =
        static_cast<std::uint32_t>(ini.ReadInteger(section, QStringLiteral("ByteCountL"), -1));
    e.IBytes = static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32 | low);
    e.SyncCount =
        static_cast<std::uint32_t>(ini.ReadInteger(section, QStringLiteral("SyncCount"), 0));

    if (e.CountsUnknown()) rescanFromHere = true;
    e.DoUpdate = rescanFromHere;
    e.DirMask = SplitCommaText(ini.ReadString(section, QStringLiteral("DirFilter"), QString()));
    e.IncludeDirs = ini.ReadBool(section, QStringLiteral("IncludeDirs"), false);
    const int subCount = ini.ReadInteger(section, QStringLiteral("SubCount"), 0);
    if (subCount > 0) {
      e.SubDirList.Clear();
      for (int k = 0; k < subCount; ++k) {
        QString sub = ini.ReadString(section, NumberedKey("SubDir", k), QString());
        sub.remove(u'"');
        // Subfolders are stored relative to the source folder and joined to its present path, so
        // they are found again when a placeholder expands differently or the source is replaced.
        // Absolute paths are passed over.
        if (sub.isEmpty() || IsAbsolutePath(sub)) continue;
        e.SubDirList.Add(JoinPath(e.SPath, sub));
      }
    }
    t.AddDir(std::move(entry));
  }
  return true;
}

// Finds the subfolders that match the masks of the selected entries. Without such an entry no
// status window appears. If m_applier is set it does the work instead, one entry at a time, and
// its first false ends the loop while the load goes on.
void TTaskFile::ApplyDirMasks(const QString& fileName) {
  const auto hasMaskedSelection =
      std::any_of(m_task.Dirs.begin(), m_task.Dirs.end(),
                  [](const auto& e) { return e->Selected && !e->DirMask.isEmpty(); });
  if (!hasMaskedSelection) return;
  if (m_applier) {
    for (auto& entry : m_task.Dirs)
      if (entry->Selected && !entry->DirMask.isEmpty() && !m_applier(*entry)) break;
    return;
  }
  m_services.ShowScanStatus(QStringLiteral("Korvane - ") + Tr("Backup task") +
                                QStringLiteral(": ") + QFileInfo(fileName).completeBaseName(),
                            Tr("Applying directory filters"));
  for (auto& entry : m_task.Dirs) {
    if (!entry->Selected || entry->DirMask.isEmpty()) continue;
    m_services.SetScanStatus(entry->SPath);
    // Works on the entry itself and without a cancel flag, so the load waits until the walk
    // through the folder tree has ended.
    SetDirFilter(*entry, true);
  }
  m_services.CloseScanStatus();
}

// Writes the task with the folders named by indices, in that order; an empty list stands for all
// of them. A task without folders stores just a reduced set of keys. An exception anywhere in
// between ends in one message with the file name and a false.
bool TTaskFile::SaveTask(const QString& fileName, const QList<int>& indices) {
  TBackupTask& t = m_task;
  m_services.AddDestinationHistory(t.Destination);
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, true);
    ini.WriteProgramInfo(QStringLiteral("Program"), QString::fromLatin1(kv::kProductName));
    ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
    if (t.Dirs.empty()) {
      WriteReducedGlobal(ini);
    } else {
      WriteGlobal(ini);
      WriteDirFilter(ini);
      QList<int> order = indices;
      if (order.isEmpty())
        for (int i = 0; i < static_cast<int>(t.Dirs.size()); ++i) order << i;
      int written = 0;
      for (int index : order) {
        // Wrong indices are passed over without leaving a gap, since written counts just the
        // sections made. With 3 folders, the indices 2, 9, 0 give Dir000 for entry 2, Dir001 for
        // entry 0 and a DirCount of 2.
        if (index < 0 || index >= static_cast<int>(t.Dirs.size())) continue;
        WriteDir(ini, DirSection(written++), *t.Dirs[static_cast<size_t>(index)]);
      }
      ini.WriteInteger(kGlobal, QStringLiteral("DirCount"), written);
    }
    // Called inside the try block, so that an error it throws is reported like one from the
    // writes.
    ini.Destroy();
  } catch (const std::exception&) {
    m_services.ShowError(SafeFormat(Tr("Error saving task \"%s\"!"), fileName));
    return false;
  }
  return true;
}

void TTaskFile::WriteReducedGlobal(TUnicodeIniFile& ini) {
  const TBackupTask& t = m_task;
  // Has to come before the write of ZipName below, which replaces the value that the row cut at
  // its "-".
  WriteIniRows(ini, kGlobal, GlobalRows(m_state.ProgramSettings), t, kReducedGlobalKeys);
  // Without folders the zip name is kept as it stands, also for one zip per root.
  ini.WriteString(kGlobal, QStringLiteral("ZipName"), t.ZipNameText);
  ini.WriteInteger(kGlobal, QStringLiteral("DirCount"), 0);
}

void TTaskFile::PrepareGlobal() {
  TBackupTask& t = m_task;
  // A change of encryption stays marked until a run has taken it into account.
  t.EncChg = t.EncChg || (t.Encrypt != (t.LastCrypt != 0));
  // Must follow the comparison above, which needs the setting as last saved. If encryption has
  // just been switched on, the first save sets EncChg; at the next one the two agree, but the mark
  // holds through the "or".
  t.LastCrypt = t.EncryptSetting();
  t.TaskProtMode = t.ShowErrors ? t.TaskProtMode | TBackupTask::kShowErrorsBit
                                : t.TaskProtMode & ~TBackupTask::kShowErrorsBit;
  // Sets the field directly; SetSyncMode would do no more for mode 0.
  if (t.ClearDest) t.SyncMode = 0;
}

void TTaskFile::WriteGlobal(TUnicodeIniFile& ini) {
  const TBackupTask& t = m_task;
  // Has to run before the rows are written. t refers to the same task, so the rows see the changes
  // although t is const.
  PrepareGlobal();
  // Left in place, the old key would overrule the new value at the next load.
  ini.DeleteKey(kGlobal, QStringLiteral("EncrypFilenames"));
  WriteIniRows(ini, kGlobal, GlobalRows(m_state.ProgramSettings), t);
  WriteFtpParams(ini, kFtp, t.FtpPar);
  WriteMailData(ini, kMail, t.MailData);
  // With an account in CmdAltUser, UserAccount is a copy of it after a load, so it is not written
  // into the task file.
  if (t.CmdAltUser.Username.isEmpty()) {
    ini.WriteString(kUser, QStringLiteral("Username"), t.UserAccount);
    ini.WriteString(kUser, QStringLiteral("Password"), ProtectPassword(t.UserPwd));
  }
}

// Empty masks are left out and the rest numbered without gaps: "*.tmp", an empty mask and "my dir"
// give Mask000, Mask001 with quotes around it, and a Count of 2.
void TTaskFile::WriteDirFilter(TUnicodeIniFile& ini) {
  int count = 0;
  for (const QString& mask : m_task.MaskExprs) {
    if (mask.isEmpty()) continue;
    ini.WriteString(kDirFilter, NumberedKey("Mask", count++), QuotedIfBlank(mask));
  }
  ini.WriteInteger(kDirFilter, QStringLiteral("Count"), count);
}

void TTaskFile::WriteDir(TUnicodeIniFile& ini, const QString& section, const TExtensionList& e) {
  auto writeBool = [&](const char* key, bool value) {
    ini.WriteBool(section, QString::fromLatin1(key), value);
  };
  auto writeInt = [&](const char* key, int value) {
    ini.WriteInteger(section, QString::fromLatin1(key), value);
  };
  auto writeString = [&](const char* key, const QString& value) {
    ini.WriteString(section, QString::fromLatin1(key), value);
  };
  writeBool("Enabled", e.Selected);
  writeString("Source", e.VPath);
  writeString("Volume", e.VName);
  writeInt("FileMode", static_cast<int>(e.SubDirMode));
  writeBool("Regular", e.FFilter->Regular());
  writeInt("FilterMode", static_cast<int>(e.FFilter->Mode()));
  writeString("Filter", e.FFilter->Filter());
  writeBool("ExtRegular", e.EFilter->Regular());
  writeInt("ExtFilterMode", static_cast<int>(e.EFilter->Mode()));
  writeString("ExtFilter", e.EFilter->Filter());
  writeInt("TimeMode", static_cast<int>(e.TmPeriod.Mode));
  writeInt("UseCreationTime", static_cast<int>(e.TmPeriod.TmRef));
  writeInt("Days", e.TmPeriod.Days);
  writeString("DayTime", TimeToText(e.TmPeriod.DayTime));
  writeString("DateFrom", DateToText(e.TmPeriod.Dat1));
  writeString("DateTo", DateToText(e.TmPeriod.Dat2));
  writeInt("SizeMode", static_cast<int>(e.SizeLimits.Mode));
  writeString("MinSize", QString::number(e.SizeLimits.MinSize));
  writeString("MaxSize", QString::number(e.SizeLimits.MaxSize));
  writeInt("Attributes", AttributesToInt(e.Attributes));
  writeInt("FileCount", e.ICount);
  // The two halves that ReadDirs joins again; the low one may come out negative in the file.
  writeInt("ByteCountH", static_cast<int>(e.IBytes >> 32));
  writeInt("ByteCountL", static_cast<int>(static_cast<std::uint32_t>(e.IBytes & 0xFFFFFFFF)));
  writeInt("SyncCount", static_cast<int>(e.SyncCount));
  writeInt("BackupMode", e.InclMode == TIncludeMode::buExclude ? 1 : 0);
  // Just the list of the chosen mode is a rule of the user; the other holds types that a scan
  // found. Its key is deleted, so that no earlier value is read back.
  if (e.InclMode == TIncludeMode::buInclude) {
    writeString("Include", JoinCommaText(e.Include.Names()));
    ini.DeleteKey(section, QStringLiteral("Exclude"));
  } else {
    writeString("Exclude", JoinCommaText(e.Exclude.Names()));
    ini.DeleteKey(section, QStringLiteral("Include"));
  }
  writeString("DirFilter", JoinCommaText(e.DirMask));
  writeBool("IncludeDirs", e.IncludeDirs);
  int count = 0;
  // The closing "/" keeps "/data" from being taken for the start of "/data2/x".
  const QString base = AddPathDelimiter(e.SPath);
  for (qsizetype i = 0; i < e.SubDirList.size(); ++i) {
    const auto& item = e.SubDirList.at(i);
    // Folders found by a mask are looked for again at each load, so storing them would turn them
    // into folders chosen by hand. Folders that no longer exist are dropped.
    if (item.ByMask || !IsDirectory(item.Path)) continue;
    const QString relative = item.Path.startsWith(base) ? item.Path.mid(base.size()) : item.Path;
    ini.WriteString(section, NumberedKey("SubDir", count++), QuotedIfBlank(relative));
  }
  writeInt("SubCount", count);
}

// Writes the results of a run into the existing task file: run count, start time, and the counts
// of each folder. The user's settings in the file are not touched. It works without a dialog, so
// failures go to the log.
void TTaskFile::UpdateTaskFile(const QString& fileName, TDateTime startTime) {
  const QString failure =
      QStringLiteral("  *** ") + SafeFormat(Tr("Could not update task file: \"%s\""), fileName);
  // An empty name means that there is no file to update and is passed over without a log line.
  if (!FileExists(fileName)) {
    if (!fileName.isEmpty()) m_services.LogLine(failure);
    return;
  }
  // The file is replaced through a new file that takes over its permissions, so a
  // read-only task file is updated and stays read-only.
  TBackupTask& t = m_task;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, false);
    ini.WriteProgramInfo(QStringLiteral("Program"), QString::fromLatin1(kv::kProductName));
    ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
    ini.DeleteKey(kGlobal, QStringLiteral("Program"));
    ini.DeleteKey(kGlobal, QStringLiteral("Version"));
    // PrepareGlobal keeps this mark across saves; it is cleared here, once a run has been made
    // with the present encryption.
    t.EncChg = false;
    t.LastCrypt = t.Encrypt ? 1 : 0;
    ini.WriteBool(kGlobal, QStringLiteral("ChangedEnc"), false);
    ++t.BackupCount;
    ini.WriteInteger(kGlobal, QStringLiteral("BackupCount"), t.BackupCount);
    t.LastBackupTime = startTime;
    t.LastBackupText = DateTimeToText(startTime);
    ini.WriteString(kGlobal, QStringLiteral("LastBackup"), t.LastBackupText);
    for (int n = 0; n < static_cast<int>(t.Dirs.size()); ++n) {
      const TExtensionList& e = *t.Dirs[static_cast<size_t>(n)];
      // Entry n is taken for section n. That fits a file whose sections were written from the
      // task's folders in their order and without gaps.
      const QString section = DirSection(n);
      ini.WriteInteger(section, QStringLiteral("FileCount"), e.ICount);
      ini.WriteInteger(section, QStringLiteral("ByteCountH"), static_cast<int>(e.IBytes >> 32));
      ini.WriteInteger(section, QStringLiteral("ByteCountL"),
                       static_cast<int>(static_cast<std::uint32_t>(e.IBytes & 0xFFFFFFFF)));
      ini.WriteInteger(section, QStringLiteral("SyncCount"), static_cast<int>(e.SyncCount));
    }
    ini.Destroy();
  } catch (const EWriteError&) {
    m_services.LogLine(failure);
  } catch (const EStreamError& e) {
    m_services.LogLine(QStringLiteral("  *** ") + e.Message());
  } catch (const std::exception& e) {
    m_services.LogLine(QStringLiteral("  *** ") + QString::fromUtf8(e.what()));
  }
}

// Writes a complete task file for a mail profile without going through a TBackupTask, so the keys
// and their meaning have to match GlobalRows, ReadDirFilters and ReadDirSelection by hand. It has
// two source folders, the profile and its calendar-data. On failure it shows a message and returns
// false.
bool WriteTbTaskFile(const QString& fileName, const QString& profileDir, const QString& dest,
                     const QString& driveId, ITaskServices& services) {
  // With IncludeDirs 0 the matching folders are left out of the first entry. calendar-data is
  // among them because it has an entry of its own below and would otherwise be copied twice.
  const QStringList masks = {QStringLiteral("*cache*"), QStringLiteral("log*"),
                             QStringLiteral("crash*"),  QStringLiteral("calendar-data"),
                             QStringLiteral("backup"),  QStringLiteral("datareporting")};
  // Takes off one closing "/" but leaves the root "/" as it is, which would become empty.
  const QString profile =
      profileDir.endsWith(u'/') && profileDir.size() > 1 ? profileDir.chopped(1) : profileDir;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, true);
    ini.WriteProgramInfo(QStringLiteral("Program"), QString::fromLatin1(kv::kProductName));
    ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
    auto global = [&](const char* key, const QString& value) {
      ini.WriteString(kGlobal, QString::fromLatin1(key), value);
    };
    auto globalInt = [&](const char* key, int value) {
      ini.WriteInteger(kGlobal, QString::fromLatin1(key), value);
    };
    // Keys not written here, such as Priority or BufferSize, get the defaults of GlobalRows when
    // the task is loaded.
    globalInt("FtpBackup", 0);
    global("Destination", dest);
    // The "#" signs turn into double quotes when the note is read.
    global("Note", u'#' + Tr("Thunderbird mail backup") + u'#');
    global("DriveId", driveId);
    for (const char* key : {"SendMail", "DeleteFile", "DeleteDirs", "Verify", "UseVss"})
      globalInt(key, 0);
    globalInt("Compress", 1);
    globalInt("CompressAsZip", 1);
    global("NoCompTypes", kTbNoCompress);
    globalInt("Encrypt", 0);
    globalInt("FixPassword", 0);
    globalInt("LogFile", 1);
    global("LogName", QStringLiteral("%taskname%.log"));
    globalInt("Timespan", 2);
    globalInt("IgnoreDst", 1);
    for (const char* key : {"AllowJunctions", "FollowJunctions", "ScanDirectories", "NoWriteCache",
                            "TimestampFile", "SkipUnavailDir", "DestMode", "SyncMode",
                            "UseRecycler", "CopySummary", "CopyPermissions"})
      globalInt(key, 0);
    globalInt("CreationTime", 1);
    globalInt("EmptyDirs", 1);
    for (const char* key : {"ClearDest", "ArchBit", "UseArch", "OnlyArch"}) globalInt(key, 0);
    for (int n = 0; n < masks.size(); ++n)
      ini.WriteString(kDirFilter, NumberedKey("Mask", n), masks[n]);
    ini.WriteInteger(kDirFilter, QStringLiteral("Count"), static_cast<int>(masks.size()));
    // Has to agree with the number of writeDir calls below; ReadDirs does not look at sections
    // from this number on.
    globalInt("DirCount", 2);

    // Writes one folder section. FileCount and the byte counts are left out, so ReadDirs reads
    // them as -1. A null filter leaves out the Filter key, which then reads as the text for every
    // name.
    auto writeDir = [&](const QString& section, const QString& source, int filterMode,
                        const QString* filter, const QString& exclude, const QString& dirFilter) {
      auto value = [&](const char* key, const QString& v) {
        ini.WriteString(section, QString::fromLatin1(key), v);
      };
      auto number = [&](const char* key, int v) {
        ini.WriteInteger(section, QString::fromLatin1(key), v);
      };
      number("Enabled", 1);
      value("Source", source);
      value("Volume", QString());
      number("Regular", 0);
      number("FilterMode", filterMode);
      if (filter) value("Filter", *filter);
      number("ExtRegular", 0);
      number("ExtFilterMode", 0);
      value("ExtFilter", QStringLiteral("*"));
      number("Attributes", 0);
      number("SyncCount", 0);
      // 1 reads back as buExclude, so the Exclude list decides and other types are taken.
      number("BackupMode", 1);
      value("Exclude", exclude);
      value("DirFilter", dirFilter);
      number("IncludeDirs", 0);
      number("SubCount", 0);
    };
    const QString lockFilter = QStringLiteral("parent.lock|global-messages-db.sqlite");
    writeDir(DirSection(0), profile, 2, &lockFilter,
             QStringLiteral("SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK"), masks.join(u','));
    // The calendar folder gets no excluded types and no name filter, unlike the profile; just its
    // backup subfolders are left out.
    writeDir(DirSection(1), AddPathDelimiter(profile) + QStringLiteral("calendar-data"), 0, nullptr,
             QString(), QStringLiteral("backup"));
    ini.Destroy();
  } catch (const std::exception&) {
    services.ShowError(SafeFormat(Tr("Error saving task \"%s\"!"), fileName));
    return false;
  }
  return true;
}
