/*
 * Counts source entries of the session's draft task through its user interface.
 */
#include "editor/entry_counts.h"

bool CountEntry(TEditorSession& session, TExtensionList& entry) {
  return session.Ui().CountEntry(session.Draft(), entry, session.Services());
}

void CountEntries(TEditorSession& session, bool all) {
  for (auto& entry : session.Draft().Dirs) {
    if (!entry->DoUpdate && !(all && entry->Selected)) continue;
    // Entries already counted stay cleared; this one and later ones keep DoUpdate.
    if (!CountEntry(session, *entry)) return;
    entry->SyncCount = 0;
    entry->DoUpdate = false;
  }
}
