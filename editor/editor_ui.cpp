/*
 * Gives the quiet user interface's logged refusals, and the in-place folder work that IEditorUi
 * does on the calling thread unless an implementation overrides it.
 */
#include "editor/editor_ui.h"

#include "editor/editor_log.h"
#include "task/source_scan.h"

bool TQuietEditorUi::Ask(const QString& text, const TUiAnchor&) {
  qCInfo(lcEditor) << "unanswered question:" << text;
  return false;
}

void TQuietEditorUi::ShowMessage(TMessageKind, const QString& text, const TUiAnchor&) {
  qCInfo(lcEditor) << text;
}

// Cancel rather than No, since No to a question about saving could mean going on without the
// changes.
TYesNoCancel TQuietEditorUi::AskYesNoCancel(const QString& text, const TUiAnchor&) {
  qCInfo(lcEditor) << "unanswered question:" << text;
  return TYesNoCancel::Cancel;
}

bool TQuietEditorUi::AskOkCancel(const QString& text, const TUiAnchor&) {
  qCInfo(lcEditor) << "unanswered question:" << text;
  return false;
}

bool IEditorUi::CountEntry(TBackupTask& task, TExtensionList& entry, ITaskServices& services) {
  return TSourceScanner(task, services).ScanDirEntry(entry, true);
}

bool IEditorUi::ApplyDirFilter(TExtensionList& entry, const QString&) {
  SetDirFilter(entry, true);
  return true;
}
