/*
 * Moves a backup task between a TBackupTask object and its ini file. Loading runs from optional
 * defaults through the Global, Ftp, Mail, User and DirFilter sections to one numbered section per
 * source directory, and then applies directory masks and corrects switches that contradict each
 * other. Saving writes the same keys back, while a smaller update after a run touches only
 * counters and the last backup date. The order of reading matters, because many settings are
 * accepted or dropped depending on values read before them. Errors while loading and saving go to
 * the services object as messages, and those of the update go to the log. A free function at the
 * end writes a ready-made task for a Thunderbird profile without using a task object.
 */
#include "backup/task_file.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <exception>

#include "backup/backup_log.h"
#include "backup/date_texts.h"
#include "backup/protected_text.h"
#include "backup/sec_naming.h"
#include "backup/source_scan.h"
#include "foundation/file_info.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "platform/file_attributes.h"

namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kFtp = QStringLiteral("Ftp");
const QString kMail = QStringLiteral("Mail");
const QString kUser = QStringLiteral("User");
const QString kDirFilter = QStringLiteral("DirFilter");
const QString kDefaultZipName = QStringLiteral("KV-Zip-%date%");
// Stands for a deliberately empty list of types. Without it an empty list could not be told from a
// missing key, and ReadGlobal would put the program's own list in its place.
const QString kNoTypesMark = QStringLiteral("#");
const QString kTbNoCompress = QStringLiteral(
    "7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,otp,"
    "ots,ott,pdf,png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx");
// Selects the bits of the program's log mode that a task takes over. For a LogMode of 0x247 the
// task gets 0x47, and the separate bit 0x200 gives it a log name.
constexpr int kTaskLogModeBits = 0x47;
constexpr int kTaskLogNameBit = 0x200;
// The cast has to come before the shift, since 16 << 30 does not fit a 32-bit int. The result is
// 17179869184 bytes, or 16 GiB.
constexpr std::int64_t kDefaultMaxSize = std::int64_t{16} << 30;

// Pads the number to at least three digits, so 7 gives Dir007 and 1000 gives Dir1000. Reading,
// saving and updating all build their section names here and so must agree on this form.
QString DirSection(int n) { return QStringLiteral("Dir%1").arg(n, 3, 10, QChar(u'0')); }
// The numbers n below count whose section DirSection(n) the file holds, in ascending
// order: the sections that exist, found in time proportional to the file however
// large a count it states.
QList<int> DirSectionNumbers(const TMemIniFile& ini, int count) {
  QList<int> numbers;
  for (const QString& name : ini.ReadSections()) {
    if (!name.startsWith(QStringLiteral("Dir"), Qt::CaseInsensitive)) continue;
    bool ok = false;
    const int n = QStringView(name).mid(3).toInt(&ok);
    // Building the name again from the number accepts just the exact spelling apart from letter
    // case. Dir1 parses as 1 but is rejected, because DirSection(1) is Dir001, and ReadDirs would
    // later look for that name.
    if (ok && n >= 0 && n < count && DirSection(n).compare(name, Qt::CaseInsensitive) == 0)
      numbers.append(n);
  }
  // Sorting by number restores the order of the directories whatever the order of the sections in
  // the file, and it also puts equal numbers side by side, which std::unique needs.
  std::sort(numbers.begin(), numbers.end());
  // Names that differ only in letter case, such as DIR001 and Dir001, give the same number.
  // Dropping the repeat keeps a directory from being loaded twice.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

// Numbers entries inside a section in the same three-digit way, so Mask with 4 gives Mask004.
QString NumberedKey(const char* key, int n) {
  return QString::fromLatin1(key) + QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
}

bool FileExists(const QString& path) {
  // A path that names a directory counts as not existing here, so a directory is turned away
  // before an ini file is opened on it.
  const std::uint32_t attributes = FileGetAttr(path, true);
  return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) == 0;
}

QString Unquoted(const QString& value) {
  // The length check keeps a lone quote character from being taken as both the opening and the
  // closing one.
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
    return value.mid(1, value.size() - 2);
  return value;
}

// Counterpart of the quote removal done on loading: masks go through Unquoted, and sub-directories
// have their quotes removed in ReadDirs.
QString QuotedIfBlank(const QString& value) {
  return value.contains(u' ') ? u'"' + value + u'"' : value;
}

// The 64-bit number at the front of a size text (up to a "|", leading blanks
// skipped); false when there is none.
bool ReadSizeText(const QString& text, std::int64_t& value) {
  bool ok = false;
  const std::int64_t v = CopyToChar(text, u'|').trimmed().toLongLong(&ok);
  // The target is left alone when no number is found, so the caller's existing limit survives an
  // unreadable text. A text such as "1024|x" gives 1024.
  if (ok) value = v;
  return ok;
}

}  // namespace

// Keeps double quotes out of values stored in the ini file. Notes and unprotected commands are
// written through this and read back through HashUnquote.
QString HashQuote(const QString& text) { return QString(text).replace(u'"', u'#'); }
QString HashUnquote(const QString& text) { return QString(text).replace(u'#', u'"'); }

TTaskFile::TTaskFile(TBackupTask& task, ITaskServices& services, const TProgramState& state)
    : m_task(task), m_services(services), m_state(state) {}

// Sets the mode and, when synchronisation is switched on and ExtList is set, resets the sync
// counts of the directories now in the task. Switching it off leaves the counts as they are.
void TTaskFile::SetSyncMode(int mode) {
  m_task.SyncMode = mode;
  if (mode != 0 && m_task.ExtList != nullptr)
    for (auto& entry : m_task.Dirs) entry->SyncCount = 0;
}

// Brings the settings to a known state before a full load, partly from fixed values and partly
// from the program settings. Keys missing from the file mostly get their defaults again in
// ReadGlobal, so a default changed here usually has to be changed there too.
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
  // One program setting feeds two switches: a CompMode of 0 means no compression, 1 means
  // compression as zip, and other values mean compression without the zip switch.
  t.Compress = program.CopySettings.CompMode != 0;
  t.CompressAsZip = program.CopySettings.CompMode == 1;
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
  // The user's zip name is the one text here that survives a reset. It is filled in only when
  // empty, and it must be settled before ZipNameText copies it.
  if (t.UserZipName.isEmpty()) t.UserZipName = kDefaultZipName;
  t.ZipNameText = t.UserZipName;
  InitBakSecSettings(t.BakSec, program.SecCopySettings);
  InitSyncSecSettings(t.SyncSec, program.SecCopySettings);
  t.CreationTime = true;
  InitExternalProg(1, t.BuPreCmd);
  InitExternalProg(1, t.BuPostCmd);
  // Marks the task as new. LoadTask changes this to saved once the file has been read completely.
  t.EditStatus = TEditStatus::esNew;
}

// Returns false when the file does not exist, when reading throws, or when locating a volume ends
// as cancelled or not connected. The task may be partly filled by then. With loadAll false the
// defaults and the Global settings are skipped, and only the directories are read into the task as
// it stands.
bool TTaskFile::LoadTask(const QString& fileName, bool loadAll, TInteraction interAct) {
  if (!FileExists(fileName)) return false;
  m_task.LoadedTaskName = fileName;
  if (loadAll) SetTaskDefaults();
  bool complete = true;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
    // Must run before ReadDirs, which relies on DestMode and may still take back ClearDest.
    if (loadAll) ReadGlobal(ini, fileName);
    complete = ReadDirs(ini, IsErrorPromptMode(interAct));
  } catch (const EStreamError& e) {
    m_services.ShowError(e.Message());
    return false;
  } catch (const std::exception& e) {
    m_services.ShowError(QString::fromUtf8(e.what()));
    return false;
  }
  // No message is shown in this case, because the load ended in the volume lookup and not through
  // an error.
  if (!complete) return false;

  // Comes after the ini object is gone and all directories are known, because the masks are
  // applied to finished entries.
  ApplyDirMasks(fileName);

  // The backup mode shown by the editor: ClearDest without either archive switch in
  // a single-file layout is "Update", and full, differential and incremental backups
  // do not synchronise.
  if (m_task.ClearDest && m_task.DestMode < kFirstZipDestMode) {
    m_task.ClearDest = m_task.ArchBit || m_task.UseArch;
    // Only reached when ClearDest survived the line above. With ClearDest set and both archive
    // switches off, ClearDest is dropped and the sync mode read from the file stays.
    if (m_task.ClearDest) SetSyncMode(0);
  }
  m_task.EditStatus = TEditStatus::esSaved;
  // With a replaced source directory the stored counts belong to another path, so the first entry
  // is scanned at once. After a successful scan its update mark is removed. If the scan fails, the
  // mark set by ReadDirs remains.
  if (!m_task.ReplSourceDir.isEmpty() && !m_task.Dirs.empty()) {
    TSourceScanner scanner(m_task, m_services);
    if (scanner.ScanDirEntry(*m_task.Dirs.front(), false)) {
      m_task.Dirs.front()->SyncCount = 0;
      m_task.Dirs.front()->DoUpdate = false;
    }
  }
  return true;
}

// Reads everything except the source directories. Several values depend on earlier ones: the mail
// mode on the mail data, the encryption options on Encrypt, the buffer size on BuFtp, the commands
// on CmdEnc, and the archive switches on DestMode. Keep that order when adding keys.
void TTaskFile::ReadGlobal(TUnicodeIniFile& ini, const QString& fileName) {
  TBackupTask& t = m_task;
  const TKvSettings& program = m_state.ProgramSettings;

  t.BuFtp = ini.ReadBool(kGlobal, QStringLiteral("FtpBackup"), false);
  t.Destination = ini.ReadString(kGlobal, QStringLiteral("Destination"), QString());
  if (!t.Destination.isEmpty()) m_services.AddDestinationHistory(t.Destination);
  t.TargetType = m_services.GetFileSystemType(t.Destination);
  ReadFtpParams(ini, kFtp, t.FtpPar);
  ReadMailData(ini, kMail, t.MailData);

  t.TaskNote = HashUnquote(ini.ReadString(kGlobal, QStringLiteral("Note"), QString()));
  t.TaskPwd = UnprotectPassword(ini.ReadString(kGlobal, QStringLiteral("TaskPwd"), QString()));
  t.DriveId = ini.ReadString(kGlobal, QStringLiteral("DriveId"), program.OtherSettings.DefDriveId);
  // The speed can stand in the Ftp section as well. It serves as the default for a missing Global
  // value and also replaces a Global value of 0, so Global 0 with Ftp 500 gives 500, while Global
  // 200 with Ftp 500 gives 200.
  const int oldSpeed = ini.ReadInteger(kFtp, QStringLiteral("Speed"), 0);
  t.MaxRate = ini.ReadInteger(kGlobal, QStringLiteral("Speed"), oldSpeed);
  if (t.MaxRate == 0 && oldSpeed > 0) t.MaxRate = oldSpeed;
  t.FullSpeed = ini.ReadBool(kGlobal, QStringLiteral("MaxLoad"), true);
  t.TaskPriority = ini.ReadInteger(kGlobal, QStringLiteral("Priority"), 3);
  // Without both a server and a recipient no mail can be sent, so the stored mode is ignored and
  // mail is turned off.
  const bool mailReady = !t.MailData.SMTP.isEmpty() && !t.MailData.Recipients.isEmpty();
  t.MailMode =
      mailReady ? OrdinalToEnum<TMailMode>(ini.ReadInteger(kGlobal, QStringLiteral("SendMail"), 0))
                      .value_or(TMailMode::mmNone)
                : TMailMode::mmNone;
  t.DeleteFile = ini.ReadBool(kGlobal, QStringLiteral("DeleteFile"), false);
  t.DelSourceDelDir = ini.ReadInteger(kGlobal, QStringLiteral("DeleteDirs"), 0);
  t.Verify = ini.ReadBool(kGlobal, QStringLiteral("Verify"), false);
  t.UseVss = ini.ReadBool(kGlobal, QStringLiteral("UseVss"), false);
  t.Compress =
      ini.ReadBool(kGlobal, QStringLiteral("Compress"), program.CopySettings.CompMode != 0);
  t.CompressAsZip = t.Compress && ini.ReadBool(kGlobal, QStringLiteral("CompressAsZip"), false);

  // Three cases are kept apart: the mark gives an empty list, a missing or empty value gives the
  // program's list, and other text is the task's own list.
  const QString noComp = ini.ReadString(kGlobal, QStringLiteral("NoCompTypes"), QString());
  if (noComp == kNoTypesMark)
    t.AktNoComp.clear();
  else if (noComp.isEmpty())
    t.AktNoComp = SplitCommaText(program.CopySettings.NoCompress);
  else
    t.AktNoComp = SplitCommaText(noComp);

  // The raw value is kept next to the switches derived from it, so that WriteGlobal can later tell
  // whether encryption was turned on or off since loading.
  t.LastCrypt = ini.ReadInteger(kGlobal, QStringLiteral("Encrypt"), 0);
  t.SetEncryptSetting(t.LastCrypt);
  // Two spellings of this key are understood, and EncrypFilenames wins if present. For that reason
  // WriteGlobal deletes it, as it would otherwise override the value stored under the other
  // spelling.
  const QString namesKey = ini.ValueExists(kGlobal, QStringLiteral("EncrypFilenames"))
                               ? QStringLiteral("EncrypFilenames")
                               : QStringLiteral("EncryptFilenames");
  t.EncryptFilenames = t.Encrypt && ini.ReadBool(kGlobal, namesKey, false);
  t.EncChg = ini.ReadBool(kGlobal, QStringLiteral("ChangedEnc"), false);
  t.FixPassword = t.Encrypt && ini.ReadBool(kGlobal, QStringLiteral("FixPassword"), false);
  t.CryptPwd = UnprotectPassword(ini.ReadString(kGlobal, QStringLiteral("Password"), QString()));
  // A fixed password needs a password, so an empty one switches the option off. The next line
  // makes sure that no password stays in memory for a task that does not encrypt.
  if (t.CryptPwd.isEmpty()) t.FixPassword = false;
  if (!t.Encrypt) t.CryptPwd.clear();

  t.FnMode = OrdinalToEnum<TTextChange>(ini.ReadInteger(kGlobal, QStringLiteral("ChangeNames"), 0))
                 .value_or(TTextChange::tcNone);
  t.TaskBufferSize = ini.ReadInteger(
      kGlobal, QStringLiteral("BufferSize"),
      t.BuFtp ? program.CopySettings.FTPBufferSize : program.CopySettings.BufferSize);
  t.CopyTimeout = ini.ReadInteger(kGlobal, QStringLiteral("Timeout"), 60);
  t.TimeOutMax = ini.ReadInteger(kGlobal, QStringLiteral("TimeoutMax"), 5);
  t.TaskProtMode = ini.ReadInteger(kGlobal, QStringLiteral("LogFile"),
                                   program.LogSettings.LogMode & kTaskLogModeBits);
  // The switch is a copy of one bit of the log mode. WriteGlobal moves it back into TaskProtMode
  // before storing, so the two must be kept in step.
  t.ShowErrors = (t.TaskProtMode & TBackupTask::kShowErrorsBit) != 0;
  t.TaskLogName = ini.ReadString(kGlobal, QStringLiteral("LogName"), QString());
  const QString firstVolume = t.Dirs.empty() ? QString() : t.Dirs.front()->VName;
  t.LastLogFile =
      m_services.TaskLogFile(t.TaskLogName, fileName, t.Destination, firstVolume, t.BackupCount);
  t.DeltaTime = ini.ReadInteger(kGlobal, QStringLiteral("Timespan"), 2);
  t.DstIgnore = ini.ReadInteger(kGlobal, QStringLiteral("IgnoreDst"), 2);
  // If CompareMode is missing, it is derived from two switches. CompareExact off gives 0 whatever
  // CompareSize says, CompareExact on gives 1, and both on give 2.
  if (ini.ValueExists(kGlobal, QStringLiteral("CompareMode"))) {
    t.CompareMode = ini.ReadInteger(kGlobal, QStringLiteral("CompareMode"), 0);
  } else if (!ini.ReadBool(kGlobal, QStringLiteral("CompareExact"), false)) {
    t.CompareMode = 0;
  } else {
    t.CompareMode = ini.ReadBool(kGlobal, QStringLiteral("CompareSize"), false) ? 2 : 1;
  }
  t.IgnoreJunctions = ini.ReadBool(kGlobal, QStringLiteral("IgnoreJunctions"), true);
  // Ignoring junctions overrides both other junction options, even if the file switches them on.
  t.UseJunctions =
      !t.IgnoreJunctions && ini.ReadBool(kGlobal, QStringLiteral("AllowJunctions"), false);
  t.FollowJunctions =
      !t.IgnoreJunctions && ini.ReadBool(kGlobal, QStringLiteral("FollowJunctions"), false);
  t.ScanDirs = ini.ReadBool(kGlobal, QStringLiteral("ScanDirectories"), false);
  t.NoWriteCache = ini.ReadBool(kGlobal, QStringLiteral("NoWriteCache"), false);
  t.WriteTsFile = ini.ReadBool(kGlobal, QStringLiteral("TimestampFile"), false);
  t.SkipDir = ini.ReadBool(kGlobal, QStringLiteral("SkipUnavailDir"), false);
  t.DisplayOff = ini.ReadBool(kGlobal, QStringLiteral("AllowDisplayOff"), false);
  t.NoVolCheck = ini.ReadBool(kGlobal, QStringLiteral("NoVolumeCheck"), false);
  t.ReplMode = OrdinalToEnum<TCharRepl>(ini.ReadInteger(kGlobal, QStringLiteral("ReplMode"), 0))
                   .value_or(TCharRepl::cpNot);
  // The character is stored as its UTF-16 code. The default 126 is the tilde, the same as in
  // SetTaskDefaults.
  t.ReplChar =
      QChar(static_cast<char16_t>(ini.ReadInteger(kGlobal, QStringLiteral("ReplChar"), 126)));

  // An account in CmdAltUser takes precedence over the one in the file. WriteGlobal leaves out the
  // User values under the same condition, so this account is not stored in the task.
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

  t.DestMode = ini.ReadInteger(kGlobal, QStringLiteral("DestMode"), 0);
  // Encrypted file names are kept only for the zip layouts. This has to wait until DestMode is
  // known, so it corrects the value read further up.
  if (t.DestMode < kFirstZipDestMode) t.EncryptFilenames = false;
  t.UserZipName = ini.ReadString(kGlobal, QStringLiteral("ZipDefault"), kDefaultZipName);
  // In this mode the file holds just the part after the root directory name, and a placeholder is
  // put in front for display. A stored "-%date%" becomes "<root directory>-%date%" when the text
  // is not translated.
  if (t.DestMode == kZipPerRootDestMode) {
    t.ZipNameText =
        Tr("<root directory>") + ini.ReadString(kGlobal, QStringLiteral("ZipName"), QString());
  } else {
    t.ZipNameText = ini.ReadString(kGlobal, QStringLiteral("ZipName"), t.UserZipName);
    // The default in the call above covers a missing key, and this line covers a key that is
    // present but empty.
    if (t.ZipNameText.isEmpty()) t.ZipNameText = t.UserZipName;
  }
  t.MaxZipSize = ini.ReadInt64(kGlobal, QStringLiteral("ZipSize"), 0);

  // Called before the directories are read on purpose. A mode other than 0 can reset the counts of
  // entries already in the task, and after ReadDirs that would wipe the counts just loaded.
  SetSyncMode(ini.ReadInteger(kGlobal, QStringLiteral("SyncMode"), 0));
  t.SyncBefore = ini.ReadBool(kGlobal, QStringLiteral("SyncBefore"), false);
  t.UseRecycler = ini.ReadBool(kGlobal, QStringLiteral("UseRecycler"), false);
  const auto& sec = program.SecCopySettings;
  t.BakFiles = ini.ReadBool(kGlobal, QStringLiteral("BakFiles"), false);
  t.BakSec.DirMode =
      OrdinalToEnum<TSecDirMode>(ini.ReadInteger(kGlobal, QStringLiteral("BakSecMode"), 0))
          .value_or(TSecDirMode::sdNone);
  t.BakSec.DirPrefix = ini.ReadString(kGlobal, QStringLiteral("BakPrefix"), sec.BakPrefix);
  t.BakSec.FileSuffix = ini.ReadString(kGlobal, QStringLiteral("BakSuffix"), sec.BakSuffix);
  // The stored suffix also carries the three history limits. WriteGlobal joins them again with
  // BuildSecCounter, so both calls must handle the same set of values.
  ParseSecCounter(t.BakSec.FileSuffix, t.BakSec.MaxHist, t.BakSec.MinHist, t.BakSec.AgeInWeeks);
  t.SyncFiles = ini.ReadBool(kGlobal, QStringLiteral("SyncFiles"), false);
  t.SyncSec.DirMode =
      OrdinalToEnum<TSecDirMode>(ini.ReadInteger(kGlobal, QStringLiteral("SyncSecMode"), 0))
          .value_or(TSecDirMode::sdNone);
  t.SyncSec.DirPrefix = ini.ReadString(kGlobal, QStringLiteral("SyncPrefix"), sec.SyncPrefix);
  t.SyncSec.DirSuffix = ini.ReadString(kGlobal, QStringLiteral("DirSuffix"), sec.SyncPrefix);
  t.SyncSec.FileSuffix = ini.ReadString(kGlobal, QStringLiteral("SyncSuffix"), sec.SyncSuffix);
  // An empty suffix is accepted only together with a directory mode. With neither, the program's
  // suffix is used.
  if (t.SyncSec.FileSuffix.isEmpty() && t.SyncSec.DirMode == TSecDirMode::sdNone)
    t.SyncSec.FileSuffix = sec.SyncSuffix;

  t.CopySummary = ini.ReadBool(kGlobal, QStringLiteral("CopySummary"), false);
  t.CopyAltStreams = ini.ReadBool(kGlobal, QStringLiteral("CopyAltStreams"), false);
  t.CopyPermissions = ini.ReadBool(kGlobal, QStringLiteral("CopyPermissions"), false);
  t.CreationTime = ini.ReadBool(kGlobal, QStringLiteral("CreationTime"), true);
  t.CopyNoAttributes = ini.ReadBool(kGlobal, QStringLiteral("CopyNoAttributes"), false);
  t.EmptyDirs = ini.ReadBool(kGlobal, QStringLiteral("EmptyDirs"), false);

  // Has to be known before the commands are read, as it decides between decoding a protected
  // command and merely restoring the quotes.
  t.CmdEnc = ini.ReadInteger(kGlobal, QStringLiteral("EncryptCommands"), 0);
  auto readCommand = [&](const char* key) {
    const QString value = ini.ReadString(kGlobal, QString::fromLatin1(key), QString());
    return t.CmdEnc == 1 ? UnprotectCommand(value) : HashUnquote(value);
  };
  t.BuPreCmd.Command = readCommand("PreCommand");
  // The unsigned wait time passes through a signed integer in the file. The largest value,
  // 4294967295, is stored as -1 and turned back into the same number by this cast.
  t.BuPreCmd.Wait =
      static_cast<std::uint32_t>(ini.ReadInteger(kGlobal, QStringLiteral("PreWait"), 0));
  t.BuPreCmd.ErrorLevel = ini.ReadInteger(kGlobal, QStringLiteral("PreErrorLevel"), 1);
  t.BuPostCmd.Command = readCommand("PostCommand");
  t.BuPostCmd.Wait =
      static_cast<std::uint32_t>(ini.ReadInteger(kGlobal, QStringLiteral("PostWait"), 0));
  t.BuPostCmd.ErrorLevel = ini.ReadInteger(kGlobal, QStringLiteral("PostConditions"), 1);

  t.ClearDest =
      ini.ReadBool(kGlobal, QStringLiteral("ClearDest"), false) && t.DestMode < kFirstZipDestMode;
  t.ArchBit = ini.ReadBool(kGlobal, QStringLiteral("ArchBit"), false);
  t.UseArch = ini.ReadBool(kGlobal, QStringLiteral("UseArch"), false);
  t.OnlyArch = ini.ReadBool(kGlobal, QStringLiteral("OnlyArch"), false);
  // The archive switches only count in certain combinations. Without ClearDest and UseArch,
  // OnlyArch is dropped in every layout, but ArchBit is kept for the zip layouts.
  if (!t.ClearDest && !t.UseArch) {
    if (t.DestMode < kFirstZipDestMode) t.ArchBit = false;
    t.OnlyArch = false;
  }
  t.BackupCount = ini.ReadInteger(kGlobal, QStringLiteral("BackupCount"), 1);
  t.LastBackupText = ini.ReadString(kGlobal, QStringLiteral("LastBackup"), QString());
  t.LastBackupTime = 0;
  // A text that is not a date gives the time 0, while the text itself stays in the task and is
  // written back on saving.
  if (!TextToDateTime(t.LastBackupText, t.LastBackupTime)) t.LastBackupTime = 0;

  t.MaskExprs.clear();
  const int maskCount = ini.ReadInteger(kDirFilter, QStringLiteral("Count"), 0);
  for (int n = 0; n < maskCount; ++n) {
    const QString value = Unquoted(ini.ReadString(kDirFilter, NumberedKey("Mask", n), QString()));
    // If there is a bar, the part behind it is the mask, unless nothing follows. So "a|b" gives b,
    // "a|" gives a, and a value without a bar is taken whole.
    const qsizetype bar = value.indexOf(u'|');
    if (bar < 0)
      t.MaskExprs << value;
    else if (bar + 1 < value.size())
      t.MaskExprs << value.mid(bar + 1);
    else
      t.MaskExprs << value.left(bar);
  }
}

// Builds one entry for each usable directory section and hands it over to the task. Returns false
// as soon as locating a volume is cancelled or reports not connected, in which case later sections
// stay unread.
bool TTaskFile::ReadDirs(TUnicodeIniFile& ini, bool prompt) {
  TBackupTask& t = m_task;
  const int dirCount = ini.ReadInteger(kGlobal, QStringLiteral("DirCount"), 0);
  // Clearing the destination is given up for the zip layouts and, in layout 2, for more than one
  // source directory. This uses the count stated in the file, not the number of sections found.
  if (t.DestMode >= kFirstZipDestMode || (t.DestMode == 2 && dirCount > 1)) t.ClearDest = false;
  // A replacement source stands for a single directory, so at most the first section supplies the
  // settings.
  const int sections = t.ReplSourceDir.isEmpty() ? dirCount : std::min(dirCount, 1);
  bool rescanFromHere = !t.ReplSourceDir.isEmpty();
  for (const int n : DirSectionNumbers(ini, sections)) {
    const QString section = DirSection(n);
    const QString source = ini.ReadString(section, QStringLiteral("Source"), QString());
    // Sections without a source are skipped, so positions in Dirs can differ from section numbers.
    if (source.isEmpty()) continue;
    const auto mode =
        OrdinalToEnum<TSubDirMode>(ini.ReadInteger(section, QStringLiteral("FileMode"), 0))
            .value_or(TSubDirMode::sdmNormal);
    auto entry = std::make_unique<TExtensionList>(t.NewPeriod, mode);
    TExtensionList& e = *entry;
    e.VPath = source;
    e.VName = ini.ReadString(section, QStringLiteral("Volume"), QString());
    // The replacement takes the place of the stored path before it is expanded, and the volume
    // name is dropped because it belonged to the stored path.
    if (!t.ReplSourceDir.isEmpty()) {
      e.VPath = t.ReplSourceDir;
      e.VName.clear();
    }
    e.SPath = m_services.ExpandPathPlaceholders(e.VPath);
    // A volume name is only kept where the service reports a removable drive or a path without a
    // root. This must be settled before LocateVolume gets the entry.
    if (!m_services.IsRemovableOrNoRoot(e.SPath)) e.VName.clear();
    const int located = m_services.LocateVolume(e, prompt);
    const bool cancelled =
        located == ITaskServices::kErrorCancelled || located == ITaskServices::kErrorNotConnected;
    // LocateVolume comes first and the directory is only probed when it returned 0. On a cancel
    // the availability is not set at all.
    if (!cancelled) e.IsAvailable = located == 0 && m_services.CanReadDir(e.SPath);
    e.Selected = ini.ReadBool(section, QStringLiteral("Enabled"), true);
    if (cancelled) {
      // The entry is still added, with its path and Selected state but without its filters and
      // counts, so the directory is not missing from the task.
      t.AddDir(std::move(entry));
      return false;
    }

    e.FFilter->SetRegular(ini.ReadBool(section, QStringLiteral("Regular"), false));
    // The default of -1 tells a missing key from a stored mode 0. Missing and unknown modes both
    // end up as include.
    const int filterMode = ini.ReadInteger(section, QStringLiteral("FilterMode"), -1);
    e.FFilter->SetMode(
        filterMode < 0 ? TFilterMode::fmInclude
                       : OrdinalToEnum<TFilterMode>(filterMode).value_or(TFilterMode::fmInclude));
    QString filterText = ini.ReadString(section, QStringLiteral("Filter"), e.FFilter->MatchAll());
    if (filterText == QStringLiteral("*.*")) filterText = e.FFilter->MatchAll();
    // A faulty filter expression must not stop the loading of the whole task, so the exception is
    // dealt with for each filter separately.
    try {
      e.FFilter->SetFilter(filterText);
    } catch (const EFilterError&) {
      // The filter keeps its fallback, which selects every name.
    }
    // A name filter that selects every name is no filter (a file filter completes "*" to "*.*").
    const QString stored = e.FFilter->Filter();
    // Regular expressions are left out of this test, since there the text is not a wildcard. The
    // filter's own text is checked and not the value read, because SetFilter may have completed or
    // replaced it.
    if (!e.FFilter->Regular() && (stored == QStringLiteral("*") || stored == QStringLiteral("*.*")))
      e.FFilter->SetMode(TFilterMode::fmOff);

    e.EFilter->SetRegular(ini.ReadBool(section, QStringLiteral("ExtRegular"), false));
    e.EFilter->SetMode(
        OrdinalToEnum<TFilterMode>(ini.ReadInteger(section, QStringLiteral("ExtFilterMode"), 0))
            .value_or(TFilterMode::fmOff));
    try {
      e.EFilter->SetFilter(
          ini.ReadString(section, QStringLiteral("ExtFilter"), e.EFilter->MatchAll()));
    } catch (const EFilterError&) {
    }

    e.TmPeriod.Days = ini.ReadInteger(section, QStringLiteral("Days"), 1);
    const int timeMode = ini.ReadInteger(section, QStringLiteral("TimeMode"), 0);
    // Modes outside the range up to tmUpdate are replaced by tmAll before the cast, so the enum
    // never receives an unknown number.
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
    // If one of the three texts cannot be converted, the time filter is switched off and no file
    // is left out because of a damaged date. The tests stop at the first failure, so the remaining
    // values are then not converted.
    if (!TextToTime(dayTime, e.TmPeriod.DayTime) || !TextToDate(dateFrom, e.TmPeriod.Dat1) ||
        !TextToDate(dateTo, e.TmPeriod.Dat2))
      e.TmPeriod.Mode = TTimeMode::tmAll;

    e.SizeLimits.Mode =
        OrdinalToEnum<TSizeMode>(ini.ReadInteger(section, QStringLiteral("SizeMode"), 0))
            .value_or(TSizeMode::szAll);
    // The return value is not needed: if the text holds no number, the limit the entry was created
    // with stays.
    ReadSizeText(ini.ReadString(section, QStringLiteral("MinSize"), QStringLiteral("0")),
                 e.SizeLimits.MinSize);
    ReadSizeText(
        ini.ReadString(section, QStringLiteral("MaxSize"), QString::number(kDefaultMaxSize)),
        e.SizeLimits.MaxSize);
    e.Attributes = AttributesFromInt(ini.ReadInteger(section, QStringLiteral("Attributes"), 0));

    // Only the lowest bit decides, so 1 and 3 both mean exclude, and 0 and 2 mean include.
    e.InclMode = (ini.ReadInteger(section, QStringLiteral("BackupMode"), 0) & 1) != 0
                     ? TIncludeMode::buExclude
                     : TIncludeMode::buInclude;
    e.Include.SetNames(
        SplitCommaText(ini.ReadString(section, QStringLiteral("Include"), QString())));
    e.Exclude.SetNames(
        SplitCommaText(ini.ReadString(section, QStringLiteral("Exclude"), QString())));
    e.ICount = ini.ReadInteger(section, QStringLiteral("FileCount"), -1);
    // The byte count is stored as two 32-bit halves. Missing keys give -1 for both, which join to
    // -1 as a 64-bit number. A count of 5368709120 is stored as 1 and 1073741824.
    const std::int64_t high = ini.ReadInteger(section, QStringLiteral("ByteCountH"), -1);
    // The low half may stand in the file as a negative number. Making it unsigned 32-bit first
    // keeps its sign from spreading into the high half when the two are joined.
    const std::uint32_t low =
        static_cast<std::uint32_t>(ini.ReadInteger(section, QStringLiteral("ByteCountL"), -1));
    e.IBytes = static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32 | low);
    e.SyncCount =
        static_cast<std::uint32_t>(ini.ReadInteger(section, QStringLiteral("SyncCount"), 0));

    // Once set, the mark stays set for the rest of the loop. If the second of four entries has
    // unknown counts, the second, third and fourth are marked for update and the first is not.
    if (e.CountsUnknown()) rescanFromHere = true;
    e.DoUpdate = rescanFromHere;
    e.DirMask = SplitCommaText(ini.ReadString(section, QStringLiteral("DirFilter"), QString()));
    e.IncludeDirs = ini.ReadBool(section, QStringLiteral("IncludeDirs"), false);
    const int subCount = ini.ReadInteger(section, QStringLiteral("SubCount"), 0);
    // The sub-directory list is cleared only when the file names some. With a count of 0 the entry
    // keeps the list it was created with.
    if (subCount > 0) {
      e.SubDirList.Clear();
      for (int k = 0; k < subCount; ++k) {
        QString sub = ini.ReadString(section, NumberedKey("SubDir", k), QString());
        sub.remove(u'"');
        // The names are relative and are joined to the current expanded source path, so the
        // selection follows a source that has moved or been replaced. Absolute paths are skipped.
        if (sub.isEmpty() || IsAbsolutePath(sub)) continue;
        e.SubDirList.Add(JoinPath(e.SPath, sub));
      }
    }
    t.AddDir(std::move(entry));
  }
  return true;
}

// Turns the directory masks of selected entries into an actual selection. The status display is
// opened only if at least one entry needs this, and is closed again after the last one.
void TTaskFile::ApplyDirMasks(const QString& fileName) {
  const auto hasMaskedSelection =
      std::any_of(m_task.Dirs.begin(), m_task.Dirs.end(),
                  [](const auto& e) { return e->Selected && !e->DirMask.isEmpty(); });
  if (!hasMaskedSelection) return;
  m_services.ShowScanStatus(QStringLiteral("Korvane - ") + Tr("Backup task") +
                                QStringLiteral(": ") + QFileInfo(fileName).completeBaseName(),
                            Tr("Applying directory filters"));
  for (auto& entry : m_task.Dirs) {
    // Repeats the test made above for each entry, since one matching entry is enough to get here
    // and the others must stay untouched.
    if (!entry->Selected || entry->DirMask.isEmpty()) continue;
    m_services.SetScanStatus(entry->SPath);
    SetDirFilter(*entry, true);
  }
  m_services.CloseScanStatus();
}

// Writes the whole task. The indices choose the directories and their order, and an empty list
// means all of them in their present order. Errors are shown to the user and give false.
bool TTaskFile::SaveTask(const QString& fileName, const QList<int>& indices) {
  TBackupTask& t = m_task;
  m_services.AddDestinationHistory(t.Destination);
  t.LoadedTaskName = fileName;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, true);
    ini.WriteProgramInfo(QStringLiteral("Program"), QString::fromLatin1(kv::kProductName));
    ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
    // A task without directories gets just a short set of settings and a DirCount of 0.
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
        // Indices outside the list are passed over without using up a section number, so the
        // sections stay gapless. With three directories and the indices 2, 7, 0, Dir000 holds the
        // third, Dir001 the first, and DirCount becomes 2.
        if (index < 0 || index >= static_cast<int>(t.Dirs.size())) continue;
        WriteDir(ini, DirSection(written++), *t.Dirs[static_cast<size_t>(index)]);
      }
      // Written after the loop, because only then is the number of sections really written known.
      // On loading, sections at or above this count are ignored.
      ini.WriteInteger(kGlobal, QStringLiteral("DirCount"), written);
    }
    t.ActTaskName = fileName;
    // Stays inside the try block so that an error raised while finishing the file is reported like
    // other save errors.
    ini.Destroy();
  } catch (const std::exception&) {
    m_services.ShowError(SafeFormat(Tr("Error saving task \"%s\"!"), fileName));
    return false;
  }
  return true;
}

// Stores the destination, the compression, the zip names and the last backup. For the other
// settings a later load falls back on the defaults in ReadGlobal.
void TTaskFile::WriteReducedGlobal(TUnicodeIniFile& ini) {
  const TBackupTask& t = m_task;
  ini.WriteString(kGlobal, QStringLiteral("Destination"), t.Destination);
  ini.WriteBool(kGlobal, QStringLiteral("Compress"), t.Compress);
  ini.WriteBool(kGlobal, QStringLiteral("CompressAsZip"), t.CompressAsZip);
  ini.WriteString(kGlobal, QStringLiteral("NoCompTypes"),
                  t.AktNoComp.isEmpty() ? kNoTypesMark : JoinCommaText(t.AktNoComp));
  ini.WriteInteger(kGlobal, QStringLiteral("DestMode"), t.DestMode);
  ini.WriteString(kGlobal, QStringLiteral("ZipDefault"), t.UserZipName);
  ini.WriteString(kGlobal, QStringLiteral("ZipName"), t.ZipNameText);
  ini.WriteString(kGlobal, QStringLiteral("LastBackup"), t.LastBackupText);
  ini.WriteInteger(kGlobal, QStringLiteral("DirCount"), 0);
}

// Writes the counterpart of what ReadGlobal reads, so a key added to one belongs in the other. It
// also changes the task itself: the encryption marks, the log mode and, with ClearDest, the sync
// mode are brought into line before they are stored.
void TTaskFile::WriteGlobal(TUnicodeIniFile& ini) {
  TBackupTask& t = m_task;
  auto writeBool = [&](const char* key, bool value) {
    ini.WriteBool(kGlobal, QString::fromLatin1(key), value);
  };
  auto writeInt = [&](const char* key, int value) {
    ini.WriteInteger(kGlobal, QString::fromLatin1(key), value);
  };
  auto writeString = [&](const char* key, const QString& value) {
    ini.WriteString(kGlobal, QString::fromLatin1(key), value);
  };

  writeBool("FtpBackup", t.BuFtp);
  writeString("Destination", t.Destination);
  writeString("Note", HashQuote(t.TaskNote));
  writeString("TaskPwd", ProtectPassword(t.TaskPwd));
  writeString("DriveId", t.DriveId);
  WriteFtpParams(ini, kFtp, t.FtpPar);
  writeInt("Speed", t.MaxRate);
  writeBool("MaxLoad", t.FullSpeed);
  writeInt("Priority", t.TaskPriority);
  writeInt("SendMail", static_cast<int>(t.MailMode));
  WriteMailData(ini, kMail, t.MailData);
  writeBool("DeleteFile", t.DeleteFile);
  writeInt("DeleteDirs", t.DelSourceDelDir);
  writeBool("Verify", t.Verify);
  writeBool("UseVss", t.UseVss);
  writeBool("Compress", t.Compress);
  writeBool("CompressAsZip", t.CompressAsZip);
  writeString("NoCompTypes", t.AktNoComp.isEmpty() ? kNoTypesMark : JoinCommaText(t.AktNoComp));
  writeInt("Encrypt", t.EncryptSetting());
  ini.DeleteKey(kGlobal, QStringLiteral("EncrypFilenames"));
  writeBool("EncryptFilenames", t.Encrypt && t.EncryptFilenames);
  // A change of encryption stays marked until a run has taken it into account.
  t.EncChg = t.EncChg || (t.Encrypt != (t.LastCrypt != 0));
  // Must follow the comparison above, which needs the value from loading or from the last save. If
  // it came first, a change of encryption would go unnoticed.
  t.LastCrypt = t.EncryptSetting();
  writeBool("ChangedEnc", t.EncChg);
  writeBool("FixPassword", t.FixPassword);
  // The password reaches the file only when the user has fixed it, and then in protected form. In
  // other cases an empty value replaces whatever was stored.
  writeString("Password", t.FixPassword ? ProtectPassword(t.CryptPwd) : QString());
  writeInt("ChangeNames", static_cast<int>(t.FnMode));
  writeInt("BufferSize", t.TaskBufferSize);
  writeInt("Timeout", t.CopyTimeout);
  writeInt("TimeoutMax", t.TimeOutMax);
  t.TaskProtMode = t.ShowErrors ? t.TaskProtMode | TBackupTask::kShowErrorsBit
                                : t.TaskProtMode & ~TBackupTask::kShowErrorsBit;
  writeInt("LogFile", t.TaskProtMode);
  writeString("LogName", t.TaskLogName);
  writeInt("Timespan", t.DeltaTime);
  writeInt("IgnoreDst", t.DstIgnore);
  writeInt("CompareMode", t.CompareMode);
  writeBool("IgnoreJunctions", t.IgnoreJunctions);
  writeBool("AllowJunctions", t.UseJunctions);
  writeBool("FollowJunctions", t.FollowJunctions);
  writeBool("ScanDirectories", t.ScanDirs);
  writeBool("NoWriteCache", t.NoWriteCache);
  writeBool("TimestampFile", t.WriteTsFile);
  writeBool("SkipUnavailDir", t.SkipDir);
  writeBool("AllowDisplayOff", t.DisplayOff);
  writeBool("NoVolumeCheck", t.NoVolCheck);
  writeInt("ReplMode", static_cast<int>(t.ReplMode));
  writeInt("ReplChar", t.ReplChar.unicode());
  if (t.CmdAltUser.Username.isEmpty()) {
    ini.WriteString(kUser, QStringLiteral("Username"), t.UserAccount);
    ini.WriteString(kUser, QStringLiteral("Password"), ProtectPassword(t.UserPwd));
  }
  writeInt("DestMode", t.DestMode);
  writeString("ZipDefault", t.UserZipName);
  if (t.DestMode == kZipPerRootDestMode) {
    // Takes off the placeholder that ReadGlobal put in front. In "<root directory>-%date%" the
    // first dash is at position 16, leaving "-%date%". This relies on the placeholder text
    // containing no dash, and a name without a dash is stored empty.
    const qsizetype dash = t.ZipNameText.indexOf(u'-');
    writeString("ZipName", dash < 0 ? QString() : t.ZipNameText.mid(dash));
  } else {
    writeString("ZipName", t.ZipNameText);
  }
  ini.WriteInt64(kGlobal, QStringLiteral("ZipSize"), t.MaxZipSize);
  // Clearing the destination and synchronising exclude each other, and LoadTask applies the same
  // rule. The counts of the entries are not touched here.
  if (t.ClearDest) t.SyncMode = 0;
  writeInt("SyncMode", t.SyncMode);
  writeBool("SyncBefore", t.SyncBefore);
  writeBool("UseRecycler", t.UseRecycler);
  writeBool("BakFiles", t.BakFiles);
  writeInt("BakSecMode", static_cast<int>(t.BakSec.DirMode));
  writeString("BakPrefix", t.BakSec.DirPrefix);
  writeString("BakSuffix", BuildSecCounter(t.BakSec.FileSuffix, t.BakSec.MaxHist, t.BakSec.MinHist,
                                           t.BakSec.AgeInWeeks));
  writeBool("SyncFiles", t.SyncFiles);
  writeInt("SyncSecMode", static_cast<int>(t.SyncSec.DirMode));
  writeString("SyncPrefix", t.SyncSec.DirPrefix);
  writeString("DirSuffix", t.SyncSec.DirSuffix);
  writeString("SyncSuffix", t.SyncSec.FileSuffix);
  writeBool("CopySummary", t.CopySummary);
  writeBool("CopyAltStreams", t.CopyAltStreams);
  writeBool("CopyPermissions", t.CopyPermissions);
  writeBool("CreationTime", t.CreationTime);
  writeBool("CopyNoAttributes", t.CopyNoAttributes);
  writeBool("EmptyDirs", t.EmptyDirs);
  writeInt("EncryptCommands", t.CmdEnc);
  // Must choose by the same CmdEnc value that is stored just above, since ReadGlobal uses that
  // value to decide how to decode.
  auto command = [&](const QString& text) {
    return t.CmdEnc == 1 ? ProtectCommand(text) : HashQuote(text);
  };
  writeString("PreCommand", command(t.BuPreCmd.Command));
  writeInt("PreWait", static_cast<int>(t.BuPreCmd.Wait));
  writeInt("PreErrorLevel", t.BuPreCmd.ErrorLevel);
  writeString("PostCommand", command(t.BuPostCmd.Command));
  writeInt("PostWait", static_cast<int>(t.BuPostCmd.Wait));
  writeInt("PostConditions", t.BuPostCmd.ErrorLevel);
  writeBool("ClearDest", t.ClearDest);
  writeBool("ArchBit", t.ArchBit);
  writeBool("UseArch", t.UseArch);
  writeBool("OnlyArch", t.OnlyArch);
  writeInt("BackupCount", t.BackupCount);
  writeString("LastBackup", t.LastBackupText);
}

void TTaskFile::WriteDirFilter(TUnicodeIniFile& ini) {
  int count = 0;
  for (const QString& mask : m_task.MaskExprs) {
    // Empty masks are left out and do not use up a number, so the keys run without gaps up to the
    // stored count, as ReadGlobal expects.
    if (mask.isEmpty()) continue;
    ini.WriteString(kDirFilter, NumberedKey("Mask", count++), QuotedIfBlank(mask));
  }
  ini.WriteInteger(kDirFilter, QStringLiteral("Count"), count);
}

// Writes one directory entry under the given section name. The section number comes from the
// caller and need not match the entry's position in the task.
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
  // Splits the 64-bit count into the halves that ReadDirs joins again. An unknown count of -1
  // gives -1 in both, the same as missing keys on loading.
  writeInt("ByteCountH", static_cast<int>(e.IBytes >> 32));
  writeInt("ByteCountL", static_cast<int>(static_cast<std::uint32_t>(e.IBytes & 0xFFFFFFFF)));
  writeInt("SyncCount", static_cast<int>(e.SyncCount));
  writeInt("BackupMode", e.InclMode == TIncludeMode::buExclude ? 1 : 0);
  // Only the list that fits the current mode is stored. The other key is deleted so that a list
  // from an earlier save does not remain beside it.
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
  // The trailing delimiter matters for the prefix test below: with /data/a/ as the base, /data/ab
  // is not mistaken for a directory below /data/a.
  const QString base = AddPathDelimiter(e.SPath);
  for (qsizetype i = 0; i < e.SubDirList.size(); ++i) {
    const auto& item = e.SubDirList.at(i);
    // Entries that came from a mask are not stored, since the masks themselves are written as
    // DirFilter and applied again on loading. Directories that no longer exist are dropped as
    // well.
    if (item.ByMask || !IsDirectory(item.Path)) continue;
    // With /data/ as the base, /data/photos/2020 is stored as photos/2020, the relative form that
    // ReadDirs joins to the source path.
    const QString relative = item.Path.startsWith(base) ? item.Path.mid(base.size()) : item.Path;
    ini.WriteString(section, NumberedKey("SubDir", count++), QuotedIfBlank(relative));
  }
  writeInt("SubCount", count);
}

// Records a finished run in an existing task file: the new backup count, the start time and the
// counts of each directory. Other settings are not written from the task. Failures are only
// logged, and nothing is returned to the caller.
void TTaskFile::UpdateTaskFile(const QString& fileName, TDateTime startTime) {
  const QString failure =
      QStringLiteral("  *** ") + SafeFormat(Tr("Could not update task file: \"%s\""), fileName);
  if (!FileExists(fileName)) {
    // An empty name means there is no task file to update, which is not worth a log line. A name
    // whose file is missing is.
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
    // The run has taken the change of encryption into account, so the mark is cleared in the task
    // and in the file, and the present state becomes the one that later changes are measured
    // against.
    t.EncChg = false;
    t.LastCrypt = t.Encrypt ? 1 : 0;
    ini.WriteBool(kGlobal, QStringLiteral("ChangedEnc"), false);
    // The counter and the date are changed in the task object as well as in the file, so a later
    // SaveTask writes the same values and does not go back to old ones.
    ++t.BackupCount;
    ini.WriteInteger(kGlobal, QStringLiteral("BackupCount"), t.BackupCount);
    t.LastBackupTime = startTime;
    t.LastBackupText = DateTimeToText(startTime);
    ini.WriteString(kGlobal, QStringLiteral("LastBackup"), t.LastBackupText);
    // Position n in the task is written to section n. This fits only if the file's sections are in
    // the same order as Dirs, without skipped ones, so keep that in mind before reordering entries
    // between saving and updating.
    for (int n = 0; n < static_cast<int>(t.Dirs.size()); ++n) {
      const TExtensionList& e = *t.Dirs[static_cast<size_t>(n)];
      const QString section = DirSection(n);
      ini.WriteInteger(section, QStringLiteral("FileCount"), e.ICount);
      ini.WriteInteger(section, QStringLiteral("ByteCountH"), static_cast<int>(e.IBytes >> 32));
      ini.WriteInteger(section, QStringLiteral("ByteCountL"),
                       static_cast<int>(static_cast<std::uint32_t>(e.IBytes & 0xFFFFFFFF)));
      ini.WriteInteger(section, QStringLiteral("SyncCount"), static_cast<int>(e.SyncCount));
    }
    ini.Destroy();
  } catch (const EWriteError&) {
    // A write error gets the general message with the file name, while the handlers below log the
    // text carried by the exception.
    m_services.LogLine(failure);
  } catch (const EStreamError& e) {
    m_services.LogLine(QStringLiteral("  *** ") + e.Message());
  } catch (const std::exception& e) {
    m_services.LogLine(QStringLiteral("  *** ") + QString::fromUtf8(e.what()));
  }
}

// Builds a complete task file from fixed values and the given profile, destination and drive id.
// The keys are those read by ReadGlobal and ReadDirs, so a change of meaning there has to be
// followed here. Returns false after showing a message if writing fails.
bool WriteTbTaskFile(const QString& fileName, const QString& profileDir, const QString& dest,
                     const QString& driveId, ITaskServices& services) {
  const QStringList masks = {QStringLiteral("*cache*"), QStringLiteral("log*"),
                             QStringLiteral("crash*"),  QStringLiteral("calendar-data"),
                             QStringLiteral("backup"),  QStringLiteral("datareporting")};
  // Removes one trailing slash so that the source is stored in a uniform way. A lone "/" is kept,
  // because shortening it would leave an empty source, which ReadDirs skips.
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
    globalInt("FtpBackup", 0);
    global("Destination", dest);
    // The hash signs stand for double quotes, so ReadGlobal shows the note as a quoted text.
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
    // The same masks are written twice: as the task's general list here and, joined with commas,
    // as the directory filter of the first entry below.
    for (int n = 0; n < masks.size(); ++n)
      ini.WriteString(kDirFilter, NumberedKey("Mask", n), masks[n]);
    ini.WriteInteger(kDirFilter, QStringLiteral("Count"), static_cast<int>(masks.size()));
    // Must match the number of writeDir calls at the end, as sections beyond this count are
    // ignored on loading.
    globalInt("DirCount", 2);

    // Writes one source section. File and byte counts are left out, so ReadDirs loads them as -1,
    // and the missing FileMode is read as 0.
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
      // A null pointer leaves the key out altogether, and ReadDirs then uses the filter's own
      // match-all text.
      if (filter) value("Filter", *filter);
      number("ExtRegular", 0);
      number("ExtFilterMode", 0);
      value("ExtFilter", QStringLiteral("*"));
      number("Attributes", 0);
      number("SyncCount", 0);
      // An odd value means exclude, so the list written on the next line names what is left out of
      // the backup. An empty list excludes nothing by name.
      number("BackupMode", 1);
      value("Exclude", exclude);
      value("DirFilter", dirFilter);
      number("IncludeDirs", 0);
      number("SubCount", 0);
    };
    const QString lockFilter = QStringLiteral("parent.lock|global-messages-db.sqlite");
    writeDir(DirSection(0), profile, 2, &lockFilter,
             QStringLiteral("SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK"), masks.join(u','));
    // The calendar data gets an entry of its own with a different filter, as its directory name is
    // among the masks used for the profile entry above.
    writeDir(DirSection(1), AddPathDelimiter(profile) + QStringLiteral("calendar-data"), 0, nullptr,
             QString(), QStringLiteral("backup"));
    ini.Destroy();
  } catch (const std::exception&) {
    services.ShowError(SafeFormat(Tr("Error saving task \"%s\"!"), fileName));
    return false;
  }
  return true;
}
