/*
 * Edits the full FTP settings on three tabs: general, advanced and certificate. Execute drives the
 * order: Load fills the controls from a TFtpParams, the dialog runs, and Store builds a new
 * structure that is handed over only on OK. Password, proxy settings and last chosen security mode
 * live in members, because the controls show them only in part or not at all. ApplyView derives
 * from the controls which fields are enabled, and runs after Load and after the clicks that matter
 * to it.
 */
#include "editor/widgets/ftp_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/ftp_dialog_rules.h"
#include "editor/widgets/ftp_dir_dialog.h"
#include "editor/widgets/ftp_proxy_dialog.h"
#include "editor/widgets/history_menu.h"
#include "editor/widgets/placeholder_dialog.h"
#include "foundation/program_state.h"
#include "foundation/translate.h"
#include "ui/widgets/help_key.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/new_pwd_dialog.h"

namespace {

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QCheckBox* Check(QWidget* parent, const QString& text, const char* name) {
  return Named(new QCheckBox(text, parent), name);
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name,
                    const QString& hint = {}) {
  auto* b = Named(new QPushButton(text, parent), name);
  // Buttons in a QDialog are auto-default, so one of these could take the Enter key away from OK.
  b->setAutoDefault(false);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

QSpinBox* Spin(QWidget* parent, const char* name, int min, int max) {
  auto* s = Named(new QSpinBox(parent), name);
  s->setRange(min, max);
  return s;
}

THistoryCombo* History(QWidget* parent, const char* name, const QString& hint) {
  auto* c = Named(new THistoryCombo(parent), name);
  c->setToolTip(hint);
  AddEditListMenu(c);
  return c;
}

// The buddy receives the focus when the letter marked with & is pressed. The field has to exist
// first, which is why the fields are created before their labels.
QLabel* Buddy(QWidget* parent, const QString& text, QWidget* field) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(field);
  return l;
}

// An explanation beside the controls, wrapped to the page's width.
QLabel* Note(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}

// One dot for each character unit of the QString. The read-only field gets this text and never the
// password, which stays in m_password.
QString Dots(const QString& password) { return QString(password.size(), QChar(0x25CF)); }

}  // namespace

// The tabs are added in a fixed order, and their indexes 0, 1 and 2 are used as plain numbers by
// the buttons that change pages, by Load and by accept. An empty iniName leaves the three history
// lists unloaded.
TFtpDialog::TFtpDialog(QWidget* parent, const QString& iniName) : TKvDialog(parent) {
  setObjectName(QStringLiteral("FtpDialog"));
  setWindowTitle(Tr("FTP connection settings"));
  InstallHelpKey(*this, QStringLiteral("kv-task.html#ftp"));
  m_pages = Named(new QTabWidget(this), "pcFtp");

  // --- General ---
  auto* general = new QWidget(m_pages);
  auto* g = new QGridLayout(general);
  m_host = History(general, "cbHost", Tr("FTP server"));
  // Zero can be entered here; the number passes through FtpPortTyped when editing ends and again
  // in Store.
  m_port = Spin(general, "edPort", 0, 65535);
  m_user = History(general, "cbUser", Tr("User name"));
  m_pwdField = Named(new QLineEdit(general), "edPassword");
  m_pwdField->setReadOnly(true);
  m_pwdButton = Button(general, Tr("Pass&word..."), "btPassword", Tr("Specify password"));
  m_dir = History(general, "cbDir", Tr("Remote directory"));
  m_dirPh = Named(new QToolButton(general), "btDirPh");
  m_dirPh->setText(QStringLiteral("%"));
  m_dirPh->setToolTip(Tr("Insert placeholder"));
  auto* browse = Button(general, Tr("&Browse..."), "btBrowse", Tr("Select remote directory"));
  m_secureMode = Named(new QComboBox(general), "cbSecure");
  // The position of an entry is its SecureMode, 0 to 3, so the order must not change.
  for (const char* mode :
       {"None", "If available (explicit)", "Require (explicit)", "Always (implicit)"})
    m_secureMode->addItem(QStringLiteral(" ") + Tr(mode));
  m_certButton = Button(general, Tr("&Certificate..."), "btCertificate",
                        Tr("Server certificate verification"));
  m_passive = Check(general, Tr("Use pa&ssive mode"), "cbPassive");
  m_useProxy = Check(general, Tr("Use Pro&xy-Server"), "cbUseProxy");
  m_proxyField = Named(new QLineEdit(general), "edProxy");
  m_proxyField->setReadOnly(true);
  m_proxyButton = Button(general, Tr("Proxy se&ttings..."), "btProxy", Tr("Proxy settings"));
  auto* advanced = Button(general, Tr("&Advanced settings"), "btAdvanced");
  m_host->setMinimumWidth(260);
  auto* hostRow = new QHBoxLayout;
  hostRow->addWidget(m_host, 1);
  hostRow->addWidget(Buddy(general, Tr("&Port:"), m_port));
  hostRow->addWidget(m_port);
  g->addWidget(Buddy(general, Tr("Server &name:"), m_host), 0, 0);
  g->addLayout(hostRow, 0, 1, 1, 4);
  g->addWidget(Buddy(general, Tr("&User name:"), m_user), 1, 0);
  g->addWidget(m_user, 1, 1, 1, 4);
  // No buddy here: the field is read-only, and the password is changed through the button, which
  // has a shortcut letter of its own.
  g->addWidget(new QLabel(Tr("Password:"), general), 2, 0);
  g->addWidget(m_pwdField, 2, 1, 1, 3);
  g->addWidget(m_pwdButton, 2, 4);
  g->addWidget(Buddy(general, Tr("Remote &directory:"), m_dir), 3, 0);
  auto* dirRow = new QHBoxLayout;
  dirRow->addWidget(m_dir, 1);
  dirRow->addWidget(m_dirPh);
  g->addLayout(dirRow, 3, 1, 1, 3);
  g->addWidget(browse, 3, 4);
  g->addWidget(Buddy(general, Tr("Use secure data c&onnection"), m_secureMode), 4, 0);
  g->addWidget(m_secureMode, 4, 1, 1, 3);
  g->addWidget(m_certButton, 4, 4);
  g->addWidget(m_passive, 5, 0, 1, 5);
  g->addWidget(m_useProxy, 6, 0);
  g->addWidget(m_proxyField, 6, 1, 1, 3);
  g->addWidget(m_proxyButton, 6, 4);
  g->setRowStretch(7, 1);
  g->addWidget(advanced, 8, 4);
  g->setColumnStretch(1, 1);
  m_pages->addTab(general, Tr("General"));

  // --- Advanced ---
  auto* more = new QWidget(m_pages);
  auto* a = new QGridLayout(more);
  m_ipv6 = Check(more, Tr("Use IPv&6"), "cbIPv6");
  m_utf8 = Check(more, Tr("Force UTF-&8 encoding"), "cbUtf8");
  m_useHost = Check(more, Tr("Use &HOST command"), "cbUseHost");
  m_useOpts = Check(more, Tr("Send OPTS command for &UTF-8"), "cbUseOpts");
  m_useExts = Check(more, Tr("Force EPRT/EPSV for IPv6"), "cbUseExts");
  m_useOffset = Check(more, Tr("Add o&ffset to timestamps"), "cbTimeOffset");
  m_offset = Spin(more, "edTimeOffset", -12, 12);
  m_offset->setSuffix(QStringLiteral(" h"));
  m_writeLog = Check(more, Tr("Write communication &log to file"), "cbWriteLog");
  // The label and both boxes share one parent, so that Load can hide the whole row with a single
  // call.
  m_caseRow = new QWidget(more);
  auto* caseLayout = new QHBoxLayout(m_caseRow);
  caseLayout->setContentsMargins(0, 0, 0, 0);
  // Check boxes and not radio buttons, because both may be off; the click handlers below see to it
  // that they are not both on.
  m_lower = Check(m_caseRow, Tr("lower case"), "cbLower");
  m_upper = Check(m_caseRow, Tr("UPPER CASE"), "cbUpper");
  caseLayout->addWidget(new QLabel(Tr("Change to"), m_caseRow));
  caseLayout->addWidget(m_lower);
  caseLayout->addWidget(m_upper);
  caseLayout->addStretch();
  m_invalidChars = Named(new QLineEdit(more), "edReplChar");
  m_quotes = Check(more, Tr("Allow filenames to be enclosed in &quotes"), "cbQuotes");
  m_connTimeout = Spin(more, "edConnTimeout", 1, 600);
  m_attempts = Spin(more, "edRetry", 1, 10);
  m_responseTimeout = Spin(more, "edTimeout", 1, 600);
  m_keepAlive = Check(more, Tr("Send &keep-alive command during data transfer"), "cbKeepAlive");
  auto* backToGeneral = Button(more, Tr("&General settings"), "btGeneral");
  // r is the current grid row. It is raised by the last widget of each row, so a new widget within
  // a row must be placed before the one that uses r++.
  int r = 0;
  a->addWidget(m_ipv6, r, 0);
  a->addWidget(m_useExts, r++, 1, 1, 2);
  a->addWidget(m_utf8, r, 0);
  a->addWidget(m_useOpts, r++, 1, 1, 2);
  a->addWidget(m_useHost, r, 0);
  a->addWidget(m_writeLog, r++, 1, 1, 2);
  a->addWidget(m_useOffset, r, 0);
  a->addWidget(m_offset, r++, 1);
  a->addWidget(m_caseRow, r++, 0, 1, 3);
  a->addWidget(Buddy(more, Tr("Use &encoding for these characters:"), m_invalidChars), r, 0);
  a->addWidget(m_invalidChars, r++, 1, 1, 2);
  a->addWidget(m_quotes, r++, 0, 1, 3);
  a->addWidget(Buddy(more, Tr("Maximum waiting time to establish the connection:"), m_connTimeout),
               r, 0, 1, 2);
  a->addWidget(m_connTimeout, r++, 2);
  a->addWidget(Buddy(more, Tr("Maximum number of attempts to connect to server:"), m_attempts), r,
               0, 1, 2);
  a->addWidget(m_attempts, r++, 2);
  a->addWidget(Buddy(more, Tr("Maximum waiting time for server response:"), m_responseTimeout), r,
               0, 1, 2);
  a->addWidget(m_responseTimeout, r++, 2);
  a->addWidget(m_keepAlive, r++, 0, 1, 3);
  a->setRowStretch(r++, 1);
  a->addWidget(backToGeneral, r, 2);
  for (QSpinBox* s : {m_connTimeout, m_responseTimeout}) s->setSuffix(QStringLiteral(" s"));
  m_pages->addTab(more, Tr("Advanced"));

  // --- Certificate ---
  // Each way of verifying says under its button what it does, so that the choice can
  // be made on this page alone.
  auto* cert = new QWidget(m_pages);
  auto* c = new QGridLayout(cert);
  m_verify = Check(cert, Tr("&Verify server certificate"), "cbVerify");
  // Both radio buttons have the same parent, which makes them exclude each other without a button
  // group.
  m_interactive = Named(new QRadioButton(Tr("&Interactively by user"), cert), "rbInteractive");
  m_byFingerprint =
      Named(new QRadioButton(Tr("Automatic &comparison of fingerprints"), cert), "rbFingerprint");
  auto* fpRow = new QHBoxLayout;
  m_fingerprint = Named(new QLineEdit(cert), "edFingerprint");
  m_pasteFingerprint = Button(cert, Tr("&Paste"), "btPasteFingerprint",
                              Tr("Insert MD5 fingerprint of server certificate"));
  fpRow->addWidget(Buddy(cert, Tr("MD5 &fingerprint"), m_fingerprint));
  // Room for a whole fingerprint (16 bytes as "hh:"), which is pasted rather than typed.
  m_fingerprint->setMinimumWidth(
      m_fingerprint->fontMetrics().horizontalAdvance(QStringLiteral("00:").repeated(16)) +
      m_fingerprint->fontMetrics().averageCharWidth() * 2);
  fpRow->addWidget(m_fingerprint, 1);
  fpRow->addWidget(m_pasteFingerprint);
  auto* certBack = Button(cert, Tr("General se&ttings"), "btGeneral2");
  // The width of a check box's indicator and its gap. Used for the first two columns, it sets the
  // choices under the text of the check box and the notes one step further in.
  const int indent = m_verify->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                     m_verify->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
  c->setColumnMinimumWidth(0, indent);
  c->setColumnMinimumWidth(1, indent);
  c->addWidget(m_verify, 0, 0, 1, 3);
  c->addWidget(Note(cert, Tr("Without verification, a certificate is accepted when its issuer "
                             "is trusted on this computer.")),
               1, 1, 1, 2);
  c->addWidget(m_interactive, 2, 1, 1, 2);
  c->addWidget(Note(cert, Tr("On connecting, the server's certificate is shown to you to accept "
                             "or refuse; where nobody can answer, it is accepted only when its "
                             "issuer is trusted on this computer.")),
               3, 2);
  c->addWidget(m_byFingerprint, 4, 1, 1, 2);
  c->addWidget(Note(cert, Tr("The connection is made only to a server whose certificate has "
                             "this fingerprint:")),
               5, 2);
  c->addLayout(fpRow, 6, 2);
  c->setRowStretch(7, 1);
  c->addWidget(certBack, 8, 0, 1, 3, Qt::AlignRight);
  c->setColumnStretch(2, 1);
  m_pages->addTab(cert, Tr("Certificate"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // OK carries no result of its own: it is connected to accept below, so that the checks there can
  // keep the dialog open.
  auto* ok = DialogButton(this, Tr("OK"), "btnOk", true);
  buttons->addWidget(ok);
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pages, 1);
  layout->addLayout(buttons);

  // The lists have to be filled before Load, which takes their first entry when the server or user
  // name is empty.
  if (!iniName.isEmpty()) {
    m_host->LoadFromIni(iniName, QStringLiteral("FtpServer"));
    m_user->LoadFromIni(iniName, QStringLiteral("Usernames"));
    m_dir->LoadFromIni(iniName, QStringLiteral("FtpDirs"));
  }

  connect(ok, &QPushButton::clicked, this, &TFtpDialog::accept);
  // activated comes only from a choice by the user. The setCurrentIndex in Load does not raise it,
  // so loading a mode leaves the loaded port alone.
  connect(m_secureMode, &QComboBox::activated, this, &TFtpDialog::SecureChosen);
  connect(m_port, &QSpinBox::editingFinished, this,
          [this] { m_port->setValue(FtpPortTyped(m_port->value())); });
  // clicked, unlike toggled, is not raised by setChecked; otherwise Load would overwrite the
  // stored offset with that of this computer.
  connect(m_useOffset, &QCheckBox::clicked, this, &TFtpDialog::OffsetClicked);
  // setChecked raises no clicked signal, so this handler and the next one cannot call each other.
  // Switching a box off leaves the other as it is.
  connect(m_lower, &QCheckBox::clicked, this, [this](bool on) {
    if (on) m_upper->setChecked(false);
  });
  connect(m_upper, &QCheckBox::clicked, this, [this](bool on) {
    if (on) m_lower->setChecked(false);
  });
  for (QAbstractButton* b :
       std::initializer_list<QAbstractButton*>{m_verify, m_interactive, m_byFingerprint})
    connect(b, &QAbstractButton::clicked, this, &TFtpDialog::ApplyView);
  connect(m_pasteFingerprint, &QPushButton::clicked, this,
          [this] { m_fingerprint->setText(QGuiApplication::clipboard()->text().trimmed()); });
  // The password dialog works on a copy; when it is given up, m_password and the dots stay as they
  // were.
  connect(m_pwdButton, &QPushButton::clicked, this, [this] {
    QString pwd = m_password;
    if (!ShowNewPwdDialogAt(BelowWidget(m_pwdButton), windowTitle(), pwd, false, false, 0)) return;
    m_password = pwd;
    m_pwdField->setText(Dots(pwd));
  });
  connect(m_dirPh, &QToolButton::clicked, this, [this] {
    const QString ph = ShowPlaceHolderDialog(BelowWidget(m_dirPh), TPhType::ptTime);
    // The placeholder goes to the end of the text, not to the cursor. An empty answer means that
    // nothing is inserted.
    if (!ph.isEmpty()) m_dir->setEditText(m_dir->currentText() + ph);
  });
  connect(browse, &QPushButton::clicked, this, &TFtpDialog::BrowseFolder);
  connect(m_useProxy, &QCheckBox::clicked, this, &TFtpDialog::ProxyClicked);
  connect(m_proxyButton, &QPushButton::clicked, this, &TFtpDialog::EditProxy);
  connect(advanced, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(1); });
  connect(m_certButton, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(2); });
  connect(backToGeneral, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
  connect(certBack, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
  finishSetup();
}

// Puts p into the controls and keeps a whole copy in m_loaded, from which Typed takes the values
// that have no control. backup decides whether the placeholder button and the case row are shown,
// and Store hands it on to FtpCaseMode.
void TFtpDialog::Load(const TFtpParams& p, bool backup, int page) {
  m_loaded = p;
  m_backup = backup;
  // A page number outside 0 to 2 is drawn to the nearest tab.
  m_pages->setCurrentIndex(std::clamp(page, 0, 2));
  m_dirPh->setVisible(backup);
  m_caseRow->setVisible(backup);
  m_host->setEditText(p.Host);
  // A new connection starts with the first server of the history; this only happens when p names
  // none. The user name below is treated the same way.
  if (p.Host.isEmpty() && m_host->count() > 0) m_host->setCurrentIndex(0);
  m_user->setEditText(p.Username);
  if (p.Username.isEmpty() && m_user->count() > 0) m_user->setCurrentIndex(0);
  m_port->setValue(p.Port);
  m_password = p.Password;
  m_pwdField->setText(Dots(m_password));
  m_dir->setEditText(p.Directory);
  // m_secure remembers the mode that the port belongs to, so that SecureChosen can tell a real
  // change from choosing the same entry again.
  m_secure = std::clamp(p.SecureMode, 0, 3);
  m_secureMode->setCurrentIndex(m_secure);
  m_passive->setChecked(p.Passive);
  m_ipv6->setChecked(p.UseIPv6);
  m_utf8->setChecked(p.ForceUtf8);
  m_useHost->setChecked(p.UseHost);
  m_useOpts->setChecked(p.UseOpts);
  m_useExts->setChecked(p.UseExts);
  m_useOffset->setChecked(p.UseTimeOffset);
  // The parameters and the field use different units: OffsetHours converts here and OffsetMinutes
  // in Store. The spin box also holds the result within -12 to 12.
  m_offset->setValue(OffsetHours(p.TimeOffset));
  m_writeLog->setChecked(p.WriteLog);
  m_lower->setChecked(p.CaseMode == TTextChange::tcLower);
  m_upper->setChecked(p.CaseMode == TTextChange::tcUpper);
  m_invalidChars->setText(p.InvalidChars);
  m_quotes->setChecked(p.Quotes);
  // The parameter is in milliseconds and the field in whole seconds: 30500 is shown as 30 and
  // stored as 30000. Anything under 1000 gives 0, which the range of the field raises to 1.
  m_connTimeout->setValue(p.ConnTimeout / 1000);
  m_attempts->setValue(p.ConnAttempts);
  m_responseTimeout->setValue(p.ResponseTimeOut / 1000);
  // Any positive value counts as on; Store writes back 1 or 0.
  m_keepAlive->setChecked(p.KeepAlive > 0);
  // CertVerify is split over two controls: 0 is no verification, 1 asks the user, 2 compares
  // fingerprints. With 0 the interactive button is still checked, so that switching verification
  // on later starts with a definite choice.
  m_verify->setChecked(p.CertVerify == 1 || p.CertVerify == 2);
  (p.CertVerify == 2 ? m_byFingerprint : m_interactive)->setChecked(true);
  m_fingerprint->setText(p.Fingerprint);
  m_proxy = p.Proxy;
  m_useProxy->setChecked(m_proxy.Mode != TFtpProxyType::fpcmNone);
  // Has to come last: it reads the controls set above, and setting them from code does not raise
  // the clicked signals that would call it.
  ApplyView();
}

// Works out all dependent states afresh from the controls, so it can be called at any time and any
// number of times. Apart from the proxy text it changes no contents: a field that is switched off
// keeps its value, and Store still writes it.
void TFtpDialog::ApplyView() {
  m_certButton->setEnabled(m_secureMode->currentIndex() != 0);
  m_offset->setEnabled(m_useOffset->isChecked());
  m_proxyField->setEnabled(m_useProxy->isChecked());
  m_proxyButton->setEnabled(m_useProxy->isChecked());
  m_proxyField->setText(ProxyText(m_useProxy->isChecked(), m_proxy));
  m_interactive->setEnabled(m_verify->isChecked());
  m_byFingerprint->setEnabled(m_verify->isChecked());
  // Both are needed, because the radio button stays checked while verification is off.
  const bool byFingerprint = m_verify->isChecked() && m_byFingerprint->isChecked();
  m_fingerprint->setEnabled(byFingerprint);
  m_pasteFingerprint->setEnabled(byFingerprint);
}

// The port follows the security mode only when the mode really changes. Choosing the current entry
// again leaves a port typed by hand untouched.
void TFtpDialog::SecureChosen(int index) {
  if (index != m_secure) {
    m_secure = index;
    // The present port is handed over too, so that FtpPortFor can take it into account along with
    // the new mode.
    m_port->setValue(FtpPortFor(index, m_port->value()));
  }
  ApplyView();
}

// Runs for switching on and off alike, and both put the offset of this computer into the field; a
// value typed before is replaced.
void TFtpDialog::OffsetClicked(bool) {
  m_offset->setValue(LocalUtcOffsetHours());
  ApplyView();
}

// Switching the proxy on leads straight to its settings. If they are given up while the mode is
// still fpcmNone, the box is cleared again, since there is no proxy to use. Switching it off
// leaves m_proxy as it is, so the details are there when it is switched on again.
void TFtpDialog::ProxyClicked(bool on) {
  if (on && isVisible()) {
    EditProxy();
    m_useProxy->setChecked(m_proxy.Mode != TFtpProxyType::fpcmNone);
  }
  ApplyView();
}

// The copy takes the changes and replaces m_proxy only when the proxy dialog is confirmed.
void TFtpDialog::EditProxy() {
  TFtpProxyParams copy = m_proxy;
  if (ShowFtpProxyDialog(copy, false)) m_proxy = copy;
  ApplyView();
}

TFtpParams TFtpDialog::Typed() const { return Store(m_loaded); }

// Starts from a copy of params and overwrites what the dialog shows, so values without a control
// pass through unchanged. Neither params nor the dialog is altered; the caller decides what to do
// with the result.
TFtpParams TFtpDialog::Store(const TFtpParams& params) const {
  TFtpParams p = params;
  p.Host = m_host->currentText().trimmed();
  // Repeated here because OK can be reached without the port field having finished its editing.
  p.Port = FtpPortTyped(m_port->value());
  p.Username = m_user->currentText().trimmed();
  // Taken from the member, as the field holds only dots, and not trimmed like the other texts.
  p.Password = m_password;
  p.Directory = RemoteDirectory(m_dir->currentText().trimmed());
  p.SecureMode = m_secureMode->currentIndex();
  p.Passive = m_passive->isChecked();
  p.UseIPv6 = m_ipv6->isChecked();
  p.ForceUtf8 = m_utf8->isChecked();
  p.UseHost = m_useHost->isChecked();
  p.UseOpts = m_useOpts->isChecked();
  p.UseExts = m_useExts->isChecked();
  p.UseTimeOffset = m_useOffset->isChecked();
  p.TimeOffset = OffsetMinutes(m_offset->value());
  p.WriteLog = m_writeLog->isChecked();
  p.CaseMode = FtpCaseMode(m_upper->isChecked(), m_lower->isChecked(), m_backup);
  p.InvalidChars = m_invalidChars->text();
  p.Quotes = m_quotes->isChecked();
  p.ConnTimeout = m_connTimeout->value() * 1000;
  p.ConnAttempts = m_attempts->value();
  p.ResponseTimeOut = m_responseTimeout->value() * 1000;
  p.KeepAlive = m_keepAlive->isChecked() ? 1 : 0;
  // The reverse of the split in Load: no check gives 0 whatever the radio buttons say, otherwise
  // the fingerprint button gives 2 and the interactive one 1.
  p.CertVerify = !m_verify->isChecked() ? 0 : m_byFingerprint->isChecked() ? 2 : 1;
  p.Fingerprint = m_fingerprint->text().trimmed();
  p.Proxy = m_proxy;
  // Only the returned copy loses its mode; the other proxy values are stored with it, and m_proxy
  // keeps the mode for a later click.
  if (!m_useProxy->isChecked()) p.Proxy.Mode = TFtpProxyType::fpcmNone;
  return p;
}

// The dialog closes only with a server and a user name; text made of spaces counts as empty. The
// server is checked first, so with both missing only that message appears.
void TFtpDialog::accept() {
  if (m_host->currentText().trimmed().isEmpty()) {
    ErrorDialog(Tr("Please specify an FTP server!"), TDefaultMonitor::dmActiveForm);
    // The field may lie on a hidden tab, where it could not take the focus, so the page is changed
    // first.
    m_pages->setCurrentIndex(0);
    m_host->setFocus();
    return;
  }
  if (m_user->currentText().trimmed().isEmpty()) {
    ErrorDialog(Tr("Please specify a user name!"), TDefaultMonitor::dmActiveForm);
    m_pages->setCurrentIndex(0);
    m_user->setFocus();
    return;
  }
  TKvDialog::accept();
}

// Connects with the values as they stand in the controls, not those last stored, so the folder can
// be chosen before OK. Server and user name are required here too. The remote directory changes
// only when the folder dialog is confirmed, and only then is the result true.
bool TFtpDialog::BrowseFolder() {
  TFtpParams p = Typed();
  if (p.Host.isEmpty() || p.Username.isEmpty()) {
    ErrorDialog(Tr("Please specify FTP server and username"), TDefaultMonitor::dmActiveForm);
    return false;
  }
  QString chosen;
  if (!ShowFtpDirDialog(p, chosen)) return false;
  m_dir->setEditText(chosen);
  return true;
}

// The dialog is filled before it is sized, because Load shows or hides the case row and the
// placeholder button. params is written only on OK; after Cancel it is exactly as the caller
// passed it, and the result is false.
bool TFtpDialog::Execute(TFtpParams& params, bool backup, int page) {
  Load(params, backup, page);
  adjustSize();
  placeAt(DefaultPos);
  if (exec() != QDialog::Accepted) return false;
  // Store gets the caller's own structure as its base, which keeps the values the dialog does not
  // show.
  params = Store(params);
  return true;
}

// Builds a dialog for this one call, without a parent window, and takes the histories from the
// program's settings file.
bool ShowFtpDialog(TFtpParams& params, bool backup, int page) {
  TFtpDialog dialog(nullptr, ProgramState().SettingsFileName);
  return dialog.Execute(params, backup, page);
}
