// TVolumeShadowCopy's listings and maintenance: the writers and their states, and the
// deletion of snapshots. The provider lists and deletes only the suite's own
// snapshots, so nothing here can touch a snapshot that somebody else made.
#include <QDateTime>
#include <algorithm>

#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "platform/child_process.h"
#include "platform/win_error.h"
#include "winsched/volume_shadow_copy.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDeleteError = QStringLiteral("Error while deleting shadow copies ...");

// The volume is a parameter of its own because DeleteOldestSnapshot passes the name it searched
// for. The attributes print as eight hex digits: 0x09 gives "$00000009".
QString DeletingLine(const TSnapshotProps& p, const QString& volume) {
  return SafeFormat(
      QStringLiteral("- Deleting shadow copy \"%s\" on %s from provider \"%s\" [$%.8x] ..."),
      p.SnapshotId, volume, p.ProviderId, p.Attributes);
}

}  // namespace

// Prints what WriterList already holds and asks the provider for nothing, so the list must have
// been filled before. Excluded files are only counted, while components are listed by path.
void TVolumeShadowCopy::ListWriterMetadata() {
  WriteLineToLog(QStringLiteral("Listing writer metadata ..."));
  for (const auto& w : WriterList) {
    WriteLineToLog(kCrLf + SafeFormat(QStringLiteral("* WRITER \"%s\""), w->WriterName));
    WriteLineToLog(SafeFormat(QStringLiteral("    - WriterId   = %s"), w->WriterId));
    WriteLineToLog(SafeFormat(QStringLiteral("    - InstanceId = %s"), w->InstanceId));
    WriteLineToLog(SafeFormat(QStringLiteral("    - Excluded files (%u):"),
                              static_cast<unsigned>(w->ExcludedFiles.size())));
    for (const auto& c : w->Components)
      WriteLineToLog(
          SafeFormat(QStringLiteral("    - Component: \"%s:%s\""), w->WriterName, c->FullPath));
  }
}

// Unlike the metadata listing, this asks the provider anew on each call. A provider that keeps the
// interface's default reports no writers, and the log then shows a count of 0.
void TVolumeShadowCopy::ListWriterStatus() {
  WriteLineToLog(QStringLiteral("Listing writer status ..."));
  std::vector<TWriterStatusInfo> status;
  Check(m_provider->GatherWriterStatus(status), QString());
  WriteLineToLog(SafeFormat(QStringLiteral("- Number of writers that responded: %u"),
                            static_cast<unsigned>(status.size())));
  // The failure code is cast to unsigned so that a negative HRESULT prints as its eight hex
  // digits.
  for (const TWriterStatusInfo& s : status)
    WriteLineToLog(
        kCrLf + SafeFormat(QStringLiteral("* WRITER \"%s\""), s.WriterName) + kCrLf +
        SafeFormat(QStringLiteral("   - Status: %d (%s)"), s.State, GetWriterStateText(s.State)) +
        kCrLf +
        SafeFormat(QStringLiteral("   - Writer Failure code: $%.8x (%s)"),
                   static_cast<std::uint32_t>(s.FailureCode), VssErrorText(s.FailureCode)) +
        kCrLf + SafeFormat(QStringLiteral("   - Writer ID: %s"), s.WriterId) + kCrLf +
        SafeFormat(QStringLiteral("   - Instance ID: %s"), s.InstanceId));
}

// The provider has no lookup by id, so the whole list is fetched and searched.
void TVolumeShadowCopy::GetSnapshotProperties(const QString& snapshotId) {
  WriteLineToLog(SafeFormat(QStringLiteral("- Properties of shadow copy \"%s\" ..."), snapshotId));
  std::vector<TSnapshotProps> list;
  HRESULT hr = m_provider->Query(list);
  const auto found = std::find_if(list.begin(), list.end(), [&](const TSnapshotProps& p) {
    return p.SnapshotId.compare(snapshotId, Qt::CaseInsensitive) == 0;
  });
  // An empty system gives kHrSFalse, which is not negative, so it ends up here as "not found" too.
  // Testing hr first keeps a real query error from being overwritten.
  if (hr >= 0 && found == list.end()) hr = kHrObjectNotFound;
  if (hr < 0) {
    WriteLineToLog(QStringLiteral("Error while retrieving properties of shadow copy ..."));
    // Check must not return for a negative hr: found may be the end of the list, and it is
    // dereferenced below.
    Check(hr,
          QStringLiteral(
              "TVolumeShadowCopy.etSnapshotProperties:VssBackupComponents.GetSnapshotProperties"));
  }
  PrintSnapshotProperties(*found);
}

void TVolumeShadowCopy::DeleteSnapshots(const QString& id, bool wholeSet, const QString& callName) {
  std::vector<TSnapshotProps> list;
  m_provider->Query(list);
  // Starting with "not found" makes an id that matches nothing a failure rather than a silent
  // success.
  HRESULT hr = kHrObjectNotFound;
  for (const TSnapshotProps& p : list) {
    // With wholeSet several snapshots can share the id, so the loop goes on after a match.
    if ((wholeSet ? p.SnapshotSetId : p.SnapshotId).compare(id, Qt::CaseInsensitive) != 0) continue;
    hr = m_provider->DeleteSnapshot(p.SnapshotId);
    // Stopping here keeps the failing code in hr, which a later success would overwrite. Snapshots
    // of the set deleted before this one stay deleted.
    if (hr < 0) break;
  }
  if (hr < 0) {
    WriteLineToLog(kDeleteError);
    WriteLineToLog(QStringLiteral("- Last shadow copy that could not be deleted: \"") + id + u'"');
  }
  Check(hr, callName);
}

void TVolumeShadowCopy::DeleteAllSnapshots() {
  std::vector<TSnapshotProps> list;
  const HRESULT hr = m_provider->Query(list);
  Check(hr, QStringLiteral("TVolumeShadowCopy.DeleteAllSnapshots:VssBackupComponents.Query"));
  // kHrSFalse is a success code, so Check lets it pass and the empty system needs a test of its
  // own.
  if (hr == kHrSFalse) {
    WriteLineToLog(kCrLf + QStringLiteral("There are no shadow copies on the system") + kCrLf);
    return;
  }
  // Each result is checked before the next snapshot is tried. The id is logged ahead of Check, so
  // it reaches the log even when Check does not return.
  for (const TSnapshotProps& p : list) {
    WriteLineToLog(DeletingLine(p, p.OriginalVolumeName));
    const HRESULT deleted = m_provider->DeleteSnapshot(p.SnapshotId);
    if (deleted < 0) {
      WriteLineToLog(kDeleteError);
      WriteLineToLog(QStringLiteral("- Last shadow copy that could not be deleted: \"") +
                     p.SnapshotId + u'"');
    }
    Check(deleted, QStringLiteral(
                       "TVolumeShadowCopy.DeleteAllSnapshots:VssBackupComponents.DeleteSnapshots"));
  }
}

void TVolumeShadowCopy::DeleteSnapshotSet(const QString& snapshotSetId) {
  WriteLineToLog(
      SafeFormat(QStringLiteral("- Deleting shadow copy set \"%s\" ..."), snapshotSetId));
  DeleteSnapshots(
      snapshotSetId, true,
      QStringLiteral("TVolumeShadowCopy.DeleteSnapshotSet:VssBackupComponents.DeleteSnapshots"));
}

void TVolumeShadowCopy::DeleteSnapshot(const QString& snapshotId) {
  WriteLineToLog(SafeFormat(QStringLiteral("- Deleting shadow copy \"%s\" ..."), snapshotId));
  DeleteSnapshots(
      snapshotId, false,
      QStringLiteral("TVolumeShadowCopy.DeleteSnapshotSet:VssBackupComponents.DeleteSnapshots"));
}

void TVolumeShadowCopy::DeleteOldestSnapshot(const QString& volumeOrPath) {
  QString target = GetVolumeNameOfPath(volumeOrPath);
  // A text that resolves to no volume is taken to be a volume name already, so callers may pass
  // either form.
  if (target.isEmpty()) target = volumeOrPath;
  std::vector<TSnapshotProps> list;
  const HRESULT hr = m_provider->Query(list);
  Check(hr, QStringLiteral("TVolumeShadowCopy.DeleteOldestSnapshot:VssBackupComponents.Query"));
  // Points into list, which must stay unchanged until the last use below.
  const TSnapshotProps* oldest = nullptr;
  // The null test accepts the first match; after that only a strictly earlier time replaces it. Of
  // snapshots made at 10:00, 09:00 and 09:00, the second is chosen.
  for (const TSnapshotProps& p : list)
    if (p.OriginalVolumeName.compare(target, Qt::CaseInsensitive) == 0 &&
        (oldest == nullptr || p.CreationTime < oldest->CreationTime))
      oldest = &p;
  if (oldest == nullptr) {
    WriteLineToLog(kCrLf + QStringLiteral("There are no shadow copies on the system") + kCrLf);
    return;
  }
  WriteLineToLog(DeletingLine(*oldest, target));
  const HRESULT deleted = m_provider->DeleteSnapshot(oldest->SnapshotId);
  if (deleted < 0) {
    WriteLineToLog(kDeleteError);
    WriteLineToLog(QStringLiteral("- Last shadow copy that could not be deleted: \"") +
                   oldest->SnapshotId + u'"');
  }
  Check(deleted,
        QStringLiteral("TVolumeShadowCopy.DeleteAllSnapshots:VssBackupComponents.DeleteSnapshots"));
}

// Runs a command and waits for it to end. A failed start and a non-zero result both throw, after
// the details and the closing dashes have been logged.
void TVolumeShadowCopy::ExecuteCommand(const QString& command, const QStringList& params) {
  const QString dashes(53, u'-');
  const QString shown = u'"' + command + QStringLiteral("\" ") + params.join(u' ');
  WriteLineToLog(dashes);
  WriteLineToLog(
      SafeFormat(QStringLiteral("- Executing command \"%s %s\" ..."), command, params.join(u' ')));
  TStartStep step{};
  int error = 0;
  std::unique_ptr<TChildProcess> child =
      TChildProcess::Start(ChildSpecOf(command, params, TChildOutput::kInherit), step, error);
  if (!child) {
    // The start reports an errno value; it is translated first because the log lines and the
    // exception text use Win32 codes.
    const std::uint32_t code = WinErrorFromErrno(error);
    WriteLineToLog(kCrLf + SafeFormat(QStringLiteral("ERROR : Win32 call \"%s\" failed."),
                                      QStringLiteral("CreateProcess(") + shown + u')'));
    WriteLineToLog(SafeFormat(QStringLiteral(" - GetLastError = %d"), code));
    WriteLineToLog(SafeFormat(QStringLiteral(" - Error text: %s"), SystemErrorText(code)));
    WriteLineToLog(dashes);
    throw std::runtime_error(SystemErrorText(code).toStdString());
  }
  child->waitFor(-1);
  WriteLineToLog(QStringLiteral("- Command completed."));
  // A child ended by a signal has no exit code, so it gets 128 plus the signal number, as shells
  // do: signal 9 gives 137. That is never 0, so it counts as a failure.
  const int code = child->exitedNormally() ? child->exitCode() : 128 + child->termSignal();
  if (code != 0) {
    WriteLineToLog(SafeFormat(
        QStringLiteral("ERROR : Command line \"%s\" failed!. Aborting the backup ..."), shown));
    WriteLineToLog(SafeFormat(QStringLiteral("- Returned error code: %d"), code));
    WriteLineToLog(dashes);
    throw std::runtime_error("Catastrophic failure");
  }
  WriteLineToLog(dashes);
}
