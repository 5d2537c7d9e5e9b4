/*
 * Runs restores and previews of selected files, folder trees, schedule backups and zip members,
 * with the overwrite rule, password questions, progress, log and error list they share. Restore
 * and RestoreZip begin with StartRun, which resets the counters and the state left by the last
 * run. Plain files then go through RestoreWithPassword to a worker, zip members through
 * ExtractZipEntry to m_zip, and HandleResult books the outcome. m_restoring is the common run
 * flag: Stop clears it, and the loops test it between files.
 */
#include "restore-program/restore_controller.h"

#include <sys/stat.h>

#include <algorithm>

#include "engine/copy_thread.h"
#include "engine/zip_read.h"
#include "foundation/count_texts.h"
#include "foundation/destinations.h"
#include "foundation/disk_times.h"
#include "foundation/enum_set.h"
#include "foundation/file_error.h"
#include "foundation/file_time.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/stream_errors.h"
#include "foundation/string_utils.h"
#include "foundation/system_error.h"
#include "foundation/system_services.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"
#include "platform/desktop_launch.h"
#include "platform/folder_deletions.h"
#include "platform/win_error.h"
#include "task/sec_naming.h"
#include "tools/age_selection.h"
#include "tools/backup_scan.h"
#include "tools/restore_selection.h"
#include "tools/restore_worker.h"
#include "tools/sec_copy_masks.h"

namespace {

constexpr std::uint32_t kWorkerBuffer = 0x80000;
constexpr int kAccessDenied = 5;
const QString kNotWritten = QStringLiteral("   => ");
const QString kFailed = QStringLiteral("  *** ");

// Whether path exists on disk and its owner may not write it (links not followed).
bool IsWriteProtected(IFileSystem& disk, const QString& path) {
  struct statx st {};
  return disk.StatusOf(path, false, st) == 0 && (st.stx_mode & S_IWUSR) == 0;
}

// A status that cannot be read counts as missing, so the callers leave such a folder alone instead
// of listing it.
bool IsLinkOrMissing(IFileSystem& disk, const QString& path) {
  struct statx st {};
  return disk.StatusOf(path, false, st) != 0 || S_ISLNK(st.stx_mode);
}

}  // namespace

// A folder from the command line wins over the stored one. The source kind needs no such choice,
// because the parser starts from the settings mode it is given and changes it only for a
// parameter.
TRestoreControls ControlsFromStart(const TRestoreSettings& s, const TRestoreCommandLine& cmd) {
  TRestoreControls c;
  c.Folder = cmd.Source.isEmpty() ? s.Source : cmd.Source;
  c.Target = s.Target;
  c.SourceKind = cmd.RMode;
  c.Selected = cmd.FileList;
  c.Protected = s.ReadProtected;
  c.ResetArchive = s.ArchiveBit;
  // Three check boxes share the integer Unpack, one bit each; StoreControls puts them together
  // again.
  c.UnpackGz = (s.Unpack & kUnpackGzBit) != 0;
  c.UnpackZip = (s.Unpack & kUnpackZipBit) != 0;
  c.CreationTime = (s.Unpack & kUnpackCreationTimeBit) != 0;
  c.DeltaTime = s.Timespan;
  c.DstIgnore = s.IgnoreDst;
  c.SubDirs = s.SubDirs;
  c.EmptyDirs = s.EmptyDirs;
  c.BakMode = s.BakCopies;
  c.BakSuffix = s.BakSuffix;
  c.BakDate = s.BakDate;
  c.FilterMode = s.FilterMode;
  c.Filter = s.Filter;
  c.RestoreDate = s.RestoreDate;
  c.StepMask = s.SubDirMask;
  c.DriveMask = s.DriveID;
  return c;
}

// The counterpart of ControlsFromStart. The list of selected files belongs to one session and is
// not written back.
void StoreControls(const TRestoreControls& c, TRestoreSettings& s) {
  s.Source = c.Folder;
  s.Target = c.Target;
  s.Mode = c.SourceKind;
  s.ReadProtected = c.Protected;
  s.ArchiveBit = c.ResetArchive;
  // Built from zero, so bits other than these three do not survive a store. A new bit has to be
  // added here and in ControlsFromStart.
  s.Unpack = (c.UnpackGz ? kUnpackGzBit : 0) | (c.UnpackZip ? kUnpackZipBit : 0) |
             (c.CreationTime ? kUnpackCreationTimeBit : 0);
  s.Timespan = c.DeltaTime;
  s.IgnoreDst = c.DstIgnore;
  s.SubDirs = c.SubDirs;
  s.EmptyDirs = c.EmptyDirs;
  s.BakCopies = c.BakMode;
  s.BakSuffix = c.BakSuffix;
  s.BakDate = c.BakDate;
  s.FilterMode = c.FilterMode;
  s.Filter = c.Filter;
  s.RestoreDate = c.RestoreDate;
  s.SubDirMask = c.StepMask;
  s.DriveID = c.DriveMask;
}

// An empty open falls back to OpenWithDesktop, so m_open can be called without a test. The
// callback given to m_clearings captures this, so the controller must stay at its address while
// m_clearings may call it.
TRestoreController::TRestoreController(IRestoreView& view, QString logName, QString tempDir,
                                       std::function<QDateTime()> clock,
                                       std::function<bool(const QString&)> open, IFileSystem& disk)
    : m_view(view),
      m_disk(disk),
      m_logName(std::move(logName)),
      m_tempDir(std::move(tempDir)),
      m_clock(std::move(clock)),
      m_open(open ? std::move(open) : std::function<bool(const QString&)>(OpenWithDesktop)),
      m_clearings([this](const QString&, const QString& dest, int error) {
        // The file was counted as restored; a failing record makes it a failure, as
        // when its attributes are set at once.
        --m_restored;
        HandleResult(static_cast<int>(kFeZip | kFeWarning | kFeAttributes), dest,
                     SysErrorText(WinErrorFromErrno(error)), 0);
      }) {}

// Restores one file to the temporary folder and opens it there. In a plain folder the overwrite
// rule is bypassed by force, and the password is dropped right after the one file. An empty name
// makes sense only for an archive, where OpenZipMember looks for its single member.
bool TRestoreController::OpenSelected(const QString& name) {
  if (m_tempDir.isEmpty()) return false;
  const TZipPath zip = SplitZipPath(Controls.Folder);
  if (!zip.Archive.isEmpty()) return OpenZipMember(zip, name);
  if (name.isEmpty()) return false;
  QString dest, message;
  const int code =
      RestoreFile(JoinPath(Controls.Folder, name), m_tempDir, true, dest, false, message);
  ClearPassword();
  // Codes above 0 are errors with a message; another code that is not 0 ends the call quietly,
  // with nothing to open.
  if (code > 0) m_view.ShowError(message);
  if (code != 0) return false;
  return OpenExtracted(dest);
}

bool TRestoreController::OpenExtracted(const QString& file) {
  if (!ExtFileExists(m_disk, file, false)) {
    m_view.ShowError(SafeFormat(Tr("File\n\"%s\"\nnot found!"), file));
    return false;
  }
  // Only this user may read what is opened from a backup.
  m_disk.SetMode(file, S_IRUSR | S_IWUSR);
  // The mode is narrowed before this call, so the file is already private when another program
  // gets its name.
  if (m_open(file)) return true;
  m_view.ShowError(Tr("File name association not found or invalid!"));
  return false;
}

// Extracts one member of a zip listing to the temporary folder and opens it. A password that was
// accepted stays in the listing, so viewing the next encrypted member does not ask again.
bool TRestoreController::ExtractForView(TZipListing& listing, int entry) {
  if (m_tempDir.isEmpty() || entry < 0 || entry >= listing.List.Count()) return false;
  const TFileTransferInfo& member = listing.List.GetFileTransferInfo(entry);
  // A member's archive is the nearest ftZipName entry above it: with archives at 0 and 5, entry 7
  // walks back to 5. Without one the index reaches -1 and the call is refused.
  int archive = entry;
  while (archive >= 0 && listing.List.GetFileTransferInfo(archive).FType != TFileType::ftZipName)
    --archive;
  // The name is one plain component, so the file lands in the temporary folder itself.
  if (archive < 0 || !member.FromZip || member.FName.isEmpty() || !IsNotDotDir(member.FName))
    return false;
  if (!member.Encrypted) {
    listing.Password.fill(u'\0');
    listing.Password.clear();
  } else if (listing.Password.isEmpty()) {
    QString password;
    const TPasswordAnswer answer =
        m_view.QueryPassword(SafeFormat(Tr("To view encrypted file:\n%s\nrequires a password!"),
                                        ShortenPath(member.FSource, 50)),
                             false, password);
    // An empty password ends the call here, whereas RestoreWithPassword takes it as a wish to keep
    // the file encrypted.
    if (answer != TPasswordAnswer::paOk || password.isEmpty()) return false;
    listing.Password = password;
    password.fill(u'\0');
  }
  // Joined without a separator, so m_tempDir has to end in a slash.
  const QString dest = m_tempDir + member.FName;
  try {
    TZipRead zip(listing.List.GetFileTransferInfo(archive).FSource, listing.Password.toUtf8(),
                 listing.KeyMode, 0x80000, m_disk);
    // Has to come before the extraction, because DirIndex is a position in the directory read
    // here.
    zip.ReadDirectory();
    zip.ExtractToFile(member.DirIndex, dest, false);
  } catch (const EZipError& e) {
    if ((e.ZipError() & kFeKindMask) == kFeDecryption) {
      m_view.ShowError(
          SafeFormat(Tr("The password entered for file:\n%s\nis invalid!"), member.FSource));
      // Wiped so that the next attempt asks again instead of failing with the same password.
      listing.Password.fill(u'\0');
      listing.Password.clear();
      return false;
    }
  }
  return OpenExtracted(dest);
}

TRestoreController::~TRestoreController() { ClearPassword(); }

// Besides the text this drops the decryption built from it and m_havePwd, so the next encrypted
// file asks anew.
void TRestoreController::ClearPassword() {
  // The password's characters are overwritten before its memory is given back.
  m_cryptPwd.fill(u'\0');
  m_cryptPwd.clear();
  m_havePwd = false;
  m_decryption.reset();
}

// An empty password gives no decryption object. RestoreWithPassword never needs one then, since it
// copies the encrypted file as stored.
void TRestoreController::NewDecryption() {
  const QByteArray bytes = m_cryptPwd.toUtf8();
  m_decryption = bytes.isEmpty() ? nullptr
                                 : std::make_unique<TEncryption>(
                                       bytes, CryptModeFromPassword(bytes), kWorkerBuffer);
}

// Weighs the backup's time against the write time of the existing destination, with the user's
// tolerance and daylight saving choice.
bool TRestoreController::CanOverwrite(const QString& dest, qint64 sourceTime) const {
  return OverwriteAllows(Controls.Overwrite, sourceTime, DestWriteTime(m_disk, dest),
                         Controls.DeltaTime, Controls.DstIgnore);
}

// Restores one file chosen by name. The stored form is read first, because unpacking and
// decrypting change the file's name, and the overwrite rule must look at the final name. destName
// is set before that rule is applied, so the caller knows it even when nothing is written.
int TRestoreController::RestoreFile(const QString& source, const QString& destDir, bool force,
                                    QString& destName, bool offerSkip, QString& message) {
  // The file is looked at through the name codec: its name may not be valid UTF-8.
  struct statx st {};
  if (m_disk.StatusOf(source, true, st) != 0) return kRestoreNotWritten;
  const int mask = (Controls.UnpackGz ? kUnpackGzip : 0) | (Controls.UnpackZip ? kUnpackZip : 0);
  const qint64 time = st.stx_mtime.tv_sec;
  const auto size = static_cast<qint64>(st.stx_size);
  const TStoredForm form =
      ReadStoredForm(m_disk, source, source.section(u'/', -1), time, size, mask);
  destName = JoinPath(destDir, form.Name);
  // The time compared is that of the backup file, not one from a header inside it.
  if (!force && !CanOverwrite(destName, time)) return kRestoreNotWritten;
  return RestoreWithPassword(source, destName, form.Compressed, form.ZipCompressed, form.Encrypted,
                             offerSkip, message, size);
}

// Restores one plain backup file and repeats until a password fits or the user skips or cancels.
// An accepted password stays in m_cryptPwd for the following files of the run. The result is 0, an
// error code with message filled, or one of the kRestore codes. listed is set for files found by a
// scan, which share m_stalls over the run.
int TRestoreController::RestoreWithPassword(const QString& source, const QString& dest,
                                            bool compressed, bool zip, bool encrypted,
                                            bool offerSkip, QString& message, qint64 sourceSize,
                                            bool listed) {
  // Without the write-protected option a protected destination stays as it is; with
  // it the worker replaces the file whole.
  if (!Controls.Protected && IsWriteProtected(m_disk, dest)) {
    message = SystemErrorText(kAccessDenied);
    return static_cast<int>(kFeCopy | kFeError | kFeCreate);
  }
  // Held before the worker starts, because options.DestFolder below hands it the held folder.
  if (const std::uint32_t rc = HoldFolder(GetParentDir(dest))) {
    message = SysErrorText(rc);
    return static_cast<int>(kFeCopy | kFeError | kFeCreate);
  }
  QString prompt = Tr("To restore encrypted file:\n%s\nrequires a password!");
  for (;;) {
    QString target = dest;
    if (encrypted && !m_havePwd) {
      QString password;
      const TPasswordAnswer answer =
          m_view.QueryPassword(SafeFormat(prompt, ShortenPath(source, 50)), offerSkip, password);
      if (answer == TPasswordAnswer::paSkip) return kRestoreSkipped;
      if (answer == TPasswordAnswer::paCancel) return kRestoreCancelled;
      m_cryptPwd = password;
      password.fill(u'\0');
      m_havePwd = true;
      NewDecryption();
    }
    // An empty password keeps the file as it is stored, under its stored name.
    const bool decrypt = encrypted && !m_cryptPwd.isEmpty();
    // For "a.txt" this gives "a.txt.gze" for gzip, "a.txt.zip" for zip and "a.txt.enc" for a file
    // that is only encrypted, so the name still tells what the content is.
    if (encrypted && !decrypt)
      target += compressed ? (zip ? QStringLiteral(".zip") : QStringLiteral(".gze"))
                           : QStringLiteral(".enc");
    TRestoreWorkerOptions options;
    options.CreationTime = Controls.CreationTime;
    options.ResetArchiveBit = Controls.ResetArchive;
    options.Buffer = kWorkerBuffer;
    options.SourceSize = sourceSize;
    options.Stalls = listed ? &m_stalls : nullptr;
    options.DestFolder = m_held.Folder();
    TRestoreWorkerHooks hooks;
    hooks.Idle = [this] { m_view.ProcessMessages(); };
    // Gives Stop and Pause the worker to act on while this call is waiting for it.
    hooks.Current = [this](TCopyThread* worker) { m_worker = worker; };
    hooks.Progress = BarEvent();
    // Unpacking is asked for only when the content will be readable: an encrypted file kept as
    // stored must not go through the unpacker.
    const std::uint32_t code =
        RunRestoreWorker(m_disk, source, target, compressed && (decrypt || !encrypted), zip,
                         decrypt ? m_decryption.get() : nullptr, options, hooks, message);
    if (decrypt && (code & kFeKindMask) == kFeDecryption) {
      // Clearing the password resets m_havePwd, which brings the question back. Without that the
      // loop would try the same wrong password forever.
      ClearPassword();
      prompt = Tr("The password entered for\n%s\nis invalid! Please try again!");
      continue;
    }
    // The worker's own text is preferred; the general one for the code fills in when there is
    // none.
    if (message.isEmpty() && code != 0)
      message = FileErrorMessage(code & 0xFFF, QString(), QString());
    return static_cast<int>(code);
  }
}

// Only signals: the running worker or archive is told to cancel and the loops end at their next
// test of m_restoring. Restore and RestoreZip still finish normally after that and write the log.
void TRestoreController::Stop() {
  m_restoring = false;
  if (m_worker && !m_worker->Done()) m_worker->CancelThread();
  if (m_zip) m_zip->Cancel();
}

// Acts on a worker that is running now; without one the request is not remembered.
void TRestoreController::Pause(bool paused) {
  if (m_worker && !m_worker->Done()) m_worker->SetPaused(paused);
}

// Has to run before anything is logged or counted.
void TRestoreController::StartRun() {
  m_log.Start(
      QStringLiteral("KvRestore") +
          (Is64BitProcess() ? QStringLiteral(" - 64-bit (") : QStringLiteral(" - 32-bit (")) +
          VersionText(QString::fromLatin1(kv::kVersionText), 4) + u')',
      m_clock());
  m_errors.clear();
  m_restored = m_considered = m_failures = 0;
  m_cancelled = false;
  m_restoring = true;
  // Mounts and folders may have come or gone since the last run.
  m_stalls = {};
  m_held.Release();
  // A leftover plan would make RestoreDir use the file choice of an earlier run for the same
  // folder.
  m_planned.clear();
  // The total is not known yet; each kind of restore starts the bar again once it has added up its
  // bytes.
  StartBar(0);
}

void TRestoreController::StartBar(qint64 total) {
  m_bar.Start(total);
  // No percentage is -1, so ShowBar passes on the first value even when it is 0.
  m_barShown = -1;
  ShowBar();
}

void TRestoreController::BeginBarFile(qint64 bytes) {
  m_bar.BeginFile(bytes);
  ShowBar();
}

void TRestoreController::EndBarFile() {
  m_bar.EndFile();
  ShowBar();
}

// The view is called only when the whole percentage has changed, since progress may be reported
// far more often than that.
void TRestoreController::ShowBar() {
  const int percent = m_bar.Percent();
  if (percent == m_barShown) return;
  m_barShown = percent;
  m_view.SetProgress(percent);
}

// The event captures this, so a worker or archive that holds it must not outlive the controller.
TFileProgressEvent TRestoreController::BarEvent() {
  return [this](TFileAction, qint64 count, bool) {
    m_bar.Report(count);
    ShowBar();
  };
}

// The log is written last, so that it includes the lines added by the summary and by each early
// return.
void TRestoreController::Restore() {
  StartRun();
  if (Controls.SourceKind == kSourceSelectedFiles)
    RestoreFiles();
  else if (Controls.SourceKind == kSourceSchedule)
    RestoreSched();
  else
    RestoreDirs();
  m_restoring = false;
  if (!m_log.Write(m_logName))
    m_view.ShowError(SafeFormat(Tr("Error writing to \"%s\""), m_logName));
}

// Asks at most one question: a missing folder is offered for creation, an existing one with
// content may need consent. RestoreFiles passes false, so it adds files to a filled folder without
// asking.
bool TRestoreController::CheckTarget(bool askWhenNotEmpty) {
  if (Controls.Target.isEmpty()) {
    m_view.ShowError(Tr("No destination directory given!"));
    return false;
  }
  if (!ExtDirectoryExists(m_disk, Controls.Target, true)) {
    if (!m_view.Confirm(Tr("Destination directory not found - create?"))) return false;
    if (!ExtForceDirectories(m_disk, Controls.Target)) {
      m_view.ShowError(SafeFormat(Tr("Could not create directory \"%s\""), Controls.Target));
      return false;
    }
    return true;
  }
  QList<TFolderItem> items;
  // When the folder cannot be listed no question is asked and the restore goes on; errors then
  // show up file by file.
  if (askWhenNotEmpty && ListFolder(Controls.Target, items) && !items.isEmpty())
    return m_view.Confirm(Tr("Destination directory not empty - start restore anyway?"));
  return true;
}

// Books the outcome of one file in the log, the counters and the error list. total is the number
// of files when it is known, giving a label such as "3 of 10", and 0 otherwise. A code that fits
// none of the three branches is neither logged nor counted.
void TRestoreController::HandleResult(int code, const QString& name, const QString& message,
                                      int total) {
  if (code == kRestoreNotWritten) {
    m_log.Add(kNotWritten + Tr("An existing file was not overwritten"));
  } else if (code > 0) {
    m_log.Add(kFailed + message);
    ++m_failures;
    m_errors.append(Tr("Error restoring file: ") + name);
    m_errors.append(QStringLiteral("   ") + message);
  } else if (code == 0) {
    ++m_restored;
    m_view.SetCountLabel(total > 0 ? SafeFormat(Tr("%u of %u files restored"), m_restored, total)
                                   : FormatCount(Tr("No files restored"), Tr("1 file restored"),
                                                 Tr("%u files restored"), true, m_restored));
  }
}

// For a path inside an archive only the archive file is looked for; whether the inner folder
// exists is not tested.
bool TRestoreController::CheckSource(const TZipPath& zip) {
  if (!zip.Archive.isEmpty()) {
    if (ExtFileExists(m_disk, zip.Archive, true)) return true;
    m_view.ShowError(SafeFormat(Tr("File\n\"%s\"\nnot found!"), zip.Archive));
    return false;
  }
  if (ExtDirectoryExists(m_disk, Controls.Folder, true)) return true;
  m_view.ShowError(SafeFormat(Tr("Directory \"%s\" not found!"), Controls.Folder));
  return false;
}

// Returns false just for a cancelled password question, which ends the caller's loop.
bool TRestoreController::HandleSelected(int code, const QString& name, const QString& message,
                                        int total) {
  if (code == kRestoreCancelled) return false;
  // A single file's failure is shown at once rather than in the list at the end.
  if (code > 0 && total < 2) {
    // This branch leaves m_failures at 0, so Summary then says "0 of 1 files restored" instead of
    // showing an error list.
    m_log.Add(kFailed + message);
    m_view.ShowError(message);
    return true;
  }
  HandleResult(code, name, message, total);
  return true;
}

// The checks run in this order: target, source, selection. A failing one shows its message and
// ends the call before any file is touched.
void TRestoreController::RestoreFiles() {
  if (!CheckTarget(false)) return;
  const TZipPath zip = SplitZipPath(Controls.Folder);
  if (!CheckSource(zip)) return;
  if (Controls.Selected.isEmpty()) {
    m_view.ShowError(Tr("No files selected!"));
    return;
  }
  if (!zip.Archive.isEmpty()) {
    RestoreFilesFromZip(zip);
    Summary();
    return;
  }
  const int total = static_cast<int>(Controls.Selected.size());
  // A first pass adds up the sizes for the bar. A file whose status cannot be read counts 0 bytes
  // but is still tried in the second pass.
  QList<qint64> sizes;
  sizes.reserve(total);
  qint64 bytes = 0;
  for (const QString& name : Controls.Selected) {
    struct statx st {};
    sizes << (m_disk.StatusOf(JoinPath(Controls.Folder, name), true, st) == 0 ? qint64(st.stx_size)
                                                                              : 0);
    bytes += sizes.back();
  }
  StartBar(bytes);
  for (int i = 0; i < total; ++i) {
    if (!m_restoring) break;
    const QString& name = Controls.Selected[i];
    const QString source = JoinPath(Controls.Folder, name);
    BeginBarFile(sizes[i]);
    ++m_considered;
    m_view.SetFileLabel(source);
    m_log.Add(Tr("Restore: ") + source + Tr(" to ") + Controls.Target);
    QString dest, message;
    const int code = RestoreFile(source, Controls.Target, false, dest, false, message);
    if (!HandleSelected(code, source, message, total)) break;
    // Gives the view a chance to call Stop, which the test at the top of the loop then sees.
    m_view.ProcessMessages();
  }
  EndBarFile();
  Summary();
}

// Restores the selected members of one archive. entries refers to the directory inside m_zip,
// which is why the archive is released only at the very end.
void TRestoreController::RestoreFilesFromZip(const TZipPath& zip) {
  if (!OpenPageZip(zip.Archive)) return;
  const int total = static_cast<int>(Controls.Selected.size());
  // Members come back with their folder inside the archive below the destination.
  const auto member = [&zip](const QString& selected) {
    return zip.Inner.isEmpty() ? selected : zip.Inner + u'/' + selected;
  };
  // Looked up by name once: 10^5 selected members must not each walk the directory.
  QHash<QString, int> indexes;
  const std::vector<TZip::TEntry>& entries = m_zip->Directory();
  // Goes backwards so that the first of several equal names wins: with the same name at 9 and 2,
  // the insert for 2 replaces the one for 9. FindZipEntry chooses the same way.
  for (size_t i = entries.size(); i-- > 0;)
    if (!entries[i].Header.IsDir()) indexes.insert(entries[i].Name, static_cast<int>(i));
  qint64 bytes = 0;
  for (const QString& selected : Controls.Selected)
    if (const int index = indexes.value(member(selected), -1); index >= 0)
      bytes += entries[size_t(index)].Header.USize;
  StartBar(bytes);
  for (const QString& selected : Controls.Selected) {
    if (!m_restoring) break;
    const QString name = member(selected);
    const int index = indexes.value(name, -1);
    BeginBarFile(index < 0 ? 0 : entries[size_t(index)].Header.USize);
    ++m_considered;
    m_view.SetFileLabel(name);
    m_log.Add(QStringLiteral("  ->  ") + Tr("Restore: ") + name + Tr(" to ") + Controls.Target);
    QString message;
    // Stays as the result when the overwrite rule refuses the member, since no branch below then
    // changes it.
    int code = kRestoreNotWritten;
    const QString dest = JoinPath(Controls.Target, name);
    if (index < 0) {
      code = static_cast<int>(kFeZip | kFeError | kFeNotFound);
      message = FileErrorMessage(kFeNotFound, QString(), QString());
    } else if (CanOverwrite(dest, DosTimeToUnixTime(static_cast<std::int32_t>(
                                      m_zip->Directory()[size_t(index)].Header.TimeStamp)))) {
      // m_cryptPwd is passed by reference, so a password entered for one member serves the
      // following ones too.
      code = ExtractZipEntry(index, name, dest, false, m_cryptPwd, 0, message);
    }
    if (!HandleSelected(code, name, message, total)) break;
  }
  EndBarFile();
  m_zip.reset();
}

// Opens the archive of the page and reads its directory into m_zip. A failure is logged and shown
// here, so the callers just return.
bool TRestoreController::OpenPageZip(const QString& archive) {
  m_zip.reset();
  m_log.Add(Tr("Restore files from zip archive") + QStringLiteral(": ") + archive);
  try {
    // Kept in a local until the directory has been read: m_zip is either null or an archive whose
    // entries can be used.
    auto zip = std::make_unique<TZipRead>(archive, m_cryptPwd.toUtf8(), 0, kWorkerBuffer, m_disk);
    zip->SetOnProgress(BarEvent());
    zip->ReadDirectory();
    m_zip = std::move(zip);
    return true;
  } catch (const EZipError& e) {
    const QString text =
        e.SysErrorMsg().isEmpty() ? e.Message() : e.Message() + u'\n' + e.SysErrorMsg();
    m_log.Add(kFailed + text);
    m_view.ShowError(text);
  }
  return false;
}

// Compares names exactly, with case, and passes over folder entries. A walk through the directory
// is enough for the single lookup of OpenZipMember.
int TRestoreController::FindZipEntry(const QString& name) const {
  const std::vector<TZip::TEntry>& entries = m_zip->Directory();
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].Header.IsDir() && entries[i].Name == name) return static_cast<int>(i);
  return -1;
}

// Opens one member by name, or the only file of the archive when name is empty. An archive with no
// file or several is not opened; the user is told the number instead.
bool TRestoreController::OpenZipMember(const TZipPath& zip, const QString& name) {
  if (!OpenPageZip(zip.Archive)) return false;
  int index = -1;
  if (name.isEmpty()) {
    // The archive itself: its one member, else how many it holds.
    std::vector<int> files;
    for (size_t i = 0; i < m_zip->Directory().size(); ++i)
      if (!m_zip->Directory()[i].Header.IsDir()) files.push_back(static_cast<int>(i));
    if (files.size() != 1) {
      m_view.ShowInfo(
          zip.Archive + QStringLiteral(": ") +
          FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, qint64(files.size())));
      m_zip.reset();
      return false;
    }
    index = files.front();
  } else {
    index = FindZipEntry(zip.Inner.isEmpty() ? name : zip.Inner + u'/' + name);
  }
  // Only the last component is kept, so "docs/a.txt" lands as "a.txt" in the temporary folder
  // itself. A name that was not found leaves it empty, and the call below is then passed over.
  const QString member =
      index < 0 ? QString() : m_zip->Directory()[size_t(index)].Name.section(u'/', -1);
  QString message;
  const int code =
      member.isEmpty() || member == QStringLiteral("..")
          ? kRestoreNotWritten
          : ExtractZipEntry(index, member, m_tempDir + member, false, m_cryptPwd, 0, message);
  m_zip.reset();
  ClearPassword();
  if (code > 0) m_view.ShowError(message);
  return code == 0 && OpenExtracted(m_tempDir + member);
}

// Ends a run of selected files or folders. The password is cleared here, so it lasts for the whole
// run but no longer.
void TRestoreController::Summary() {
  const QString restored = SafeFormat(Tr("%u of %u files restored"), m_restored, m_considered);
  if (m_failures == 0)
    m_view.ShowInfo(restored);
  else
    m_view.ShowDetails(SafeFormat(Tr("%u files copied"), m_restored) + QStringLiteral(" - ") +
                           SafeFormat(Tr("%u errors"), m_failures),
                       m_errors);
  m_log.Add(restored + QStringLiteral(" (") +
            FormatCount(Tr("No errors"), Tr("1 error"), Tr("%u errors"), true, m_failures) + u')');
  ClearPassword();
}

// The name filter and the day limit of a whole-folder restore.
struct TRestoreController::TDirRules {
  TTextFilter Filter{true, true};
  qint64 DayLimit = 0;  // "Include": files of this instant or later are left out
};

void TRestoreController::SetupDirRules(TDirRules& rules) const {
  rules.Filter.SetRegular((Controls.FilterMode & kFilterRegularBit) != 0);
  // The low three bits of FilterMode hold the mode; a value outside the enumeration turns the
  // filter off.
  rules.Filter.SetMode(
      OrdinalToEnum<TFilterMode>(Controls.FilterMode & 7).value_or(TFilterMode::fmOff));
  try {
    const QString text = Controls.Filter;
    rules.Filter.SetFilter(text == QStringLiteral("*.*") ? QString() : text);
  } catch (const EFilterError&) {
    // The filter keeps its match-all text.
  }
  // With BakDate 14 May the limit is the start of 15 May in local time, so files from any hour of
  // the 14th still count.
  rules.DayLimit = LocalDayStart(Controls.BakDate.addDays(1));
}

// A folder restore goes through the tree twice: PlanDir chooses the files and adds up their bytes,
// then RestoreDir restores from those stored choices. The bar thus knows its total before the
// first file is written.
void TRestoreController::RestoreDirs() {
  const TZipPath zip = SplitZipPath(Controls.Folder);
  if (!CheckSource(zip)) return;
  if (!CheckTarget(true)) return;
  if (!zip.Archive.isEmpty()) {
    RestoreZipDir(zip);
  } else {
    TDirRules rules;
    SetupDirRules(rules);
    m_view.SetFileLabel(Tr("Searching for files"));
    StartBar(PlanDir(rules, Controls.Folder, QString()));
    RestoreDir(rules, Controls.Folder, Controls.Target, QString());
    m_planned.clear();  // what a stopped run did not reach
    EndBarFile();
  }
  // After a stop or a cancelled question the empty folders stay, since files meant for them may
  // not have been restored yet.
  if (!Controls.EmptyDirs && m_restoring && !m_cancelled)
    DeleteEmptyDirs(Controls.Target, QString());
  Summary();
}

// Chooses the files of one folder and gives each the name it will have after the restore. Links
// and folders are never chosen. When subfolders is given, the real subfolders are collected from
// the same listing, which saves reading the folder again. PlanDir, RestoreDir and PreviewDir share
// it, so a preview follows the same rules as the restore.
QList<TRestoreController::TChosen> TRestoreController::ScanDir(const TDirRules& rules,
                                                               const QString& folder,
                                                               QStringList* subfolders) {
  QList<TChosen> chosen;
  QList<TFolderItem> items;
  ListFolder(folder, items);
  const int mask = (Controls.UnpackGz ? kUnpackGzip : 0) | (Controls.UnpackZip ? kUnpackZip : 0);
  for (const TFolderItem& item : items) {
    // m_scanStopped is set only during a preview; a restore is ended by m_restoring.
    if (!m_restoring || (m_scanStopped && m_scanStopped())) break;
    if (subfolders && item.IsDir() && !item.IsLink()) subfolders->append(item.Name);
    if (item.IsDir() || item.IsLink()) continue;
    TChosen c{
        QString(), item.Name,
        ReadStoredForm(m_disk, JoinPath(folder, item.Name), item.Name, item.Time, item.Size, mask)};
    c.Form.Time = item.Time;  // the overwrite rule and the day limit look at the backup file
    c.Name = c.Form.Name;
    c.SourceSize = item.Size;
    // The filter sees the name after unpacking and decrypting, not the stored one.
    if (!rules.Filter.MatchesFilter(c.Name)) continue;
    // Counted before the rules for security copies, so the total in the summary includes copies
    // left out below.
    ++m_considered;
    // The suffix that names this file a security copy; empty for any other file.
    const QString copySuffix = MatchingSecSuffix(Controls.BakSuffix, c.Name, TSecKind::skBackup);
    if (Controls.BakMode == kBakExclude && !copySuffix.isEmpty()) continue;
    // Rebuilds the folder as of a day. With the limit at 15 May, "a.txt" from 20 May is dropped;
    // its security copies from 10 and 12 May both become "a.txt", and the one from the 12th is
    // kept.
    if (Controls.BakMode == kBakInclude) {
      if (c.Form.Time >= rules.DayLimit) continue;
      if (!copySuffix.isEmpty()) c.Name = RemoveSecSuffix(c.Name, copySuffix);
      auto same = std::find_if(chosen.begin(), chosen.end(),
                               [&](const TChosen& o) { return o.Name == c.Name; });
      if (same != chosen.end()) {
        // The newer file takes the place of the older one in the list; with equal times the one
        // found first stays.
        if (c.Form.Time > same->Form.Time) *same = c;
        continue;
      }
    }
    chosen.append(c);
    m_view.ProcessMessages();
  }
  return chosen;
}

// Restores the files of one folder, then its subfolders. rel is the path below both bases, empty
// for the top, so source and destination keep the same shape.
void TRestoreController::RestoreDir(const TDirRules& rules, const QString& sourceBase,
                                    const QString& destBase, const QString& rel) {
  const QString folder = JoinPath(sourceBase, rel);
  const QString destFolder = JoinPath(destBase, rel);
  // A folder that is a link is not followed.
  if (IsLinkOrMissing(m_disk, folder)) return;
  // An error is not reported here: RestoreWithPassword holds the same folder again for each file
  // and returns the error with it.
  HoldFolder(destFolder);
  const auto planned = m_planned.find(folder);
  // A folder missing from the plan, such as one created since the search, is scanned now. The
  // planned list has to be moved out before its entry is erased.
  const QList<TChosen> chosen =
      planned == m_planned.end() ? ScanDir(rules, folder) : std::move(*planned);
  if (planned != m_planned.end()) m_planned.erase(planned);
  for (const TChosen& c : chosen) {
    if (!m_restoring || m_cancelled) return;
    BeginBarFile(c.SourceSize);
    const QString source = JoinPath(folder, c.Source);
    const QString dest = JoinPath(destFolder, c.Name);
    m_log.Add(Tr("Restore: ") + source + Tr(" to ") + Controls.Target);
    if (!CanOverwrite(dest, c.Form.Time)) {
      HandleResult(kRestoreNotWritten, source, QString(), 0);
      continue;
    }
    m_view.SetFileLabel(dest);
    QString message;
    const int code = RestoreWithPassword(source, dest, c.Form.Compressed, c.Form.ZipCompressed,
                                         c.Form.Encrypted, true, message, c.SourceSize, true);
    // The flag, unlike a return value, also ends the calls for the folders above this one.
    if (code == kRestoreCancelled) m_cancelled = true;
    HandleResult(code, source, message, 0);
    // A small file is done before its worker waits once: Pause and Stop are seen here.
    m_view.ProcessMessages();
  }
  if (Controls.SubDirs) RestoreSubDirs(rules, sourceBase, destBase, rel);
}

// Stores the choice for each folder of the tree and returns the bytes of the whole branch. The key
// is the joined path and must be formed as in RestoreDir, or the plan would not be found.
qint64 TRestoreController::PlanDir(const TDirRules& rules, const QString& base,
                                   const QString& rel) {
  const QString folder = JoinPath(base, rel);
  if (IsLinkOrMissing(m_disk, folder) || !m_restoring) return 0;
  QStringList subfolders;
  QList<TChosen> chosen = ScanDir(rules, folder, Controls.SubDirs ? &subfolders : nullptr);
  qint64 bytes = 0;
  for (const TChosen& c : chosen) bytes += std::max<qint64>(0, c.SourceSize);
  // An empty choice is stored as well, so that RestoreDir does not scan the folder a second time.
  m_planned.insert(folder, std::move(chosen));
  for (const QString& name : subfolders)
    bytes += PlanDir(rules, base, rel.isEmpty() ? name : rel + u'/' + name);
  return bytes;
}

// The folder is listed afresh rather than taken from the plan, which holds only files.
void TRestoreController::RestoreSubDirs(const TDirRules& rules, const QString& sourceBase,
                                        const QString& destBase, const QString& rel) {
  QList<TFolderItem> items;
  ListFolder(JoinPath(sourceBase, rel), items);
  for (const TFolderItem& item : items) {
    if (!m_restoring || m_cancelled) return;
    // Links to folders are neither entered nor given times.
    if (!item.IsDir() || item.IsLink()) continue;
    const QString sub = rel.isEmpty() ? item.Name : rel + u'/' + item.Name;
    RestoreDir(rules, sourceBase, destBase, sub);
    // The times are set once the folder's content is restored, because creating files in a folder
    // changes its write time.
    TFileTimestamps ts;
    TFileDescriptor folder;
    // The steps run in this order and the first failure ends the chain. The times are set on the
    // opened folder, not through its path. A failure counts as an error, but the other folders go
    // on.
    if (!ExtGetDirTimestamps(m_disk, JoinPath(sourceBase, sub), false, ts) ||
        OpenRestoredFolder(JoinPath(destBase, sub), folder) != 0 ||
        SetOpenFileTimestamps(m_disk, folder.Get(), ts, false, Controls.CreationTime) != 0) {
      const QString message = FileErrorMessage(kFeTimestamp, QString(), QString());
      m_log.Add(kFailed + message);
      ++m_failures;
      m_errors.append(Tr("Error restoring directory: ") + sub);
      m_errors.append(QStringLiteral("   ") + message);
    }
  }
}

// Works from the deepest folders up, so a folder that holds nothing but empty folders goes as
// well. The result tells the caller whether this folder no longer counts as content.
bool TRestoreController::DeleteEmptyDirs(const QString& base, const QString& sub) {
  const QString folder = JoinPath(base, sub);
  if (IsLinkOrMissing(m_disk, folder)) return true;
  m_view.SetFileLabel(Tr("Delete empty directories"));
  QList<TFolderItem> items;
  ListFolder(folder, items);
  bool content = false;
  for (const TFolderItem& item : items) {
    if (!m_restoring) return false;
    // The recursive call stands before "|| content", so each subfolder is visited even when
    // content is already true. The other way round, empty folders after the first file would be
    // left.
    if (item.IsDir() && !item.IsLink())
      content =
          !DeleteEmptyDirs(base, sub.isEmpty() ? item.Name : sub + u'/' + item.Name) || content;
    else
      content = true;
  }
  // A stop may have cut the search short, so content cannot be relied on for a removal.
  if (!m_restoring) return false;
  // Removed by its name in its folder as reached from the target, a link on the way
  // refused: a folder swapped for a link since it was listed never leads outside.
  return !content && TFolderDeletions(m_disk, base).RemoveFolder(folder) == 0;
}

// Searches the steps of a schedule and restores the files that the scan settles on. The target is
// checked only after the search, so nobody is asked to create a folder when there is nothing to
// restore.
void TRestoreController::RestoreSched() {
  if (!ExtDirectoryExists(m_disk, Controls.Folder, true)) {
    m_view.ShowError(SafeFormat(Tr("Directory \"%s\" not found!"), Controls.Folder));
    return;
  }
  TDirRules rules;
  SetupDirRules(rules);
  m_view.SetFileLabel(Tr("Searching for files"));
  TScheduleScan scan(
      rules.Filter, LocalDayStart(Controls.RestoreDate.addDays(1)), [this] { return !m_restoring; },
      [this] { m_view.ProcessMessages(); });
  scan.ScanSteps(Controls.Folder,
                 Controls.StepMask.isEmpty() ? QStringLiteral("*.*") : Controls.StepMask,
                 Controls.DriveMask);
  const QList<TSchedFile>& files = scan.Files();
  // A stop during the search ends here without the message that no files were found.
  if (!m_restoring) return;
  if (files.isEmpty()) {
    m_view.ShowError(Tr("No matching files for Restore found!"));
    return;
  }
  if (!CheckTarget(true)) return;
  const QString found =
      FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, files.size());
  if (!m_view.Confirm(Tr("Restore files") + u'\n' +
                      SafeFormat(Tr("%s found - start restore?"), found)))
    return;
  qint64 totalBytes = 0, restoredBytes = 0;
  const int total = static_cast<int>(files.size());
  qint64 bytes = 0;
  // The bar runs on stored sizes, while the summary uses the restored sizes that RestoreSchedFile
  // adds up.
  for (const TSchedFile& file : files) bytes += file.Size;
  StartBar(bytes);
  for (const TSchedFile& file : files) {
    if (!m_restoring || m_cancelled) break;
    BeginBarFile(file.Size);
    RestoreSchedFile(file, total, totalBytes, restoredBytes);
    m_view.ProcessMessages();
  }
  EndBarFile();
  SchedSummary(total, totalBytes, restoredBytes);
}

// Restores one file of the schedule's list. totalBytes grows for each file that is tried,
// restoredBytes only on success, so the summary shows how much is lacking.
void TRestoreController::RestoreSchedFile(const TSchedFile& file, int total, qint64& totalBytes,
                                          qint64& restoredBytes) {
  const int mask = (Controls.UnpackGz ? kUnpackGzip : 0) | (Controls.UnpackZip ? kUnpackZip : 0);
  const QString fileName = file.Rel.section(u'/', -1);
  const QString source = file.Source();
  const TStoredForm form = ReadStoredForm(m_disk, source, fileName, file.Time, file.Size, mask);
  // Rel "docs/a.gz" gives the folder "docs", rebuilt below the target; a name without a slash goes
  // to the target itself.
  const QString folder = file.Rel.contains(u'/') ? file.Rel.section(u'/', 0, -2) : QString();
  const QString dest = JoinPath(JoinPath(Controls.Target, folder), form.Name);
  ++m_considered;
  m_view.SetFileLabel(file.Rel);
  m_log.Add(Tr("Restore: ") + file.Rel + Tr(" to ") + Controls.Target);
  const qint64 size = form.Compressed  ? form.USize
                      : form.Encrypted ? std::max<qint64>(0, file.Size - 30)
                                       : file.Size;
  totalBytes += size;
  // A gzip or zip file whose header cannot be read is one failure of its own.
  if (form.Unreadable) {
    const bool zip = form.Name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
    m_errors.append((zip ? Tr("Error reading zip-header: ") : Tr("Error reading gz-header: ")) +
                    source);
    HandleResult(static_cast<int>((zip ? kFeUnzip : kFeGunzip) | kFeError | kFeHeader), source,
                 FileErrorMessage(kFeHeader, QString(), QString()), total);
    return;
  }
  if (!CanOverwrite(dest, file.Time)) {
    HandleResult(kRestoreNotWritten, source, QString(), total);
    return;
  }
  QString message;
  const int code = RestoreWithPassword(source, dest, form.Compressed, form.ZipCompressed,
                                       form.Encrypted, true, message, file.Size, true);
  // The loop in RestoreSched sees the flag before the next file.
  if (code == kRestoreCancelled) m_cancelled = true;
  if (code == 0) restoredBytes += size;
  HandleResult(code, source, message, total);
}

// total is the length of the list, so after a stop the summary still names all files found, not
// just those tried.
void TRestoreController::SchedSummary(int total, qint64 totalBytes, qint64 restoredBytes) {
  if (m_failures == 0)
    m_view.ShowInfo(SafeFormat(Tr("%u of %u files restored (%s of %s)"), m_restored, total,
                               SizeToText(true, restoredBytes), SizeToText(true, totalBytes)));
  else
    m_view.ShowDetails(SafeFormat(Tr("%u of %u files restored"), m_restored, total) +
                           QStringLiteral(" - ") + SafeFormat(Tr("%u errors"), m_failures),
                       m_errors);
  ClearPassword();
}

// Restores the selected entries of a zip listing. An archive's entry comes before its members: it
// makes OpenZip change m_zip, and the members after it are extracted from there until the next
// archive.
void TRestoreController::RestoreZip(TZipListing& listing) {
  StartRun();
  const TFileTransferList& list = listing.List;
  // The same test serves the sum and the loop, so the bar's total matches the files that advance
  // it.
  const auto restored = [](const TFileTransferInfo& e) {
    return e.IsSelected && e.FType == TFileType::ftFile && e.FromZip;
  };
  qint64 bytes = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (restored(list.GetFileTransferInfo(i))) bytes += list.GetFileTransferInfo(i).USize;
  StartBar(bytes);
  for (int i = 0; i < list.Count() && m_restoring && !m_cancelled; ++i) {
    const TFileTransferInfo& e = list.GetFileTransferInfo(i);
    if (e.FType == TFileType::ftZipName) {
      OpenZip(e, listing);
    } else if (e.IsSelected && (e.FType == TFileType::ftDir ||
                                (e.FType == TFileType::ftEmpty && listing.EmptyDirs))) {
      const QString folder = JoinPath(Controls.Target, e.FDest);
      HoldFolder(folder);
    } else if (restored(e)) {
      BeginBarFile(e.USize);
      RestoreZipEntry(e, listing);
    }
    m_view.ProcessMessages();
  }
  EndBarFile();
  // Has to come before the summary: a record that fails takes one file off m_restored and adds a
  // failure through the callback set in the constructor.
  m_clearings.Write();
  m_zip.reset();
  m_restoring = false;
  if (m_failures == 0)
    m_view.ShowInfo(FormatCount(Tr("No files copied"), Tr("1 file copied"), Tr("%u files copied"),
                                true, m_restored));
  else
    m_view.ShowDetails(SafeFormat(Tr("%u files copied"), m_restored) + QStringLiteral(" - ") +
                           SafeFormat(Tr("%u errors"), m_failures),
                       m_errors);
  if (!m_log.Write(m_logName))
    m_view.ShowError(SafeFormat(Tr("Error writing to \"%s\""), m_logName));
}

void TRestoreController::OpenZip(const TFileTransferInfo& entry, const TZipListing& listing) {
  // Released first, so a failed opening leaves no archive and members are never taken from the
  // previous one.
  m_zip.reset();
  m_log.Add(Tr("Restore files from zip archive") + QStringLiteral(": ") + entry.FSource);
  try {
    auto zip = std::make_unique<TZipRead>(entry.FSource, listing.Password.toUtf8(), listing.KeyMode,
                                          0x400000, m_disk);
    // The records of all archives of a listing gather in m_clearings, and RestoreZip writes them
    // after the last one.
    zip->SetDeferredClearings(m_clearings.List());
    zip->SetOnProgress(BarEvent());
    zip->ReadDirectory();
    m_zip = std::move(zip);
  } catch (const EZipError& e) {
    // The members of this archive then fail one by one with "file not found".
    m_log.Add(kFailed + e.Message());
  }
}

// Returns 0 with the folder open in fd, or the first error. Its parent stays held afterwards,
// which RestoreZipDirFolders relies on.
std::uint32_t TRestoreController::OpenRestoredFolder(const QString& folder, TFileDescriptor& fd) {
  if (const std::uint32_t rc = HoldFolder(GetParentDir(folder))) return rc;
  return m_held.OpenSubFolder(folder, fd);
}

std::uint32_t TRestoreController::HoldFolder(const QString& folder) {
  // Within a run the hold is kept from file to file. Outside one, as when a single file is opened,
  // it is dropped so that nothing old is reused.
  if (!m_restoring) m_held.Release();
  // Without a target (a single file restored to a folder of its own) the folder is
  // the top: its own links followed, as the user chose it.
  return m_held.Hold(Controls.Target.isEmpty() ? folder : Controls.Target, folder);
}

// Extracts one member into the folder held by m_held, so the caller has to hold the destination's
// parent first, as ExtractZipEntry does.
int TRestoreController::ExtractIndex(int index, const QString& dest, QString& message) {
  // The archive could not be opened, so each of its members reports "not found".
  if (!m_zip) {
    message = FileErrorMessage(kFeNotFound, QString(), QString());
    return static_cast<int>(kFeZip | kFeError | kFeNotFound);
  }
  m_clearings.BeforeExtract(dest);
  try {
    m_zip->ExtractToFile(index, dest, Controls.ResetArchive, m_held.Folder().get());
  } catch (const EZipError& e) {
    message = e.SysErrorMsg().isEmpty() ? e.Message() : e.SysErrorMsg();
    return static_cast<int>(e.ZipError());
  }
  // Reached only when the extraction did not throw; a failed member leaves before it.
  m_clearings.AfterExtract(QString(), dest);
  return 0;
}

// The zip counterpart of RestoreWithPassword. password goes in and out: a known one is used
// without a question, a new one is left there for the next member, and a wrong one is wiped.
int TRestoreController::ExtractZipEntry(int index, const QString& name, const QString& dest,
                                        bool offerSkip, QString& password, int keyMode,
                                        QString& message) {
  if (!Controls.Protected && IsWriteProtected(m_disk, dest)) {
    message = SystemErrorText(kAccessDenied);
    return static_cast<int>(kFeZip | kFeError | kFeCreate);
  }
  // Without an archive the member counts as not encrypted, and ExtractIndex then returns the
  // error.
  const bool encrypted = m_zip && m_zip->IsEncrypted(index);
  // The traditional zip encryption cannot be read: no password would ever fit.
  if (encrypted && m_zip->Directory()[size_t(index)].Header.CompMethod != kZipMethodAes) {
    message = SafeFormat(Tr("Encryption of \"%s\" not supported"), name);
    return static_cast<int>(kFeZip | kFeError | kFeDecryption);
  }
  QString prompt = Tr("To restore encrypted file:\n%s\nrequires a password!");
  for (;;) {
    if (encrypted && password.isEmpty()) {
      QString answer;
      const TPasswordAnswer reply =
          m_view.QueryPassword(SafeFormat(prompt, ShortenPath(name, 50)), offerSkip, answer);
      if (reply == TPasswordAnswer::paCancel) return kRestoreCancelled;
      // An empty answer skips the member here; there is no keeping it in its stored form, as there
      // is for a plain file.
      if (reply == TPasswordAnswer::paSkip || answer.isEmpty()) return kRestoreSkipped;
      password = answer;
      answer.fill(u'\0');
      // Needed only for a new answer: a password known earlier was given to TZipRead when the
      // archive was opened.
      m_zip->InitEncryption(password.toUtf8(), keyMode);
    }
    if (const std::uint32_t rc = HoldFolder(GetParentDir(dest))) {
      message = SysErrorText(rc);
      return static_cast<int>(kFeZip | kFeError | kFeCreate);
    }
    const int code = ExtractIndex(index, dest, message);
    if (encrypted && (code & kFeKindMask) == kFeDecryption) {
      // An empty password leads back to the question at the top of the loop, this time with the
      // other prompt.
      password.fill(u'\0');
      password.clear();
      prompt = Tr("The password entered for\n%s\nis invalid! Please try again!");
      continue;
    }
    if (code > 0 && message.isEmpty())
      message = FileErrorMessage(code & 0xFFF, QString(), QString());
    return code;
  }
}

// Handles one file of the listing. A cancelled question ends the run through m_cancelled, while a
// skipped member is left without a result of its own.
void TRestoreController::RestoreZipEntry(const TFileTransferInfo& entry, TZipListing& listing) {
  const QString dest = JoinPath(Controls.Target, entry.FDest);
  ++m_considered;
  m_view.SetFileLabel(entry.FSource);
  m_log.Add(QStringLiteral("  ->  ") + Tr("Restore: ") + entry.FSource + Tr(" to ") +
            Controls.Target);
  if (!CanOverwrite(dest, entry.FTimeStamp)) {
    HandleResult(kRestoreNotWritten, entry.FName, QString(), 0);
    return;
  }
  QString message;
  // With no archive open the password handling is passed over, and ExtractIndex supplies the
  // error.
  const int code = m_zip ? ExtractZipEntry(entry.DirIndex, entry.FSource, dest, true,
                                           listing.Password, listing.KeyMode, message)
                         : ExtractIndex(entry.DirIndex, dest, message);
  if (code == kRestoreSkipped) return;
  if (code == kRestoreCancelled) {
    m_cancelled = true;
    return;
  }
  HandleResult(code, entry.FName, message, 0);
}

// Restores the members below a folder of an archive, or all of it, in the order of its directory.
// The name filter applies, but the rules for security copies do not.
void TRestoreController::RestoreZipDir(const TZipPath& zip) {
  if (!OpenPageZip(zip.Archive)) return;
  m_zip->SetDeferredClearings(m_clearings.List());
  TDirRules rules;
  SetupDirRules(rules);
  // The slash keeps neighbours out: "docs/" takes "docs/a" but not "docs2/a".
  const QString prefix = zip.Inner.isEmpty() ? QString() : zip.Inner + u'/';
  const std::vector<TZip::TEntry>& entries = m_zip->Directory();
  const auto taken = [&](const TZip::TEntry& e) {
    return !e.Header.IsDir() && e.Name.startsWith(prefix, Qt::CaseInsensitive) &&
           rules.Filter.MatchesFilter(e.Name.section(u'/', -1));
  };
  qint64 bytes = 0;
  for (const TZip::TEntry& e : entries)
    if (taken(e)) bytes += e.Header.USize;
  StartBar(bytes);
  for (size_t i = 0; i < entries.size() && m_restoring && !m_cancelled; ++i) {
    const TZip::TEntry& e = entries[i];
    if (!taken(e)) continue;
    BeginBarFile(e.Header.USize);
    ++m_considered;
    m_view.SetFileLabel(e.Name);
    m_log.Add(QStringLiteral("  ->  ") + Tr("Restore: ") + e.Name + Tr(" to ") + Controls.Target);
    const QString dest = JoinPath(Controls.Target, e.Name);
    QString message;
    int code = kRestoreNotWritten;
    // Tested before the overwrite rule looks at the disk. Such a member is reported as an error
    // rather than left out silently.
    if (!IsSafeZipEntryName(e.Name)) {
      message = SafeFormat(Tr("Name leaves the destination folder: \"%s\""), e.Name);
      code = static_cast<int>(kFeZip | kFeError | kFeExtract);
    } else if (CanOverwrite(dest,
                            DosTimeToUnixTime(static_cast<std::int32_t>(e.Header.TimeStamp)))) {
      // The key mode comes from the member's own header, not from a listing.
      code = ExtractZipEntry(static_cast<int>(i), e.Name, dest, true, m_cryptPwd, e.Header.EncMode,
                             message);
    }
    if (code == kRestoreCancelled) m_cancelled = true;
    HandleResult(code, zip.Archive + u':' + e.Name, message, 0);
    m_view.ProcessMessages();
  }
  EndBarFile();
  m_clearings.Write();
  // Folders follow the files, because writing files into them would change the times set here.
  // After a stop they are left as they are.
  if (m_restoring && !m_cancelled) RestoreZipDirFolders(zip);
  m_zip.reset();
}

// Creates the folders named by entries of the archive and gives them their times and attributes.
// The name filter is not asked, so folders without a matching file appear too, until RestoreDirs
// removes empty ones if it is told to.
void TRestoreController::RestoreZipDirFolders(const TZipPath& zip) {
  const QString prefix = zip.Inner.isEmpty() ? QString() : zip.Inner + u'/';
  for (const TZip::TEntry& e : m_zip->Directory()) {
    if (!e.Header.IsDir() || !e.Name.startsWith(prefix, Qt::CaseInsensitive) ||
        !IsSafeZipEntryName(e.Name))
      continue;
    const QString folder = RemoveTrailingChar(JoinPath(Controls.Target, e.Name), u'/');
    TFileTimestamps ts;
    // Zip entries carry local time, so it is turned into a local file time first and then into
    // UTC.
    ts.Valid =
        DosTimeToLocalFileTime(static_cast<std::int32_t>(e.Header.TimeStamp), ts.LastWriteTime);
    ts.LastWriteTime = LocalFileTimeToFileTime(ts.LastWriteTime);
    TFileDescriptor opened;
    // Stays 0 when all went well. The chain stops at the first step that fails, so a folder adds
    // one error at most.
    std::uint32_t kind = 0;
    // The first call makes sure of the folder itself; the second moves the hold to its parent,
    // which the attributes call below needs.
    if (HoldFolder(folder) != 0 || OpenRestoredFolder(folder, opened) != 0)
      kind = kFeCreateDir;
    else if (!ts.Valid || SetOpenFileTimestamps(m_disk, opened.Get(), ts, false, false) != 0)
      kind = kFeTimestamp;
    else if (m_disk.SetAttributesInFolder(*m_held.Folder(), folder, e.Header.Attr | 0x10u) != 0)
      kind = kFeAttributes;
    if (kind == 0) continue;
    const QString message = FileErrorMessage(kind, QString(), QString());
    m_log.Add(kFailed + message);
    ++m_failures;
    m_errors.append(Tr("Error restoring directory: ") + zip.Archive + u':' + e.Name);
    m_errors.append(QStringLiteral("   ") + message);
  }
}

namespace {

// The bytes a chosen backup file gives when restored.
qint64 RestoredSize(const TStoredForm& form, qint64 sourceSize) {
  if (form.Compressed) return form.USize;
  return form.Encrypted ? std::max<qint64>(0, sourceSize - 30) : sourceSize;
}

}  // namespace

// Lists what a restore would bring back without writing any of it. Selected files have no preview
// of their own: every kind but the schedule is shown as a whole folder.
TRestorePreview TRestoreController::Preview(const TPreviewHooks& hooks) {
  TRestorePreview preview;
  // ScanDir stops at once when this is false. It also raises m_considered, which StartRun sets
  // back before a real run.
  m_restoring = true;
  m_scanStopped = hooks.Stopped;
  const TZipPath zip = SplitZipPath(Controls.Folder);
  TDirRules rules;
  SetupDirRules(rules);
  if (Controls.SourceKind == kSourceSchedule) {
    PreviewSched(preview, hooks);
  } else if (CheckSource(zip)) {
    if (zip.Archive.isEmpty())
      PreviewDir(rules, Controls.Folder, QString(), preview, hooks);
    else
      PreviewZipDir(rules, zip, preview);
  }
  preview.Cancelled = hooks.Stopped && hooks.Stopped();
  if (!Controls.EmptyDirs) preview.DropEmptyHeadings();
  // Removed again, or a later restore would still ask this preview's hook whether to stop.
  m_scanStopped = nullptr;
  m_restoring = false;
  ClearPassword();
  return preview;
}

// Walks the tree as PlanDir does, but keeps no plan. The heading comes before the files and these
// before the subfolders, so each file stands below its own folder.
void TRestoreController::PreviewDir(const TDirRules& rules, const QString& base, const QString& rel,
                                    TRestorePreview& preview, const TPreviewHooks& hooks) {
  const QString folder = JoinPath(base, rel);
  if (IsLinkOrMissing(m_disk, folder) || (hooks.Stopped && hooks.Stopped())) return;
  if (hooks.Status) hooks.Status(folder, preview.Files);
  QStringList subfolders;
  QList<TChosen> chosen = ScanDir(rules, folder, Controls.SubDirs ? &subfolders : nullptr);
  // As of a day, a folder's files are listed in the order of their times.
  if (Controls.BakMode == kBakInclude)
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const TChosen& a, const TChosen& b) { return a.Form.Time < b.Form.Time; });
  preview.AddHeading(rel);
  for (const TChosen& c : chosen)
    preview.AddFile(c.Name, c.Form.Time, RestoredSize(c.Form, c.SourceSize));
  for (const QString& name : subfolders)
    PreviewDir(rules, base, rel.isEmpty() ? name : rel + u'/' + name, preview, hooks);
}

// Follows the archive's directory in its own order, so a heading appears where its folder entry
// stands. Members with unsafe names are left out here, while RestoreZipDir reports them as errors.
void TRestoreController::PreviewZipDir(const TDirRules& rules, const TZipPath& zip,
                                       TRestorePreview& preview) {
  if (!OpenPageZip(zip.Archive)) return;
  const QString prefix = zip.Inner.isEmpty() ? QString() : zip.Inner + u'/';
  preview.AddHeading(zip.Inner);
  for (const TZip::TEntry& e : m_zip->Directory()) {
    if (!e.Name.startsWith(prefix, Qt::CaseInsensitive) || !IsSafeZipEntryName(e.Name)) continue;
    if (e.Header.IsDir()) {
      QString folder = e.Name;
      while (folder.endsWith(u'/')) folder.chop(1);
      // The start folder already has its heading from above the loop, so its own entry adds none.
      if (folder.compare(zip.Inner, Qt::CaseInsensitive) != 0) preview.AddHeading(folder);
    } else if (rules.Filter.MatchesFilter(e.Name.section(u'/', -1))) {
      preview.AddFile(e.Name.section(u'/', -1),
                      DosTimeToUnixTime(static_cast<std::int32_t>(e.Header.TimeStamp)),
                      e.Header.USize);
    }
  }
  m_zip.reset();
}

// Uses the same scan and limits as RestoreSched, but asks no questions and does not look at the
// target.
void TRestoreController::PreviewSched(TRestorePreview& preview, const TPreviewHooks& hooks) {
  if (LiesInsideZip(Controls.Folder)) {
    m_view.ShowError(Tr("Zip archives are not supported to restore files from schedule!"));
    return;
  }
  if (!ExtDirectoryExists(m_disk, Controls.Folder, true)) {
    m_view.ShowError(SafeFormat(Tr("Directory \"%s\" not found!"), Controls.Folder));
    return;
  }
  TDirRules rules;
  SetupDirRules(rules);
  TScheduleScan scan(
      rules.Filter, LocalDayStart(Controls.RestoreDate.addDays(1)),
      [&hooks] { return hooks.Stopped && hooks.Stopped(); }, [this] { m_view.ProcessMessages(); });
  if (hooks.Status) hooks.Status(Controls.Folder, 0);
  scan.ScanSteps(Controls.Folder,
                 Controls.StepMask.isEmpty() ? QStringLiteral("*.*") : Controls.StepMask,
                 Controls.DriveMask);
  // A search that was stopped lists nothing rather than a partial result.
  if (hooks.Stopped && hooks.Stopped()) return;
  const int mask = (Controls.UnpackGz ? kUnpackGzip : 0) | (Controls.UnpackZip ? kUnpackZip : 0);
  QString lastFolder = QStringLiteral("\n");  // no folder has this name
  for (const TSchedFile& file : scan.Files()) {
    const QString folder = file.Rel.contains(u'/') ? file.Rel.section(u'/', 0, -2) : QString();
    // A heading is added whenever the folder changes from one file to the next, so files of one
    // folder share a heading only while they stand together in the scan's list.
    if (folder != lastFolder) {
      preview.AddHeading(folder);
      lastFolder = folder;
    }
    const TStoredForm form = ReadStoredForm(m_disk, file.Source(), file.Rel.section(u'/', -1),
                                            file.Time, file.Size, mask);
    preview.AddFile(form.Name, file.Time, RestoredSize(form, file.Size));
  }
}
