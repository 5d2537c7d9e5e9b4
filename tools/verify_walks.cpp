/*
 * Compares a backup with its reference files, either as single files or as entries of zip
 * archives. The folder walks follow one relative path through the backup and the reference tree:
 * they list a folder, filter its items, compare what is left and then go into the subfolders.
 * Single files pass through CompareFile and a worker, zip entries through CompareEntry and an
 * archive from OpenArchive. Both share the password and its prompt, so one answer serves later
 * files too. Cancel reaches running work through m_worker and m_zip, which are set only while that
 * work goes on.
 */
#include "tools/verify_walks.h"

#include "engine/backup_file_info.h"
#include "engine/copy_thread.h"
#include "engine/zip_read.h"
#include "foundation/count_texts.h"
#include "foundation/destinations.h"
#include "foundation/file_error.h"
#include "foundation/file_find.h"
#include "foundation/file_time.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "tools/backup_scan.h"
#include "tools/restore_selection.h"
#include "tools/sec_copy_masks.h"
#include "tools/task_file_rules.h"

namespace {

const QString kGroup = QStringLiteral("V");
constexpr int kWaitStepMs = 100;
// Both markers are negative, so they can be taken neither for 0, which means equal, nor for the
// positive error codes that share the Result field.
constexpr int kMissing = -1;
constexpr int kSkipped = -2;
constexpr int kNoPassword = kFeError | kFeDecryption;

// The result ends with a delimiter, so callers append a file name directly: /b with x/y gives
// /b/x/y/, and with an empty rel it gives /b/.
QString FolderOf(const QString& base, const QString& rel) {
  return rel.isEmpty() ? AddPathDelimiter(base) : AddPathDelimiter(AddPathDelimiter(base) + rel);
}

std::uint32_t Buffer() { return static_cast<std::uint32_t>(RestoreBufferSize()); }

// The archives of a folder: files matching name with its extension as ".zip".
QStringList ArchivesIn(const QList<TFolderItem>& items, const QString& name) {
  // The extension is replaced, not appended: KV-*.ZIP becomes the mask KV-*.zip.
  const QString mask = RemoveExt(name) + QStringLiteral(".zip");
  QStringList archives;
  for (const TFolderItem& item : items)
    if (!item.IsDir() && !item.IsLink() && !IsSkippedFile(true, item.Name) &&
        MatchesFileMask(mask, item.Name))
      archives << item.Name;
  return archives;
}

// Without a slash lastIndexOf gives -1, so mid starts at 0 and returns the whole name; for
// docs/a.txt it starts at 5 and returns a.txt.
QString EntryFileName(const QString& name) { return name.mid(name.lastIndexOf(u'/') + 1); }

}  // namespace

TVerifyWalks::TVerifyWalks(const TVerifyTask& task, const TAgeSelection& age, IRunUi& ui,
                           TTaskLog& log, TVerifyCounters& counters, IFileSystem& disk)
    : m_task(task), m_age(age), m_ui(ui), m_log(log), m_counters(counters), m_disk(disk) {
  SetupTaskFilter(m_nameFilter, task.Regular, task.FilterMode, task.Filter);
  QStringList masks;
  for (const QString& m :
       {SecFileMask(task.BakSec, TSecKind::skBackup), SecFileMask(task.SyncSec, TSecKind::skSync)})
    if (!m.isEmpty()) masks << m;
  // An empty mask stands for a kind of security copy that is not left out. With no mask at all the
  // filter keeps its initial state.
  if (!masks.isEmpty()) {
    m_secFilter.SetMode(TFilterMode::fmExclude);
    try {
      m_secFilter.SetFilter(masks.join(u'|'));
    } catch (const EFilterError&) {
      // Masks that the filter does not accept switch it off instead of making the constructor
      // fail.
      m_secFilter.SetMode(TFilterMode::fmOff);
    }
  }
  m_bakDirMask = SecDirMask(task.BakSec);
  m_syncDirMask = SecDirMask(task.SyncSec);
  // The %s is filled in by NeedPassword with the shortened path. A rejected password replaces this
  // text, so every prompt stored here must keep exactly one %s.
  m_prompt = Tr("To verify encrypted file:\n%s\nrequires a password!");
}

TVerifyWalks::~TVerifyWalks() = default;

// The worker is released from its pause before it is cancelled, so that it is not left waiting.
// Both pointers may be null, as they are between two comparisons.
void TVerifyWalks::Cancel() {
  if (m_worker && !m_worker->Done()) {
    m_worker->SetPaused(false);
    m_worker->CancelThread();
  }
  if (m_zip) m_zip->Cancel();
}

void TVerifyWalks::Pause(bool pause) {
  if (m_worker && !m_worker->Done()) m_worker->SetPaused(pause);
}

// The root may itself be a link, since it was given as the place to verify. Below it links are not
// entered, which keeps the recursion inside the tree and free of cycles.
bool TVerifyWalks::EnterFolder(const QString& folder, const QString& rel) const {
  return !Stopped() && (rel.isEmpty() || !ExtIsReparsePoint(m_disk, folder));
}

// Returns names, not paths; the walks join them to their relative path. Leaving out the folders of
// security copies here removes whole subtrees from counting and verifying alike.
QStringList TVerifyWalks::SubFolders(const QString& folder) const {
  QList<TFolderItem> items;
  ListFolder(folder, items);
  QStringList names;
  for (const TFolderItem& item : items) {
    if (!item.IsDir() || item.IsLink()) continue;
    // An empty mask is not matched at all, because it means that this kind is not left out.
    if ((!m_bakDirMask.isEmpty() && MatchesFileMask(m_bakDirMask, item.Name)) ||
        (!m_syncDirMask.isEmpty() && MatchesFileMask(m_syncDirMask, item.Name)))
      continue;
    names << item.Name;
  }
  return names;
}

// The existence test runs only after the path check has succeeded. Either failure is logged and
// adds one error.
bool TVerifyWalks::CheckReferenceFolder(QString& folder, bool quiet) {
  if (CheckDestinationPath(Tr("Verify files"), folder, quiet) &&
      ExtDirectoryExists(m_disk, folder, true))
    return true;
  ReferenceMissing(folder);
  return false;
}

void TVerifyWalks::ReferenceMissing(const QString& folder) {
  m_log.WriteToLog(
      2, QStringLiteral("      => ") + SafeFormat(Tr("Directory \"%s\" not found!"), folder));
  ++m_counters.Errors;
}

// A fixed password is used without asking. On paGo the password is kept for later files, handed to
// zip if there is one, and built into m_decryption for single files. All other answers leave the
// password state as it was, and paStop also stops the whole run.
TVerifyWalks::TPwd TVerifyWalks::NeedPassword(const QString& shown, TZipRead* zip, bool skip) {
  if (!m_task.DefPwd.isEmpty()) {
    m_password = m_task.DefPwd;
  } else {
    QString password;
    const TPwd answer = PasswordAnswer(
        m_ui.QueryRunPassword(Tr("Verify backed-up files"),
                              SafeFormat(m_prompt, ShortenPath(shown, 50)), skip, password));
    if (answer == TPwd::paStop) m_ui.SetStopped(true);
    if (answer != TPwd::paGo) return answer;
    m_password = password;
  }
  m_havePassword = true;
  const QByteArray bytes = m_password.toUtf8();
  if (zip) zip->InitEncryption(bytes, m_keyMode);
  // An empty password gives no decryption object. An older one is replaced here, so no worker that
  // borrows it may still be running.
  m_decryption = bytes.isEmpty()
                     ? nullptr
                     : std::make_unique<TEncryption>(bytes, CryptModeFromPassword(bytes), Buffer());
  return TPwd::paGo;
}

// Decides whether a comparison may run on the calling thread. A large file, or a disk on which
// either path may stall, would block the user interface, so such a pair goes to the worker's own
// thread.
bool TVerifyWalks::ComparesHere(const QString& backup, qint64 size, const QString& ref) const {
  return size <= TCopyThread::kInPlaceCopyLimit && !m_disk.MayStall(backup) &&
         !m_disk.MayStall(ref);
}

// Compares one stored file with its reference and returns 0 for equal, an error code or kSkipped.
// The loop repeats only after a rejected password, with a new worker each time.
TVerifyWalks::TFileResult TVerifyWalks::CompareFile(const QString& backup, const QString& ref,
                                                    bool encrypted, bool compressed, bool zip,
                                                    bool here) {
  for (;;) {
    if (encrypted && !m_havePassword) {
      const TPwd answer = NeedPassword(backup, nullptr);
      if (answer == TPwd::paSkip || answer == TPwd::paStop) return {kSkipped, {}};
      if (answer == TPwd::paNoAnswer) return {kNoPassword, Tr("No password given")};
    }
    m_ui.UpdatePrompt(TSourceSelection::ssFile, QString(), backup, 0);
    auto worker = std::make_unique<TCompareThread>(
        backup, ref, encrypted ? m_decryption.get() : nullptr, compressed, zip, Buffer(),
        QThread::NormalPriority, &m_disk);
    worker->SetOnProgress(
        [this](TFileAction action, qint64 count, bool) { CompareProgress(action, count); });
    m_worker = worker.get();
    // RunHere starts a paused worker on its thread instead.
    const bool ranHere = here && worker->RunHere();
    // Start is called only when here is false. If RunHere returned false, it has already started
    // the thread, and only the waiting below remains.
    if (!here) worker->Start();
    if (!ranHere)
      while (!worker->WaitFor(kWaitStepMs)) m_ui.ProcessMessages();
    // The worker is destroyed when this round of the loop ends, so the pointer used by Cancel and
    // Pause must be cleared first.
    m_worker = nullptr;
    const std::uint32_t code = worker->ErrorCode();
    // Asking again makes sense only for a password that was typed in. A fixed one, or a run that
    // cannot ask, would fail the same way forever, so the code is returned.
    if (encrypted && (code & kFeKindMask) == kFeDecryption && m_task.DefPwd.isEmpty() &&
        m_ui.CanAsk()) {
      m_havePassword = false;
      m_prompt = Tr("The password entered for\n%s\nis invalid! Please try again!");
      continue;
    }
    return {static_cast<int>(code), worker->SysErrorMsg()};
  }
}

void TVerifyWalks::CompareProgress(TFileAction action, qint64 count) {
  // A negative count announces a file of that size; the others are bytes done.
  if (count < 0) {
    m_fileSize = -count;
    m_ui.SetAction(action);
    m_ui.SetStepProgress(0);
    return;
  }
  // After an announced size of 2000, a count of 500 shows 25 percent. The test avoids a division
  // by zero.
  m_ui.SetStepProgress(
      m_fileSize > 0 ? static_cast<int>(qRound64(100.0 * double(count) / double(m_fileSize))) : 0);
}

// Verified counts each file taken up, whatever its result, so the bar also moves on for missing
// and skipped files: 50 of 200 show 25 percent.
void TVerifyWalks::Progress() {
  m_ui.WriteStatus(1, FormatCount(Tr("No files verified"), Tr("1 file verified"),
                                  Tr("%u files verified"), true, m_counters.Verified));
  m_ui.UpdateTotalProgress(TotalFiles > 0 ? qRound(100.0 * m_counters.Verified / TotalFiles) : 0);
  m_ui.ProcessMessages();
}

// Handles equal and skipped files only; the callers send everything else to one of the two failure
// methods.
void TVerifyWalks::Report(const TFileResult& r, const QString& rel, const QString& ref,
                          qint64 size) {
  if (r.Result == 0) {
    m_log.WriteToLog(2, QStringLiteral("      ") + Tr("Verified: ") + rel + QStringLiteral(" (") +
                            SizeToText(false, size) + u')');
    m_log.WriteToLog(3, QStringLiteral("      => ") + Tr("Reference file: ") + ref);
  } else if (r.Result == kSkipped) {
    m_log.WriteToLog(2, QStringLiteral("      ") + Tr("Skipped: ") + rel);
  }
}

// A missing reference is no error here: it is logged and leaves Errors alone, as the caller has
// already added it to NotFound. The code of the first line depends on the stored form, where
// compressed takes precedence over encrypted.
void TVerifyWalks::ReportFileFailure(const TFileResult& r, const QString& rel, const QString& ref,
                                     bool compressed, bool encrypted) {
  if (r.Result == kMissing) {
    const TFileErrorCode code = compressed ? 0x320C : !encrypted ? 0x20C : 0x620C;
    m_log.WriteErrorToLog(6, kGroup, FileErrorMessage(code, rel, QStringLiteral("N")));
    m_log.WriteToLog(2, QStringLiteral("      => ") + Tr("Reference file not found: ") + ref);
    return;
  }
  ++m_counters.Errors;
  const TFileErrorCode code = compressed ? 0x310C : !encrypted ? 0x10C : 0x610C;
  m_log.WriteErrorToLog(1, kGroup, FileErrorMessage(code, rel, QStringLiteral("D")));
  // Only the kind of the error is kept, because the line above already names the file and its
  // stored form.
  const auto kind = static_cast<TFileErrorCode>(r.Result) & kFeKindMask;
  m_log.WriteToLog(2,
                   QStringLiteral("      => ") + FileErrorMessage(kind, QString(), QString()) +
                       (r.Message.isEmpty() ? QString() : QStringLiteral(" (") + r.Message + u')') +
                       QStringLiteral(" - ") + Tr("Reference file: ") + ref);
}

// The counterpart for zip entries. The level of the first line comes from the caller, 6 for
// archives per folder and 1 for a single archive.
void TVerifyWalks::ReportEntryFailure(const TFileResult& r, const QString& rel, const QString& ref,
                                      int lineMode) {
  if (r.Result == kMissing) {
    m_log.WriteErrorToLog(lineMode, kGroup, FileErrorMessage(0x420C, rel, QStringLiteral("N")));
    m_log.WriteToLog(2, QStringLiteral("      => ") + Tr("Reference file not found: ") + ref);
    return;
  }
  ++m_counters.Errors;
  m_log.WriteErrorToLog(lineMode, kGroup,
                        FileErrorMessage(static_cast<TFileErrorCode>(r.Result), rel, QString()),
                        r.Message);
  m_log.WriteToLog(2, QStringLiteral("      => ") + Tr("Difference to reference file: ") + ref +
                          QStringLiteral(" (D)"));
}

// Judges by names and listed times alone, while VerifyFolderFiles uses the form and time that
// ReadStoredForm finds, so the two numbers can differ slightly. A change to the filters belongs in
// both methods.
int TVerifyWalks::CountFolderFiles(const QString& b, const QString& rel) {
  const QString folder = FolderOf(b, rel);
  if (!EnterFolder(folder, rel)) return 0;
  QList<TFolderItem> items;
  ListFolder(folder, items);
  int count = 0;
  for (const TFolderItem& item : items) {
    if (item.IsDir() || item.IsLink() || IsSkippedFile(true, item.Name) || IsLinkMarker(item.Name))
      continue;
    QString name = item.Name;
    const bool unpacked =
        m_task.UnCompress && (IsGzFile(name) || IsGzeFile(name) || IsZipFile(name));
    // The name filter is meant for the original name: a.txt.gz is tested as a.txt when compressed
    // files are examined. With NoDecrypt an .enc file keeps its full name.
    if (unpacked || (IsEncFile(name) && !m_task.NoDecrypt)) name = RemoveExt(name);
    // Security copies are recognised by the name in the backup, so this filter gets item.Name and
    // not the shortened one.
    if (MatchesAgeFilter(m_age, item.Time) && m_nameFilter.MatchesFilter(name) &&
        m_secFilter.MatchesFilter(item.Name))
      ++count;
  }
  for (const QString& sub : SubFolders(folder)) count += CountFolderFiles(b, JoinPath(rel, sub));
  return count;
}

// Verifies the files of one folder and then calls itself for each subfolder. The same rel is added
// to b and r, so a file in /bk/x is compared with the one in x below the reference.
void TVerifyWalks::VerifyFolderFiles(const QString& b, const QString& r, const QString& rel) {
  const QString folder = FolderOf(b, rel);
  const QString refFolder = FolderOf(r, rel);
  if (!EnterFolder(folder, rel)) return;
  m_ui.SetSourceType(TSourceSelection::ssDir);
  QList<TFolderItem> items;
  ListFolder(folder, items);
  for (const TFolderItem& item : items) {
    if (Stopped()) return;
    if (item.IsDir() || item.IsLink() || IsSkippedFile(true, item.Name) || IsLinkMarker(item.Name))
      continue;
    const int unpack = m_task.UnCompress ? 3 : 0;
    TStoredForm form =
        ReadStoredForm(m_disk, folder + item.Name, item.Name, item.Time, item.Size, unpack);
    // Replacing the form clears its other fields, so the .enc file is compared as it is with a
    // reference of the same full name.
    if (IsEncFile(item.Name) && !form.Compressed && m_task.NoDecrypt)
      form = {item.Name, item.Time, item.Size};
    // For a plain file the time from the listing decides the age test; a compressed or encrypted
    // one keeps the time in its stored form.
    if (!form.Compressed && !form.Encrypted) form.Time = item.Time;
    if (!MatchesAgeFilter(m_age, form.Time) || !m_nameFilter.MatchesFilter(form.Name) ||
        !m_secFilter.MatchesFilter(item.Name))
      continue;
    ++m_counters.Verified;
    QString ref = refFolder + form.Name;
    bool refExists = ExtFileExists(m_disk, ref, false);
    // The source file may have been packed already: if the backup holds a.gz and the reference has
    // no a but does have a.gz, the two are compared without unpacking.
    if (!refExists && ExtFileExists(m_disk, refFolder + item.Name, false)) {
      ref = refFolder + item.Name;
      form.Compressed = form.ZipCompressed = false;
      refExists = true;
    }
    const QString relName = JoinPath(rel, item.Name);
    const QString backup = folder + item.Name;
    // This value stays when there is no reference, so the file is reported as missing without
    // asking for a password.
    TFileResult result{kMissing, {}};
    if (refExists)
      result = CompareFile(backup, ref, form.Encrypted, form.Compressed && !form.ZipCompressed,
                           form.ZipCompressed, ComparesHere(backup, item.Size, ref));
    if (result.Result == kMissing || result.Result == kSkipped) ++m_counters.NotFound;
    // A terminated comparison ends this folder without a report. The test for a positive value is
    // needed because the negative markers also have bits set under the mask.
    if ((result.Result & kFeKindMask) == kFeTerminated && result.Result > 0) return;
    if (result.Result == 0 || result.Result == kSkipped)
      Report(result, relName, ref, form.USize);
    else
      ReportFileFailure(result, relName, ref, form.Compressed, form.Encrypted);
    Progress();
  }
  for (const QString& sub : SubFolders(folder)) VerifyFolderFiles(b, r, JoinPath(rel, sub));
}

// Opens the archive and reads its directory; the result is null on failure. Counting passes report
// as false, so a broken archive is logged and counted as an error only when it is verified.
std::unique_ptr<TZipRead> TVerifyWalks::OpenArchive(const QString& path, bool report) {
  for (;;) {
    std::unique_ptr<TZipRead> zip;
    try {
      zip = std::make_unique<TZipRead>(path, m_havePassword ? m_password.toUtf8() : QByteArray(),
                                       m_keyMode, RestoreBufferSize(), m_disk);
      // Set before the directory is read, so that Cancel can interrupt a long one; it is cleared
      // on success and in the handler.
      m_zip = zip.get();
      zip->ReadDirectory([this](int, const QString& s) { m_ui.SetPrompt(s); });
      m_zip = nullptr;
      return zip;
    } catch (const EZipError& e) {
      m_zip = nullptr;
      // Names that do not open with the password in use: ask again unless it is fixed.
      if ((e.ZipError() & kFeKindMask) == kFeDecryption && m_task.DefPwd.isEmpty() &&
          m_ui.CanAsk()) {
        m_havePassword = false;
        m_prompt = Tr("The password entered for\n%s\nis invalid! Please try again!");
        // No archive is passed on, because this one is given up: the next round builds a new one
        // with the new password. Any other answer falls through to the error report.
        if (NeedPassword(path, nullptr, false) == TPwd::paGo) continue;
      }
      if (report) {
        ++m_counters.Errors;
        m_log.WriteErrorToLog(1, kGroup, e.Message(), e.SysErrorMsg());
      }
      return nullptr;
    }
  }
}

// Returns 1 when reading can go on, 0 when it must not, and 3 when the archive does not exist.
// VerifyZipArchive continues only on 1.
int TVerifyWalks::QueryZipPassword(const QString& folder, const QString& name) {
  const QString path = AddPathDelimiter(folder) + name;
  if (!ExtFileExists(m_disk, path, false)) return 3;
  bool encrypted = false;
  try {
    encrypted = IsZipEncrypted(m_disk, path, m_keyMode);
  } catch (const EExtFileStreamError&) {
    return 1;  // reading the archive reports why it cannot be opened
  }
  if (!encrypted || m_havePassword) return 1;
  // The prompt for encrypted file names is needed just once, so the prompt for files is put back
  // right after the question.
  const QString filePrompt = m_prompt;
  m_prompt =
      Tr("The zip archive \"%s\" \nhas encrypted filenames and\nrequires a password to read the "
         "directory!");
  const TPwd answer = NeedPassword(name, nullptr, false);
  m_prompt = filePrompt;
  switch (answer) {
    case TPwd::paGo:
      return 1;
    case TPwd::paSkip:
    case TPwd::paStop:
      return 0;
    case TPwd::paNoAnswer:
      break;
  }
  // Skipping or stopping is the user's choice and ends quietly above; only a question without an
  // answer counts as an error.
  ++m_counters.Errors;
  m_log.WriteErrorToLog(1, kGroup, FileErrorMessage(kFeZip | kNoPassword, path, QString()),
                        Tr("No password given"));
  return 0;
}

// Sums the matching entries of the archives in this folder and its subfolders. An archive that
// cannot be opened adds nothing.
int TVerifyWalks::CountFolderZipEntries(const QString& b, const QString& name, const QString& rel) {
  const QString folder = FolderOf(b, rel);
  if (!EnterFolder(folder, rel)) return 0;
  QList<TFolderItem> items;
  ListFolder(folder, items);
  int count = 0;
  for (const QString& archive : ArchivesIn(items, name)) {
    const std::unique_ptr<TZipRead> zip = OpenArchive(folder + archive, false);
    if (!zip) continue;
    for (const TZip::TEntry& e : zip->Directory())
      if (!e.Header.IsDir() && !IsSkippedFile(true, e.Name) && m_nameFilter.MatchesFilter(e.Name) &&
          MatchesAgeFilter(m_age, DosTimeToUnixTime(static_cast<std::int32_t>(e.Header.TimeStamp))))
        ++count;
  }
  for (const QString& sub : SubFolders(folder))
    count += CountFolderZipEntries(b, name, JoinPath(rel, sub));
  return count;
}

// Compares one entry with ref, asking again after a rejected password as CompareFile does. The
// reference is looked up first, so no password is requested for a file that has nothing to be
// compared with.
TVerifyWalks::TFileResult TVerifyWalks::CompareEntry(TZipRead& zip, int index, const QString& rel,
                                                     const QString& ref, bool encrypted) {
  if (!ExtFileExists(m_disk, ref, false)) return {kMissing, {}};
  for (;;) {
    if (encrypted && !m_havePassword) {
      const TPwd answer = NeedPassword(rel, &zip);
      if (answer == TPwd::paSkip || answer == TPwd::paStop) return {kSkipped, {}};
      if (answer == TPwd::paNoAnswer)
        return {static_cast<int>(kFeZip | kNoPassword), Tr("No password given")};
    }
    m_ui.UpdatePrompt(TSourceSelection::ssFile, QString(), rel,
                      zip.Directory()[size_t(index)].Header.USize);
    try {
      m_zip = &zip;
      // A difference or a read error arrives as an EZipError, so reaching the return below means
      // that the entry equals its reference.
      zip.CompareToFile(index, ref);
      m_zip = nullptr;
      return {0, {}};
    } catch (const EZipError& e) {
      m_zip = nullptr;
      if ((e.ZipError() & kFeKindMask) == kFeDecryption && m_task.DefPwd.isEmpty() &&
          m_ui.CanAsk()) {
        m_havePassword = false;
        m_prompt = Tr("The password entered for\n%s\nis invalid! Please try again!");
        continue;
      }
      return {static_cast<int>(e.ZipError()), e.SysErrorMsg()};
    }
  }
}

void TVerifyWalks::VerifyArchive(const QString& archive, const QString& refFolder,
                                 const QString& rel) {
  const std::unique_ptr<TZipRead> zip = OpenArchive(archive, true);
  if (!zip) return;
  // CompareEntry hands over a password only when it has to ask for one, so a password already
  // known must be set here for its encrypted entries.
  if (m_havePassword) zip->InitEncryption(m_password.toUtf8(), m_keyMode);
  const auto& dir = zip->Directory();
  for (int i = 0; i < int(dir.size()) && !Stopped(); ++i) {
    const TZip::TEntry& e = dir[size_t(i)];
    // Entries of a per-folder archive are the files of its own folder only.
    if (e.Header.IsDir() || e.Name.contains(u'/') || IsSkippedFile(true, e.Name)) continue;
    const qint64 t = DosTimeToUnixTime(static_cast<std::int32_t>(e.Header.TimeStamp));
    if (!MatchesAgeFilter(m_age, t) || !m_nameFilter.MatchesFilter(e.Name)) continue;
    ++m_counters.Verified;
    const QString relName = JoinPath(rel, e.Name);
    const QString ref = refFolder + e.Name;
    // Bit 0 of the general purpose flag marks an encrypted entry in the zip format.
    const TFileResult result = CompareEntry(*zip, i, relName, ref, (e.Header.GpFlag & 1) != 0);
    if (result.Result == kMissing || result.Result == kSkipped) ++m_counters.NotFound;
    if (result.Result > 0 && (result.Result & kFeKindMask) == kFeTerminated) return;
    if (result.Result == 0 || result.Result == kSkipped)
      Report(result, relName, ref, e.Header.USize);
    else
      ReportEntryFailure(result, relName, ref, 6);
    Progress();
  }
}

// Follows the tree like VerifyFolderFiles, but takes the archives matching name in each folder.
// Their entries are compared with the reference folder at the same rel.
void TVerifyWalks::VerifyFolderZips(const QString& b, const QString& name, const QString& r,
                                    const QString& rel) {
  const QString folder = FolderOf(b, rel);
  if (!EnterFolder(folder, rel)) return;
  m_ui.SetSourceType(TSourceSelection::ssDir);
  QList<TFolderItem> items;
  ListFolder(folder, items);
  for (const QString& archive : ArchivesIn(items, name)) {
    if (Stopped()) return;
    VerifyArchive(folder + archive, FolderOf(r, rel), rel);
  }
  for (const QString& sub : SubFolders(folder)) VerifyFolderZips(b, name, r, JoinPath(rel, sub));
}

// Verifies one archive that holds a whole tree: entry names carry their folders and are joined to
// r. The password question comes first, because encrypted names cannot be listed without it.
void TVerifyWalks::VerifyZipArchive(const QString& folder, const QString& name, const QString& r) {
  m_decryption.reset();
  if (QueryZipPassword(folder, name) != 1) return;
  const QString path = AddPathDelimiter(folder) + name;
  const std::unique_ptr<TZipRead> zip = OpenArchive(path, true);
  if (!zip) return;
  if (m_havePassword) zip->InitEncryption(m_password.toUtf8(), m_keyMode);
  const auto& dir = zip->Directory();
  // Each entry that is not a folder counts, before any filter; entries filtered out below never
  // reach Progress.
  TotalFiles = static_cast<int>(std::count_if(
      dir.begin(), dir.end(), [](const TZip::TEntry& e) { return !e.Header.IsDir(); }));
  // The counters belong to the caller and start again here for each archive. Errors from the
  // question or the opening are kept, since those paths have returned by now.
  m_counters = {};
  for (int i = 0; i < int(dir.size()) && !Stopped(); ++i) {
    const TZip::TEntry& e = dir[size_t(i)];
    if (e.Header.IsDir()) continue;
    const qint64 t = DosTimeToUnixTime(static_cast<std::int32_t>(e.Header.TimeStamp));
    // The filter sees only the last part of the path, so *.txt is tested against a.txt for the
    // entry docs/a.txt.
    if (!m_nameFilter.MatchesFilter(EntryFileName(e.Name)) || !MatchesAgeFilter(m_age, t)) continue;
    ++m_counters.Verified;
    // The name comes from the archive and would be joined to r unchanged, so a name that fails
    // this check is logged as an error and never looked up on disk.
    if (!IsSafeZipEntryName(e.Name)) {
      ++m_counters.Errors;
      m_log.WriteErrorToLog(1, kGroup,
                            SafeFormat(Tr("Invalid file name in zip archive: \"%s\""), e.Name));
      continue;
    }
    const QString ref = AddPathDelimiter(r) + e.Name;
    const TFileResult result = CompareEntry(*zip, i, e.Name, ref, (e.Header.GpFlag & 1) != 0);
    if (result.Result == kMissing || result.Result == kSkipped) ++m_counters.NotFound;
    if (result.Result > 0 && (result.Result & kFeKindMask) == kFeTerminated) return;
    if (result.Result == 0 || result.Result == kSkipped)
      Report(result, e.Name, ref, e.Header.USize);
    else
      ReportEntryFailure(result, e.Name, ref, 1);
    Progress();
  }
}
