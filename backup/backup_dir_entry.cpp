// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The run's side of the per-folder backup: BackupDirEntry hands each folder to a walk
// of its own (folder_walk.h); what outlives a folder stays here: the progress of the
// whole run and link files.
#include <exception>

#include "backup/backup_run.h"
#include "backup/folder_walk.h"
#include "backup/ftp_destination.h"
#include "foundation/file_error.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/size_text.h"
#include "foundation/whole_file.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"

namespace {

const QString kGroup = QStringLiteral("B");

// The link-file content: byte-order mark, "# Junction", target and kind, CR LF each.
QByteArray LinkFileContent(const QString& target, std::uint32_t kind) {
  return QByteArray("\xEF\xBB\xBF# Junction\r\n") + target.toUtf8() + "\r\n" +
         QByteArray::number(kind) + "\r\n";
}

}  // namespace

void TBackupRun::ShowTotalProgress(int filesDone, std::int64_t bytesDone) {
  ShowTotalProgress(filesDone, bytesDone, filesDone, bytesDone);
}

void TBackupRun::ShowTotalProgress(int filesDone, std::int64_t bytesDone, std::int64_t filesMet,
                                   std::int64_t bytesMet) {
  if (TotalSize <= 0) return;
  // More met than expected: the bar shows a share of the true amount, never a full bar
  // of fewer files than were copied.
  ShowExpectedTotal(filesMet, bytesMet);
  const bool bySize = State().ProgramSettings.ViewSettings.SizeProgress;
  const int percent =
      static_cast<int>(100.0 / static_cast<double>(TotalSize) * (bySize ? bytesDone : filesDone));
  Ui().SetTotalProgress(percent);
  if (m_progressNameOf != Task().LoadedTaskName) {
    m_progressNameOf = Task().LoadedTaskName;
    m_progressName = RemoveExt(GetLastDirName(m_progressNameOf));
  }
  Ui().SetProgressInfo(QString(), m_progressName, percent);
}

void TBackupRun::ShowExpectedTotal(std::int64_t files, std::int64_t bytes) {
  const bool bySize = State().ProgramSettings.ViewSettings.SizeProgress;
  const std::int64_t done = bySize ? bytes : files;
  if (done > TotalSize) {
    TotalSize = done;
    Ui().SetTotalAmount(bySize ? SizeToText(true, TotalSize) : FileCountStr(TotalSize, false));
  }
}

void TBackupRun::ShowElapsedTime() { ShowElapsedTimeAt(Ticks->TickCount()); }

void TBackupRun::ShowElapsedTimeAt(std::uint32_t tick) {
  // The display changes at most once a tick; the time of day is read only then.
  if (m_elapsedShown && tick == m_elapsedTick) return;
  m_elapsedShown = true;
  m_elapsedTick = tick;
  const qint64 elapsed = m_startMSecs ? m_context->NowMSecs() - *m_startMSecs : 0;
  Ui().SetElapsedTime(static_cast<TDateTime>(elapsed) / 86400000.0);
}

void TBackupRun::SetStartTime(const QDateTime& start) {
  StartTime = start;
  m_startMSecs = start.isValid() ? std::optional(start.toMSecsSinceEpoch()) : std::nullopt;
}

void TBackupRun::WriteLinkFile(const QString& linkDest, const QString& target, std::uint32_t kind,
                               TRunCounters& counters) {
  if (m_ftp) {
    m_ftp->WriteFtpLinkFile(linkDest, LinkFileContent(target, kind), counters);
    return;
  }
  if (!CreateDirWithLog(GetParentDir(linkDest), kGroup, true)) return;
  const QString linkFile = ReplaceExt(linkDest, QStringLiteral("kvlink"));
  try {
    WriteFileAtomic(linkFile, LinkFileContent(target, kind));
  } catch (const std::exception&) {
    Log().WriteErrorToLog(1, kGroup, FileErrorMessage(kFeError | kFeCreate, linkFile, QString()));
    ++counters.Errors;
  }
}

void TBackupRun::BackupDirEntry(const TWalkCall& call) { TFolderWalk(*this, call).Run(); }
