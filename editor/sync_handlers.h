#pragma once
// The handlers of the options that can destroy files or run programs: synchronisation
// and source deletion (kept mutually exclusive, each guarded by a question), the shadow
// copy that excludes source deletion, the external programs before and after a run, the
// report mail and the destination's account. UI thread only.
#include "editor/editor_session.h"

// The synchronisation list (0 off, 1 all files, 2 selected retain other, 3 selected
// delete other). With source deletion on, a mode other than "Off" asks whether source
// deletion may go; No keeps synchronisation off.
void ChooseSyncMode(TEditorSession& session, int index);
// Switches synchronisation: 0 off at once; another mode after the warning question
// (asked only while the "Other options" page is shown) unless it was on already; the
// entries' synchronisation counts are reset. Returns the mode now set.
int SetSyncMode(TEditorSession& session, int mode);

// "Delete source files after backup": ticking (only on the "Task settings" page, else
// nothing happens) needs the confirmation dialog and, with synchronisation on, the
// answer Yes to switching it off; it then ticks "Verify copied files" and switches
// synchronisation off.
void SetSourceDelete(TEditorSession& session, bool checked);
// "Use Volume Shadow Copy service": source deletion is unticked while it is on.
void SetUseVss(TEditorSession& session, bool checked);

// The boxes of the programs before (pre) and after the run: ticking switches the program
// on and, without a command, opens the external-programs dialog (cancel unticks);
// unticking clears only the switch bit.
void SetExternalProgram(TEditorSession& session, bool pre, bool checked);
void EditExternalPrograms(TEditorSession& session);

// "Send mail after backup" (only while "Other options" is shown): ticking opens the mail
// dialog; a cancelled dialog unticks and puts back the edit status of before the click.
void ClickMail(TEditorSession& session, bool checked);
void EditMailSettings(TEditorSession& session);

// The account of the destination share.
void EditAccount(TEditorSession& session);
