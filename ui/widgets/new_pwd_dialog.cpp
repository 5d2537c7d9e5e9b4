/*
 * Builds a password dialog, runs it and offers it through free functions that return the text as a
 * QString or as UTF-8 bytes. Each of these functions ends in Execute on a fresh dialog: prepare
 * fills the fields and settles the limits, exec waits for the user, and the text is copied out
 * only after acceptance. While the user types, updateBar rates the text; the checks that can
 * refuse it are in accept and depend on m_confirm and m_minLen, so prepare has to run before the
 * dialog is shown.
 */
#include "ui/widgets/new_pwd_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/safe_format.h"
#include "ui/dialog_texts.h"
#include "ui/msg_dialog_layout.h"
#include "ui/password_score.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/quality_bar.h"

namespace {
// Used by the two functions that ask for no confirmation, so accept does not enforce it; there it
// only keeps the quality bar at 0 for shorter texts.
constexpr int kEnterNewMinLen = 8;
}

TNewPwdDialog::TNewPwdDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("NewPwdDialog"));
  // CustomizeWindowHint switches off the default title bar hints, so only the title is asked for
  // and no close button.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  auto* layout = new QVBoxLayout(this);
  auto* pwdRow = new QHBoxLayout;
  auto* pwdLabel = new QLabel(DlgTr("&Enter password:"), this);
  m_pwd = new QLineEdit(this);
  m_pwd->setObjectName(QStringLiteral("edtPwd"));
  m_pwd->setEchoMode(QLineEdit::Password);
  m_pwd->setPlaceholderText(DlgTr("Password"));
  m_pwd->setMinimumWidth(220);
  pwdLabel->setBuddy(m_pwd);
  m_show = new QPushButton(this);
  m_show->setObjectName(QStringLiteral("btnShow"));
  m_show->setCheckable(true);
  // Push buttons in a QDialog are auto-default, so Return could otherwise toggle the display
  // instead of ending the dialog.
  m_show->setAutoDefault(false);
  m_show->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  m_show->setToolTip(DlgTr("Show password"));
  pwdRow->addWidget(m_pwd, 1);
  pwdRow->addWidget(m_show);
  auto* form = new QFormLayout;
  form->addRow(pwdLabel, pwdRow);
  layout->addLayout(form);

  m_confirmPanel = new QWidget(this);
  m_confirmPanel->setObjectName(QStringLiteral("paConfirm"));
  auto* confirmForm = new QFormLayout(m_confirmPanel);
  confirmForm->setContentsMargins(0, 0, 0, 0);
  auto* repeatLabel = new QLabel(DlgTr("&Repeat password:"), m_confirmPanel);
  m_repeat = new QLineEdit(m_confirmPanel);
  m_repeat->setObjectName(QStringLiteral("edtRepPwd"));
  m_repeat->setEchoMode(QLineEdit::Password);
  m_repeat->setPlaceholderText(DlgTr("Confirm password"));
  repeatLabel->setBuddy(m_repeat);
  confirmForm->addRow(repeatLabel, m_repeat);
  layout->addWidget(m_confirmPanel);
  // The labels of both panels line up.
  const int labelWidth = std::max(pwdLabel->sizeHint().width(), repeatLabel->sizeHint().width());
  pwdLabel->setMinimumWidth(labelWidth);
  repeatLabel->setMinimumWidth(labelWidth);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(DlgTr("Quality:"), this));
  m_bar = new TQualityBar(this);
  bottom->addWidget(m_bar, 1);
  auto* ok = DialogButton(this, DlgTr("OK"), "OKBtn", true);
  connect(ok, &QPushButton::clicked, this, &TNewPwdDialog::accept);
  auto* cancel = DialogButton(this, DlgTr("Cancel"), "CancelBtn", false);
  connect(cancel, &QPushButton::clicked, this, &TNewPwdDialog::reject);
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  layout->addLayout(bottom);
  // Ties the window to its size hint: the user cannot resize it, and it shrinks when the
  // confirmation panel is hidden.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(m_pwd, &QLineEdit::textChanged, this, &TNewPwdDialog::updateBar);
  // This signal also comes when the field loses the focus, not only on Return.
  connect(m_pwd, &QLineEdit::editingFinished, this, &TNewPwdDialog::updateBar);
  connect(m_show, &QPushButton::toggled, this, [this](bool shown) {
    const QLineEdit::EchoMode mode = shown ? QLineEdit::Normal : QLineEdit::Password;
    m_pwd->setEchoMode(mode);
    m_repeat->setEchoMode(mode);
  });
  finishSetup();
}

// The child widgets are deleted by the base class after this body has run, so both connections to
// updateBar have to be cut here, while m_bar still exists.
TNewPwdDialog::~TNewPwdDialog() { m_pwd->disconnect(this); }

void TNewPwdDialog::updateBar() {
  const QString text = m_pwd->text();
  // With a minimum of 8, seven characters show 0 and the eighth brings the real score.
  m_bar->setScore(text.size() < m_minLen ? 0 : PasswordScore(text));
}

void TNewPwdDialog::prepare(const QPoint& pos, const QString& title, const QString& pwd,
                            bool confirm, bool show, int minLen) {
  setWindowTitle(title);
  // The first drawing rates the given text whatever its length.
  m_minLen = 0;
  // A changed text already calls updateBar through textChanged, so m_minLen has to be 0 before
  // this line.
  m_pwd->setText(show ? pwd : QString());
  m_repeat->setText(show ? pwd : QString());
  m_show->setVisible(show);
  // If the button was checked, this fires toggled and masks both fields again, so a reused dialog
  // starts hidden.
  m_show->setChecked(false);
  // Needed when setText changed nothing, for example empty to empty, since textChanged is not
  // emitted then.
  updateBar();
  m_confirm = confirm;
  // Set only after the first rating; from the next edit on, short texts show 0.
  m_minLen = minLen;
  m_confirmPanel->setVisible(confirm);
  // The size depends on whether the panel is visible, so this comes after setVisible.
  adjustSize();
  placeAt(pos);
  m_pwd->setFocus();
}

bool TNewPwdDialog::Execute(const QPoint& pos, const QString& title, QString& pwd, bool confirm,
                            bool show, int minLen) {
  prepare(pos, title, pwd, confirm, show, minLen);
  if (exec() != QDialog::Accepted) return false;
  pwd = m_pwd->text();
  return true;
}

// Without a confirmation any text is accepted, however short. With one and a minimum of 8, "abc"
// is refused for its length before the two fields are compared, while two empty fields pass both
// tests. A refusal returns without calling the base class, which keeps the dialog open with the
// focus in the field to correct.
void TNewPwdDialog::accept() {
  if (m_confirm) {
    const QString text = m_pwd->text();
    if (!text.isEmpty() && text.size() < m_minLen) {
      ErrorMsg(SafeFormat(DlgTr("Minimum length of password is %u characters"),
                          static_cast<unsigned>(m_minLen)));
      m_pwd->setFocus();
      return;
    }
    if (text != m_repeat->text()) {
      ErrorMsg(DlgTr("Passwords do not match!"));
      m_repeat->setFocus();
      return;
    }
  }
  TKvDialog::accept();
}

bool ShowNewPwdDialogAt(const QPoint& pos, const QString& title, QString& pwd, bool confirm,
                        bool show, int minLen) {
  TNewPwdDialog dialog;
  return dialog.Execute(pos, title, pwd, confirm, show, minLen);
}

bool ShowNewPwdDialog(const QString& title, QString& pwd, bool confirm, bool show, int minLen) {
  return ShowNewPwdDialogAt(DefaultPos, title, pwd, confirm, show, minLen);
}

bool ShowNewPwdDialogAnsiAt(const QPoint& pos, const QString& title, QByteArray& pwd, bool confirm,
                            bool show, int minLen) {
  QString text;
  if (!ShowNewPwdDialogAt(pos, title, text, confirm, show, minLen)) return false;
  // The minimum length counts QString units, not these bytes: eight letters "é" pass a minimum of
  // 8 and give 16 bytes.
  pwd = text.toUtf8();
  return true;
}

bool ShowNewPwdDialogAnsi(const QString& title, QByteArray& pwd, bool confirm, bool show,
                          int minLen) {
  return ShowNewPwdDialogAnsiAt(DefaultPos, title, pwd, confirm, show, minLen);
}

bool EnterNewPassword(const QPoint& pos, const QString& title, QString& pwd) {
  // The two flags are confirm and show; with show off, what pwd holds on entry is not put into the
  // field.
  return ShowNewPwdDialogAt(pos, title, pwd, false, false, kEnterNewMinLen);
}

bool EnterNewPasswordAnsi(const QPoint& pos, const QString& title, QByteArray& pwd) {
  return ShowNewPwdDialogAnsiAt(pos, title, pwd, false, false, kEnterNewMinLen);
}
