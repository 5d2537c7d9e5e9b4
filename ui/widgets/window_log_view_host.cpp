/*
 * Gives log viewing its desktop side: the shared text viewer, message boxes and a file dialog.
 * ShowLogInViewer makes a host, passes it to a TLogViewing and starts ShowProt, which reaches the
 * screen through the host's overrides. The callback given to the constructor is the host's only
 * state and tells a modeless showing from a modal one.
 */
#include "ui/widgets/window_log_view_host.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "foundation/translate.h"
#include "foundation/viewer_settings.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/show_text_dialog.h"

TWindowLogViewHost::TWindowLogViewHost(std::function<bool()> ownerVisible)
    : m_ownerVisible(std::move(ownerVisible)) {}

bool TWindowLogViewHost::ShowText(const TShowTextArgs& args) { return ShowTextFile(args); }

void TWindowLogViewHost::CloseViewer() {
  if (TShowTextDialog* viewer = TextViewer(); viewer && viewer->isVisible()) viewer->close();
}

// An empty callback counts as "not visible"; the test comes first because calling an empty
// std::function throws.
bool TWindowLogViewHost::OwnerVisible() const { return m_ownerVisible && m_ownerVisible(); }

TMissingLogChoice TWindowLogViewHost::AskMissingLog(const QString& fileName) {
  QMessageBox box(
      QMessageBox::Question, Tr("Show log"),
      Tr("Log file not found: ") + u'\n' + fileName + u'\n' + Tr("Show other log file?"),
      QMessageBox::NoButton, MainWindow());
  box.setObjectName(QStringLiteral("MissingLogDialog"));
  QPushButton* select = box.addButton(Tr("Select"), QMessageBox::AcceptRole);
  select->setObjectName(QStringLiteral("SelectBtn"));
  QPushButton* def = box.addButton(Tr("Default"), QMessageBox::AcceptRole);
  def->setObjectName(QStringLiteral("DefaultBtn"));
  box.addButton(QMessageBox::Cancel)->hide();  // the close box and Esc close the question
  box.exec();
  // Select and Default share AcceptRole, so only the button pointer tells them apart. The hidden
  // Cancel matches neither and ends as mlClosed.
  if (box.clickedButton() == select) return TMissingLogChoice::mlSelect;
  if (box.clickedButton() == def) return TMissingLogChoice::mlDefault;
  return TMissingLogChoice::mlClosed;
}

QString TWindowLogViewHost::SelectLogFile(const QString& title, const QString& folder) {
  QFileDialog dialog(
      MainWindow(), title, folder,
      Tr("Log files") + QStringLiteral(" (*.log);;") + Tr("all") + QStringLiteral(" (*)"));
  dialog.setObjectName(QStringLiteral("LoadLogDialog"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("log"));
  // Cancelling gives a null string, so the caller can tell it from a path by isEmpty().
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

bool TWindowLogViewHost::Confirm(const QPoint& pos, const QString& text) {
  return ConfirmDialogAt(pos, text, mbfYes, TDefaultMonitor::dmActiveForm);
}

void TWindowLogViewHost::Error(const QPoint& pos, const QString& text) {
  ErrorDialogAt(pos, text, TDefaultMonitor::dmActiveForm);
}

void TWindowLogViewHost::Info(const QString& text) {
  InfoDialog(text, TDefaultMonitor::dmActiveForm);
}

bool ShowLogInViewer(const QString& fileName, bool modal) {
  // The flag is inverted: modal = true makes OwnerVisible() false. Locals are destroyed in reverse
  // order, so viewing goes before the host and printer settings it was given.
  TWindowLogViewHost host([modal] { return !modal; });
  TPrinterSettings printer;
  InitPrinterSettings(printer);
  TLogViewing viewing(host, QString(), QString(), printer);
  return viewing.ShowProt(fileName, false);
}
