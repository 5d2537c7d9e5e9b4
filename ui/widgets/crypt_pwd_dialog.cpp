/*
 * Asks for a new password twice and hands it back only when both entries pass CheckCryptPwd.
 * Execute resets the dialog through prepare, runs it modally and copies the password out after
 * acceptance. The OK button leads to the accept override, which either lets the base class close
 * the dialog or reports the problem and leaves it open for another try.
 */
#include "ui/widgets/crypt_pwd_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/safe_format.h"
#include "ui/crypt_pwd_check.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/msg_dialog.h"

namespace {
QLineEdit* PasswordField(QWidget* parent, const char* name, const QString& hint) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setEchoMode(QLineEdit::Password);
  edit->setPlaceholderText(hint);
  edit->setMinimumWidth(240);
  return edit;
}
}  // namespace

TCryptPwdDialog::TCryptPwdDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("CryptPwdDialog"));
  // CustomizeWindowHint turns off the default title bar buttons and only the title is asked for
  // again, so the window is left through its buttons or the keyboard.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  auto* layout = new QVBoxLayout(this);
  m_prompt = new QLabel(this);
  m_prompt->setObjectName(QStringLiteral("lbPrompt"));
  m_prompt->setWordWrap(false);
  layout->addWidget(m_prompt);
  auto* form = new QFormLayout;
  m_pwd = PasswordField(this, "edtPwd", DlgTr("Password"));
  m_repeat = PasswordField(this, "edtRepPwd", DlgTr("Confirm password"));
  auto* pwdLabel = new QLabel(DlgTr("&Enter password:"), this);
  // The buddy makes the label's "&" letter move the focus to the field.
  pwdLabel->setBuddy(m_pwd);
  auto* repeatLabel = new QLabel(DlgTr("&Repeat password:"), this);
  repeatLabel->setBuddy(m_repeat);
  form->addRow(pwdLabel, m_pwd);
  form->addRow(repeatLabel, m_repeat);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = DialogButton(this, DlgTr("OK"), "OKBtn", true);
  connect(ok, &QPushButton::clicked, this, &TCryptPwdDialog::accept);
  auto* cancel = DialogButton(this, DlgTr("Cancel"), "CancelBtn", false);
  connect(cancel, &QPushButton::clicked, this, &TCryptPwdDialog::reject);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  finishSetup();
}

void TCryptPwdDialog::prepare(const QString& title, const QString& prompt, int minLen) {
  setWindowTitle(title);
  m_prompt->setText(prompt);
  // An empty prompt is hidden, so that the layout keeps no row for it.
  m_prompt->setVisible(!prompt.isEmpty());
  // Both entries are cleared, so a dialog used again does not start with the previous password.
  m_pwd->clear();
  m_repeat->clear();
  // Kept for accept, which runs later from the button and has no parameters.
  m_minLen = minLen;
  adjustSize();
  placeAt(DefaultPos);
  m_pwd->setFocus();
}

bool TCryptPwdDialog::Execute(const QString& title, const QString& prompt, QString& pwd,
                              int minLen) {
  prepare(title, prompt, minLen);
  // On cancel pwd is left untouched, so the caller's earlier value survives.
  if (exec() != QDialog::Accepted) return false;
  pwd = m_pwd->text();
  return true;
}

void TCryptPwdDialog::accept() {
  switch (CheckCryptPwd(m_pwd->text(), m_repeat->text(), m_minLen)) {
    case TCryptPwdCheck::cpOk:
      // Only this branch reaches the base class and ends exec; the other two return with the
      // dialog open and both entries kept.
      TKvDialog::accept();
      return;
    case TCryptPwdCheck::cpTooShort:
      // The cast matches the %u in the text, as m_minLen is set from an int.
      ErrorMsg(SafeFormat(DlgTr("Minimum length of password is %u characters"),
                          static_cast<unsigned>(m_minLen)));
      m_pwd->setFocus();
      return;
    case TCryptPwdCheck::cpMismatch:
      ErrorMsg(DlgTr("Passwords do not match!"));
      // A mismatch sends the user to the repeated entry, whereas a short password sends them to
      // the first.
      m_repeat->setFocus();
      return;
  }
}

bool ShowCryptPwdDialog(const QString& title, const QString& prompt, QString& pwd, int minLen) {
  TCryptPwdDialog dialog;
  return dialog.Execute(title, prompt, pwd, minLen);
}
