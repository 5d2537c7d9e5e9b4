/*
 * Builds a modal status box for a test mail and acts on its session log. The constructor lays out
 * the widgets and leaves text, icon and log path open; Prepare supplies them. ShowMailTestDialog
 * therefore runs Prepare before it places and executes the dialog, so that the size is settled and
 * both log buttons have a path to work on.
 */
#include "editor/widgets/mail_test_dialog.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/message_icons.h"
#include "ui/widgets/window_log_view_host.h"

TMailTestDialog::TMailTestDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("MailTestDialog"));
  setWindowTitle(Tr("Mail delivery status"));
  // CustomizeWindowHint drops the default title bar buttons, so the window keeps its title but
  // offers no close button there.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  m_icon = new QLabel(this);
  m_text = new QLabel(this);
  m_text->setObjectName(QStringLiteral("lbStatus"));
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* top = new QHBoxLayout;
  top->addWidget(m_icon, 0, Qt::AlignTop);
  top->addWidget(m_text, 1);
  auto* logBox = new QGroupBox(Tr("SMTP communication log"), this);
  auto* logRow = new QHBoxLayout(logBox);
  auto* show = DialogButton(logBox, Tr("&Show"), "btShowLog", false);
  auto* remove = DialogButton(logBox, Tr("&Delete"), "btDeleteLog", false);
  logRow->addWidget(show);
  logRow->addWidget(remove);
  logRow->addStretch();
  auto* ok = ResultButton(this, Tr("OK"), "btnOk", true, QDialog::Accepted);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(logBox, 1);
  bottom->addWidget(ok, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
  // Ties the window to its layout's size hint: it follows the length of the text and the user
  // cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The lambda reads m_logFile at the click, so it uses the path that Prepare stores after this
  // connection is made.
  connect(show, &QPushButton::clicked, this, [this] { ShowLogInViewer(m_logFile, true); });
  connect(remove, &QPushButton::clicked, this, &TMailTestDialog::DeleteLog);
  finishSetup();
}

void TMailTestDialog::Prepare(const QString& text, const QString& logFile, TMsgDlgType type) {
  m_logFile = logFile;
  m_text->setText(text);
  // A question of the test is shown as its information.
  const TMsgIcon icon =
      type == TMsgDlgType::mtConfirmation ? TMsgIcon::Information : MsgIconOf(type);
  // For mtCustom the icon is hidden; the pixmap set next is then simply not seen.
  m_icon->setVisible(type != TMsgDlgType::mtCustom);
  m_icon->setPixmap(MessagePixmap(icon, 32, *this));
  adjustSize();
}

void TMailTestDialog::DeleteLog() {
  // A log that is already gone ends here without a question, so a second click after deleting does
  // nothing.
  if (!QFile::exists(m_logFile)) return;
  auto* button = findChild<QPushButton*>(QStringLiteral("btDeleteLog"));
  // The button's lower left corner in screen coordinates, so that the question opens right under
  // it.
  const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
  if (ConfirmDialogAt(below, SafeFormat(Tr("Delete log file \"%s\"?"), m_logFile), mbfNo,
                      TDefaultMonitor::dmActiveForm))
    QFile::remove(m_logFile);
}

bool ShowMailTestDialog(const QString& text, const QString& logFile, TMsgDlgType type) {
  TMailTestDialog dialog;
  dialog.Prepare(text, logFile, type);
  dialog.placeAt(DefaultPos);
  dialog.exec();
  return true;
}
