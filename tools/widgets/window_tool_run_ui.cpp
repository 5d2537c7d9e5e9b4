/*
 * Connects restore, verify and clean-up runs to the desktop's windows. Scan messages are forwarded
 * to the task services, whose window also tells whether the user has stopped the scan. Both ways
 * of confirming files go through Ask, which prepares the list window, hides a visible progress
 * window, runs the given function and restores the progress window afterwards.
 */
#include "tools/widgets/window_tool_run_ui.h"

#include <QWidget>

#include "foundation/program_state.h"
#include "tools/widgets/confirm_files.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/status_window.h"
#include "ui/widgets/window_task_services.h"

TWindowToolRunUi::TWindowToolRunUi(TWindowTaskServices& taskServices, QWidget* progressWindow)
    : m_services(taskServices), m_progress(progressWindow) {}

// Defined here because the header only declares TConfirmFiles, and unique_ptr needs the complete
// type to delete it.
TWindowToolRunUi::~TWindowToolRunUi() = default;

TConfirmFiles& TWindowToolRunUi::ConfirmWindow() {
  if (!m_confirm) m_confirm = std::make_unique<TConfirmFiles>();
  return *m_confirm;
}

TConfirmAnswer TWindowToolRunUi::Ask(const std::function<TConfirmAnswer(TConfirmFiles&)>& show) {
  TConfirmFiles& window = ConfirmWindow();
  window.Init(ProgramState().SettingsFileName);
  // The run's progress window makes way for the list and comes back where it was.
  QWidget* const progress = m_progress && m_progress->isVisible() ? m_progress : nullptr;
  // The position is read before hiding and set again after showing, since a window manager may
  // place a window anew when it is shown.
  const QPoint at = progress ? progress->pos() : QPoint();
  if (progress) progress->hide();
  const TConfirmAnswer answer = show(window);
  if (progress) {
    progress->show();
    progress->move(at);
  }
  return answer;
}

TConfirmAnswer TWindowToolRunUi::ShowConfirmFiles(const TConfirmRequest& request,
                                                  TFileTransferList& list) {
  // Capturing by reference is sound because Ask calls the function before it returns and does not
  // store it.
  return Ask([&request, &list](TConfirmFiles& window) {
    return window.Execute(request, list) ? TConfirmAnswer::caConfirmed
                                         : TConfirmAnswer::caCancelled;
  });
}

TConfirmAnswer TWindowToolRunUi::ScanIntoConfirmFiles(const TConfirmRequest& request,
                                                      TFileTransferList& list,
                                                      const TListScanFeed::TScan& scan) {
  return Ask([&request, &list, &scan](TConfirmFiles& window) {
    return window.ExecuteWhileScanning(request, list, scan);
  });
}

void TWindowToolRunUi::ShowInfo(const QString& text) { InfoMsg(text); }

void TWindowToolRunUi::ShowScanStatus(const QString& title) {
  m_services.ShowScanStatus(title, QString());
}

void TWindowToolRunUi::SetScanStatus(const QString& text) { m_services.SetScanStatus(text); }

void TWindowToolRunUi::SetScanInfo(const QString& text) { m_services.SetScanInfo(text); }

// The scans ask between entries; the event loop that delivers Cancel runs in the
// run's ProcessMessages, which they call once per folder.
bool TWindowToolRunUi::ScanStopped() { return m_services.Window().Stopped(); }

void TWindowToolRunUi::CloseScanStatus() { m_services.CloseScanStatus(); }
