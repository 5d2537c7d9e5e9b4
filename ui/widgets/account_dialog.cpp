/*
 * Builds the account dialog once in the constructor, fills it in prepare and hands the fields back
 * from Execute. The repeat row and the show button are created in either case; prepare decides
 * whether they appear and stores the rules that accept tests later. OK goes through accept, which
 * ends the modal loop with mrOk once its checks pass, and Execute copies the fields to the caller
 * for that result alone.
 */
#include "ui/widgets/account_dialog.h"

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
#include "ui/widgets/msg_dialog.h"

namespace {

QLineEdit* Field(QWidget* parent, const char* name, const QString& placeholder, bool secret) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setPlaceholderText(placeholder);
  edit->setToolTip(placeholder);
  if (secret) edit->setEchoMode(QLineEdit::Password);
  edit->setMinimumWidth(220);
  return edit;
}

}  // namespace

TAccountDialog::TAccountDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("AccountDialog"));
  auto* layout = new QVBoxLayout(this);
  m_hint = new QLabel(this);
  m_hint->setObjectName(QStringLiteral("laHint"));
  m_hint->setWordWrap(true);
  layout->addWidget(m_hint);
  auto* top = new QFormLayout;
  m_name = Field(this, "edtName", DlgTr("User name"), false);
  top->addRow(DlgTr("Name:"), m_name);
  m_pwd = Field(this, "edtPwd", DlgTr("Password"), true);
  top->addRow(DlgTr("Password:"), m_pwd);
  // The repeat field shares the form, so that its field lines up with the others; its
  // row (the centre panel) shows only when the password is to be confirmed.
  m_center = new QWidget(this);
  m_center->setObjectName(QStringLiteral("pnCenter"));
  auto* center = new QHBoxLayout(m_center);
  center->setContentsMargins(0, 0, 0, 0);
  m_repeat = Field(m_center, "edtRepPwd", DlgTr("Confirm password"), true);
  center->addWidget(m_repeat);
  top->addRow(DlgTr("Repeat password:"), m_center);
  m_form = top;
  layout->addLayout(top);
  auto* bottom = new QHBoxLayout;
  m_show = new QPushButton(this);
  m_show->setObjectName(QStringLiteral("btnShow"));
  m_show->setCheckable(true);
  // Qt makes a push button in a dialog auto-default, so without this Enter could press it and
  // reveal the passwords.
  m_show->setAutoDefault(false);
  m_show->setToolTip(DlgTr("Show password"));
  m_show->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  connect(m_show, &QPushButton::toggled, this, [this](bool shown) {
    for (QLineEdit* e : {m_pwd, m_repeat})
      e->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  });
  bottom->addWidget(m_show);
  bottom->addStretch(1);
  auto* ok = DialogButton(this, DlgTr("OK"), "OKBtn", true);
  // Bound to accept instead of a fixed result, so that the checks can keep the dialog open.
  connect(ok, &QPushButton::clicked, this, &TAccountDialog::accept);
  bottom->addWidget(ok);
  bottom->addWidget(ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, mrCancel));
  layout->addLayout(bottom);
  // The window follows the layout's size hint, so it shrinks when prepare hides the repeat row,
  // and the user can't resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  finishSetup();
}

void TAccountDialog::prepare(const QString& title, const QString& hint, const QString& user,
                             const QString& pwd, bool confirm, bool show, int minLen) {
  setWindowTitle(title);
  m_hint->setText(hint);
  m_name->setText(user);
  m_pwd->setText(pwd);
  // Filled with the same password, so an unchanged one passes the equality test without being
  // typed again.
  m_repeat->setText(pwd);
  m_confirm = confirm;
  m_minLen = minLen;
  // Hides the row's label along with the field; hiding m_center by itself would leave the label
  // standing.
  m_form->setRowVisible(m_center, confirm);
  // A dialog used again starts masked: unchecking emits toggled, which sets both fields back to
  // Password.
  m_show->setChecked(false);
  m_show->setVisible(show);
  adjustSize();
  placeAt(DefaultPos);
  m_name->setFocus();
}

bool TAccountDialog::Execute(const QString& title, const QString& hint, QString& user, QString& pwd,
                             bool confirm, bool show, int minLen) {
  prepare(title, hint, user, pwd, confirm, show, minLen);
  if (exec() != mrOk) return false;
  user = m_name->text();
  pwd = m_pwd->text();
  return true;
}

void TAccountDialog::accept() {
  if (m_confirm) {
    // Length comes first, so a password that is too short gets that message even if the fields
    // differ. A minimum of 0 switches this test off; with 4, "abc" is refused and "abcd" goes on
    // to the comparison.
    if (m_minLen > 0 && m_pwd->text().size() < m_minLen) {
      ErrorMsg(SafeFormat(DlgTr("Minimum length of password is %u characters"), m_minLen));
      m_pwd->setFocus();
      return;
    }
    if (m_pwd->text() != m_repeat->text()) {
      ErrorMsg(DlgTr("Passwords do not match!"));
      m_repeat->setFocus();
      return;
    }
  }
  // Ends exec with the value that Execute compares against.
  done(mrOk);
}

void TAccountDialog::reject() { done(mrCancel); }

bool ShowAccountDialog(const QString& title, const QString& hint, QString& user, QString& pwd,
                       bool confirm, bool show, int minLen) {
  TAccountDialog dialog;
  return dialog.Execute(title, hint, user, pwd, confirm, show, minLen);
}
