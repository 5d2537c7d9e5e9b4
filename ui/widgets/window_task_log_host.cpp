/*
 * Routes a task log's errors, printed copies and live error list to desktop windows. The list
 * opens with a run's first error line, and m_listOpen remembers this until CloseErrorList clears
 * it, so the next run opens the list again under its own title.
 */
#include "ui/widgets/window_task_log_host.h"

#include "foundation/translate.h"
#include "ui/list_window_layout.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/show_text_dialog.h"
#include "ui/widgets/string_list_dialog.h"

TWindowTaskLogHost::TWindowTaskLogHost(QString logFolder, bool portable, const TProgramState& state,
                                       QPrinter* printer)
    : TQuietTaskLogHost(std::move(logFolder), portable), m_state(state), m_printer(printer) {}

void TWindowTaskLogHost::ShowError(const QString& text, int autoCloseSeconds) {
  ErrorMsg(text, autoCloseSeconds);
}

void TWindowTaskLogHost::PrintFile(const QString& fileName) {
  // The copy holds the run's lines as UTF-8 with a byte-order mark, which code page 0
  // reads by.
  PrintTextFile(fileName, m_state.ProgramSettings.PrinterSettings, 0, m_printer);
}

void TWindowTaskLogHost::AddErrorListLine(const QString& title, const QString& line) {
  if (!m_listOpen) {
    ShowStatusList(TStatusListPos::spBottomRight, title, Tr("Summary of errors:"));
    m_listOpen = true;
  }
  AddStatusListItem(line);
}

void TWindowTaskLogHost::CloseErrorList() {
  // A run without errors never opened the list, so there is nothing to close then.
  if (m_listOpen) CloseStatusList();
  m_listOpen = false;
}
