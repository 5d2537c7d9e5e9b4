/*
 * Answers the restore run's questions and shows its messages through modal boxes, and passes its
 * progress to widgets that the window owns. The widgets are held by QPointer, so a call after one
 * is destroyed does nothing. A long run must call ProcessMessages again and again, since both
 * repainting and the wait during a pause happen there.
 */
#include "restore-program/widgets/window_restore_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QWidget>

#include "restore-program/widgets/detail_info_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/password_dialog.h"

TWindowRestoreView::TWindowRestoreView(QWidget* owner, QLabel* fileLabel, QLabel* countLabel,
                                       std::function<bool()> paused)
    : m_owner(owner), m_file(fileLabel), m_count(countLabel), m_paused(std::move(paused)) {}

QString TWindowRestoreView::Caption() const { return m_owner ? m_owner->windowTitle() : QString(); }

TPasswordAnswer TWindowRestoreView::QueryPassword(const QString& prompt, bool offerSkip,
                                                  QString& password) {
  TPasswordDialog dialog(m_owner);
  int mode = edAuto;
  QString typed;
  const int result = dialog.Execute(DefaultPos, Caption(), prompt, offerSkip, false, typed, mode);
  // The dialog's field is emptied at once and the copy taken from it overwritten.
  if (auto* field = dialog.findChild<QLineEdit*>()) field->clear();
  // Assigned before typed is overwritten below, and on OK only: after Skip or Cancel the caller's
  // string is as it was.
  if (result == mrOk) password = typed;
  typed.fill(u'\0');
  if (result == mrOk) return TPasswordAnswer::paOk;
  // mrYes stands for Skip here; any result other than it and mrOk cancels.
  return result == mrYes ? TPasswordAnswer::paSkip : TPasswordAnswer::paCancel;
}

bool TWindowRestoreView::Confirm(const QString& question) {
  // Any answer but Yes, such as closing the box, is a no.
  return MessageDialogEx(Caption(), question, TMsgDlgType::mtConfirmation, mbfYes | mbfNo, mbfYes,
                         DefaultPos, 0, TDefaultMonitor::dmMainForm) == mrYes;
}

void TWindowRestoreView::ShowError(const QString& text) {
  ErrorDialogTitledAt(DefaultPos, Caption(), text, TDefaultMonitor::dmMainForm);
}

void TWindowRestoreView::ShowInfo(const QString& text) {
  InfoDialogTitledAt(DefaultPos, Caption(), text, TDefaultMonitor::dmMainForm);
}

void TWindowRestoreView::ShowDetails(const QString& text, const QStringList& details) {
  ShowDetailInfo(DefaultPos, Caption(), text, details, TInfoIcon::iiError);
}

void TWindowRestoreView::SetFileLabel(const QString& text) {
  if (m_file) m_file->setText(text);
}

void TWindowRestoreView::SetCountLabel(const QString& text) {
  if (m_count) m_count->setText(text);
}

void TWindowRestoreView::SetProgress(int percent) {
  if (m_bar) m_bar->setValue(percent);
}

// Slots run inside this call, so state the caller shares with the window may have changed when it
// returns. An empty m_paused counts as not paused.
void TWindowRestoreView::ProcessMessages() {
  m_turns.Turn();
  // While paused the run waits here; the event loop sleeps until something happens.
  while (m_paused && m_paused())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}
