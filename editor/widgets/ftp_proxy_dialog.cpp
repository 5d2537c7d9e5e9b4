/*
 * Lets the user edit a TFtpProxyParams through line edits, a check box and a method list.
 * ShowFtpProxyDialog builds one dialog per call and runs Execute, which fills the widgets with
 * Load, waits in exec and, once accepted, writes them back with Store. The accept override puts
 * Store through a trial run on a scratch object first, so a bad port keeps the dialog open and the
 * caller's settings are written only after a valid OK.
 */
#include "editor/widgets/ftp_proxy_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/ftp_dialog_rules.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/message_box.h"

namespace {
QLineEdit* Field(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  return e;
}
}  // namespace

TFtpProxyDialog::TFtpProxyDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("FtpProxyDialog"));
  setWindowTitle(Tr("FTP proxy server options"));
  m_server = Field(this, "edServer");
  m_port = Field(this, "edPort");
  m_user = Field(this, "edUser");
  m_password = Field(this, "edPassword");
  m_showPwd = new QCheckBox(Tr("S&how password"), this);
  m_showPwd->setObjectName(QStringLiteral("cbShowPwd"));
  m_method = new QComboBox(this);
  m_method->setObjectName(QStringLiteral("cbMethod"));
  // The position in this list is the value that Load gets from ProxyMethodIndex and Store hands to
  // ProxyMethodOf. Reordering or inserting an item without changing those two would store another
  // mode than the one shown.
  for (const char* item : {"Send command USER user@hostname", "Send command SITE (with logon)",
                           "Send command OPEN", "USER user@firewalluser@hostname", "Transparent",
                           "USER hostuserID@hostname firewallUsername"})
    m_method->addItem(Tr(item));
  auto* form = new QFormLayout;
  auto row = [&](const QString& text, QWidget* field) {
    auto* l = new QLabel(text, this);
    l->setBuddy(field);
    form->addRow(l, field);
  };
  row(Tr("&Server name:"), m_server);
  row(Tr("&Port:"), m_port);
  row(Tr("&User name:"), m_user);
  row(Tr("Pass&word:"), m_password);
  form->addRow(QString(), m_showPwd);
  row(Tr("&Connection method"), m_method);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = DialogButton(this, Tr("OK"), "btnOk", true);
  connect(ok, &QPushButton::clicked, this, &TFtpProxyDialog::accept);
  buttons->addWidget(ok);
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // clicked fires for the user's clicks but not for the setChecked in Load, so Load has to set the
  // echo mode and the box to matching states itself.
  connect(m_showPwd, &QCheckBox::clicked, this, [this](bool shown) {
    m_password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
  });
  finishSetup();
}

void TFtpProxyDialog::Load(const TFtpProxyParams& proxy, bool showPwd) {
  m_server->setText(proxy.Server);
  m_port->setText(QString::number(proxy.Port));
  m_user->setText(proxy.Username);
  m_password->setText(proxy.Password);
  m_password->setEchoMode(QLineEdit::Normal);
  m_showPwd->setChecked(true);
  m_showPwd->setVisible(showPwd);
  m_method->setCurrentIndex(ProxyMethodIndex(proxy.Mode));
  m_server->setFocus();
}

// The port is parsed before anything is written, so a false return leaves proxy as it was, never
// half updated. Server and user name lose blanks at both ends; the password is taken exactly as
// typed, as blanks can belong to it.
bool TFtpProxyDialog::Store(TFtpProxyParams& proxy) const {
  int port = 0;
  if (!ParseProxyPort(m_port->text(), port)) return false;
  proxy.Server = m_server->text().trimmed();
  proxy.Port = port;
  proxy.Username = m_user->text().trimmed();
  proxy.Password = m_password->text();
  proxy.Mode = ProxyMethodOf(m_method->currentIndex());
  return true;
}

// Not calling the base accept on a bad port is what keeps the dialog open, with the focus back on
// the field to correct.
void TFtpProxyDialog::accept() {
  TFtpProxyParams probe;
  if (!Store(probe)) {
    ErrorDialog(SafeFormat(Tr("Invalid port number (%s)"), m_port->text()),
                TDefaultMonitor::dmActiveForm);
    m_port->setFocus();
    return;
  }
  TKvDialog::accept();
}

bool TFtpProxyDialog::Execute(TFtpProxyParams& proxy, bool showPwd) {
  // Load comes before adjustSize because it may hide the check box, which changes the height the
  // dialog needs.
  Load(proxy, showPwd);
  adjustSize();
  placeAt(DefaultPos);
  if (exec() != QDialog::Accepted) return false;
  return Store(proxy);
}

bool ShowFtpProxyDialog(TFtpProxyParams& proxy, bool showPwd) {
  TFtpProxyDialog dialog;
  return dialog.Execute(proxy, showPwd);
}
