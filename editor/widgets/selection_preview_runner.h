#pragma once
// Runs a selection preview of the editor: the scan on a worker while a status window
// shows the folder being scanned with a Cancel button, then the file preview with the
// list found. The editor window stays responsive but takes no input while the scan runs.
// UI thread only.
#include <QString>
#include <functional>

#include "editor/editor_session.h"
#include "editor/selection_preview.h"

class QWidget;

// Scans for the plan of kind over the entry (-1: every checked entry). Empty and
// Cancelled when the user cancelled. meanwhile (may be empty) runs on the UI thread once
// the worker has started, before the wait: work that need not hold up the scan.
TPreviewResult ScanPreview(QWidget* window, TEditorSession& session, TPreviewKind kind,
                           int entryIndex, const std::function<void()>& meanwhile = {});

// ScanPreview, then the preview window (unless cancelled). Nothing for an entry index
// that names no entry, or a task preview of a task without entries.
void ShowSelectionPreview(QWidget* window, TEditorSession& session, TPreviewKind kind,
                          int entryIndex);
