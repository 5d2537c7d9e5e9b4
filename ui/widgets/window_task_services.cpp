/*
 * Shows errors in a dialog and a scan's progress in one status window. Events are handled when the
 * scan is shown and whenever ScanStopped is asked, so a long scan has to keep asking for a click
 * on Cancel to get through.
 */
#include "ui/widgets/window_task_services.h"

#include <QCoreApplication>

#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/status_window.h"
#include "ui/window_placement.h"

TWindowTaskServices::TWindowTaskServices(const TProgramState& state)
    : TQuietTaskServices(state), m_window(std::make_unique<TStatusWindow>()) {}

TWindowTaskServices::~TWindowTaskServices() = default;

void TWindowTaskServices::ShowError(const QString& text) {
  TQuietTaskServices::ShowError(text);
  ErrorMsg(text, 0);
}

void TWindowTaskServices::ShowScanStatus(const QString& title, const QString& text) {
  m_window->ShowStatus(DefaultPos, title, text, true, 1);
  ProcessMessages();
}

void TWindowTaskServices::SetScanStatus(const QString& status) { m_window->SetStatus(status); }

void TWindowTaskServices::SetScanInfo(const QString& info) { m_window->SetInfo(info); }

bool TWindowTaskServices::ScanStopped() {
  // Waiting events are handled first, so that a click already in the queue counts for this answer.
  ProcessMessages();
  return m_window->Stopped();
}

void TWindowTaskServices::CloseScanStatus() {
  if (m_window->isVisible()) m_window->close();
}

void TWindowTaskServices::ProcessMessages() { QCoreApplication::processEvents(); }
