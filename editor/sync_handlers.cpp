/*
 * Applies clicks on options that can delete files or start programs to the session's draft task.
 * The handlers ask through session.Ui() where a choice needs consent and write their result
 * straight into the draft. Those for synchronisation, source deletion and the shadow copy finish
 * with Normalize and SetChanged, while those for programs, mail and the account only mark the task
 * changed. Where a dialog edits local copies, the draft takes them over only after the dialog was
 * accepted.
 */
#include "editor/sync_handlers.h"

#include "foundation/translate.h"

namespace {

const TUiAnchor kSyncBox{QStringLiteral("cbSync"), TAnchorCorner::BottomLeft};

void Finish(TEditorSession& session) {
  session.Normalize();
  session.SetChanged();
}

bool ConfirmEnableSync(TEditorSession& session) {
  if (session.Env().Page != TEditorPage::epOptions) return true;
  return session.Ui().Ask(
      Tr("Enabling synchronization will delete files at your backup directory.\r\n"
         "To retain a copy of these files you can check either the option\r\n"
         "\"Security backup on synchronization\" to rename these files\r\n"
         "to \"<name>.sync.<ext>\" instead of deleting them or,\r\n"
         "if the destination is on a local drive, the option \"Use Recycle Bin\".\r\n"
         "=> Enable synchronization?"),
      kSyncBox);
}

QString Incompatible(const QString& consequence) {
  return Tr("Deleting of files at source and synchronization are incompatible!") +
         QStringLiteral("\r\n") + consequence;
}

// Returns a reference into the draft, so a caller that changes Wait changes the task itself.
TExternalProg& Program(TBackupTask& t, bool pre) { return pre ? t.BuPreCmd : t.BuPostCmd; }

}  // namespace

void ChooseSyncMode(TEditorSession& session, int index) {
  TBackupTask& t = session.Draft();
  if (t.DeleteFile && index > 0) {
    // A No turns the request into index 0, so the code below then treats it like a choice of
    // "Off".
    if (session.Ui().Ask(Incompatible(Tr("Deleting of files at source will be disabled by the "
                                         "program - continue?")),
                         kSyncBox))
      t.DeleteFile = false;
    else
      index = 0;
  }
  // Skipping SetSyncMode for an unchanged mode keeps the counts of the entries: choosing 2 while 2
  // is set does not zero SyncCount.
  if (index != t.SyncMode) SetSyncMode(session, index);
  Finish(session);
}

// A mode that is already on skips the question, so going from 1 to 3 asks nothing. After a No the
// mode is still 0, and the caller gets that back.
int SetSyncMode(TEditorSession& session, int mode) {
  TBackupTask& t = session.Draft();
  if (mode <= 0) {
    t.SyncMode = 0;
    t.SyncFiles = false;
    t.UseRecycler = false;
  } else if (t.SyncMode != 0 || ConfirmEnableSync(session)) {
    for (const auto& entry : t.Dirs) entry->SyncCount = 0;
    // Larger values are capped: 5 becomes 3.
    t.SyncMode = std::min(mode, 3);
  }
  session.Normalize();
  return t.SyncMode;
}

void SetSourceDelete(TEditorSession& session, bool checked) {
  TBackupTask& t = session.Draft();
  // Source deletion is switched on only where its confirmation can be shown.
  if (checked && session.Env().Page != TEditorPage::epSettings) return;
  if (checked) {
    int deleteDirs = t.DelSourceDelDir;
    // The order of the operands matters: the deletion dialog comes first, and the synchronisation
    // question follows only if that dialog was accepted and a mode is set.
    const bool confirmed =
        session.Ui().ConfirmSourceDeletion(TEditorSession::WindowCaption(), deleteDirs) &&
        (t.SyncMode == 0 ||
         session.Ui().Ask(Incompatible(Tr("Synchronization will be disabled by the program - "
                                          "continue?")),
                          {QStringLiteral("cbSourceDelete"), TAnchorCorner::TopRight}));
    if (!confirmed) {
      t.DeleteFile = false;
      t.DelSourceDelDir = 0;
      return;
    }
    t.DelSourceDelDir = deleteDirs;
    t.Verify = true;
    // SetSyncMode runs Normalize, so synchronisation goes off here and DeleteFile is set only
    // after that.
    SetSyncMode(session, 0);
  }
  t.DeleteFile = checked;
  Finish(session);
}

// Sets just the flag; dropping source deletion is left to the Normalize call in Finish.
void SetUseVss(TEditorSession& session, bool checked) {
  session.Draft().UseVss = checked;
  Finish(session);
}

void SetExternalProgram(TEditorSession& session, bool pre, bool checked) {
  TBackupTask& t = session.Draft();
  TExternalProg& prog = Program(t, pre);
  if (!checked) {
    // The other bits of Wait must survive: 0x6001 becomes 0x4001 when the switch is cleared.
    prog.Wait &= ~TExternalProg::kProgActive;
  } else {
    prog.Wait |= TExternalProg::kProgActive;
    if (prog.Command.isEmpty() && session.Shown) {
      // The copies are taken after the switch bit was set, so they carry it into the dialog and,
      // once accepted, back into the draft.
      TExternalProg preCopy = t.BuPreCmd, postCopy = t.BuPostCmd;
      int cmdEnc = t.CmdEnc;
      if (session.Ui().EditExternalPrograms(preCopy, postCopy, cmdEnc)) {
        t.BuPreCmd = preCopy;
        t.BuPostCmd = postCopy;
        t.CmdEnc = cmdEnc;
      } else {
        prog.Wait &= ~TExternalProg::kProgActive;
      }
    }
  }
  session.SetChanged();
}

void EditExternalPrograms(TEditorSession& session) {
  TBackupTask& t = session.Draft();
  if (session.Ui().EditExternalPrograms(t.BuPreCmd, t.BuPostCmd, t.CmdEnc)) session.SetChanged();
}

void ClickMail(TEditorSession& session, bool checked) {
  TBackupTask& t = session.Draft();
  if (session.Env().Page != TEditorPage::epOptions) return;
  // A click while mail is on switches it off, whatever checked says; the dialog opens only from
  // mmNone.
  if (!checked || t.MailMode != TMailMode::mmNone) {
    t.MailMode = TMailMode::mmNone;
    session.SetChanged();
    return;
  }
  const TEditStatus before = session.EditStatus();
  TMailMode mode = TMailMode::mmAlways;
  if (session.Ui().EditMail(t.MailData, mode, session.TaskCaption().Label)) {
    t.MailMode = mode;
    session.SetChanged();
  } else {
    t.MailMode = TMailMode::mmNone;
    session.SetEditStatus(before);
  }
}

void EditMailSettings(TEditorSession& session) {
  TBackupTask& t = session.Draft();
  // With mail off this equals ticking the box, including the page condition in ClickMail.
  if (t.MailMode == TMailMode::mmNone) {
    ClickMail(session, true);
    return;
  }
  TMailMode mode = t.MailMode;
  if (!session.Ui().EditMail(t.MailData, mode, session.TaskCaption().Label)) return;
  t.MailMode = mode;
  session.SetChanged();
}

void EditAccount(TEditorSession& session) {
  TBackupTask& t = session.Draft();
  // The dialog works on copies, so a cancel leaves the account and password of the draft alone.
  QString user = t.UserAccount;
  QString password = t.UserPwd;
  if (!session.Ui().EditAccount(
          user, password,
          Tr("User account for connection to") + QStringLiteral("\r\n") + t.Destination))
    return;
  t.UserAccount = user;
  t.UserPwd = password;
  session.SetChanged();
}
