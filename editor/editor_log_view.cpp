/*
 * Turns the questions of the log viewing into calls on the editor's user interface and translates
 * the answers back. Each question and message opens at the one anchor given to the constructor.
 */
#include "editor/editor_log_view.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"

TEditorLogViewHost::TEditorLogViewHost(IEditorUi& ui, TLogViewer viewer, TUiAnchor at)
    : m_ui(ui), m_viewer(std::move(viewer)), m_at(std::move(at)) {}

TMissingLogChoice TEditorLogViewHost::AskMissingLog(const QString& fileName) {
  const int choice = m_ui.Choose(
      Tr("Show log"),
      Tr("Log file not found: ") + u'\n' + fileName + u'\n' + Tr("Show other log file?"),
      {Tr("Select"), Tr("Default")}, m_at);
  // Button 0 is "Select" and button 1 "Default"; any other result counts as closing the question.
  return choice == 0   ? TMissingLogChoice::mlSelect
         : choice == 1 ? TMissingLogChoice::mlDefault
                       : TMissingLogChoice::mlClosed;
}

QString TEditorLogViewHost::SelectLogFile(const QString& title, const QString& folder) {
  TFileDialog dialog;
  dialog.Title = title;
  dialog.Folder = folder;
  // Only the pattern's extension is inserted, giving "*.log", so translations keep the %s.
  dialog.Filter = SafeFormat(Tr("Log files|*.%s|all|*.*"), QStringLiteral("log"));
  // A dialog without a choice gives an empty string.
  return m_ui.OpenFile(dialog).value_or(QString());
}

bool TEditorLogViewHost::Confirm(const QPoint&, const QString& text) {
  return m_ui.Ask(text, m_at);
}

void TEditorLogViewHost::Error(const QPoint&, const QString& text) {
  m_ui.ShowMessage(TMessageKind::mkError, text, m_at);
}

void TEditorLogViewHost::Info(const QString& text) {
  m_ui.ShowMessage(TMessageKind::mkInformation, text, m_at);
}
