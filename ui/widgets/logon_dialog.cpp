/*
 * Asks for a user name and a password in a modal dialog and returns the result code of the button
 * used. The constructor builds the fields once, prepare fills them anew for each showing, and
 * Execute runs the dialog and copies the fields out after mrOk. A caller who wants the stored
 * names offered creates the dialog and calls LoadFromIni before Execute; ShowLogonDialog works
 * with a fresh dialog and loads none.
 */
#include "ui/widgets/logon_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"
#include "ui/widgets/history_combo.h"

namespace {

constexpr int kNameListLength = 10;

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

}  // namespace

TLogonDialog::TLogonDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("LogonDialog"));
  setWindowTitle(DlgTr("Connect to"));
  auto* layout = new QVBoxLayout(this);
  m_hint = new QLabel(this);
  m_hint->setObjectName(QStringLiteral("laHinweis"));
  m_hint->setWordWrap(true);
  layout->addWidget(m_hint);
  auto* form = new QFormLayout;
  m_name = new THistoryCombo(this);
  m_name->setObjectName(QStringLiteral("cbName"));
  m_name->setToolTip(DlgTr("User name"));
  m_name->AutoUpdate = false;
  m_name->EraseSection = true;
  m_name->HistoryList().SetMaxLen(kNameListLength);
  m_name->setMinimumWidth(220);
  auto* nameLabel = BoldLabel(DlgTr("User name:"), this);
  nameLabel->setBuddy(m_name);
  form->addRow(nameLabel, m_name);
  m_pwd = new QLineEdit(this);
  m_pwd->setObjectName(QStringLiteral("PwdEdit"));
  m_pwd->setEchoMode(QLineEdit::Password);
  auto* pwdLabel = BoldLabel(DlgTr("Password:"), this);
  pwdLabel->setBuddy(m_pwd);
  form->addRow(pwdLabel, m_pwd);
  layout->addLayout(form);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  // Kept as a member because prepare shows or hides it and reject goes by its visibility.
  m_skip = ResultButton(this, DlgTr("&Skip"), "SkipBtn", false, mrIgnore);
  bottom->addWidget(m_skip);
  bottom->addWidget(ResultButton(this, DlgTr("Logon"), "OKBtn", true, mrOk));
  bottom->addWidget(ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, mrCancel));
  layout->addLayout(bottom);
  // The layout holds the dialog at its size hint: the user cannot resize it, and it follows when
  // the hint text or the Skip button changes.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  finishSetup();
}

// The names go back to their section with the dialog (THistoryCombo saves itself).
TLogonDialog::~TLogonDialog() = default;

void TLogonDialog::LoadFromIni(const QString& iniName, const QString& section) {
  m_name->LoadFromIni(iniName, section);
}

void TLogonDialog::prepare(const QString& title, const QString& hint, bool showSkip,
                           const QString& user) {
  setWindowTitle(title);
  m_hint->setText(hint);
  m_name->setEditText(user);
  // A dialog used a second time must not still hold the password typed before.
  m_pwd->clear();
  m_skip->setVisible(showSkip);
  // Comes after the hint and the Skip button are set and before placing, so the position is worked
  // out for the final size.
  adjustSize();
  placeAt(DefaultPos);
  (user.isEmpty() ? static_cast<QWidget*>(m_name) : m_pwd)->setFocus();
}

int TLogonDialog::Execute(const QString& title, const QString& hint, bool showSkip, QString& user,
                          QString& pwd) {
  prepare(title, hint, showSkip, user);
  raise();
  const int result = exec();
  // Any other result leaves user and pwd as the caller passed them, and the typed name is not
  // added to the list.
  if (result != mrOk) return result;
  user = m_name->currentText();
  pwd = m_pwd->text();
  m_name->AddItem(user);
  return result;
}

// Qt calls this for Escape and for the window's close button. isVisible() is true only while the
// dialog itself is on screen, so a call before it is shown gives mrCancel even if Skip was asked
// for.
void TLogonDialog::reject() { done(m_skip->isVisible() ? mrIgnore : mrCancel); }

int ShowLogonDialog(const QString& title, const QString& hint, bool showSkip, QString& user,
                    QString& pwd) {
  TLogonDialog dialog;
  return dialog.Execute(title, hint, showSkip, user, pwd);
}
