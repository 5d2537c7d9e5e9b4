/*
 * Takes a set of volumes through the stages of a shadow copy backup on top of a snapshot provider.
 * Initialize must come first, then CreateSnapshotSet, and BackupComplete once the copies have been
 * read; the destructor releases what is left. LatestSnapshotIdList pairs ids with volumes by
 * position, while m_snapshots holds the records still to be deleted. When writers take part, their
 * state is checked before and after the snapshots are made and again at completion. Progress goes
 * through ReportStepFmt to both the status callback and the log.
 */
#include "winsched/volume_shadow_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <QLocale>
#include <QUuid>
#include <QXmlStreamWriter>

#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/system_error.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

// One progress message in two wordings, for the log and for the status display. Both are source
// texts that are translated when they are read, and a %s in them is filled by ReportStepFmt.
struct TVssStep {
  const char* LogText;
  const char* StatusText;
  int Flags;
};

// The steps of a snapshot set, each reported by its index.
constexpr TVssStep kSteps[kVssStepCount] = {
    {"Volume Shadow Copy could not be initialized on this system!",
     "Volume Shadow Copy could not be initialized on this system!", 0},
    {"Initializing IVssBackupComponents Interface ...",
     "Initializing IVssBackupComponents Interface ...", 0},
    {"Initialize writer metadata ...", "Initialize writer metadata ...", 0},
    {"Gathering writer metadata ...", "Gathering writer metadata ...", 0},
    {"Gathering writer status ...", "Gathering writer status ...", 0},
    {"Discover directly excluded components ...", "Discover directly excluded components ...", 0},
    {"Discover components that reside outside the shadow set ...",
     "Discover components that reside outside the shadow set ...", 0},
    {"Discover all excluded components ...", "Discover all excluded components ...", 0},
    {"Discover excluded writes ...", "Discover excluded writers ...", 0},
    {"Discover explicitly included components ...", "Discover explicitly included components ...",
     0},
    {"Select explicitly included components ...", "Select explicitly included components ...", 0},
    {"Saving the backup components document ...", "Saving the backup components document ...", 0},
    {"Add volumes to snapshot set ...", "Add volumes to snapshot set ...", 0},
    {"Preparing for backup ...", "Preparing for backup ...", 0},
    {"Creating the shadow copy ...", "Creating the shadow copy ...", 0},
    {"Shadow copy set successfully created", "Shadow copy set successfully created", 0},
    {"Querying all shadow copies in the system ...", "Querying all shadow copies in the system ...",
     kStepAfter},
    {"Querying all shadow copies with the SnapshotSetID %s ...",
     "Querying all shadow copies with the SnapshotSetID %s ...", kStepAfter},
    {"Creating shadow set {%s} ...", "Creating shadow set {%s} ...", 0},
    {"Completing the backup ...", "Completing the backup ...", kStepBefore},
};

// Indexed by state minus one, since writer states count from 1. The order is therefore fixed, and
// kLastFailedState must match the number of entries.
constexpr const char* kWriterStates[] = {
    "stable",
    "waiting for freeze",
    "waiting for thaw",
    "waiting for post snapshot",
    "waiting for backup complete",
    "failed at identy",
    "failed at prepare backup",
    "failed at prepare snapshot",
    "failed at freeze",
    "failed at thaw",
    "failed at post snapshot",
    "failed at backup complete",
    "failed at restore",
    "failed at post restore",
};
// The failed states form one closed range: 6 is the entry "failed at identy" and 14 is "failed at
// post restore". States 1 to 5 are stable or waiting.
constexpr int kFirstFailedState = 6;
constexpr int kLastFailedState = 14;

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

// An index outside the table gives an empty text instead of reading past it.
QString VssStepLogText(int index) {
  return index >= 0 && index < kVssStepCount ? Tr(kSteps[index].LogText) : QString();
}

QString VssStepStatusText(int index) {
  return index >= 0 && index < kVssStepCount ? Tr(kSteps[index].StatusText) : QString();
}

QString GetWriterStateText(int state) {
  // State 9 reads entry 8 and gives "Writer state : failed at freeze"; 0 and 15 fall through to
  // the text for unknown constants.
  if (state >= 1 && state <= kLastFailedState)
    return SafeFormat(Tr("Writer state : %s"), Tr(kWriterStates[state - 1]));
  return SafeFormat(Tr("Unknown constant: %d"), state);
}

void VssSaveUnicodeText(const QString& fileName, const QString& text) {
  TFileDescriptor fd;
  // O_EXCL makes the call fail when the name already exists, so an earlier document is not
  // overwritten, and O_NOFOLLOW refuses a symbolic link. Mode 0600 leaves the file to its owner.
  const std::uint32_t error = OpenFileDescriptor(fileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                                                 0600, TErrnoSite::kFile, fd);
  if (error != 0) throw EFCreateError(fileName, SystemErrorText(error));
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  // Writes UTF-16 with the low byte first, whatever the byte order of the machine, and without a
  // byte order mark: "A" becomes 41 00 and the euro sign U+20AC becomes AC 20.
  for (const QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  std::int64_t done = 0;
  // The result of Close counts as well, because some file systems report a failed write only
  // there.
  if (WriteDescriptor(fd.Get(), bytes.constData(), bytes.size(), done) != 0 || fd.Close() != 0)
    throw EWriteError::ErrorWritingTo(fileName);
}

TVolumeShadowCopy::TVolumeShadowCopy(std::unique_ptr<ISnapshotProvider> provider)
    : m_provider(std::move(provider)),
      m_logFileName(GetLogFolder() + QStringLiteral("VssUtils.log")) {}

TVolumeShadowCopy::~TVolumeShadowCopy() {
  // An exception that left the destructor would end the program, so the release runs unchecked and
  // what is still thrown stops here.
  try {
    ReleaseSnapshots(false);
  } catch (const std::exception&) {
    // A snapshot that cannot be deleted now is found as a leftover by the next run.
  }
  m_log.Close();
}

void TVolumeShadowCopy::SetLogFileName(const QString& name) {
  // An open log moves to the new file at once. A name that differs only in case leaves the open
  // file in use, and with a closed log the name is just kept for SetWriteLog.
  if (m_log.IsOpen() && name.compare(m_logFileName, Qt::CaseInsensitive) != 0) {
    m_log.Close();
    m_log.Open(name);
  }
  m_logFileName = name;
}

void TVolumeShadowCopy::SetWriteLog(bool on) {
  if (!on)
    m_log.Close();
  else if (!m_log.IsOpen())
    m_log.Open(m_logFileName);
}

void TVolumeShadowCopy::WriteLineToLog(const QString& s) { m_log.Write(s); }

// The returned function holds a plain pointer to this object and must not be called after it is
// gone.
TOutputString TVolumeShadowCopy::Logger() {
  return [this](const QString& s) { WriteLineToLog(s); };
}

void TVolumeShadowCopy::Check(HRESULT hr, const QString& callName) {
  CheckComCall(hr, callName, Logger());
}

void TVolumeShadowCopy::ReportStep(int index, int flags) { ReportStepFmt(index, QString(), flags); }

// A null arg means that the text has no placeholder; an empty but non-null one is still filled in.
// The line breaks asked for by flags go into the log text alone, so the status display stays on
// one line.
void TVolumeShadowCopy::ReportStepFmt(int index, const QString& arg, int flags) {
  const QString status = VssStepStatusText(index);
  QString text = VssStepLogText(index);
  if (m_showStatus) m_showStatus(arg.isNull() ? status : SafeFormat(status, arg));
  if (!arg.isNull()) text = SafeFormat(text, arg);
  if (flags & kStepBefore) text.prepend(kCrLf);
  if (flags & kStepAfter) text += kCrLf;
  WriteLineToLog(text);
}

void TVolumeShadowCopy::Initialize(std::uint32_t context, const QString& xmlDoc,
                                   bool duringRestore) {
  Q_UNUSED(xmlDoc);
  WriteLineToLog(QString());
  // Tested before any member is set: without a provider the object stays uninitialized and
  // CreateSnapshotSet refuses to run. Step 0 is not reported as progress; its text serves as the
  // error message.
  if (!m_provider->Available()) throw EVssError(Tr(kSteps[0].StatusText));
  ReportStep(1);
  DuringRestore = duringRestore;
  VssContext = context;
  m_initialized = true;
}

void TVolumeShadowCopy::CreateSnapshotSet(const QString& volume) {
  CreateSnapshotSet(QStringList{volume}, {}, {}, QString());
}

void TVolumeShadowCopy::CreateSnapshotSet(const QStringList& volumes, const QStringList& excluded,
                                          const QStringList& included, const QString& outXmlFile) {
  // A missing Initialize is reported by the same route as a failed provider call, with kHrBadState
  // as its code.
  Check(m_initialized ? 0 : kHrBadState, QStringLiteral("TVolumeShadowCopy.CreateSnapshotSet"));
  // Writers are gathered and components chosen before the set gets its id, so a failure there
  // leaves no new set behind.
  if (WithWriters()) {
    GatherWriterMetadata();
    SelectComponentsForBackup(volumes, excluded, included);
  }
  // Ids left from an earlier set would shift the pairing by position in DoSnapshotSet, and volumes
  // would get old ids.
  if (!LatestSnapshotIdList.isEmpty())
    throw std::logic_error("ASSERTION FAILED : No empty list of latest snapshots");
  LatestSnapshotSetID = QUuid::createUuid().toString(QUuid::WithBraces);
  ReportStepFmt(18, LatestSnapshotSetID);
  AddToSnapshotSet(volumes);
  if (WithWriters()) PrepareForBackup();
  DoSnapshotSet(volumes);
  // With a delayed post snapshot the work ends here: neither the document is saved nor the new
  // copies listed.
  if (VssContext & kVssVolSnapDelayedPostSnapshot) {
    WriteLineToLog(kCrLf + QStringLiteral("Fast snapshot created. Exiting... ") + kCrLf);
    return;
  }
  // Saved only now, because the document records the device path and creation time that the
  // provider returned for each snapshot.
  if (!outXmlFile.isEmpty()) SaveBackupComponentsDocument(outXmlFile);
  if (!(VssContext & kVssVolSnapTransportable)) {
    WriteLineToLog(kCrLf + QStringLiteral("List of created shadow copies:"));
    QuerySnapshotSet(LatestSnapshotSetID);
  }
}

void TVolumeShadowCopy::AddToSnapshotSet(const QStringList& volumes) {
  ReportStep(12);
  if (!LatestSnapshotIdList.isEmpty())
    throw std::logic_error("ASSERTION FAILED : No empty list of latest snapshots");
  for (const QString& volume : volumes) {
    // The mount path serves the log line only; the provider is given the volume name itself.
    const QString mount = GetShortestMountPath(volume);
    WriteLineToLog(SafeFormat(QStringLiteral("- Adding volume %s [%s] to the shadow set..."),
                              volume, mount.isEmpty() ? QStringLiteral("??") : mount));
    Check(
        m_provider->AddVolume(volume, Logger()),
        QStringLiteral("TVolumeShadowCopy.AddToSnapshotSet:VssBackupComponents.AddToSnapshotSet"));
    // The id is made here, not by the provider, and is added after the volume has passed Check.
    // Each volume thus has its id at the same index.
    LatestSnapshotIdList << QUuid::createUuid().toString(QUuid::WithBraces);
  }
}

void TVolumeShadowCopy::PrepareForBackup() {
  ReportStep(13);
  CheckSelectedWriterStatus();
}

void TVolumeShadowCopy::DoSnapshotSet(const QStringList& volumes) {
  ReportStep(14);
  // volumes must be the list given to AddToSnapshotSet, in the same order, since volumes[i] takes
  // LatestSnapshotIdList[i]. The second bound keeps the loop inside the shorter list.
  for (qsizetype i = 0; i < volumes.size() && i < LatestSnapshotIdList.size(); ++i) {
    TSnapshotProps props;
    Check(
        m_provider->CreateSnapshot(volumes[i], LatestSnapshotSetID, LatestSnapshotIdList[i], props),
        QStringLiteral("TVolumeShadowCopy.DoSnapshotSet:VssBackupComponents.DoSnapshotSet"));
    // Recorded one by one, so that if the third volume fails, the first two are already known to
    // ReleaseSnapshots and can be deleted.
    m_snapshots.push_back(props);
  }
  if (VssContext & kVssVolSnapDelayedPostSnapshot) {
    WriteLineToLog(kCrLf + QStringLiteral("Fast DoSnapshotSet finished.") + kCrLf);
    return;
  }
  // Asked again because a writer can fail while the snapshots are being made; success is reported
  // only after this check.
  CheckSelectedWriterStatus();
  ReportStep(15);
  WriteLineToLog(QString());
}

void TVolumeShadowCopy::GatherWriterStatus(std::vector<TWriterStatusInfo>& status) {
  ReportStep(4);
  Check(
      m_provider->GatherWriterStatus(status),
      QStringLiteral("TVolumeShadowCopy.GatherWriterStatus:ssBackupComponents.GatherWriterStatus"));
}

// A writer counts as selected when it is in WriterList and not excluded. An instance that is not
// listed gives false, so its failures do not stop the backup.
bool TVolumeShadowCopy::IsWriterSelected(const QString& instanceId) const {
  for (const auto& w : WriterList)
    if (w->InstanceId.compare(instanceId, Qt::CaseInsensitive) == 0 && !w->IsExcluded) return true;
  return false;
}

void TVolumeShadowCopy::CheckSelectedWriterStatus() {
  if (!WithWriters()) return;
  std::vector<TWriterStatusInfo> status;
  GatherWriterStatus(status);
  for (const TWriterStatusInfo& s : status) {
    // Only selected writers in states 6 to 14 go on from here. The first of them ends the check
    // with an exception, so later ones are not logged.
    if (!IsWriterSelected(s.InstanceId) || s.State < kFirstFailedState ||
        s.State > kLastFailedState)
      continue;
    // The failure code is cast to unsigned so that it prints as eight hex digits: -1 appears as
    // $ffffffff.
    WriteLineToLog(
        SafeFormat(QStringLiteral("ERROR : Selected writer \"%s\" is in failed state!"),
                   s.WriterName) +
        kCrLf +
        SafeFormat(QStringLiteral("Status: %d (%s)"), s.State, GetWriterStateText(s.State)) +
        kCrLf +
        SafeFormat(QStringLiteral("Writer Failure code : $%.8x"),
                   static_cast<std::uint32_t>(s.FailureCode)) +
        kCrLf + SafeFormat(QStringLiteral("Writer ID : {%s}"), s.WriterId) + kCrLf +
        SafeFormat(QStringLiteral("Instance ID : {%s}"), s.InstanceId));
    // The message names the writer and its state: a state number is no system error.
    throw EOleSysError(SafeFormat(Tr("Selected writer \"%s\" is in failed state"), s.WriterName) +
                           QStringLiteral(" (") + GetWriterStateText(s.State) + u')',
                       s.State);
  }
}

QString TVolumeShadowCopy::GetLastShadowDeviceName() {
  // With several volumes the answer is the device of the first one. An empty set or a
  // transportable one has no device to name, which is no error; an id without a record is, and
  // goes to Check.
  if (LatestSnapshotIdList.isEmpty() || (VssContext & kVssVolSnapTransportable)) return {};
  for (const TSnapshotProps& p : m_snapshots)
    if (p.SnapshotId == LatestSnapshotIdList.front()) return p.DeviceObject;
  Check(kHrObjectNotFound, QStringLiteral("TVolumeShadowCopy.GetLastShadowDeviceName:"
                                          "VssBackupComponents.GetSnapshotProperties"));
  return {};
}

void TVolumeShadowCopy::SaveBackupComponentsDocument(const QString& fileName) {
  ReportStep(11);
  QString xml;
  // The document is built in memory first, so the file is not created until the XML is complete.
  // Creation times are written in UTC and do not depend on the local zone.
  QXmlStreamWriter w(&xml);
  w.writeStartElement(QStringLiteral("BackupComponents"));
  w.writeAttribute(QStringLiteral("snapshotSetId"), LatestSnapshotSetID);
  w.writeAttribute(QStringLiteral("providerId"), m_provider->ProviderId());
  for (const TSnapshotProps& p : m_snapshots) {
    w.writeStartElement(QStringLiteral("Snapshot"));
    w.writeAttribute(QStringLiteral("snapshotId"), p.SnapshotId);
    w.writeAttribute(QStringLiteral("volume"), p.OriginalVolumeName);
    w.writeAttribute(QStringLiteral("path"), p.DeviceObject);
    w.writeAttribute(QStringLiteral("created"), p.CreationTime.toUTC().toString(Qt::ISODate));
    w.writeEndElement();
  }
  for (const TDocComponent& c : m_docComponents) {
    w.writeStartElement(QStringLiteral("WriterComponent"));
    w.writeAttribute(QStringLiteral("instanceId"), c.InstanceId);
    w.writeAttribute(QStringLiteral("writerId"), c.WriterId);
    w.writeAttribute(QStringLiteral("type"), QString::number(c.Type));
    w.writeAttribute(QStringLiteral("logicalPath"), c.LogicalPath);
    w.writeAttribute(QStringLiteral("name"), c.Name);
    w.writeEndElement();
  }
  w.writeEndElement();
  VssSaveUnicodeText(fileName, xml);
}

void TVolumeShadowCopy::BackupComplete(bool succeeded) {
  // Without writer components there is nobody to notify, so the status check is skipped and only
  // the snapshots are released.
  if (m_docComponents.empty()) {
    WriteLineToLog(QStringLiteral("- There were no writer components in this backup"));
  } else {
    WriteLineToLog(succeeded
                       ? QStringLiteral("- Mark all writers as successfully backed up ... ")
                       : QStringLiteral("- Backup failed. Mark all writers as not successfully "
                                        "backed up ... "));
    ReportStep(19, kStepBefore);
    // If a selected writer has failed, this throws before the release below, and the snapshots
    // stay in m_snapshots for the destructor.
    CheckSelectedWriterStatus();
  }
  ReleaseSnapshots(true);
}

void TVolumeShadowCopy::ReleaseSnapshots(bool check) {
  while (!m_snapshots.empty()) {
    // Copied, since pop_back destroys the element. The record leaves the list before the deletion
    // is tried, so a failing snapshot is not tried again and the loop ends. The newest goes first;
    // when check is set and a deletion throws, the older ones remain listed for a later call.
    const TSnapshotProps props = m_snapshots.back();
    m_snapshots.pop_back();
    const HRESULT hr = m_provider->DeleteSnapshot(props.SnapshotId);
    if (check)
      Check(hr,
            QStringLiteral("TVolumeShadowCopy.BackupComplete:VssBackupComponents.DeleteSnapshots"));
  }
}

void TVolumeShadowCopy::QuerySnapshotSet(const QString& snapshotSetId) {
  if (snapshotSetId.isEmpty())
    ReportStep(16, kStepAfter);
  else
    ReportStepFmt(17, snapshotSetId, kStepAfter);
  std::vector<TSnapshotProps> list;
  const HRESULT hr = m_provider->Query(list);
  Check(hr, QStringLiteral("TVolumeShadowCopy.QuerySnapshotSet:VssBackupComponents.Query"));
  // kHrSFalse is a success code that means an empty result, so it has to be told apart after
  // Check. Only a query for all copies says so in the log; one for a single set ends silently.
  if (hr == kHrSFalse) {
    if (snapshotSetId.isEmpty())
      WriteLineToLog(kCrLf + QStringLiteral("There are no shadow copies in the system") + kCrLf);
    return;
  }
  // An empty set id selects all snapshots. Ids are compared without regard to case, as hex digits
  // may come in either.
  for (const TSnapshotProps& p : list)
    if (snapshotSetId.isEmpty() || p.SnapshotSetId.compare(snapshotSetId, Qt::CaseInsensitive) == 0)
      PrintSnapshotProperties(p);
}

QString TVolumeShadowCopy::GetVolumeNameOfPath(const QString& path) {
  return path.isEmpty() ? QString() : m_provider->VolumeNameOfPath(path);
}

QString TVolumeShadowCopy::GetShortestMountPath(const QString& volumeName) {
  return m_provider->ShortestMountPath(volumeName);
}

QString TVolumeShadowCopy::GetVolumeMountText(const QString& volume) {
  const QString mount = GetShortestMountPath(volume);
  return mount.isEmpty() ? QStringLiteral("?") : mount;
}

void TVolumeShadowCopy::PrintSnapshotProperties(const TSnapshotProps& p) {
  // These lines go to the log alone, so nothing is formatted or looked up while it is closed.
  if (!m_log.IsOpen()) return;
  QStringList lines{
      SafeFormat(QStringLiteral("* SNAPSHOT ID = %s ..."), p.SnapshotId),
      SafeFormat(QStringLiteral("   - Shadow copy Set: %s"), p.SnapshotSetId),
      SafeFormat(QStringLiteral("   - Original count of shadow copies = %d"), p.SnapshotsCount),
      SafeFormat(QStringLiteral("   - Original Volume name: %s [%s]"), p.OriginalVolumeName,
                 GetVolumeMountText(p.OriginalVolumeName)),
      SafeFormat(QStringLiteral("   - Creation Time: %s"),
                 QLocale().toString(p.CreationTime.toLocalTime(), QLocale::ShortFormat)),
      SafeFormat(QStringLiteral("   - Shadow copy device name: %s"), p.DeviceObject),
      SafeFormat(QStringLiteral("   - Originating machine: %s"), p.OriginatingMachine),
      SafeFormat(QStringLiteral("   - Service machine: %s"), p.ServiceMachine)};
  // Local exposure takes precedence: the remote name and path are printed only when the local bit
  // is clear.
  if (p.Attributes & kVssVolSnapExposedLocally) {
    lines << SafeFormat(QStringLiteral("   - Exposed locally as: %s"), p.ExposedName);
  } else if (p.Attributes & kVssVolSnapExposedRemotely) {
    lines << SafeFormat(QStringLiteral("   - Exposed remotely as %s"), p.ExposedName);
    lines << (p.ExposedPath.isEmpty()
                  ? QStringLiteral("   - Not Exposed")
                  : SafeFormat(QStringLiteral("   - Path exposed: %s"), p.ExposedPath));
  }
  lines << SafeFormat(QStringLiteral("   - Provider id: %s"), p.ProviderId);
  // The table order is the order of the words in the output, not that of the bits.
  static const std::pair<std::uint32_t, const char*> kWords[] = {
      {0x20, " Transportable"},  {0x01, " Persistent"},        {0x04, " Client_accessible"},
      {0x00010000, " Hardware"}, {0x10, " No_Writers"},        {0x00080000, " Imported"},
      {0x00040000, " Plex"},     {0x00020000, " Differential"}};
  QString attributes;
  for (const auto& [bit, word] : kWords) {
    // One of the two release words is put in front of the place of Persistent, whether or not that
    // bit is set. Bits 0x20 and 0x01 together with kVssVolSnapNoAutoRelease give " Transportable
    // No_Auto_Release Persistent"; no bits at all give " Auto_Release".
    if (bit == 0x01)
      attributes += (p.Attributes & kVssVolSnapNoAutoRelease) ? QStringLiteral(" No_Auto_Release")
                                                              : QStringLiteral(" Auto_Release");
    if (p.Attributes & bit) attributes += QString::fromLatin1(word);
  }
  lines << SafeFormat(QStringLiteral("   - Attributes: %s"), attributes) << QString();
  for (const QString& line : lines) WriteLineToLog(line);
}
