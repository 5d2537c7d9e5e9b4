#pragma once
// Counting source entries from the editor: through the session's user interface, so
// that the window counts on a worker (IEditorUi::CountEntry). UI thread only.
#include "editor/editor_session.h"

// Counts one entry; false, and the entry as it was, when its folder cannot be read or
// the count was cancelled.
bool CountEntry(TEditorSession& session, TExtensionList& entry);
// Counts every entry that needs it (DoUpdate), and with all every checked entry; stops
// at the first count that fails or is cancelled.
void CountEntries(TEditorSession& session, bool all);
