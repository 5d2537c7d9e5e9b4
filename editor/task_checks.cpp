/*
 * Decides whether the draft task may be saved or started, and collects what it still lacks. The
 * rules themselves are free functions that return a verdict; the methods here feed them the draft
 * and the expanded destination and show the message of a failed one. CheckTaskSettings runs the
 * cheap path and layout rules before those that may open dialogs, and asks for consent to
 * deletions last. A dialog that fills in the destination or server changes the draft and marks it
 * changed.
 */
#include "editor/task_checks.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/task_rules.h"

void TTaskChecks::ShowError(const QString& text) {
  m_session.Ui().ShowMessage(TMessageKind::mkError, text, ProcessAnchor());
}

bool TTaskChecks::CheckTaskSettings(const QString& question) {
  TBackupTask& t = m_session.Draft();
  // An FTP task has no local path to test here.
  if (!t.BuFtp && !IsLegalDestPath(t.Destination)) {
    ShowError(Tr("Illegal character in destination directory!"));
    return false;
  }
  if (DestIsSourceDriveRoot(t, m_session.ExpandedDestination())) {
    ShowError(SafeFormat(Tr("Your destination is the root directory of the source drive!\r\nSelect "
                            "another destination path or the backup method \"%s\"!"),
                         DestModeCaption(0)));
    return false;
  }
  // Empty paths and the index -1 stand for the whole list with no entry left out.
  if (!CheckMethodRules(QString(), QString(), -1)) return false;
  if (!CheckDestination()) return false;
  return ConfirmCriticalOptions(ProcessAnchor(), question);
}

bool TTaskChecks::CheckDestination() {
  TBackupTask& t = m_session.Draft();
  if (t.Dirs.empty()) {
    // The global function of the same name must be named with ::, since the member hides it. Only
    // its message for the empty list is used.
    ShowError(::CheckDestination(t, QString()).Message);
    return false;
  }
  // An FTP task returns here, so the overlap rule below applies to local destinations only.
  if (t.BuFtp)
    return (!t.FtpPar.Host.isEmpty() && !t.FtpPar.Username.isEmpty()) || AskForFtpServer();
  if (!t.Destination.isEmpty())
    t.Destination = NormalizeDestPath(t.Destination);
  else if (!AskForDestination())
    return false;
  // Expanded only now, after the destination was normalised or chosen above, so that the rule sees
  // the final path.
  const TRuleVerdict overlap = CheckOverlap(t, m_session.ExpandedDestination());
  if (!overlap.Ok) ShowError(overlap.Message);
  return overlap.Ok;
}

bool TTaskChecks::AskForFtpServer() {
  TBackupTask& t = m_session.Draft();
  if (!m_session.Ui().Ask(Tr("Please specify FTP server and username"), ProcessAnchor()))
    return false;
  if (!m_session.Ui().EditFtp(t.FtpPar)) return false;
  m_session.SetEditStatus(TEditStatus::esChanged);
  return true;
}

bool TTaskChecks::AskForDestination() {
  TBackupTask& t = m_session.Draft();
  if (!m_session.Ui().AskOkCancel(Tr("Please select a destination directory for your backup!"),
                                  ProcessAnchor()))
    return false;
  const QString documents = m_session.Env().DocumentsFolder;
  const auto folder = m_session.Ui().ChooseFolder(
      {Tr("Select destination directory"), QString(), documents, QString()});
  // An empty folder name counts as a cancel.
  if (!folder || folder->isEmpty()) return false;
  t.Destination = *folder;
  m_session.AddDestinationHistory(*folder);
  m_session.SetEditStatus(TEditStatus::esChanged);
  return true;
}

bool TTaskChecks::ConfirmCriticalOptions(const TUiAnchor& at, const QString& question) {
  // The questions come in the order of the list, and the first No leaves the later ones unasked.
  for (const QString& text : CriticalOptionQuestions(m_session.Draft(), question))
    if (!m_session.Ui().Ask(text, at)) return false;
  return true;
}

bool TTaskChecks::CheckMethodRules(const QString& path, const QString& volume, int skipIndex) {
  const TRuleVerdict verdict = ::CheckMethodRules(m_session.Draft(), path, volume, skipIndex);
  if (!verdict.Ok) ShowError(verdict.Message);
  return verdict.Ok;
}
