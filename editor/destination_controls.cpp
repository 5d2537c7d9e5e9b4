/*
 * Turns the actions of the destination panel into changes of the session's draft task. The buttons
 * that pick a folder or an FTP server write the draft first and then call ShowDestination, which
 * lets SelectDestPage bring the active page and the buffer size in line with BuFtp before it
 * builds the texts. The active page and the caret for placeholders live in the session, so they
 * outlast a single call. A cancelled dialog returns false without marking the task as changed.
 */
#include "editor/destination_controls.h"

#include "editor/source_entries.h"
#include "foundation/destinations.h"
#include "foundation/drives.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/ftp_params.h"

bool TDestinationControls::SelectDestPage(bool ftp, bool forceDialog) {
  TBackupTask& t = m_session.Draft();
  const TKvCopySettings& copy = m_session.State().ProgramSettings.CopySettings;
  // A page that is already active is left alone, even with forceDialog set; ShowDestination can
  // therefore refresh the panel without asking for the server again.
  if (ftp == m_session.FtpPageActive) return true;
  bool result = true;
  if (!ftp) {
    if (t.BuFtp) m_session.SetEditStatus(TEditStatus::esChanged);
    t.BuFtp = false;
    // Only a size equal to the other page's default follows the switch. With defaults of 4 MiB and
    // 1 MiB, 1 MiB becomes 4 MiB here, while a task's own 12345 stays.
    if (t.TaskBufferSize == copy.FTPBufferSize) t.TaskBufferSize = copy.BufferSize;
  } else {
    const bool complete = !t.FtpPar.Host.isEmpty() && !t.FtpPar.Username.isEmpty();
    t.BuFtp = true;
    if (!complete || forceDialog) {
      result = m_session.Ui().EditFtp(t.FtpPar);
      if (result)
        m_session.SetEditStatus(TEditStatus::esChanged);
      else
        t.BuFtp = false;
    }
    // Tested after the dialog, since a cancelled one has cleared BuFtp and the local buffer size
    // must then stay.
    if (t.BuFtp && t.TaskBufferSize == copy.BufferSize) t.TaskBufferSize = copy.FTPBufferSize;
  }
  m_session.FtpPageActive = ftp;
  return result;
}

TDestinationDisplay TDestinationControls::ShowDestination() {
  // A reference, so the reads of BuFtp below see what SelectDestPage leaves: it clears the flag
  // when it has to ask for incomplete FTP settings and the dialog is cancelled.
  const TBackupTask& t = m_session.Draft();
  TDestinationDisplay d;
  SelectDestPage(t.BuFtp, false);
  d.FtpPage = m_session.FtpPageActive;
  d.FtpText = FtpUrl(t.FtpPar);
  d.FolderItemsVisible = !t.BuFtp;
  d.FtpItemVisible = t.BuFtp;
  if (t.BuFtp) return d;
  if (t.TargetType != TFileSystem::fsRemote) {
    const QString label = GetVolumeName(
        ResolveVolumePathStr(t.Destination, false, m_session.Volumes(), m_session.Prompts()),
        m_session.Volumes());
    if (!label.isEmpty()) d.Hint = Tr("Destination volume: ") + label + QStringLiteral("\r\n");
  }
  TDestinationServices services;
  services.volumes = &m_session.Volumes();
  services.prompts = &m_session.Prompts();
  d.Hint += DestinationStatusText(t.Destination, services);
  return d;
}

std::optional<QString> ChooseDestinationFolder(TEditorSession& session, const QString& current,
                                               const QString& missingStart) {
  const QString documents = session.Env().DocumentsFolder;
  QString start = PathBeforePlaceholder(current);
  QString label;
  // Without a fixed part, as in a path that begins with a placeholder, there is no volume to
  // resolve and the dialog opens at missingStart.
  const TVolumeResolve resolved =
      start.isEmpty() ? TVolumeResolve::vrNotAvailable
                      : ResolveVolumePath(start, label, true, session.Volumes(), session.Prompts());
  start =
      resolved == TVolumeResolve::vrNotAvailable ? missingStart : GetExistingDir(start, documents);
  const auto chosen =
      session.Ui().ChooseFolder({Tr("Select destination directory"), QString(), start, QString()});
  if (!chosen) return std::nullopt;
  QString dest = *chosen;
  // A destination named by its volume stays so while the folder lies on that volume.
  if (resolved == TVolumeResolve::vrResolved) {
    // The mount point is looked up after the dialog; if no drive has the label by then, the plain
    // path is kept. With STICK at /mnt/stick, /mnt/stick/new becomes :STICK:/new, and /srv/other
    // stays.
    const QString mount = FindDriveByLabel(label, session.Volumes());
    if (!mount.isEmpty() && IsInDir(mount, dest))
      dest = AddVolumeName(dest, label, session.Volumes());
  }
  return dest;
}

bool TDestinationControls::BtnDirClick() {
  TBackupTask& t = m_session.Draft();
  m_session.Env().Page = TEditorPage::epDirectories;
  const auto chosen =
      ChooseDestinationFolder(m_session, t.Destination, m_session.Env().DocumentsFolder);
  if (!chosen) return false;
  const QString dest = *chosen;
  t.Destination = dest;
  m_session.AddDestinationHistory(dest);
  m_session.SetEditStatus(TEditStatus::esChanged);
  // BuFtp and TargetType must be set before ShowDestination, which picks the page by the one and
  // the volume line of the hint by the other.
  t.BuFtp = false;
  t.TargetType = m_session.Services().GetFileSystemType(
      ResolveVolumePathStr(dest, false, m_session.Volumes(), m_session.Prompts()));
  ShowDestination();
  return true;
}

bool TDestinationControls::BtnVolumeClick() {
  TBackupTask& t = m_session.Draft();
  const QString other = GetVolumePathName(t.Destination, m_session.Volumes(), m_session.Prompts());
  if (!other.isEmpty()) t.Destination = other;
  m_session.SetEditStatus(TEditStatus::esChanged);
  return !other.isEmpty();
}

bool TDestinationControls::BtnFtpClick() {
  TBackupTask& t = m_session.Draft();
  m_session.Env().Page = TEditorPage::epDirectories;
  if (!m_session.Ui().EditFtp(t.FtpPar)) return false;
  // Set before ShowDestination, so that SelectDestPage switches to the FTP page; with host and
  // user name filled in it does not ask a second time.
  t.BuFtp = true;
  m_session.SetEditStatus(TEditStatus::esChanged);
  ShowDestination();
  return true;
}

bool TDestinationControls::PhDirBtnClick() {
  TBackupTask& t = m_session.Draft();
  auto placeholder = m_session.Ui().ChoosePlaceholder(
      QStringLiteral("ptTime"), {QStringLiteral("PhDirBtn"), TAnchorCorner::BottomRight});
  if (placeholder && placeholder->compare(QStringLiteral("%volume%"), Qt::CaseInsensitive) == 0 &&
      m_sources.GetCommonSourceVolume().isEmpty()) {
    m_session.Ui().ShowMessage(
        TMessageKind::mkError,
        Tr("Placeholder for volume name is only available for source directories on same drive!"),
        {});
    placeholder.reset();
  }
  if (!placeholder || placeholder->isEmpty()) return false;
  const int caret = m_session.DestCaret;
  // 0 stands for no kept place, and a caret beyond the end of the text also means the end. Caret 7
  // in /backup/x puts %date% in as /backup%date%/x.
  const qsizetype at = caret > 0 && caret <= t.Destination.size() ? caret : t.Destination.size();
  t.Destination.insert(at, *placeholder);
  // A kept place serves one insertion; unless a new caret is reported, the next placeholder goes
  // to the end.
  m_session.DestCaret = 0;
  m_session.SetEditStatus(TEditStatus::esChanged);
  return true;
}

bool TDestinationControls::PhPathBtnClick(QString& text, int selStart, int selLength,
                                          int treeSelection) {
  const auto placeholder = m_session.Ui().ChoosePlaceholder(
      QStringLiteral("ptPath"), {QStringLiteral("PhPathBtn"), TAnchorCorner::BottomRight});
  if (!placeholder || placeholder->isEmpty()) return false;
  if (treeSelection >= 2) {
    text = *placeholder;
  } else {
    // The start is clamped first, so the upper bound for the length is never negative. A length of
    // 0 inserts without replacing; start 0 and length 5 in /home/abc give %home%/abc.
    const qsizetype start = std::clamp<qsizetype>(selStart, 0, text.size());
    text.replace(start, std::clamp<qsizetype>(selLength, 0, text.size() - start), *placeholder);
  }
  return true;
}

QString TDestinationControls::DriveIdCaption() const {
  return Tr("Drive identifier") + QStringLiteral(": ") + m_session.Draft().DriveId;
}

QString TDestinationControls::DriveIdHint(const QString& groupHint) const {
  const QString line = SafeFormat(Tr("Drive identifier = %s"), m_session.Draft().DriveId);
  // A group without a hint gives no empty first line.
  return groupHint.isEmpty() ? line : groupHint + QStringLiteral("\r\n") + line;
}

bool TDestinationControls::DriveIdClick() {
  TBackupTask& t = m_session.Draft();
  const auto text =
      m_session.Ui().EditText(Tr("Drive identifier"), Tr("Use ? as placeholder for drive letter"),
                              t.DriveId, {QStringLiteral("paDriveId"), TAnchorCorner::BottomRight});
  if (!text) return false;
  // Disk becomes Disk?, D?sk stays, and an emptied text becomes a lone question mark.
  t.DriveId = text->contains(u'?') ? *text : *text + u'?';
  m_session.SetEditStatus(TEditStatus::esChanged);
  return true;
}
