/*
 * Walks a restore list in order and puts its entries back at their destinations. The lines depend
 * on those before them: a root line sets the target, an archive line opens the archive, and the
 * file lines after it are extracted from that archive or copied by a worker. Each file's result
 * code is turned into an outcome that feeds the shared counters, the log and the progress window.
 * Links and then the folders' modes and times follow once all files are written, and are left out
 * when the run was stopped.
 */
#include "tools/restore_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/copy_thread.h"
#include "engine/zip_read.h"
#include "foundation/count_texts.h"
#include "foundation/destinations.h"
#include "foundation/disk_times.h"
#include "foundation/file_error.h"
#include "foundation/file_info.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/stream_errors.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "platform/file_mode.h"
#include "platform/file_name_codec.h"
#include "platform/file_properties.h"
#include "platform/file_system.h"
#include "platform/win_error.h"
#include "tools/restore_end.h"
#include "tools/restore_selection.h"
#include "tools/restore_worker.h"

namespace {

const QString kGroup = QStringLiteral("R");
std::uint32_t Buffer() { return static_cast<std::uint32_t>(RestoreBufferSize()); }

// A small file gets a buffer of its size: the full one costs more to set up than the
// file takes to copy.
std::uint32_t BufferFor(const TFileTransferInfo& entry) {
  constexpr qint64 kSmallestBuffer = 0x10000;
  // Both sizes count, since a small packed file may unpack to a large one: 1000 bytes that unpack
  // to 300000 ask for 300000, and a 10-byte file gets 65536. The full buffer size remains the
  // upper limit.
  return static_cast<std::uint32_t>(
      std::min<qint64>(RestoreBufferSize(), std::max({entry.FSize, entry.USize, kSmallestBuffer})));
}

}  // namespace

bool PathExists(IFileSystem& disk, const QString& path) {
  // The link itself is asked about, so one whose target is gone still counts as present.
  return disk.Exists(path, TEntryKind::kAny, false);
}

bool MakeRecordedLink(IFileSystem& disk, const QByteArray& record, const QString& linkPath,
                      TTaskLog& log) {
  const QList<QByteArray> lines = record.split('\n');
  // Trimming removes a carriage return left by the split: a second line "/data/a\r" gives
  // "/data/a". A record of a single line gives an empty target.
  const QByteArray target = lines.size() > 1 ? lines[1].trimmed() : QByteArray();
  const std::uint32_t code =
      target.isEmpty() ? kErrorSuccess : disk.CreateLink(QString::fromUtf8(target), linkPath);
  // Without a target no link is tried and code stays at success, so the empty target has to be
  // tested as well.
  if (target.isEmpty() || code != kErrorSuccess) {
    const QString reason = target.isEmpty() ? Tr("no target") : SysErrorText(code);
    log.WriteErrorToLog(
        1, kGroup, SafeFormat(Tr("Error creating symbolic link: \"%s\" (%s)"), linkPath, reason));
    return false;
  }
  return true;
}

TRestoreFiles::TRestoreFiles(IFileSystem& disk, const TRestoreTask& task, IRunUi& ui, TTaskLog& log,
                             TRestoreCounters& counters, bool linksAllowed)
    : m_disk(disk),
      m_task(task),
      m_ui(ui),
      m_log(log),
      m_counters(counters),
      m_linksAllowed(linksAllowed),
      m_clearings([this](const QString& source, const QString& dest, int error) {
        // The file was counted as processed when it was extracted. LogFailure adds just the
        // warning, where Report would count the file a second time.
        LogFailure(kFeZip | kFeWarning | kFeAttributes, source, dest,
                   SysErrorText(WinErrorFromErrno(error)));
      }) {
  m_prompt = Tr("To restore encrypted file:\n%s\nrequires a password!");
  m_restoredLine = QStringLiteral("      ") + Tr("Restored: ");
  m_skippedLine = QStringLiteral("      ") + Tr("Skipped: ");
}

// Defined here because the header only declares TZipRead, and unique_ptr needs the complete type
// to delete it.
TRestoreFiles::~TRestoreFiles() = default;

void TRestoreFiles::Cancel() {
  if (m_worker && !m_worker->Done()) {
    // A paused worker is set going again first, so that it is not left waiting when the cancel
    // comes.
    m_worker->SetPaused(false);
    m_worker->CancelThread();
  }
  if (m_zip) m_zip->Cancel();
}

void TRestoreFiles::Pause(bool pause) {
  if (m_worker && !m_worker->Done()) m_worker->SetPaused(pause);
}

void TRestoreFiles::RestoreFiles(TFileTransferList& list) {
  m_decryption.reset();
  m_clock.start();
  m_restoredBytes = 0;
  // Only selected files count towards the total, as the progress in RestoreOne is measured in
  // files; folders and links are left out.
  int total = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (list.GetFileType(i) == TFileType::ftFile && list.GetSelected(i)) ++total;
  for (int i = 0; i < list.Count() && !m_ui.Stopped(); ++i) {
    const TFileTransferInfo& e = list.GetFileTransferInfo(i);
    // Root and archive lines are followed whether selected or not, because the selected lines
    // after them rely on m_top and m_zip.
    if (e.FType == TFileType::ftRoot) {
      m_top = e.FDest;
    } else if (e.FType == TFileType::ftZipName) {
      OpenArchive(e.FSource);
    } else if (e.IsSelected && (e.FType == TFileType::ftDir ||
                                (e.FType == TFileType::ftEmpty && m_task.EmptyDirs))) {
      // A folder that cannot be made does not end the run: each file below it asks for the folder
      // again in RestoreOne and reports its own failure.
      if (const std::uint32_t rc = HoldFolder(e.FDest)) {
        ++m_counters.Errors;
        m_log.WriteErrorToLog(1, kGroup,
                              SafeFormat(Tr("Could not create directory: \"%s\""), e.FDest),
                              static_cast<int>(rc));
      }
    } else if (e.IsSelected && e.FType == TFileType::ftFile) {
      RestoreOne(e, total);
    }
    m_ui.ProcessMessages();
  }
  // Done even after a stop, since the members extracted so far are already in place.
  m_clearings.Write();
  m_zip.reset();
  m_held.Release();
  if (m_ui.Stopped()) return;
  // Links come before the folders' finish, because making a link changes the modification time of
  // the folder it is put in.
  MakeLinks(list);
  FinishFolders(list);
}

std::uint32_t TRestoreFiles::HoldFolder(const QString& folder) {
  return m_held.Hold(m_top, folder);
}

void TRestoreFiles::AdoptArchive(std::unique_ptr<TZipRead> zip) { m_adopted = std::move(zip); }

void TRestoreFiles::SetPassword(const QString& password, int keyMode) {
  m_password = password;
  // An empty password here means that none is known, so the first encrypted file still asks. An
  // empty answer in NeedPassword, by contrast, counts as given.
  m_havePassword = !password.isEmpty();
  m_keyMode = keyMode;
}

void TRestoreFiles::OpenArchive(const QString& archive) {
  // The previous archive goes first. Should the new one fail to open, its members then fail in
  // ExtractMember instead of being taken from the wrong archive.
  m_zip.reset();
  if (m_adopted && m_adopted->ZipName() == archive) {
    // Read with the task's password; entries are read with this run's, as an archive
    // opened here would be.
    m_zip = std::move(m_adopted);
    m_zip->InitEncryption(m_password.toUtf8(), m_keyMode);
    m_zip->SetDeferredClearings(m_clearings.List());
    return;
  }
  try {
    m_zip = std::make_unique<TZipRead>(archive, m_password.toUtf8(), m_keyMode, RestoreBufferSize(),
                                       m_disk);
    m_zip->SetDeferredClearings(m_clearings.List());
    m_zip->ReadDirectory();
  } catch (const EZipError& e) {
    // When ReadDirectory throws, m_zip already holds the archive whose directory was not read; it
    // is dropped so that no member is extracted by its index.
    m_zip.reset();
    m_log.WriteErrorToLog(1, kGroup, e.Message(), e.SysErrorMsg());
  }
}

// Gets the password for the encrypted files and prepares both users of it, the open archive and
// m_decryption for separate files. The answer stays in force for later files until one of them
// rejects it.
TPwdAnswer TRestoreFiles::NeedPassword(const QString& source, bool zip) {
  // The task's password is taken without asking. RestoreOne therefore does not retry when it is
  // rejected, as the same password would come back without end.
  if (!m_task.DefPwd.isEmpty()) {
    m_password = m_task.DefPwd;
  } else {
    QString password;
    const TPwdAnswer answer = PasswordAnswer(
        m_ui.QueryRunPassword(Tr("Restore files from backup"),
                              SafeFormat(m_prompt, ShortenPath(source, 50)), true, password));
    if (answer != TPwdAnswer::paGo) return answer;
    m_password = password;
  }
  // Set for an empty answer too, which RestoreOne takes as the choice to keep files in their
  // stored form.
  m_havePassword = true;
  const QByteArray bytes = m_password.toUtf8();
  // Only the archive open now needs this; OpenArchive gives the password to those that follow.
  if (zip && m_zip) m_zip->InitEncryption(bytes, m_keyMode);
  m_decryption = bytes.isEmpty()
                     ? nullptr
                     : std::make_unique<TEncryption>(bytes, CryptModeFromPassword(bytes), Buffer());
  return TPwdAnswer::paGo;
}

std::uint32_t TRestoreFiles::RunWorker(const TFileTransferInfo& entry, const QString& target,
                                       bool compressed, TEncryption* crypt, QString& message) {
  TRestoreWorkerOptions options;
  options.CreationTime = m_task.CreationTime;
  options.CopyPermissions = m_task.CopyPermissions;
  options.CopyAltStreams = m_task.CopyAltStreams;
  options.ResetArchiveBit = m_task.ArchBit;
  options.Buffer = BufferFor(entry);
  options.SourceSize = entry.FSize;
  // The scans list files without links.
  options.Stalls = &m_stalls;
  // The folder that HoldFolder reached just before for this target.
  options.DestFolder = m_held.Folder();
  TRestoreWorkerHooks hooks;
  // Messages are handled while the worker runs, which is how a press of cancel or pause gets
  // through to Cancel and Pause on this same thread.
  hooks.Idle = [this] { m_ui.ProcessMessages(); };
  hooks.Current = [this](TCopyThread* worker) {
    // A null worker clears the pointer, so that Cancel and Pause do not touch one that is gone.
    m_worker = worker;
    if (worker)
      worker->SetOnProgress([this](TFileAction action, qint64, bool) { m_ui.SetAction(action); });
  };
  return RunRestoreWorker(m_disk, entry.FSource, target, compressed, entry.ZipCompressed, crypt,
                          options, hooks, message);
}

std::uint32_t TRestoreFiles::ExtractMember(const TFileTransferInfo& entry, const QString& dest,
                                           QString& message) {
  // Reached when OpenArchive failed: each selected member then reports an open error of its own.
  if (!m_zip) return kFeZip | kFeError | kFeOpen;
  // BeforeExtract and AfterExtract enclose the extraction, and a member that fails returns before
  // AfterExtract, so it is not passed on as extracted.
  m_clearings.BeforeExtract(dest);
  try {
    m_zip->ExtractToFile(entry.DirIndex, dest, m_task.ArchBit, m_held.Folder().get());
  } catch (const EZipError& e) {
    message = e.SysErrorMsg().isEmpty() ? e.Message() : e.SysErrorMsg();
    // The archive's own code is returned unchanged, since RestoreOne reads a rejected password
    // from its low byte.
    return e.ZipError();
  }
  m_clearings.AfterExtract(entry.FSource, dest);
  return 0;
}

// Restores one file, from choosing its final name to counting its result. The loop repeats only
// after a rejected password; every other way leaves it, and nothing is counted for the rejected
// attempt.
void TRestoreFiles::RestoreOne(const TFileTransferInfo& entry, int total) {
  QString dest = entry.FDest;
  bool encrypted = entry.Encrypted;
  bool compressed = entry.Compressed;
  // The file is copied without decryption and gets its ending back, "a.txt" becoming "a.txt.enc".
  // Clearing encrypted also keeps the password question away.
  if (m_task.NoDecrypt && !entry.FromZip && IsEncFile(entry.FSource)) {
    encrypted = false;
    dest += QStringLiteral(".enc");
  }
  for (;;) {
    if (encrypted && !m_havePassword) {
      const TPwdAnswer answer = NeedPassword(entry.FSource, entry.FromZip);
      // A stop ends the run at this file, which stays as it is.
      if (answer == TPwdAnswer::paStop) m_ui.SetStopped(true);
      if (answer == TPwdAnswer::paSkip || answer == TPwdAnswer::paStop) {
        ++m_counters.Skipped;
        m_log.WriteToLog(2, m_skippedLine + dest);
        return;
      }
      if (answer == TPwdAnswer::paNoAnswer) {
        Report(kFeDecrypt | kFeError | kFeDecryption, entry.FSource, dest, Tr("No password given"));
        return;
      }
    }
    // An empty password keeps the file as it is stored.
    const bool decrypt = encrypted && !m_password.isEmpty();
    // Built from dest anew in each round, so that an ending never piles up over repeated attempts.
    QString target = dest;
    if (encrypted && !decrypt && !entry.FromZip) {
      // The ending tells what the stored bytes still are: an encrypted gzip copy of "a.txt"
      // becomes "a.txt.gze". Clearing compressed below makes the worker copy those bytes without
      // unpacking them.
      target += !compressed           ? QStringLiteral(".enc")
                : entry.ZipCompressed ? QStringLiteral(".zip")
                                      : QStringLiteral(".gze");
      compressed = false;
    }
    m_ui.UpdatePrompt(TSourceSelection::ssFile, QString(), entry.FSource, entry.USize);
    QString message;
    // The file's folder as reached from the restore's target: never through a link
    // planted on the way.
    if (const std::uint32_t rc = HoldFolder(GetParentDir(target))) {
      Report(kFeError | kFeCreate, entry.FSource, target, SysErrorText(rc));
      // A break and not a return, so that the progress below still takes in this failed file.
      break;
    }
    std::uint32_t code = 0;
    TEncryption* crypt = decrypt ? m_decryption.get() : nullptr;
    if (entry.FromZip)
      code = ExtractMember(entry, target, message);
    else
      code = RunWorker(entry, target, compressed, crypt, message);
    // Only the low byte names the kind of error; the bits above it hold other parts such as the
    // severity. Asking again needs someone to answer and a password that did not come from the
    // task.
    if ((code & 0xFF) == kFeDecryption && m_task.DefPwd.isEmpty() && m_ui.CanAsk()) {
      m_havePassword = false;
      m_prompt = Tr("The password entered for\n%s\nis invalid! Please try again!");
      continue;
    }
    // Report comes first because ShowFileOutcome shows the counters it updates.
    Report(code, entry.FSource, target, message);
    ShowFileOutcome(code, entry.USize);
    break;
  }
  // With 3 of 8 files processed this gives 38, rounded from 37.5.
  m_ui.UpdateTotalProgress(total > 0 ? qRound(100.0 * m_counters.Processed / total) : 0);
}

void TRestoreFiles::ShowFileOutcome(std::uint32_t code, qint64 size) {
  // A cancelled file leaves the window's texts as they are.
  if ((code & 0xFF) == kFeTerminated) return;
  m_ui.SetPrompt(code == 0              ? Tr("was restored")
                 : (code & 0xFFFF) == 1 ? Tr("was skipped")
                                        : Tr(" - Error on restore!"));
  // Only restored files add to the speed, by the size passed in, which is the entry's USize.
  if (code == 0) m_restoredBytes += size;
  const int restored = m_counters.Processed - m_counters.Errors;
  m_ui.WriteStatus(
      1, RestoredText(restored) +
             (m_counters.Errors > 0
                  ? QStringLiteral(" - ") + FormatCount(QString(), Tr("1 error"), Tr("%u errors"),
                                                        true, m_counters.Errors)
                  : QString()));
  // At least one millisecond, as the speed below divides by it.
  const qint64 ms = std::max<qint64>(1, m_clock.elapsed());
  // The time is passed as a fraction of a day: 90 minutes are 0.0625.
  m_ui.SetElapsedTime(double(ms) / 86400000.0);
  // Multiplying before dividing keeps the precision: 500 bytes in 200 ms give 2500 per second,
  // where dividing first would give 2000.
  m_ui.SetSpeed(SizeToText(true, m_restoredBytes * 1000 / ms) + QStringLiteral("/s"));
}

// Sorts a result code by testing its parts from the most specific on. Zero, skip and cancel have
// to be settled before the severity is looked at, because whatever is left counts as a warning or
// an error.
TFileOutcome RestoreFileOutcome(std::uint32_t code, bool warningsFail) {
  if (code == 0) return TFileOutcome::foRestored;
  if ((code & 0xFFFF) == 1) return TFileOutcome::foSkipped;
  if ((code & 0xFF) == kFeTerminated) return TFileOutcome::foCancelled;
  return (code & kFeSeverityMask) == kFeWarning && !warningsFail ? TFileOutcome::foWarning
                                                                 : TFileOutcome::foError;
}

void TRestoreFiles::Report(std::uint32_t code, const QString& source, const QString& dest,
                           const QString& message) {
  switch (RestoreFileOutcome(code, false)) {
    case TFileOutcome::foRestored:
      ++m_counters.Processed;
      m_log.WriteToLog(2, m_restoredLine + dest);
      return;
    case TFileOutcome::foSkipped:
      ++m_counters.Skipped;
      m_log.WriteToLog(2, m_skippedLine + dest);
      return;
    case TFileOutcome::foCancelled:
      // A cancelled file leaves the destination as it was; the run ends as cancelled.
      return;
    case TFileOutcome::foWarning:
    case TFileOutcome::foError:
      // A file with a warning is in place: it counts as processed but not as an error, and so
      // stays in the number of restored files.
      ++m_counters.Processed;
      LogFailure(code, source, dest, message);
  }
}

void TRestoreFiles::LogFailure(std::uint32_t code, const QString& source, const QString& dest,
                               const QString& message) {
  // Meant for codes of failures: anything not sorted as a warning, even a cancel, would be counted
  // as an error here.
  if (RestoreFileOutcome(code, false) == TFileOutcome::foWarning)
    ++m_counters.Warnings;
  else
    ++m_counters.Errors;
  m_log.WriteErrorToLog(1, kGroup,
                        FileErrorMessage(code & 0xFFF, QString(), QString()) +
                            QStringLiteral(": ") + Tr("Restoring") + u' ' + source +
                            QStringLiteral(" to ") + dest,
                        message);
}

bool TRestoreFiles::RestoreLink(const QString& linkFile, const QString& linkPath) {
  QFile file(linkFile);
  // Nothing is counted here or in MakeRecordedLink; the false result lets MakeLinks count the
  // error.
  if (!file.open(QIODevice::ReadOnly)) {
    m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("File not found: \"%s\""), linkPath));
    return false;
  }
  return MakeRecordedLink(m_disk, file.readAll(), linkPath, m_log);
}

// MakeLinks and FinishFolders run after the main loop, when m_top holds just the last root, so
// each line's own target is worked out again here. Lines before the first root get an empty one.
std::vector<QString> TRestoreFiles::TopsOf(const TFileTransferList& list) {
  std::vector<QString> tops(size_t(list.Count()));
  QString top;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.GetFileType(i) == TFileType::ftRoot) top = list.GetFileTransferInfo(i).FDest;
    tops[size_t(i)] = top;
  }
  return tops;
}

std::uint32_t TRestoreFiles::ReachableFolder(const QString& top, const QString& folder) {
  // The handle is needed only for the test and goes out of scope on return.
  TFolderHandle held;
  return TFolderHandle::OpenBelow(top, folder, held);
}

void TRestoreFiles::MakeLinks(const TFileTransferList& list) {
  const std::vector<QString> tops = TopsOf(list);
  for (int i = 0; i < list.Count(); ++i) {
    if (list.GetFileType(i) != TFileType::ftLink || !list.GetSelected(i) || !m_linksAllowed)
      continue;
    const TFileTransferInfo e = list.GetFileTransferInfo(i);
    // The link file carries one extension more than the link: "/r/cur.ext" makes the link
    // "/r/cur".
    const QString linkPath = RemoveExt(e.FDest);
    ++m_counters.Processed;
    if (PathExists(m_disk, linkPath)) {
      m_log.WriteToLog(2, m_skippedLine + linkPath);
      continue;
    }
    // The link is created by its path and not in a held folder, so the way to it is tested just
    // before, from the target of its own line.
    if (const std::uint32_t rc = ReachableFolder(tops[size_t(i)], GetParentDir(linkPath))) {
      ++m_counters.Errors;
      LogFailure(kFeError | kFeCreate, e.FSource, linkPath, SysErrorText(rc));
      continue;
    }
    if (!RestoreLink(e.FSource, linkPath)) ++m_counters.Errors;
  }
}

void TRestoreFiles::FinishFolders(const TFileTransferList& list) {
  // Deepest first: setting a folder's times after its contents keeps them. Each folder
  // is opened once, reached from its target without following a link, and changed
  // through that descriptor: a folder swapped for a link meanwhile is never changed
  // outside, nor one that is not reached without a link.
  const std::vector<QString> tops = TopsOf(list);
  // Going backwards is deepest first only as long as the list names a folder before its contents.
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (!list.GetSelected(i) || !IsDirEntry(list.GetFileType(i), true)) continue;
    const TFileTransferInfo e = list.GetFileTransferInfo(i);
    // Without a backup folder there is nothing to take a mode or times from; an archive entry
    // carries its own.
    if (!e.FromZip && e.FSource.isEmpty()) continue;
    TFinishedFolder folder;
    if (OpenFinishedFolder(tops[size_t(i)], e.FDest, folder) != 0) continue;
    if (e.FromZip)
      FinishZipFolder(e, folder);
    else
      FinishBackupFolder(e, folder);
  }
}

std::uint32_t TRestoreFiles::OpenFinishedFolder(const QString& top, const QString& path,
                                                TFinishedFolder& folder) {
  // Cleaned on both sides of the comparison, so that "/r/" and "/r" are the same target.
  folder.Path = QDir::cleanPath(path);
  // The target itself is taken as the user named it.
  if (folder.Path == QDir::cleanPath(top))
    return m_disk.Open(folder.Path, TOpenMode::kRead, folder.Fd);
  // Parent stays null for the target itself, which is how FinishBackupFolder tells the two cases
  // apart.
  if (const std::uint32_t rc =
          m_disk.OpenFolderBelow(top, GetParentDir(folder.Path), folder.Parent))
    return rc;
  const QByteArray name = NameInFolder(*folder.Parent, folder.Path);
  if (name.isEmpty()) return kErrorPathNotFound;
  // O_DIRECTORY makes the open fail if something other than a folder has this name now. Reading
  // rights are enough to set mode and times through the descriptor.
  return folder.Parent->OpenFile(name, O_RDONLY | O_DIRECTORY, 0, folder.Fd);
}

void TRestoreFiles::FinishBackupFolder(const TFileTransferInfo& e, const TFinishedFolder& folder) {
  // The folder's attributes as the backup recorded them (none: as it was made).
  if (e.FAttr != 0) {
    const auto attributes = static_cast<std::uint32_t>(e.FAttr);
    // Each step here logs its failure and goes on, so that a folder whose attributes are refused
    // still gets its mode and times.
    const std::uint32_t rc =
        folder.Parent ? m_disk.SetAttributesInFolder(*folder.Parent, folder.Path, attributes)
                      : ExtFileSetAttr(m_disk, folder.Path, attributes, false);
    if (rc != 0)
      m_log.WriteErrorToLog(6, kGroup,
                            SafeFormat(Tr("Error setting attributes of \"%s\""), e.FDest) +
                                QStringLiteral(" (") + FileAttrToStr(attributes) + u')',
                            static_cast<int>(rc));
  }
  // The mode of the backup's folder always (a private folder stays private); its owner
  // and access lists with the task's permissions.
  const int fd = folder.Fd.Get();
  // KeepOpenFolderMode returns an errno value, converted here so that both ways give the same kind
  // of code for the log.
  const std::uint32_t rc = m_task.CopyPermissions
                               ? CopyPermissionsToOpen(e.FSource, fd)
                               : WinErrorFromErrno(KeepOpenFolderMode(e.FSource, fd));
  if (rc != 0)
    m_log.WriteErrorToLog(6, kGroup, SafeFormat(Tr("Error setting permissions of \"%s\""), e.FDest),
                          static_cast<int>(rc));
  TFileTimestamps ts;
  if (ExtGetDirTimestamps(m_disk, e.FSource, true, ts)) SetFolderTimes(e.FDest, fd, ts);
}

void TRestoreFiles::FinishZipFolder(const TFileTransferInfo& e, const TFinishedFolder& folder) {
  // A folder entry of the archive: its Unix mode (upper half of the attributes) and time.
  const auto mode = static_cast<mode_t>(static_cast<std::uint32_t>(e.FAttr) >> 16);
  // Without permission bits the entry records no usable mode, and the folder keeps the one it was
  // made with.
  if ((mode & 07777) != 0)
    if (const int error = KeepModeOfOpenFile(folder.Fd.Get(), mode))
      m_log.WriteErrorToLog(6, kGroup,
                            SafeFormat(Tr("Error setting permissions of \"%s\""), e.FDest),
                            static_cast<int>(WinErrorFromErrno(error)));
  if (e.FTimeStamp <= 0) return;  // an entry without a valid time stamp
  TFileTimestamps ts;
  ts.Valid = true;
  // The entry has a single time, which serves for all three.
  ts.CreationTime = ts.LastAccessTime = ts.LastWriteTime =
      UnixTimeToFileTime(static_cast<std::uint32_t>(e.FTimeStamp));
  SetFolderTimes(e.FDest, folder.Fd.Get(), ts);
}

void TRestoreFiles::SetFolderTimes(const QString& folder, int fd, const TFileTimestamps& ts) {
  // A failure adds a log line but leaves the counters alone, so it does not change how the run
  // ends.
  if (const std::uint32_t rc = SetOpenFileTimestamps(m_disk, fd, ts, false, m_task.CreationTime))
    m_log.WriteErrorToLog(6, kGroup, SafeFormat(Tr("Error setting timestamps of \"%s\""), folder),
                          static_cast<int>(rc));
}
