/*
 * Edits the main values of an FTP connection in a plain form. The constructor builds the fields,
 * Load copies a TFtpParams into them, and Store writes them back into a structure the caller
 * supplies. Neither keeps a reference to the parameters, so nothing changes until the caller uses
 * Store. The position in the encryption list is the value of SecureMode itself.
 */
#include "editor/widgets/ftp_connection_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/translate.h"

namespace {

QLineEdit* Edit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(260);
  return edit;
}

}  // namespace

TFtpConnectionDialog::TFtpConnectionDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("FtpConnectionDialog"));
  setWindowTitle(Tr("FTP connection"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  m_host = Edit(this, "edtHost");
  form->addRow(Tr("&Server:"), m_host);
  m_port = new QSpinBox(this);
  m_port->setObjectName(QStringLiteral("edtPort"));
  // setValue forces a number into this range: a Port of 0 is shown as 1, and Store then writes 1.
  m_port->setRange(1, 65535);
  form->addRow(Tr("&Port:"), m_port);
  m_user = Edit(this, "edtUser");
  form->addRow(Tr("&User name:"), m_user);
  m_password = Edit(this, "edtPwd");
  m_password->setEchoMode(QLineEdit::Password);
  form->addRow(Tr("Pass&word:"), m_password);
  m_folder = Edit(this, "edtDir");
  form->addRow(Tr("&Directory on server:"), m_folder);
  m_tls = new QComboBox(this);
  m_tls->setObjectName(QStringLiteral("cbTls"));
  // The order is part of the data: index 0 to 3 is stored as SecureMode, so an entry put in
  // between would change the meaning of saved values.
  m_tls->addItems(
      {Tr("No encryption"), Tr("TLS if available"), Tr("TLS required"), Tr("Implicit TLS")});
  form->addRow(Tr("&Encryption:"), m_tls);
  m_passive = new QCheckBox(Tr("P&assive mode"), this);
  m_passive->setObjectName(QStringLiteral("cbPassive"));
  form->addRow(QString(), m_passive);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(ResultButton(this, Tr("&OK"), "btnOk", true, QDialog::Accepted),
                     QDialogButtonBox::AcceptRole);
  buttons->addButton(ResultButton(this, Tr("&Cancel"), "btnCancel", false, QDialog::Rejected),
                     QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  finishSetup();
}

void TFtpConnectionDialog::Load(const TFtpParams& params) {
  m_host->setText(params.Host);
  m_port->setValue(params.Port);
  m_user->setText(params.Username);
  m_password->setText(params.Password);
  m_folder->setText(params.Directory);
  m_passive->setChecked(params.Passive);
  // Values outside the list are drawn to its nearest end, so 7 selects index 3 and -1 selects 0.
  // An index outside the list would leave the box without a selection, and Store would write -1.
  m_tls->setCurrentIndex(qBound(0, params.SecureMode, 3));
}

// Spaces around the server, user and folder are cut off, but the password is taken as typed,
// because a space may belong to it.
void TFtpConnectionDialog::Store(TFtpParams& params) const {
  params.Host = m_host->text().trimmed();
  params.Port = m_port->value();
  params.Username = m_user->text().trimmed();
  params.Password = m_password->text();
  params.Directory = m_folder->text().trimmed();
  params.Passive = m_passive->isChecked();
  params.SecureMode = m_tls->currentIndex();
}
