/*
 * Builds one modal dialog that asks for a password and puts a set of free functions in front of
 * it. Whichever function is called, the path ends in TPasswordDialog::Execute, which sets the
 * controls through prepare, blocks in exec and copies the input to the caller's variables only on
 * mrOk. The byte variants run the same path with a local QString and encode it as UTF-8
 * afterwards. Callers that offer no depth choice pass a scratch variable, which stays as it was.
 */
#include "ui/widgets/password_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"
#include "ui/msg_dialog_layout.h"

// Creates all the controls once; prepare then hides those a call does not need. The window flags
// ask for a title bar without the usual buttons, so the dialog is left through its own buttons or
// Escape.
TPasswordDialog::TPasswordDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("PasswordDialog"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  auto* layout = new QVBoxLayout(this);
  m_prompt = new QLabel(this);
  m_prompt->setObjectName(QStringLiteral("lblPrompt"));
  QFont bold = m_prompt->font();
  bold.setBold(true);
  m_prompt->setFont(bold);
  layout->addWidget(m_prompt);

  auto* input = new QHBoxLayout;
  auto* label = new QLabel(DlgTr("&Password:"), this);
  m_pwd = new QLineEdit(this);
  m_pwd->setObjectName(QStringLiteral("edtPwd"));
  m_pwd->setEchoMode(QLineEdit::Password);
  m_pwd->setPlaceholderText(DlgTr("Password"));
  m_pwd->setToolTip(DlgTr("Password"));
  m_pwd->setMinimumWidth(220);
  label->setBuddy(m_pwd);
  auto* paste = new QPushButton(this);
  paste->setObjectName(QStringLiteral("bbPaste"));
  paste->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  paste->setToolTip(DlgTr("Paste from clipboard"));
  // Push buttons in a QDialog are auto-default, so Return could otherwise press this one.
  paste->setAutoDefault(false);
  connect(paste, &QPushButton::clicked, this, [this] {
    // The clipboard text replaces the typed text instead of landing at the cursor inside it.
    m_pwd->clear();
    m_pwd->insert(QGuiApplication::clipboard()->text());
  });
  input->addWidget(label);
  input->addWidget(m_pwd, 1);
  input->addWidget(paste);
  layout->addLayout(input);

  m_encrypt = new QGroupBox(DlgTr("AES encryption depth:"), this);
  m_encrypt->setObjectName(QStringLiteral("gbEncrypt"));
  auto* depths = new QHBoxLayout(m_encrypt);
  m_auto = new QRadioButton(DlgTr("&Automatic"), m_encrypt);
  m_auto->setObjectName(QStringLiteral("rbEncAuto"));
  m_128 = new QRadioButton(DlgTr("&128 bit"), m_encrypt);
  m_128->setObjectName(QStringLiteral("rbEnc128"));
  m_256 = new QRadioButton(DlgTr("&256 bit"), m_encrypt);
  m_256->setObjectName(QStringLiteral("rbEnc256"));
  for (QRadioButton* r : {m_auto, m_128, m_256}) depths->addWidget(r);
  layout->addWidget(m_encrypt);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  m_skip = ResultButton(this, DlgTr("&Skip"), "btnSkip", false, mrYes);
  bottom->addWidget(m_skip);
  bottom->addWidget(ResultButton(this, DlgTr("OK"), "OKBtn", true, mrOk));
  bottom->addWidget(ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, mrCancel));
  layout->addLayout(bottom);
  // The dialog keeps to the size hint of its layout, so it shrinks when prepare hides the prompt,
  // "Skip" or the depth group, and cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  finishSetup();
}

void TPasswordDialog::prepare(const QPoint& pos, const QString& title, const QString& prompt,
                              bool skip, bool enc, int encMode) {
  setWindowTitle(title);
  m_prompt->setText(prompt);
  m_prompt->setVisible(!prompt.isEmpty());
  // A dialog that is prepared a second time must not still hold the text typed before.
  m_pwd->clear();
  m_skip->setVisible(skip);
  // The depth is preset even while its group is hidden. 1 checks 128 bit, 2 and 3 check 256 bit,
  // and other values, such as 0 or 7, check Automatic.
  m_encrypt->setVisible(enc);
  (encMode == ed128                     ? m_128
   : (encMode == 2 || encMode == ed256) ? m_256
                                        : m_auto)
      ->setChecked(true);
  adjustSize();
  placeAt(pos);
  m_pwd->setFocus();
}

int TPasswordDialog::Execute(const QPoint& pos, const QString& title, const QString& prompt,
                             bool skip, bool enc, QString& pwd, int& encMode) {
  prepare(pos, title, prompt, skip, enc, encMode);
  const int result = exec();
  if (result != mrOk) return result;
  pwd = m_pwd->text();
  // Read only when the choice was offered. A preset of 2 that the user leaves alone comes back as
  // 3 (ed256).
  if (enc) encMode = m_128->isChecked() ? ed128 : m_256->isChecked() ? ed256 : edAuto;
  return result;
}

int ShowPasswordDialog(const QPoint& pos, const QString& title, const QString& prompt, bool skip,
                       bool enc, QString& pwd, int& encMode) {
  TPasswordDialog dialog;
  return dialog.Execute(pos, title, prompt, skip, enc, pwd, encMode);
}

int ShowPasswordDialogAnsi(const QPoint& pos, const QString& title, const QString& prompt,
                           bool skip, QByteArray& pwd, int& encMode) {
  QString text;
  const int result = ShowPasswordDialog(pos, title, prompt, skip, false, text, encMode);
  // On "Skip" or Cancel the caller's bytes stay as they were.
  if (result == mrOk) pwd = text.toUtf8();
  return result;
}

int QueryPasswordAnsiAt(const QPoint& pos, const QString& title, const QString& prompt, bool skip,
                        QByteArray& pwd) {
  int scratch = edAuto;
  return ShowPasswordDialogAnsi(pos, title, prompt, skip, pwd, scratch);
}

int QueryPasswordAnsi(const QString& title, const QString& prompt, bool skip, QByteArray& pwd) {
  return QueryPasswordAnsiAt(DefaultPos, title, prompt, skip, pwd);
}

// The "Skip" button is hidden here, so false stands for a cancelled dialog.
bool EnterPassword(const QPoint& pos, const QString& title, const QString& prompt, QString& pwd) {
  int scratch = edAuto;
  return ShowPasswordDialog(pos, title, prompt, false, false, pwd, scratch) == mrOk;
}

bool EnterPasswordAnsi(const QPoint& pos, const QString& title, const QString& prompt,
                       QByteArray& pwd) {
  int scratch = edAuto;
  return ShowPasswordDialogAnsi(pos, title, prompt, false, pwd, scratch) == mrOk;
}
