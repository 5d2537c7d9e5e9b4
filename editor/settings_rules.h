#pragma once
// The consistency rules of the editor's "Task settings" and "Other options" pages: from
// the draft task and the environment, the state of every dependent control, and the one
// normalising step that unticks what the rules untick. The rules are applied in a fixed
// order, a later rule overriding an earlier one for the same control. Pure; any thread.
#include "editor/control_states.h"
#include "editor/editor_env.h"
#include "task/backup_task.h"

// The mode list is locked for zip layouts (showing "Full (new)") and for the layout
// "One directory without full path" with more than one source (showing "Update").
bool IsLockedMode(const TBackupTask& task);
// The index the mode list shows: the locked value, else the stored mode.
int ShownModeIndex(const TBackupTask& task);
// Layouts 0, 1 and 3, or 2 with at most one source, with the mode list at "Update":
// synchronisation and security copies are offered only then.
bool IsStructured(const TBackupTask& task);
// The destination can hold a Trash: a local file system outside the FAT family.
bool TrashAllowed(TFileSystem fs);

// Every control the rules decide, by its objectName, for a draft on which
// NormalizeDraft has run. Check boxes that a rule unticks show unticked.
TControlStates DeriveControls(const TBackupTask& task, const TEditorEnv& env);

// Puts the draft into the form the controls show: a stored full mode without either
// archive box reads as "Update", a full mode switches synchronisation off, the zip name
// of layout 5 is kept aside, and every box the rules untick is cleared in the task. An
// unknown destination file system (medium absent) leaves the file-system options as
// stored. Running it twice changes nothing more.
void NormalizeDraft(TBackupTask& task, const TEditorEnv& env);
