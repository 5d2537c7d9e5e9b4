/*
 * Shows the progress of a report mail in one status window that lives as long as this object.
 * ShowMailStatus disables the active window and remembers it; CloseMailStatus, which the
 * destructor also calls, enables it again.
 */
#include "ui/widgets/window_report_mail_ui.h"

#include <QApplication>

#include "foundation/program_info.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/status_window.h"
#include "ui/window_placement.h"

TWindowReportMailUi::TWindowReportMailUi() : m_window(std::make_unique<TStatusWindow>()) {}

TWindowReportMailUi::~TWindowReportMailUi() { CloseMailStatus(); }

void TWindowReportMailUi::ShowMailStatus(const QString& caption, const QString& text) {
  // Sending blocks the run; the window it started from takes no input meanwhile.
  QWidget* active = QApplication::activeWindow();
  // A repeated call may find the status window itself active, and then the remembered window
  // stays. A window that was already disabled is not recorded, so closing does not enable it.
  if (active && active != m_window.get() && active->isEnabled()) {
    m_disabled = active;
    active->setEnabled(false);
  }
  // A negative bar interval: an empty bar that SetMailProgress fills.
  m_window->ShowStatus(DefaultPos,
                       caption.isEmpty() ? QString::fromLatin1(kv::kProductName) : caption, text,
                       false, -1);
  ProcessMessages();
}

bool TWindowReportMailUi::MailStatusVisible() { return m_window->isVisible(); }

void TWindowReportMailUi::SetMailProgress(int percent) { m_window->SetProgress(percent); }

void TWindowReportMailUi::CloseMailStatus() {
  if (m_window->isVisible()) m_window->close();
  // The QPointer is null if that window was destroyed meanwhile.
  if (m_disabled) {
    m_disabled->setEnabled(true);
    m_disabled->activateWindow();
  }
  m_disabled = nullptr;
}

void TWindowReportMailUi::ShowError(const QString& text) { ErrorMsg(text, 0); }

void TWindowReportMailUi::ProcessMessages() { QCoreApplication::processEvents(); }
