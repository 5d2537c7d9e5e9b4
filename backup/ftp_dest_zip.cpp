// One file of TFtpDestination (backup/ftp_destination.h): a zip archive of the run,
// built locally, goes to the server. All its files go up under temporary names (and
// are read back when the task verifies) before the previous archive is touched; then
// the previous one becomes a version or goes with every segment, and the new files
// take their names, so the server always holds one complete archive.
#include <QFileInfo>

#include "backup/ftp_destination.h"
#include "backup/zip_upload_plan.h"
#include "engine/backup_file_info.h"
#include "engine/net/ftp_threads.h"
#include "engine/split_zip.h"
#include "foundation/file_time.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "task/date_texts.h"

namespace {

// Sends the parts of one archive through the copy worker one after another, then turns the
// temporary names into the final ones by a planned list of deletions and renames.
// UploadZipSegments drives both halves, and a single folder listing runs through them: it is read
// after the folder is entered, updated with each upload and deletion, and finally tells the plan
// which files exist. An error before the renaming starts drops the temporary files again; one
// during it leaves them.
const QString kGroup = QStringLiteral("B");
const QString kIndent = QStringLiteral("      ");
constexpr std::uint32_t kNotDeleted = kFeError | kFeDelete;
constexpr std::uint32_t kNotReplaced = kFeError | kFeRenameTemp;

// The code carries flag bits beside the kind of failure, so it is masked before the comparison.
bool IsConnectionLoss(std::uint32_t code) { return (code & kFeKindMask) == kFeFtpClosed; }

// An unreadable archive gives 0 instead of an exception, so the part list can still be built.
int SegmentsOf(IFileSystem& disk, const QString& local) {
  try {
    return GetZipSegmentCount(disk, local);
  } catch (const std::exception&) {
    return 0;  // the upload of the last part reports what is wrong with it
  }
}

}  // namespace

// While a folder change is pending the client still stands in a folder the walk has left, so its
// own current folder would be the wrong answer. Without a client the base folder stands in.
QString TFtpDestination::CurrentFolder() const {
  if (!m_client) return m_baseDir;
  return m_pendingDir.isEmpty() ? m_client->CurrentDir() : m_pendingDir;
}

std::uint32_t TFtpDestination::UploadZipSegments(const QString& local, const QString& dir,
                                                 std::int64_t& size, int& count,
                                                 const QString& name) {
  const std::vector<TZipUploadPart> parts =
      ZipUploadParts(local, SegmentsOf(m_run.Disk(), local), name);
  // Size and count are set before the server is contacted, so the caller has them even when
  // kZipNotReconnected comes back.
  size = GetZipTotalSize(m_run.Disk(), local);
  count = static_cast<int>(parts.size());
  if (!m_client || !m_client->ReConnect(dir, true, true) || !m_client->ChangeToDir(dir))
    return kZipNotReconnected;
  TFtpFolderListing listing;
  listing.Read(*m_client);
  for (const TZipUploadPart& part : parts) {
    m_run.Ui().SetPrompt(part.Final);
    const std::uint32_t code = UploadZipPart(part.Local, dir, part.Temp, listing);
    if (code == 0) continue;
    m_run.Log().WriteErrorToLog(1, kGroup, FileErrorMessage(code, part.Temp, QString()), Detail());
    DropZipParts(parts, listing);
    return code;
  }
  // No DropZipParts after a failure here: the previous archive may already be partly renamed or
  // deleted, and the temporary files then hold the new content.
  return PutZipInPlace(name, parts, listing);
}

std::uint32_t TFtpDestination::UploadZipPart(const QString& local, const QString& dir,
                                             const QString& temp, TFtpFolderListing& listing) {
  const TBackupTask& t = m_run.Task();
  // The buffer is at least 65536 bytes: a task value of 4096 is raised to that, 1048576 is used as
  // it is.
  const auto bufSize = static_cast<std::uint32_t>(std::max(t.TaskBufferSize, 0x10000));
  const auto priority = static_cast<QThread::Priority>(m_run.CopyThreadPriority());
  std::uint32_t code = 0;
  QString message;
  // One more attempt on a new connection after the server closed it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Clears a file left under the temporary name, for instance by the first attempt before its
    // connection broke.
    if (listing.Has(m_client->ListedName(temp))) {
      if (!m_client->DeleteFile(temp, false)) return kNotDeleted;
      listing.Removed(m_client->ListedName(temp));
    }
    auto upload =
        std::make_unique<TWriteFtpThread>(m_client.get(), local, dir, temp, nullptr, TCopyOptions{},
                                          bufSize, priority, &m_run.Disk());
    upload->SetStoreDirect(true);
    code = WaitForFtpWorker(std::move(upload), message);
    // Entered before the verification, so that a failed comparison still lets DropZipParts find
    // and delete the file.
    if (code == 0) listing.Added(m_client->ListedName(temp));
    if (code == 0 && t.Verify) {
      auto compare = std::make_unique<TCompareFtpThread>(m_client.get(), temp, local,
                                                         QFileInfo(local).size(), nullptr, false,
                                                         false, bufSize, priority, &m_run.Disk());
      code = WaitForFtpWorker(std::move(compare), message);
    }
    // Only a lost connection is worth a second attempt; any other error, success, or a second loss
    // ends the loop with the code as it stands.
    if (!IsConnectionLoss(code) || attempt > 0) break;
    m_run.Log().WriteToLog(3, QStringLiteral("   => ") +
                                  Tr("FTP connection broken - try to reconnect") +
                                  QStringLiteral(" (") + m_run.DateTimeText(m_run.Now()) + u')');
    if (!m_client->ReConnect(dir, true, true) || !m_client->ChangeToDir(dir)) break;
    // The listing from before the break may not show what the interrupted upload left behind, and
    // the deletion at the start of the next attempt relies on it.
    listing.Read(*m_client);
  }
  return code;
}

// Deletes only temporary files the listing knows. Without a connection nothing is tried, and they
// stay on the server.
void TFtpDestination::DropZipParts(const std::vector<TZipUploadPart>& parts,
                                   TFtpFolderListing& listing) {
  if (!m_client || !m_client->Connected()) return;
  for (const TZipUploadPart& part : parts)
    if (listing.Has(m_client->ListedName(part.Temp)) && m_client->DeleteFile(part.Temp, false))
      listing.Removed(m_client->ListedName(part.Temp));
}

std::uint32_t TFtpDestination::PutZipInPlace(const QString& name,
                                             const std::vector<TZipUploadPart>& parts,
                                             TFtpFolderListing& listing) {
  const TBackupTask& t = m_run.Task();
  const TSecSettings& sec = t.BakSec;
  TExtFtp& c = *m_client;
  // Versions of the previous archive live in the security folder when the task has one.
  const QString secFolder =
      sec.DirMode != TSecDirMode::sdNone ? sec.DirPrefix + sec.DirSuffix : QString();
  // With MaxHist below 2 no numbered versions are made, even when the task keeps backup files.
  const bool versions = t.BakFiles && sec.MaxHist >= 2;
  QSet<QString> listed = listing.Names();
  TFtpFolderListing secListing;
  // The security folder is entered, and created if need be, only when there is a previous archive
  // to move into it.
  if (versions && !secFolder.isEmpty() && listing.Has(c.ListedName(name))) {
    const QString dir = c.CurrentDir();
    const int entered = c.ChangeToNewDir(secFolder);
    if (entered < 0) {
      m_run.Log().WriteErrorToLog(
          1, kGroup, SafeFormat(Tr("Could not create directory: \"%s\""), secFolder), Detail());
      return kNotReplaced;
    }
    secListing.Read(c);
    // Names from the security folder get its path in front, so that the plan sees both folders as
    // one set of paths relative to the archive's folder.
    for (const QString& n : secListing.Names()) listed.insert(secFolder + u'/' + n);
    // The planned steps use names relative to the archive's folder, so the client must be back
    // there before the first one runs.
    if (!c.ChangeToDir(dir)) return kNotReplaced;
  }
  const QString prefix = secFolder.isEmpty() ? QString() : secFolder + u'/';
  // Date-times count in days: with AgeInWeeks 4 the limit lies 28 days before now.
  const TDateTime limit = QtToDateTime(m_run.Now()) - 7.0 * sec.AgeInWeeks;
  TZipVersioning v{versions, sec.MaxHist,
                   [&](const QString& n, int number) {
                     QString suffix = sec.FileSuffix;
                     // The number is padded to two digits: suffix "v#" with number 3 gives "v03",
                     // with 12 "v12".
                     suffix.replace(u'#', QStringLiteral("%1").arg(number, 2, 10, QChar(u'0')));
                     return prefix + InsertSuffix(n, u'.' + suffix);
                   },
                   [&](const QString& older, int number) {
                     // Age counts only beyond MinHist. With MinHist 3 and AgeInWeeks 4, version 3
                     // passes whatever its date, while version 4 passes only if modified within
                     // the last 28 days. A version missing from the listing does not pass.
                     if (sec.AgeInWeeks <= 0 || number <= sec.MinHist) return true;
                     const TFtpFileInfo* info =
                         secFolder.isEmpty()
                             ? listing.Files().Find(c.ListedName(older))
                             : secListing.Files().Find(c.ListedName(older.mid(prefix.size())));
                     return info && info->FModifiedDate > limit;
                   }};
  c.InvalidateListing();
  // The steps run strictly in the planned order; a step without a target name is a deletion, the
  // others are renames.
  for (const TRemoteZipStep& step : PlanZipReplacement(
           listed, name, parts, v, [&](const QString& n) { return c.ListedName(n); })) {
    const bool done = step.To.isEmpty()
                          ? DeleteRemote(step.From, step.From)
                          : RenameRemote(step.From, step.To, step.From, step.To, 1, true);
    // A failed step marked Replaces ends the work at once, with the steps already done left as
    // they are. Other failures only add to the run's errors, and the new archive still goes into
    // place.
    if (!done && step.Replaces) return kNotReplaced;
    if (!done) ++m_run.Counters().Errors;
  }
  return 0;
}
