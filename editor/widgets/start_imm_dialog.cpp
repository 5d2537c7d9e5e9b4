/*
 * Puts four answers in a row of buttons, each with its own result code, and runs them as a dialog
 * near a given point. Execute calls Prepare first, because the place depends on the finished size,
 * and then turns the outcome into one of the codes.
 */
#include "editor/widgets/start_imm_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

#include "editor/start_imm_placement.h"
#include "foundation/translate.h"
#include "ui/msg_dialog_layout.h"

TStartImmDialog::TStartImmDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("StartImmDialog"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(ResultButton(this, Tr("&Perform backup"), "btnBackup", true, mrOk));
  // The text is translated with its "\r\n" still in it and the break is changed afterwards, so the
  // string given to Tr stays as it is written here.
  layout->addWidget(ResultButton(
      this,
      Tr("Perform backup,\r\nthen &standby").replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
      "btnStandby", false, mrYes));
  layout->addWidget(ResultButton(this,
                                 Tr("Perform backup,\r\nthen &hibernate")
                                     .replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                 "btnHibernate", false, mrNo));
  layout->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, mrCancel));
  finishSetup();
}

void TStartImmDialog::Prepare(const QPoint& pos, const QString& taskName) {
  setWindowTitle(Tr("Backup task: ") + taskName);
  // The size must be settled before the frame is measured below, or the place would be worked out
  // for the wrong size.
  adjustSize();
  const QScreen* screen = QGuiApplication::screenAt(pos);
  // A point on no screen falls back to the primary one; without a screen the area is an empty
  // rectangle.
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  const QSize frame = frameGeometry().size();
  move(StartImmPosition(pos, frame, area));
}

int TStartImmDialog::Execute(const QPoint& pos, const QString& taskName) {
  Prepare(pos, taskName);
  const int result = exec();
  // Escape ends a QDialog with Rejected, which is turned into mrCancel so that it reads like the
  // Cancel button.
  return result == QDialog::Rejected ? mrCancel : result;
}

int ShowStartImmDialog(const QPoint& pos, const QString& taskName) {
  TStartImmDialog dialog;
  return dialog.Execute(pos, taskName);
}
