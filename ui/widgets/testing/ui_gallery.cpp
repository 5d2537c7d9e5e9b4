/*
 * Adds ready-filled dialogs and controls to a gallery, in the group "ui" and each under a name of
 * its own. An entry is a function that builds its window when it is called and hands it over in a
 * unique_ptr, so the caller owns it. The dialogs get fixed sample texts through their prepare
 * methods, while loose controls are laid out in a plain widget by builder functions.
 * RegisterUiGallery is the way in: it runs the groups one after another on the same gallery.
 */
#include "ui/widgets/testing/ui_gallery.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/account_dialog.h"
#include "ui/widgets/check_combo_box.h"
#include "ui/widgets/check_group_box.h"
#include "ui/widgets/confirm_cert_dialog.h"
#include "ui/widgets/crypt_pwd_dialog.h"
#include "ui/widgets/filter_dialog.h"
#include "ui/widgets/float_edit.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/lamp.h"
#include "ui/widgets/logon_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/new_progress_bar.h"
#include "ui/widgets/new_pwd_dialog.h"
#include "ui/widgets/num_up_down.h"
#include "ui/widgets/password_dialog.h"
#include "ui/widgets/range_edit.h"
#include "ui/widgets/select_dialog.h"
#include "ui/widgets/text_dialogs.h"

namespace {

// Builds the message box for each entry of RegisterMessages, which differ in type, button and text
// and leave delay at 0. The result is handed on as a QWidget; deleting it through that type is
// sound because QWidget's destructor is virtual.
std::unique_ptr<QWidget> Message(TMsgDialogType type, TMsgDlgBtn button, const QString& text,
                                 int delay = 0) {
  auto d = std::make_unique<TShowMsgDialog>();
  d->prepare(DefaultPos, text, delay, type, button, TDefaultMonitor::dmActiveForm);
  return d;
}

// The messages as the programs word them.
void RegisterMessages(TGallery& g) {
  using T = TMsgDialogType;
  using B = TMsgDlgBtn;
  // Needed only while registering. The lambdas capture nothing, so they can run after this
  // function has returned.
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("msg-information"),
        [] { return Message(T::mdtInformation, B::mbYes, Tr("Backup completed")); });
  g.add(ui, QStringLiteral("msg-error-long"), [] {
    // The path is put in after the translation, so the text given to Tr is the same for every path
    // and one translation serves them all. A translation has to keep the %s.
    return Message(T::mdtError, B::mbYes,
                   SafeFormat(Tr("The zip archive \"%s\" \nhas encrypted filenames and\nrequires "
                                 "a password to read the directory!"),
                              QStringLiteral("/media/anna/Backup/daily/Documents.zip")));
  });
  g.add(ui, QStringLiteral("msg-confirm"), [] {
    return Message(T::mdtConfirm, B::mbNo,
                   SafeFormat(Tr("Delete log file \"%s\"?"), QStringLiteral("daily.log")));
  });
  g.add(ui, QStringLiteral("msg-confirm-retry"), [] {
    return Message(T::mdtConfirmRetry, B::mbRetry,
                   SafeFormat(Tr("Drive \"%s\" not ready!\r\nPlease insert medium!"),
                              QStringLiteral("/media/anna/Backup")));
  });
  g.add(ui, QStringLiteral("msg-confirm-yes-no"), [] {
    return Message(T::mdtConfirmYesNo, B::mbYes,
                   Tr("A task is running.\r\nClose the program when it has finished?"));
  });
  g.add(ui, QStringLiteral("msg-hint"), [] {
    return Message(T::mdtCustom, B::mbYes,
                   Tr("Only available if the backup destination was separated by drives"));
  });
}

void RegisterPasswords(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("password"), [] {
    auto d = std::make_unique<TPasswordDialog>();
    // Both flags are on here and off in "password-plain", so that the two entries show the dialog
    // at both ends. A change to the dialog should be looked at in both.
    d->prepare(DefaultPos, Tr("File encryption"),
               SafeFormat(Tr("To restore encrypted file:\n%s\nrequires a password!"),
                          QStringLiteral("/media/anna/Backup/daily/report.odt")),
               true, true, 0);
    return d;
  });
  g.add(ui, QStringLiteral("password-plain"), [] {
    auto d = std::make_unique<TPasswordDialog>();
    // The placeholders are filled in order: the first %s becomes //nas/backup, the second anna.
    d->prepare(DefaultPos, Tr("FTP connection"),
               SafeFormat(Tr("Network connection to \"%s\" for user \"%s\" requires a password!"),
                          QStringLiteral("//nas/backup"), QStringLiteral("anna")),
               false, false, 0);
    return d;
  });
  g.add(ui, QStringLiteral("new-password"), [] {
    auto d = std::make_unique<TNewPwdDialog>();
    d->prepare(DefaultPos, Tr("Change password"), QStringLiteral("Xk9!mq#2Lp"), true, true, 8);
    return d;
  });
  g.add(ui, QStringLiteral("crypt-password"), [] {
    auto d = std::make_unique<TCryptPwdDialog>();
    // The message is joined from two translated parts with the task's name between them.
    // Untranslated it reads: Backup task "Documents", then on a new line: uses file encryption!
    d->prepare(
        Tr("File encryption"),
        Tr("Backup task") + QStringLiteral(" \"Documents\"\r\n") + Tr("uses file encryption!"), 8);
    return d;
  });
}

void RegisterChoices(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("select-two"), [] {
    // Several tasks started at once: in sequence or in parallel, the status window's option.
    auto d = std::make_unique<TSelectDialog>();
    // The %u becomes 3, and the option's caption is joined from two translated texts to "Status
    // window: Close automatically". The entry "select-four" passes an empty caption in that place.
    d->prepare(DefaultPos, Tr("Backup task"),
               SafeFormat(Tr("%u backup tasks selected\r\nChoose how to run the backups:"), 3),
               TMsgDlgType::mtConfirmation, false, {Tr("In sequence"), Tr("In parallel")},
               Tr("Status window") + QStringLiteral(": ") + Tr("Close automatically"), 0, 257,
               QString());
    return d;
  });
  g.add(ui, QStringLiteral("select-four"), [] {
    auto d = std::make_unique<TSelectDialog>();
    d->prepare(DefaultPos, Tr("Backup mode"), Tr("Which backup shall run now?"),
               TMsgDlgType::mtCustom, false,
               {Tr("&Full"), Tr("&Differential"), Tr("&Incremental"), Tr("&Update")}, QString(), 0,
               0, QString());
    return d;
  });
}

void RegisterTexts(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("memo"), [] {
    auto d = std::make_unique<TMemoDialog>();
    d->prepare(DefaultPos, Tr("Task description"), Tr("Description for backup task:"),
               Tr("Daily backup of the documents\r\nto the USB disk"), false);
    return d;
  });
  g.add(ui, QStringLiteral("input-string"), [] {
    auto d = std::make_unique<TInputStringDialog>();
    // The second argument, where the other dialogs here get their title, is left empty on purpose
    // of the sample: it shows the dialog without a title of the caller's.
    d->prepare(DefaultPos, QString(), Tr("Entry:"), QStringLiteral("/home/anna/Documents"));
    return d;
  });
  g.add(ui, QStringLiteral("text-two-fields"), [] {
    auto d = std::make_unique<TTextEingabe>();
    d->prepare(DefaultPos, Tr("Filename filter"), Tr("Name:"), Tr("Masks:"),
               Tr("As regular expression"), Tr("Pictures"), QStringLiteral("*.jpg;*.png"),
               TSwitchMode::tsOff);
    return d;
  });
}

void RegisterCertificate(TGallery& g) {
  g.add(QStringLiteral("ui"), QStringLiteral("confirm-cert"), [] {
    TCerticateInfo info;
    info.Server = QStringLiteral("ftp.example.org");
    info.Version = 3;
    info.SerialNumberHex = QStringLiteral("4F:1A:77:90:0B:C3:5E:21:9D:02:6B:11:F0:8A:3C:77");
    info.Issuer = QStringLiteral("/C=DE/O=Example GmbH/CN=Example Server CA");
    // The compiler joins the two literals into one string: 23 pairs, the last with its colon, and
    // 9 more make 32. The colon at the break must stay, or two pairs would run together.
    info.Fingerprint = QStringLiteral(
        "3A:9F:12:C4:8B:07:E1:5D:66:2F:A0:91:4C:D8:7E:13:B5:20:0C:F9:47:AA:16:"
        "8E:D3:51:6B:C2:09:7F:E4:38");
    info.VerifyError = QStringLiteral("self-signed certificate in certificate chain");
    info.ValidUntil = 46500.5;
    auto d = std::make_unique<TConfirmCertDialog>();
    // The second argument lies 400.5 below ValidUntil; whoever changes one of the two numbers
    // should look at the other.
    d->prepare(info, 46100.0);
    return d;
  });
}

}  // namespace

// The number fields as a dialog places them: a range field with its buttons, a
// hexadecimal field and a real-number field.
std::unique_ptr<QWidget> NumberFields() {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(Tr("Number fields"));
  // Created on w, the layout makes w the parent of the widgets it takes in. The plain new calls
  // below therefore need no delete: they go when the unique_ptr deletes w.
  auto* form = new QFormLayout(w.get());
  auto* seconds = new TRangeEdit;
  seconds->setObjectName(QStringLiteral("WaitSeconds"));
  // The limit is set before the value, so that 30 is entered with the final limit in force.
  seconds->SetMaxValue(3600);
  seconds->SetValue(30);
  auto* updown = new TNumUpDown;
  updown->setObjectName(QStringLiteral("WaitSecondsUpDown"));
  // Has no parent yet. The row and its two widgets come under w only when form takes the row in
  // below; without that step they would belong to nobody.
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(seconds);
  row->addWidget(updown);
  form->addRow(Tr("Wait time (seconds):"), row);
  // Joined once both are placed, when w is already the parent of each.
  updown->SetAssociate(seconds);
  auto* address = new TNumberEdit;
  address->setObjectName(QStringLiteral("Mask"));
  // The mode comes before the value: 0x2000 is 8192 in decimal and 2000 in hexadecimal digits.
  address->SetNumMode(TNumMode::nmHex);
  address->SetValue(0x2000);
  form->addRow(Tr("Flags:"), address);
  auto* margin = new TFloatEdit;
  margin->setObjectName(QStringLiteral("LeftMargin"));
  margin->SetValue(12.5);
  form->addRow(Tr("Left margin (mm):"), margin);
  return w;
}

// A check combo with week days and a group box switched by its caption's check box.
std::unique_ptr<QWidget> CheckControls() {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(Tr("Check controls"));
  auto* layout = new QVBoxLayout(w.get());
  auto* days = new TCheckComboBox;
  days->setObjectName(QStringLiteral("Weekdays"));
  // The day names of the picture's language, as the schedule dialogs fill the box.
  for (int day = 1; day <= 7; ++day)
    days->AddChecked(LongDayName(day, QLocale()) + u'|' + ShortDayName(day, QLocale()), false);
  // Comes after the seven entries exist. Read as a bit mask, 0x15 is 10101 in binary, that is bits
  // 0, 2 and 4: the first, third and fifth day when bit 0 stands for the first entry.
  days->SetSelected(0x15);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(Tr("on these days of the week")));
  row->addWidget(days);
  layout->addLayout(row);
  auto* before = new TCheckGroupBox(Tr("Execute &before backup:"));
  before->setChecked(true);
  // The layout is made on the group box and not on w, so command becomes the box's child and is
  // disabled or hidden along with it.
  auto* inner = new QVBoxLayout(before);
  auto* command = new QLineEdit(QStringLiteral("/usr/local/bin/mount-backup-disk"));
  command->setObjectName(QStringLiteral("BeforeCommand"));
  inner->addWidget(command);
  layout->addWidget(before);
  // Unlike the box before it, this one keeps the check state its constructor gives it, and its
  // command stays empty.
  auto* after = new TCheckGroupBox(Tr("Execute &after backup:"));
  auto* afterInner = new QVBoxLayout(after);
  auto* afterCommand = new QLineEdit;
  afterCommand->setObjectName(QStringLiteral("AfterCommand"));
  afterInner->addWidget(afterCommand);
  layout->addWidget(after);
  return w;
}

// Two history fields: one with entries offers its list, an empty one is a plain field.
std::unique_ptr<QWidget> HistoryFields() {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(Tr("History fields"));
  auto* form = new QFormLayout(w.get());
  auto* server = new THistoryCombo;
  server->setObjectName(QStringLiteral("Server"));
  server->AssignList({QStringLiteral("smtp.example.org"), QStringLiteral("mail.example.net")});
  // Set after the list, because filling a combo box may change its edit text; this text has to
  // come last.
  server->setEditText(QStringLiteral("smtp.example.org"));
  // Given a text, addRow makes a label whose buddy is the field, so Alt with the letter after &
  // moves the focus there.
  form->addRow(Tr("&Server:"), server);
  auto* user = new THistoryCombo;
  user->setObjectName(QStringLiteral("User"));
  form->addRow(Tr("&User name:"), user);
  return w;
}

// The flat bars: a share of known work, a block of unknown work, and the lamp.
std::unique_ptr<QWidget> ProgressBars() {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(Tr("Progress bars"));
  auto* form = new QFormLayout(w.get());
  auto* known = new TNewProgressBar;
  known->setObjectName(QStringLiteral("FileBar"));
  known->SetPosition(60);
  form->addRow(Tr("File:"), known);
  auto* unknown = new TNewProgressBar;
  unknown->setObjectName(QStringLiteral("ScanBar"));
  unknown->SetStyle(TNewProgressBarStyle::npsReverse);
  // Follows SetStyle, so that any motion the style may have begun is ended before the window is
  // handed over.
  unknown->Stop();
  form->addRow(Tr("Scanning:"), unknown);
  auto* lamp = new TLamp;
  lamp->setObjectName(QStringLiteral("AdminLamp"));
  form->addRow(Tr("Administrator rights:"), lamp);
  return w;
}

void RegisterAccounts(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("logon"), [] {
    auto d = std::make_unique<TLogonDialog>();
    d->prepare(Tr("Run as ..."),
               Tr("The update must be installed by a user with administrator rights."), true,
               QStringLiteral("admin"));
    return d;
  });
  g.add(ui, QStringLiteral("account-confirm"), [] {
    auto d = std::make_unique<TAccountDialog>();
    d->prepare(Tr("Backup task"), Tr("Account for the network share //nas/backup:"),
               QStringLiteral("backup"), QStringLiteral("secret"), true, true, 0);
    return d;
  });
}

void RegisterUiGallery(TGallery& gallery) {
  RegisterAccounts(gallery);
  // The four builders are passed by name and not called here.
  gallery.add(QStringLiteral("ui"), QStringLiteral("progress-bars"), ProgressBars);
  gallery.add(QStringLiteral("ui"), QStringLiteral("history-fields"), HistoryFields);
  gallery.add(QStringLiteral("ui"), QStringLiteral("number-fields"), NumberFields);
  gallery.add(QStringLiteral("ui"), QStringLiteral("check-controls"), CheckControls);
  RegisterCertificate(gallery);
  RegisterTexts(gallery);
  RegisterChoices(gallery);
  RegisterMessages(gallery);
  RegisterPasswords(gallery);
  gallery.add(QStringLiteral("ui"), QStringLiteral("filter"), [] {
    // Static, so the filter outlives every dialog prepared with it, even one that keeps a
    // reference. All windows of this entry share it; setting text and mode on each call brings the
    // sample values back if an earlier dialog changed them.
    static TTextFilter filter(true, true);
    filter.SetFilter(QStringLiteral("+*.odt|*.ods"));
    filter.SetMode(TFilterMode::fmInclude);
    auto d = std::make_unique<TFilterDialog>();
    d->Prepare(DefaultPos, Tr("Filename filter"), Tr("Files of Documents"), true, true, filter);
    return d;
  });
  RegisterUiListGallery(gallery);
  RegisterUiScheduleGallery(gallery);
  RegisterUiFolderGallery(gallery);
  RegisterUiShortcutGallery(gallery);
}
