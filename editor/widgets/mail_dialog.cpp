/*
 * Builds the mail dialog in three tabs and moves the settings between TMailData and its widgets.
 * Execute loads the widgets, runs the dialog modally and copies the result to the caller only
 * after OK, which accept refuses until CheckSettings passes. The mail password and the zip key
 * live in members, because the widgets show dots for the one and nothing for the other. Sender,
 * reply address and the recipient prompts share one address history, read in the constructor and
 * written in the destructor.
 */
#include "editor/widgets/mail_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/test_mail.h"
#include "editor/widgets/history_menu.h"
#include "editor/widgets/mail_test_dialog.h"
#include "editor/widgets/placeholder_dialog.h"
#include "engine/net/sendrix.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/stored_history.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "ui/widgets/help_key.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/new_pwd_dialog.h"
#include "ui/widgets/status_window.h"

namespace {

// The constructor loads and the destructor saves under this section and stem; addresses already
// stored are no longer found if either changes.
const QString kAddressSection = QStringLiteral("MailTo");
const QString kAddressStem = QStringLiteral("Address");

// Returns the widget with its own type, so that creating, naming and assigning fit in one
// expression. The tests find the widgets by these names.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field could then
// press one of them instead of OK.
QPushButton* SmallButton(QWidget* parent, const QString& text, const char* name,
                         const QString& hint = {}) {
  auto* b = Named(new QPushButton(text, parent), name);
  b->setAutoDefault(false);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

THistoryCombo* HistoryField(QWidget* parent, const char* name, const QString& hint) {
  auto* c = Named(new THistoryCombo(parent), name);
  c->setToolTip(hint);
  AddEditListMenu(c);
  return c;
}

// The id is what checkedId() gives back later, so it must fit its use: an index into kSendModes
// for sending, the value of TMailMode for the log and of TZipMode for packing.
QRadioButton* Radio(QButtonGroup* group, QWidget* parent, QLayout* layout, const QString& text,
                    const char* name, int id) {
  auto* b = Named(new QRadioButton(text, parent), name);
  group->addButton(b, id);
  layout->addWidget(b);
  return b;
}

// Shows only how long the password is: eight characters give eight dots, and an empty password
// leaves the field empty.
QString Dots(const QString& password) { return QString(password.size(), QChar(0x25CF)); }

// Checked means every mail, the square means errors only, and an empty box keeps the address in
// the list without mail. Recipients() does the reverse and has to change together with this.
Qt::CheckState StateOf(TRecipientKind kind) {
  return kind == TRecipientKind::rkAlways    ? Qt::Checked
         : kind == TRecipientKind::rkOnError ? Qt::PartiallyChecked
                                             : Qt::Unchecked;
}

// The tristate flag lets a click step through all three kinds; without it the user could not reach
// the square. The text is not editable in place, so a change of address goes through
// EditRecipient. The item belongs to nobody until addItem takes it.
QListWidgetItem* RecipientItem(const TRecipient& r) {
  auto* item = new QListWidgetItem(r.Address);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                 Qt::ItemIsUserTristate);
  item->setCheckState(StateOf(r.Kind));
  return item;
}

// The send modes in the order of their buttons: never, as the list says, on errors.
constexpr TMailMode kSendModes[] = {TMailMode::mmNone, TMailMode::mmAlways, TMailMode::mmError};

}  // namespace

// Only builds and connects the widgets and reads the histories; the values of a task come with
// Load. A caller that skips Execute, as the tests of SendTest do, has to call Load itself.
TMailDialog::TMailDialog(QWidget* parent, const QString& iniName, TSendrix* mailer,
                         QString logFolder)
    : TKvDialog(parent), m_iniName(iniName), m_mailer(mailer), m_logFolder(std::move(logFolder)) {
  setObjectName(QStringLiteral("MailDialog"));
  setWindowTitle(Tr("E-Mail configuration"));
  InstallHelpKey(*this, QStringLiteral("kv-options.html#mail"));
  if (!m_mailer) {
    // m_mailer points at either the caller's mailer or this one, so SendTest can use it without a
    // null check.
    m_ownMailer = std::make_unique<TSendrix>();
    m_mailer = m_ownMailer.get();
  }
  m_task = Named(new QLabel(this), "laTask");
  auto* tabs = new QTabWidget(this);

  // --- Server ---
  auto* server = new QWidget(tabs);
  auto* serverGrid = new QGridLayout(server);
  m_server = HistoryField(server, "cbSmtp", Tr("SMTP server"));
  m_port = Named(new QSpinBox(server), "edPort");
  // A spin box ends at 99 by default, which would cut off ports such as 465.
  m_port->setRange(0, 65535);
  m_secureMode = Named(new QComboBox(server), "cbSecure");
  // The index is cast to TSecTransfer in Data and SecureChosen, so the entries must stay in the
  // order of that enum.
  for (const char* mode :
       {"None", "If available (explicit)", "Require (explicit)", "Always (implicit)"})
    m_secureMode->addItem(QStringLiteral(" ") + Tr(mode));
  m_user = HistoryField(server, "cbUser", Tr("User name"));
  m_password = Named(new QLineEdit(server), "edPassword");
  // The field holds dots and not the password, so typing into it would have no effect on
  // m_mailPwd. The button beside it changes both together.
  m_password->setReadOnly(true);
  m_pwdButton = SmallButton(server, Tr("Pass&word..."), "btPassword", Tr("Specify password"));
  m_sender = Named(new QComboBox(server), "cbSender");
  m_sender->setEditable(true);
  m_sender->setToolTip(Tr("Sender"));
  m_replyTo = Named(new QComboBox(server), "cbReplyTo");
  m_replyTo->setEditable(true);
  m_replyTo->setToolTip(Tr("Reply-to address"));
  // The buddy makes the label's Alt key move the focus to the field.
  auto label = [&](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, server);
    l->setBuddy(buddy);
    return l;
  };
  serverGrid->addWidget(label(Tr("SMTP &server:"), m_server), 0, 0);
  serverGrid->addWidget(m_server, 0, 1, 1, 3);
  serverGrid->addWidget(label(Tr("Po&rt:"), m_port), 1, 0);
  serverGrid->addWidget(m_port, 1, 1);
  serverGrid->addWidget(label(Tr("Use secure data c&onnection"), m_secureMode), 1, 2);
  serverGrid->addWidget(m_secureMode, 1, 3);
  serverGrid->addWidget(label(Tr("&User name:"), m_user), 2, 0);
  serverGrid->addWidget(m_user, 2, 1, 1, 3);
  serverGrid->addWidget(label(Tr("Password:"), m_password), 3, 0);
  serverGrid->addWidget(m_password, 3, 1, 1, 2);
  serverGrid->addWidget(m_pwdButton, 3, 3);
  serverGrid->addWidget(label(Tr("Se&nder:"), m_sender), 4, 0);
  serverGrid->addWidget(m_sender, 4, 1, 1, 3);
  serverGrid->addWidget(label(Tr("Reply-to a&ddress:"), m_replyTo), 5, 0);
  serverGrid->addWidget(m_replyTo, 5, 1, 1, 3);
  auto* sendBox = new QGroupBox(Tr("Send mail after action"), server);
  auto* sendRow = new QHBoxLayout(sendBox);
  m_send = new QButtonGroup(this);
  // These ids index kSendModes, whose order is never, always, on errors.
  Radio(m_send, sendBox, sendRow, Tr("Ne&ver"), "rbSendNever", 0);
  Radio(m_send, sendBox, sendRow, Tr("As specified in &list of recipients"), "rbSendAlways", 1);
  Radio(m_send, sendBox, sendRow, Tr("Only on &errors"), "rbSendError", 2);
  serverGrid->addWidget(sendBox, 6, 0, 1, 4);
  serverGrid->setColumnStretch(1, 1);
  serverGrid->setColumnStretch(3, 1);
  serverGrid->setRowStretch(7, 1);
  tabs->addTab(server, Tr("Server"));

  // --- Recipients ---
  auto* recipients = new QWidget(tabs);
  auto* recipientGrid = new QGridLayout(recipients);
  m_recipients = Named(new QListWidget(recipients), "lbRecipients");
  m_recipients->setToolTip(Tr("Recipients"));
  auto* add = SmallButton(recipients, Tr("&Add..."), "btAddRecipient", Tr("Add recipient"));
  auto* edit = SmallButton(recipients, Tr("&Edit..."), "btEditRecipient", Tr("Edit recipient"));
  auto* remove =
      SmallButton(recipients, Tr("&Remove"), "btRemoveRecipient", Tr("Remove recipient"));
  auto* hint = new QLabel(
      Tr("The recipients marked with a square will receive a mail only in case of errors"),
      recipients);
  hint->setWordWrap(true);
  recipientGrid->addWidget(m_recipients, 0, 0, 4, 1);
  recipientGrid->addWidget(add, 0, 1);
  recipientGrid->addWidget(edit, 1, 1);
  recipientGrid->addWidget(remove, 2, 1);
  recipientGrid->addWidget(hint, 4, 0, 1, 2);
  recipientGrid->setRowStretch(3, 1);
  tabs->addTab(recipients, Tr("Recipients"));

  // --- Message ---
  auto* message = new QWidget(tabs);
  auto* messageGrid = new QGridLayout(message);
  m_subject = HistoryField(message, "cbSubject", Tr("Subject"));
  m_subjectPh = Named(new QToolButton(message), "btSubjectPh");
  m_subjectPh->setText(QStringLiteral("%"));
  m_subjectPh->setToolTip(Tr("Insert placeholder"));
  auto* subjectLabel = new QLabel(Tr("Su&bject:"), message);
  subjectLabel->setBuddy(m_subject);
  messageGrid->addWidget(subjectLabel, 0, 0);
  messageGrid->addWidget(m_subject, 0, 1);
  messageGrid->addWidget(m_subjectPh, 0, 2);
  auto* attachLabel = new QLabel(Tr("Other &attachments:"), message);
  m_attachments = Named(new QListWidget(message), "lbAttachments");
  // Several files can be removed at once this way. It also means that the current item need not be
  // a selected one, which EditAttachment takes into account.
  m_attachments->setSelectionMode(QAbstractItemView::ExtendedSelection);
  attachLabel->setBuddy(m_attachments);
  auto* attachButtons = new QVBoxLayout;
  auto* attAdd = SmallButton(message, Tr("Add &files..."), "btAddAttachments",
                             Tr("Select files to be attached"));
  auto* attEdit =
      SmallButton(message, Tr("Ed&it..."), "btEditAttachment", Tr("Edit selected attachment"));
  auto* attRemove = SmallButton(message, Tr("Remo&ve"), "btRemoveAttachments",
                                Tr("Remove attachments from list"));
  attachButtons->addWidget(attAdd);
  attachButtons->addWidget(attEdit);
  attachButtons->addWidget(attRemove);
  attachButtons->addStretch();
  messageGrid->addWidget(attachLabel, 1, 0, 1, 3);
  messageGrid->addWidget(m_attachments, 2, 0, 1, 2);
  messageGrid->addLayout(attachButtons, 2, 2);
  auto* logBox = new QGroupBox(Tr("Attach log file"), message);
  auto* logColumn = new QVBoxLayout(logBox);
  m_attach = new QButtonGroup(this);
  // Data casts these ids straight to TMailMode, so they must equal its values.
  Radio(m_attach, logBox, logColumn, Tr("Never"), "rbAttachNever", 0);
  Radio(m_attach, logBox, logColumn, Tr("Always"), "rbAttachAlways", 1);
  Radio(m_attach, logBox, logColumn, Tr("Only on errors"), "rbAttachError", 2);
  m_zipBox = Named(new QGroupBox(Tr("Pack as zip file"), message), "gbZip");
  auto* zipColumn = new QVBoxLayout(m_zipBox);
  m_zip = new QButtonGroup(this);
  Radio(m_zip, m_zipBox, zipColumn, Tr("No"), "rbZipNo", 0);
  Radio(m_zip, m_zipBox, zipColumn, Tr("Plain text"), "rbZipPlain", 1);
  Radio(m_zip, m_zipBox, zipColumn, Tr("Encrypted"), "rbZipEncrypted", 2);
  auto* logRow = new QHBoxLayout;
  logRow->addWidget(logBox);
  logRow->addWidget(m_zipBox);
  messageGrid->addLayout(logRow, 3, 0, 1, 3);
  messageGrid->setColumnStretch(1, 1);
  tabs->addTab(message, Tr("Message"));

  auto* buttons = new QHBoxLayout;
  auto* test = SmallButton(this, Tr("&Test"), "btTest", Tr("Send a test mail"));
  buttons->addWidget(test);
  buttons->addStretch();
  // OK does not close the dialog by itself; it is connected to accept, which may refuse. Cancel
  // closes with Rejected and needs no check.
  auto* ok = DialogButton(this, Tr("OK"), "btnOk", true);
  buttons->addWidget(ok);
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_task);
  layout->addWidget(tabs, 1);
  layout->addLayout(buttons);

  // Without a settings file the histories start out empty, and the destructor writes nothing
  // either.
  if (!m_iniName.isEmpty()) {
    m_server->LoadFromIni(m_iniName, QStringLiteral("SmtpServer"));
    m_user->LoadFromIni(m_iniName, QStringLiteral("MailUser"));
    m_subject->LoadFromIni(m_iniName, QStringLiteral("Subjects"));
    LoadHistoryFileDef(m_iniName, kAddressSection, kAddressStem, false, m_history);
  }
  // Editing the list from either field replaces the shared history, and both fields are then
  // filled anew so that they offer the same addresses.
  for (QComboBox* combo : {m_sender, m_replyTo})
    AddEditListMenu(
        combo, [this] { return m_history; },
        [this](const QStringList& entries) {
          m_history = entries;
          ShowAddressHistory();
        });

  connect(ok, &QPushButton::clicked, this, &TMailDialog::accept);
  connect(test, &QPushButton::clicked, this, &TMailDialog::SendTest);
  // activated comes only from a choice by the user, not from setCurrentIndex. Load can therefore
  // show a stored mode without SecureChosen replacing the stored port.
  connect(m_secureMode, &QComboBox::activated, this, &TMailDialog::SecureChosen);
  connect(m_pwdButton, &QPushButton::clicked, this, [this] {
    // The prompt works on a copy, so cancelling it leaves the password and its dots as they were.
    QString pwd = m_mailPwd;
    if (!ShowNewPwdDialogAt(BelowWidget(m_pwdButton), windowTitle(), pwd, false, false, 0)) return;
    m_mailPwd = pwd;
    m_password->setText(Dots(pwd));
  });
  // idClicked, like activated above, stays silent when Load checks a button from code, so loading
  // an encrypted setting asks for no key.
  connect(m_zip, &QButtonGroup::idClicked, this, &TMailDialog::ZipChosen);
  connect(m_attach, &QButtonGroup::idClicked, this, &TMailDialog::AttachChosen);
  connect(add, &QPushButton::clicked, this, &TMailDialog::AddRecipient);
  connect(edit, &QPushButton::clicked, this, &TMailDialog::EditRecipient);
  connect(m_recipients, &QListWidget::itemDoubleClicked, this, &TMailDialog::EditRecipient);
  connect(remove, &QPushButton::clicked, this, &TMailDialog::RemoveRecipient);
  connect(attAdd, &QPushButton::clicked, this, &TMailDialog::AddAttachments);
  connect(attEdit, &QPushButton::clicked, this, &TMailDialog::EditAttachment);
  connect(attRemove, &QPushButton::clicked, this, &TMailDialog::RemoveAttachments);
  connect(m_subjectPh, &QToolButton::clicked, this, &TMailDialog::InsertPlaceholder);
  finishSetup();
}

// Runs after Cancel as well, so changes made through the list menus are kept even when the
// settings are not. An exception must not leave a destructor, as that would end the program; hence
// the catch for everything.
TMailDialog::~TMailDialog() {
  if (m_iniName.isEmpty()) return;
  try {
    SaveHistoryFileDef(m_iniName, kAddressSection, kAddressStem, false, m_history, true);
  } catch (...) {
    // A settings file that cannot be written loses the history, not the dialog's result.
  }
}

// Replaces everything the dialog shows, so it can be called again for another task. It checks
// nothing; incomplete settings are shown as they are and refused only at OK or Test.
void TMailDialog::Load(const QString& task, const TMailData& data, TMailMode mode) {
  m_task->setText(task);
  // "Restore: /t/a.rsj" gives "Restore"; a caption without a colon, such as "Backup", is taken
  // whole.
  m_action = task.section(u':', 0, 0);
  m_send->button(mode == TMailMode::mmAlways  ? 1
                 : mode == TMailMode::mmError ? 2
                                              : 0)
      ->setChecked(true);
  m_server->setEditText(data.SMTP);
  // A task without a server is offered the first one of the history, if there is any.
  if (data.SMTP.isEmpty() && m_server->count() > 0) m_server->setCurrentIndex(0);
  m_user->setEditText(data.Username);
  m_port->setValue(data.Port);
  // Remembered so that SecureChosen can tell a new mode from the same one chosen again.
  m_secure = static_cast<int>(data.SecureMode);
  m_secureMode->setCurrentIndex(m_secure);
  m_mailPwd = data.Password;
  m_password->setText(Dots(m_mailPwd));
  ShowAddressHistory();
  m_sender->setEditText(data.Sender);
  m_replyTo->setEditText(data.ReplyTo);
  ShowRecipients(DecodeRecipients(data.Recipients));
  const int attach = static_cast<int>(data.LogMode);
  // Any value other than 1 or 2 shows as "Never", since button() returns null for an id it does
  // not know.
  m_attach->button(attach == 1 || attach == 2 ? attach : 0)->setChecked(true);
  // Values above 2 show as "Encrypted", the last button.
  m_zip->button(std::min(static_cast<int>(data.ZipMode), 2))->setChecked(true);
  // setChecked sends no idClicked, so AttachChosen does not run during Load and the box has to be
  // set here.
  m_zipBox->setEnabled(data.LogMode != TMailMode::mmNone);
  m_cryptPwd = data.CryptKey;
  m_subject->setEditText(data.Subject);
  m_attachments->clear();
  m_attachments->addItems(AttachmentList(data.Attachments));
}

// With no button checked the id is -1, which becomes 0 and so mmNone; id 2 gives mmError.
TMailMode TMailDialog::Mode() const { return kSendModes[std::max(0, m_send->checkedId())]; }

// Reads the widgets anew at each call, so SendTest can use settings that were never accepted.
// Server, user and both addresses are trimmed; subject and password are taken as they stand.
// Fields without a widget keep the defaults of TMailData.
TMailData TMailDialog::Data() const {
  TMailData d;
  d.SMTP = m_server->currentText().trimmed();
  d.Port = m_port->value();
  d.Username = m_user->currentText().trimmed();
  d.Password = m_mailPwd;
  d.Sender = m_sender->currentText().trimmed();
  d.ReplyTo = m_replyTo->currentText().trimmed();
  d.Recipients = EncodeRecipients(Recipients());
  d.SecureMode = static_cast<TSecTransfer>(m_secureMode->currentIndex());
  d.LogMode = static_cast<TMailMode>(std::max(0, m_attach->checkedId()));
  // The choice is read even while the box is disabled, so a task that stops attaching its log
  // keeps its zip setting.
  d.ZipMode = static_cast<TZipMode>(std::max(0, m_zip->checkedId()));
  // Only an encrypted zip carries a key. m_cryptPwd itself stays, so a change to "Plain text" and
  // back does not lose it while the dialog is open.
  d.CryptKey = d.ZipMode == TZipMode::zmEncrypt ? m_cryptPwd : QString();
  d.Subject = m_subject->currentText();
  QStringList files;
  for (int i = 0; i < m_attachments->count(); ++i) files << m_attachments->item(i)->text();
  d.Attachments = AttachmentText(files);
  return d;
}

// Fills the dialog, runs it modally and returns with data and mode rewritten only after OK.
bool TMailDialog::Execute(const QString& task, TMailData& data, TMailMode& mode) {
  Load(task, data, mode);
  adjustSize();
  placeAt(DefaultPos);
  if (exec() != QDialog::Accepted) return false;
  const TMailData typed = Data();
  // The fields the dialog does not show (the time-out) stay.
  const std::int32_t timeout = data.Timeout;
  // The assignment overwrites every field, the time-out included, so that one is saved before and
  // put back after it.
  data = typed;
  data.Timeout = timeout;
  mode = Mode();
  return true;
}

// Reached by OK; a failed check leaves the dialog open. Only the sender and reply address of
// accepted settings join the history. The addresses of the recipients do not.
void TMailDialog::accept() {
  if (!CheckSettings()) return;
  AddToHistory(m_history, m_replyTo->currentText().trimmed(), HistoryMaxDefault);
  AddToHistory(m_history, m_sender->currentText().trimmed(), HistoryMaxDefault);
  TKvDialog::accept();
}

// Reports one problem at a time and leads the user to the place where it is solved. The result is
// false even when the problem was solved on the way, so OK or Test has to be pressed again.
bool TMailDialog::CheckSettings() {
  const TMailCheck check =
      CheckMailSettings(m_server->currentText(), m_user->currentText(), m_recipients->count(),
                        m_sender->currentText(), m_replyTo->currentText());
  if (check == TMailCheck::mcOk) return true;
  ErrorDialog(MailCheckMessage(check), TDefaultMonitor::dmActiveForm);
  switch (check) {
    case TMailCheck::mcNoServer:
      m_server->setFocus();
      break;
    case TMailCheck::mcNoUser:
      m_user->setFocus();
      break;
    case TMailCheck::mcNoRecipient:
      // An empty list has no field to focus, so the prompt for an address opens at once.
      AddRecipient();
      break;
    case TMailCheck::mcNoReplyAddress:
      m_replyTo->setFocus();
      break;
    case TMailCheck::mcOk:
      break;
  }
  return false;
}

// activated also arrives when the shown entry is chosen again, and a port typed by hand must
// survive that. With "Always (implicit)" shown and 2525 typed, choosing the same entry keeps 2525,
// while choosing "None" sets 25.
void TMailDialog::SecureChosen(int index) {
  if (index == m_secure) return;
  m_secure = index;
  m_port->setValue(MailPortFor(static_cast<TSecTransfer>(index)));
}

// Asks for a key when "Encrypted" is clicked, also when it was chosen already, which is how an
// existing key is changed. Cancelling the prompt keeps the earlier key. The check for visibility
// keeps a click made from code on a hidden dialog from opening a modal prompt.
void TMailDialog::ZipChosen(int id) {
  if (id != static_cast<int>(TZipMode::zmEncrypt) || !isVisible()) return;
  QString pwd;
  // The zip key has to meet the program's minimum length, whereas the prompt for the mail password
  // passes 0.
  const int minLen = ProgramState().ProgramSettings.OtherSettings.MinPwdLength;
  if (ShowNewPwdDialogAt(BelowWidget(m_zipBox), Tr("File encryption"), pwd, true, false, minLen))
    m_cryptPwd = pwd;
}

// Only enables or disables the box; the button checked in it stays, and Data goes on reading it.
void TMailDialog::AttachChosen(int id) { m_zipBox->setEnabled(id != 0); }

// The list items are the only store of the recipients, because a click changes the check state
// directly. The kinds are therefore derived from the items each time.
QList<TRecipient> TMailDialog::Recipients() const {
  QList<TRecipient> list;
  for (int i = 0; i < m_recipients->count(); ++i) {
    const QListWidgetItem* item = m_recipients->item(i);
    const Qt::CheckState s = item->checkState();
    list << TRecipient{item->text(), s == Qt::Checked            ? TRecipientKind::rkAlways
                                     : s == Qt::PartiallyChecked ? TRecipientKind::rkOnError
                                                                 : TRecipientKind::rkNever};
  }
  return list;
}

void TMailDialog::ShowRecipients(const QList<TRecipient>& list) {
  m_recipients->clear();
  for (const TRecipient& r : list) m_recipients->addItem(RecipientItem(r));
}

// clear() also wipes the typed text, and addItems on an empty combo box puts the first entry
// there. The text is therefore saved first and restored last, or opening the history would change
// the sender.
void TMailDialog::ShowAddressHistory() {
  for (QComboBox* combo : {m_sender, m_replyTo}) {
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(m_history);
    combo->setEditText(text);
  }
}

// A new recipient starts with the kind "always"; a click in the list changes it. Cancelling the
// prompt or entering only blanks adds nothing.
void TMailDialog::AddRecipient() {
  QString address;
  // The prompt receives a pointer to this copy, so nothing it does to the list reaches m_history.
  QStringList offered = m_history;
  if (!ShowInputTextDialogEx(QCursor::pos(), Tr("New mail recipient"), Tr("Address:"), false,
                             QString(), &offered, false, address) ||
      address.trimmed().isEmpty())
    return;
  const QList<TRecipient> list = Recipients();
  // An address already in the list is dropped without a message.
  if (HasRecipient(list, address)) return;
  m_recipients->addItem(RecipientItem({address.trimmed(), TRecipientKind::rkAlways}));
  // Makes the new entry current, so that Edit and Remove act on it next.
  m_recipients->setCurrentRow(m_recipients->count() - 1);
}

// Changes only the text; the check state, and with it the kind, stays. A double click comes here
// too, and the item used is the list's current one.
void TMailDialog::EditRecipient() {
  QListWidgetItem* item = m_recipients->currentItem();
  if (!item) return;
  QString address = item->text();
  QStringList offered = m_history;
  if (!ShowInputTextDialogEx(QCursor::pos(), Tr("Edit mail recipient"), Tr("Address:"), false,
                             QString(), &offered, false, address) ||
      address.trimmed().isEmpty())
    return;
  item->setText(address.trimmed());
}

void TMailDialog::RemoveRecipient() {
  const int row = m_recipients->currentRow();
  if (row < 0) return;
  const QString question =
      SafeFormat(Tr("Remove recipient:\r\n%s\r\nfrom list?"), m_recipients->item(row)->text());
  if (!ConfirmDialogAt(QCursor::pos(), question, mbfNo, TDefaultMonitor::dmActiveForm)) return;
  // takeItem hands the item over to the caller, who has to delete it.
  delete m_recipients->takeItem(row);
  // Stays on the same row or moves to the new last one: removing row 2 of three entries selects
  // min(2, 1) = 1. An emptied list gives -1, no current row.
  m_recipients->setCurrentRow(std::min(row, m_recipients->count() - 1));
}

// Shows the message itself, so the callers only have to return.
bool TMailDialog::AttachmentsFull() {
  if (m_attachments->count() < kMaxMailAttachments) return false;
  ErrorDialogAt(QCursor::pos(),
                SafeFormat(Tr("The maximum number of attachments is %u!"),
                           static_cast<unsigned>(kMaxMailAttachments)),
                TDefaultMonitor::dmActiveForm);
  return true;
}

void TMailDialog::AddAttachments() {
  if (AttachmentsFull()) return;
  const QListWidgetItem* selected = m_attachments->currentItem();
  // Starts in the folder of the current attachment, or in the task folder when there is none.
  const QString start = selected ? QFileInfo(selected->text()).path() : ProgramState().TaskFolder;
  const QStringList files = QFileDialog::getOpenFileNames(
      this, Tr("Select files to be attached"), start, Tr("All files") + QStringLiteral(" (*)"));
  for (const QString& file : files)
    if (m_attachments->count() < kMaxMailAttachments) m_attachments->addItem(file);
}

// Edits the selected attachment, or adds one by its path when nothing is selected. An item can
// remain current after it was deselected, so the selection is asked first. The limit matters only
// for adding.
void TMailDialog::EditAttachment() {
  QListWidgetItem* item =
      m_attachments->selectedItems().isEmpty() ? nullptr : m_attachments->currentItem();
  if (!item && AttachmentsFull()) return;
  QString path = item ? item->text() : QString();
  if (!ShowInputTextDialog(QCursor::pos(), item ? Tr("Edit attachment") : Tr("Add attachment"),
                           Tr("File path:"), false, path) ||
      path.trimmed().isEmpty())
    return;
  if (item)
    item->setText(path.trimmed());
  else
    m_attachments->addItem(path.trimmed());
}

void TMailDialog::RemoveAttachments() {
  const QList<QListWidgetItem*> selected = m_attachments->selectedItems();
  if (selected.isEmpty()) return;
  if (!ConfirmDialogAt(QCursor::pos(), Tr("Remove selected attachments?"), mbfNo,
                       TDefaultMonitor::dmActiveForm))
    return;
  // Deleting a QListWidgetItem also takes it out of its list, so no takeItem is needed.
  qDeleteAll(selected);
}

void TMailDialog::InsertPlaceholder() {
  const QString ph = ShowPlaceHolderDialog(BelowWidget(m_subjectPh), TPhType::ptMail, m_action);
  if (ph.isEmpty()) return;
  // Goes in at the cursor and replaces any selected text.
  m_subject->lineEdit()->insert(ph);
  m_subject->setFocus();
}

// Applies the same checks as OK, then sends with the settings as typed; nothing is stored,
// whatever the outcome.
bool TMailDialog::SendTest() {
  if (!CheckSettings()) return false;
  TStatusWindow status;
  status.ShowStatus(DefaultPos, Tr("Checking mail settings"), Tr("Sending mail"), false, 5);
  setEnabled(false);
  // Lets the status window paint before the send, which returns only with its outcome. The dialog
  // is disabled meanwhile, so a click waiting in the queue cannot start a second test.
  QApplication::processEvents();
  const QString logFile = JoinPath(m_logFolder, QStringLiteral("KvSmtp.log"));
  setEnabled(true);
  const TTestMailOutcome outcome = SendTestMail(*m_mailer, Data(), logFile);
  // Closed first, so that the status window does not stand beside the result.
  status.close();
  ShowMailTestDialog(outcome.Text, logFile,
                     outcome.Sent ? TMsgDlgType::mtInformation : TMsgDlgType::mtError);
  return outcome.Sent;
}

// Each call builds a new dialog, which reads the histories on the way in and writes them when it
// goes out of scope.
bool ShowMailDialog(TSendrix* mailer, const QString& task, TMailData& data, TMailMode& mode) {
  const TProgramState& state = ProgramState();
  TMailDialog dialog(nullptr, state.SettingsFileName, mailer, GetLogFolder(state));
  return dialog.Execute(task, data, mode);
}
