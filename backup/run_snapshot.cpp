// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The snapshot of the sources: a task that asks for one reads the files of its first
// source folder's volume from a read-only snapshot made when the run starts, so that
// files changing during the backup are stored as they were at one moment. Where no
// snapshot can be made in time the run says so and reads the live files.
#include <QDir>
#include <cstdlib>

#include "backup/backup_run.h"
#include "backup/ftp_destination.h"
#include "foundation/destinations.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/file_name_codec.h"
#include "platform/private_folder.h"

namespace {

const QString kDocumentName = QStringLiteral("VssBackupDoc.xml");
constexpr int kWaitSliceMs = 50;

// A new folder of this run in the user's private temporary folder (mode 0700, never
// shared with another run); empty when none can be made.
QString MakeRunFolder() {
  const QString base = PrivateTempBase();
  if (base.isEmpty() || !MakePrivateFolder(base)) return {};
  QByteArray pattern = EncodeFileName(base + QStringLiteral("korvane-vss-XXXXXX"));
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return DecodeFileName(pattern);
}

}  // namespace

void TBackupRun::StartSnapshot() {
  TBackupTask& t = Task();
  const QString source = t.Dirs.empty() ? QString() : t.Dirs.front()->SPath;
  IRunSnapshots* snapshots = m_services.snapshots;
  m_snapshotDrive = snapshots != nullptr ? snapshots->DriveOf(source) : GetPathRoot(source);
  const QString failed =
      QStringLiteral("  *** ") +
      SafeFormat(Tr("Creating of Volume Shadow Copy for drive %s failed!"), m_snapshotDrive);
  if (snapshots == nullptr) {
    const QString line = failed + QStringLiteral(" (") + Tr("not available") + u')';
    Log().WriteToLog(line);
    AddToMail(line);
    return;
  }
  const QString creating =
      QStringLiteral("  ### ") +
      SafeFormat(Tr("Creating a Volume Shadow Copy for drive %s"), m_snapshotDrive);
  Log().WriteToLog(creating);
  AddToMail(creating);
  Ui().SetDestination(BaseDest);
  Ui().SetActionHint(creating.mid(6));
  Ui().SetStepStyle(2);
  std::unique_ptr<IRunSnapshot> snapshot =
      snapshots->Create(m_snapshotDrive, GetLogFolder(State()) + QStringLiteral("KvVss.log"),
                        State().ProgramSettings.OtherSettings.VssLog,
                        [this](const QString& text) { Ui().SetPrompt(text); });
  snapshot->WriteLineToLog(Tr("Korvane is creating a Volume Shadow Copy: ") + DateTimeText(Now()));
  snapshot->Start();
  // The wait lets the window work; it ends at the latest after the copy time-out.
  const std::uint32_t started = Ticks->TickCount();
  const std::int64_t limit = t.CopyTimeout > 0 ? std::int64_t{t.CopyTimeout} * 1000 : -1;
  bool done = false;
  while (!(done = snapshot->WaitFor(kWaitSliceMs)) &&
         (limit < 0 || std::int64_t{Ticks->TickCount() - started} < limit))
    Ui().ProcessMessages();
  Ui().ProcessMessages();
  Ui().SetStepStyle(0);
  if (done && snapshot->Success()) {
    m_snapshotMapping = m_snapshotDrive + u'=' + snapshot->SnapshotPath();
    const QString created =
        QStringLiteral("  ### ") +
        SafeFormat(Tr("Volume Shadow Copy was created: %s"), snapshot->SnapshotPath());
    Log().WriteToLog(created);
    AddToMail(created);
    const QString folder = MakeRunFolder();
    try {
      if (folder.isEmpty()) throw EFCreateError(kDocumentName, Tr("not available"));
      snapshot->SaveDocument(AddPathDelimiter(folder) + kDocumentName);
      m_snapshotDoc = AddPathDelimiter(folder) + kDocumentName;
    } catch (const std::exception& e) {
      Log().WriteToLog(QStringLiteral("  *** ") + QString::fromLocal8Bit(e.what()));
      if (!folder.isEmpty()) QDir(folder).removeRecursively();
    }
    m_snapshot = std::move(snapshot);
    if (m_services.snapshotTaken) m_services.snapshotTaken(m_snapshot->SnapshotPath());
    return;
  }
  snapshot->WriteLineToLog(QStringLiteral("\r\nSnapshot creation failed"));
  QString line = failed;
  if (!done)
    line += QStringLiteral(" (") + Tr("Timeout") + u')';
  else if (!snapshot->ErrorText().isEmpty())
    line += QStringLiteral(" (") + snapshot->ErrorText() + u')';
  Log().WriteToLog(line);
  AddToMail(line);
  if (!done) snapshots->Abandon(std::move(snapshot));
}

void TBackupRun::SnapshotFolderLine(const QString& resolved) {
  if (!m_snapshot) return;
  if (m_snapshot->OnVolume(resolved)) {
    m_command.ReplSourceDrv = m_snapshotMapping;
    Log().WriteToLog(
        1, QStringLiteral("    [") + ReplaceDriveByMapping(resolved, m_snapshotMapping) + u']');
    return;
  }
  // A folder on another volume is not in the snapshot: it is read live, and said so.
  m_command.ReplSourceDrv.clear();
  Log().WriteToLog(
      1, QStringLiteral("    ") +
             SafeFormat(Tr("Not on the volume of the snapshot, read live: %s"), resolved));
}

void TBackupRun::StoreSnapshotDocument() {
  if (!m_snapshot || m_snapshotDoc.isEmpty() || Task().DestMode == 4 || m_lastDestRoot.isEmpty())
    return;
  if (m_ftp) {
    m_ftp->StoreDocument(m_snapshotDoc, m_lastDestRoot, kDocumentName);
    return;
  }
  if (!QFileInfo(m_lastDestRoot).isDir()) return;
  const QString target = AddPathDelimiter(m_lastDestRoot) + kDocumentName;
  try {
    ExtCopyFile(Disk(), m_snapshotDoc, target, -1, 0x10000);
  } catch (const std::exception& e) {
    Log().WriteErrorToLog(1, QStringLiteral("B"), QString::fromLocal8Bit(e.what()));
  }
}

void TBackupRun::ReleaseSnapshot() {
  if (m_snapshot) {
    m_command.ReplSourceDrv.clear();
    Log().WriteToLog(QStringLiteral("  ### ") +
                     SafeFormat(Tr("Deleting Volume Shadow Copy for drive %s"), m_snapshotDrive));
    try {
      m_snapshot->Release();
    } catch (const std::exception& e) {
      Log().WriteToLog(QStringLiteral("  *** ") + QString::fromLocal8Bit(e.what()));
    }
    m_snapshot.reset();
  }
  if (!m_snapshotDoc.isEmpty()) QDir(QFileInfo(m_snapshotDoc).path()).removeRecursively();
  m_snapshotDoc.clear();
  m_snapshotMapping.clear();
}
