#include "ui/widgets/testing/ui_gallery.h"

#include <memory>

#include "tests/support/widgets/gallery.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/widgets/confirm_cert_dialog.h"
#include "ui/widgets/float_edit.h"
#include "ui/widgets/num_up_down.h"
#include "ui/widgets/range_edit.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/new_pwd_dialog.h"
#include "ui/widgets/password_dialog.h"
#include "ui/widgets/select_dialog.h"
#include "ui/widgets/text_dialogs.h"

namespace {

std::unique_ptr<QWidget> Message(TMsgDialogType type, TMsgDlgBtn button, const QString& text, int delay = 0) {
  auto d = std::make_unique<TShowMsgDialog>();
  d->prepare(DefaultPos, text, delay, type, button, TDefaultMonitor::dmActiveForm);
  return d;
}

void RegisterMessages(TGallery& g) {
  using T = TMsgDialogType;
  using B = TMsgDlgBtn;
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("msg-information"), [] { return Message(T::mdtInformation, B::mbYes, QStringLiteral("The backup has finished.")); });
  g.add(ui, QStringLiteral("msg-error-long"), [] {
    return Message(T::mdtError, B::mbYes,
                   QStringLiteral("The destination folder /media/backup/daily cannot be written:\r\n"
                                  "Permission denied\r\nCheck the folder's owner and mode and try again."));
  });
  g.add(ui, QStringLiteral("msg-confirm"), [] { return Message(T::mdtConfirm, B::mbNo, QStringLiteral("Delete the task \"daily\"?")); });
  g.add(ui, QStringLiteral("msg-confirm-retry"), [] { return Message(T::mdtConfirmRetry, B::mbRetry, QStringLiteral("The medium is not ready.")); });
  g.add(ui, QStringLiteral("msg-confirm-yes-no"), [] { return Message(T::mdtConfirmYesNo, B::mbYes, QStringLiteral("Save the changes of the task?")); });
  g.add(ui, QStringLiteral("msg-hint"), [] { return Message(T::mdtCustom, B::mbYes, QStringLiteral("Folder where the backups are written")); });
}

void RegisterPasswords(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("password"), [] {
    auto d = std::make_unique<TPasswordDialog>();
    d->prepare(DefaultPos, QStringLiteral("Encrypted backup"), QStringLiteral("Password of the task \"daily\":"),
               true, true, 0);
    return d;
  });
  g.add(ui, QStringLiteral("password-plain"), [] {
    auto d = std::make_unique<TPasswordDialog>();
    d->prepare(DefaultPos, QStringLiteral("Connect"), QStringLiteral("Password for ftp.example.org:"), false, false, 0);
    return d;
  });
  g.add(ui, QStringLiteral("new-password"), [] {
    auto d = std::make_unique<TNewPwdDialog>();
    d->prepare(DefaultPos, QStringLiteral("Password of the task"), QStringLiteral("Xk9!mq#2Lp"), true, true, 8);
    return d;
  });
}

void RegisterChoices(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("select-two"), [] {
    auto d = std::make_unique<TSelectDialog>();
    d->prepare(DefaultPos, QStringLiteral("File exists"),
               QStringLiteral("The file \"report.odt\" exists in the destination.\r\nWhat shall be done?"),
               TMsgDlgType::mtConfirmation, true, {QStringLiteral("&Overwrite"), QStringLiteral("&Keep both")},
               QStringLiteral("Do this for &every file"), 0, 257, QString());
    return d;
  });
  g.add(ui, QStringLiteral("select-four"), [] {
    auto d = std::make_unique<TSelectDialog>();
    d->prepare(DefaultPos, QStringLiteral("Backup mode"), QStringLiteral("Which backup shall run now?"),
               TMsgDlgType::mtCustom, false,
               {QStringLiteral("&Full"), QStringLiteral("&Differential"), QStringLiteral("&Incremental"),
                QStringLiteral("&Update")},
               QString(), 0, 0, QString());
    return d;
  });
}

void RegisterTexts(TGallery& g) {
  const QString ui = QStringLiteral("ui");
  g.add(ui, QStringLiteral("memo"), [] {
    auto d = std::make_unique<TMemoDialog>();
    d->prepare(DefaultPos, QStringLiteral("Description"), QStringLiteral("Description of the task:"),
               QStringLiteral("Daily backup of the documents\r\nto the USB disk"), false);
    return d;
  });
  g.add(ui, QStringLiteral("input-string"), [] {
    auto d = std::make_unique<TInputStringDialog>();
    d->prepare(DefaultPos, QString(), QStringLiteral("Entry:"), QStringLiteral("/home/anna/Documents"));
    return d;
  });
  g.add(ui, QStringLiteral("text-two-fields"), [] {
    auto d = std::make_unique<TTextEingabe>();
    d->prepare(DefaultPos, QStringLiteral("Filter"), QStringLiteral("Name:"), QStringLiteral("Masks:"),
               QStringLiteral("&Regular expression"), QStringLiteral("Pictures"), QStringLiteral("*.jpg;*.png"),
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
    info.Fingerprint = QStringLiteral("3A:9F:12:C4:8B:07:E1:5D:66:2F:A0:91:4C:D8:7E:13:B5:20:0C:F9:47:AA:16:"
                                      "8E:D3:51:6B:C2:09:7F:E4:38");
    info.VerifyError = QStringLiteral("self-signed certificate in certificate chain");
    info.ValidUntil = 46500.5;
    auto d = std::make_unique<TConfirmCertDialog>();
    d->prepare(info, 46100.0);
    return d;
  });
}

}  // namespace

// The number fields as a dialog places them: a range field with its buttons, a
// hexadecimal field and a real-number field.
std::unique_ptr<QWidget> NumberFields() {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(QStringLiteral("Number fields"));
  auto* form = new QFormLayout(w.get());
  auto* seconds = new TRangeEdit;
  seconds->setObjectName(QStringLiteral("WaitSeconds"));
  seconds->SetMaxValue(3600);
  seconds->SetValue(30);
  auto* updown = new TNumUpDown;
  updown->setObjectName(QStringLiteral("WaitSecondsUpDown"));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(seconds);
  row->addWidget(updown);
  form->addRow(QStringLiteral("Wait time (seconds):"), row);
  updown->SetAssociate(seconds);
  auto* address = new TNumberEdit;
  address->setObjectName(QStringLiteral("Mask"));
  address->SetNumMode(TNumMode::nmHex);
  address->SetValue(0x2000);
  form->addRow(QStringLiteral("Flags:"), address);
  auto* margin = new TFloatEdit;
  margin->setObjectName(QStringLiteral("LeftMargin"));
  margin->SetValue(12.5);
  form->addRow(QStringLiteral("Left margin (mm):"), margin);
  return w;
}

void RegisterUiGallery(TGallery& gallery) {
  gallery.add(QStringLiteral("ui"), QStringLiteral("number-fields"), NumberFields);
  RegisterCertificate(gallery);
  RegisterTexts(gallery);
  RegisterChoices(gallery);
  RegisterMessages(gallery);
  RegisterPasswords(gallery);
}
