/*
 * Works the real dialog through its widgets, found by object name, and compares what Execute hands
 * back. The first tests run the dialog modally and cover round trip, checks, port and zip rules
 * and Cancel. The live tests call SendTest on a loaded dialog and let it talk to a local SMTP
 * sink. Each test has a scratch folder of its own for the settings file and the session log.
 */
#include "editor/widgets/mail_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "engine/net/sendrix.h"
#include "engine/net/testing/smtp_sink.h"
#include "engine/net/testing/test_certificate.h"
#include "foundation/stored_history.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/message_closer.h"

namespace {

// Valid settings that pass every check. The recipients cover the three kinds: no prefix for
// always, "#" for errors only and "*" for never. The first attachment has a blank in its path and
// is therefore quoted, so the round trip covers the quoting too.
TMailData Sample() {
  TMailData d;
  d.SMTP = QStringLiteral("127.0.0.1");
  d.Username = QStringLiteral("backup");
  d.Sender = QStringLiteral("korvane@example.org");
  d.Recipients = QStringLiteral("a@example.org,#b@example.org,*c@example.org");
  d.Subject = QStringLiteral("Backup %taskname%");
  d.Attachments = QStringLiteral("\"/home/u/my notes.txt\",/home/u/b.txt");
  return d;
}

class MailDialogTest : public ::testing::Test {
 protected:
  // The file does not exist at first, so every test begins with empty histories.
  QString Ini() const { return m_dir.path() + QStringLiteral("/Korvane.ini"); }
  TScratchDir m_dir;
};

TEST_F(MailDialogTest, RecipientsShowTheirKindsAndOkWithoutChangesWritesTheSameSettings) {
  TMailDialog d(nullptr, Ini(), nullptr, m_dir.path());
  TMailData data = Sample();
  data.CryptKey = QStringLiteral("zip secret");
  data.ZipMode = TZipMode::zmEncrypt;
  data.LogMode = TMailMode::mmError;
  // The dialog has no widget for the time-out; an unusual value shows that Execute puts it back.
  data.Timeout = 12345;
  TMailMode mode = TMailMode::mmError;
  // Execute rewrites data after OK, so the comparison needs a copy made before.
  const TMailData before = data;
  // The first function runs the dialog and yields the result, the second works the widgets while
  // it is open.
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(QStringLiteral("Restore: /t/a.rsj"), data, mode); },
      [](TMailDialog& w) {
        EXPECT_EQ(Child<QLabel>(w, "laTask")->text(), QStringLiteral("Restore: /t/a.rsj"));
        auto* list = Child<QListWidget>(w, "lbRecipients");
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(list->item(1)->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(Child<QRadioButton>(w, "rbSendError")->isChecked());
        EXPECT_EQ(Child<QListWidget>(w, "lbAttachments")->count(), 2);
        // Sample has no password, so there must be no dots.
        EXPECT_TRUE(Child<QLineEdit>(w, "edPassword")->text().isEmpty());
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(data, before);
  EXPECT_EQ(mode, TMailMode::mmError);
}

TEST_F(MailDialogTest, TheChecksRefuseOkInTheirOrderAndAnEmptyListAsksForARecipient) {
  {
    // The block ends the dialog's life before the history is read below, because the destructor is
    // what writes it.
    TMailDialog d(nullptr, Ini(), nullptr, m_dir.path());
    TMailData data;
    TMailMode mode = TMailMode::mmNone;
    TMessageCloser messages;
    // Answers the address prompt that the check for recipients opens; without an answer this modal
    // prompt would hold up the test.
    TAnswerWhen recipient("InputTextDialog", [](QWidget& input) {
      Child<QComboBox>(input, "TextFeld")->setEditText(QStringLiteral("new@example.org"));
      Child<QPushButton>(input, "OKBtn")->click();
    });
    EXPECT_TRUE(Drive(
        d, [&] { return d.Execute(QStringLiteral("Backup"), data, mode); },
        [](TMailDialog& w) {
          // Each click gets one check further than the last. The first fails on the server, since
          // the history is empty and Load has no entry to offer.
          auto* ok = Child<QPushButton>(w, "btnOk");
          ok->click();
          Child<QComboBox>(w, "cbSmtp")->setEditText(QStringLiteral("mail.example.org"));
          ok->click();
          Child<QComboBox>(w, "cbUser")->setEditText(QStringLiteral("me"));
          ok->click();  // no recipient: the question for one opens at once
          EXPECT_EQ(Child<QListWidget>(w, "lbRecipients")->count(), 1);
          Child<QComboBox>(w, "cbSender")->setEditText(QStringLiteral("Korvane"));
          ok->click();  // a plain name needs a reply address
          Child<QComboBox>(w, "cbReplyTo")->setEditText(QStringLiteral("me@example.org"));
          Child<QRadioButton>(w, "rbSendAlways")->click();
          ok->click();
        }));
    // Five clicks on OK, four of them refused: the last one closes the dialog without a message.
    ASSERT_EQ(messages.texts.size(), 4);
    EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("Please specify an SMTP server!")));
    EXPECT_TRUE(messages.texts[1].contains(QStringLiteral("Please specify a user name!")));
    EXPECT_TRUE(
        messages.texts[2].contains(QStringLiteral("Please specify at least one recipient!")));
    EXPECT_TRUE(
        messages.texts[3].contains(QStringLiteral("Please specify a valid reply address!")));
    // No prefix, because a recipient added by hand starts as "always".
    EXPECT_EQ(data.Recipients, QStringLiteral("new@example.org"));
    EXPECT_EQ(mode, TMailMode::mmAlways);
  }
  // The reply address joined the address history the dialog keeps in the settings file.
  QStringList history;
  // Section and stem repeat the constants of the dialog's source file and have to follow them.
  LoadHistoryFileDef(Ini(), QStringLiteral("MailTo"), QStringLiteral("Address"), false, history);
  EXPECT_TRUE(history.contains(QStringLiteral("me@example.org")));
}

// Covers two rules: a new secure mode sets its usual port, and a key is handed back only for an
// encrypted zip.
TEST_F(MailDialogTest, ThePortFollowsTheTlsChoiceAndTheZipChoiceDecidesTheKey) {
  TMailDialog d(nullptr, Ini(), nullptr, m_dir.path());
  TMailData data = Sample();
  data.CryptKey = QStringLiteral("zip secret");
  data.ZipMode = TZipMode::zmEncrypt;
  TMailMode mode = TMailMode::mmAlways;
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(QStringLiteral("Backup"), data, mode); },
      [](TMailDialog& w) {
        auto* secure = Child<QComboBox>(w, "cbSecure");
        auto* port = Child<QSpinBox>(w, "edPort");
        // setCurrentIndex alone does not emit activated, which the dialog listens to, so the
        // helper sends the signal itself as a user's choice would.
        const auto choose = [secure](int index) {
          secure->setCurrentIndex(index);
          Q_EMIT secure->activated(index);
        };
        choose(3);
        EXPECT_EQ(port->value(), 465);
        // A port typed by hand gives way once the mode really changes.
        port->setValue(2525);
        choose(0);
        EXPECT_EQ(port->value(), 25);
        // Takes the port to 465 first, so that the 25 below can only come from the step to mode 1.
        choose(3);
        choose(1);
        EXPECT_EQ(port->value(), 25);
        // The log attached: the zip choice opens, and plain text needs no key.
        EXPECT_FALSE(Child<QGroupBox>(w, "gbZip")->isEnabled());
        Child<QRadioButton>(w, "rbAttachAlways")->click();
        EXPECT_TRUE(Child<QGroupBox>(w, "gbZip")->isEnabled());
        // Not the encrypted choice, so no prompt for a key opens and the test needs no answer for
        // one.
        Child<QRadioButton>(w, "rbZipPlain")->click();
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(data.SecureMode, TSecTransfer::stExplicit);
  EXPECT_EQ(data.LogMode, TMailMode::mmAlways);
  EXPECT_EQ(data.ZipMode, TZipMode::zmYes);
  // The key from Load is still held in the dialog but must not be returned for a plain zip.
  EXPECT_EQ(data.CryptKey, QString());
}

// Differs from the test before in that the zip choice itself is not touched: disabling its box
// must lose neither the mode nor the key.
TEST_F(MailDialogTest, WithTheLogNeverAttachedTheZipChoiceIsOffButKept) {
  TMailDialog d(nullptr, Ini(), nullptr, m_dir.path());
  TMailData data = Sample();
  data.CryptKey = QStringLiteral("zip secret");
  data.ZipMode = TZipMode::zmEncrypt;
  data.LogMode = TMailMode::mmError;
  TMailMode mode = TMailMode::mmAlways;
  EXPECT_TRUE(Drive(
      d, [&] { return d.Execute(QStringLiteral("Backup"), data, mode); },
      [](TMailDialog& w) {
        Child<QRadioButton>(w, "rbAttachNever")->click();
        EXPECT_FALSE(Child<QGroupBox>(w, "gbZip")->isEnabled());
        Child<QPushButton>(w, "btnOk")->click();
      }));
  EXPECT_EQ(data.LogMode, TMailMode::mmNone);
  EXPECT_EQ(data.ZipMode, TZipMode::zmEncrypt);
  EXPECT_EQ(data.CryptKey, QStringLiteral("zip secret"));
}

// Changes a text, a recipient's kind and the send mode, three values that are read back in
// different ways, to show that none of them gets out on Cancel.
TEST_F(MailDialogTest, CancelLeavesTheSettingsAfterEdits) {
  TMailDialog d(nullptr, Ini(), nullptr, m_dir.path());
  TMailData data = Sample();
  TMailMode mode = TMailMode::mmAlways;
  const TMailData before = data;
  EXPECT_FALSE(Drive(
      d, [&] { return d.Execute(QStringLiteral("Backup"), data, mode); },
      [](TMailDialog& w) {
        Child<QComboBox>(w, "cbSmtp")->setEditText(QStringLiteral("other"));
        Child<QListWidget>(w, "lbRecipients")->item(0)->setCheckState(Qt::Unchecked);
        Child<QRadioButton>(w, "rbSendNever")->click();
        Child<QPushButton>(w, "btnCancel")->click();
      }));
  EXPECT_EQ(data, before);
  EXPECT_EQ(mode, TMailMode::mmAlways);
}

// The test mail against a sink on 127.0.0.1: it reaches every recipient of the list,
// plain and over STARTTLS with the server's certificate checked, and a refused recipient
// is named in the status, which leaves the dialog open and the settings as they were.
class MailTestLive : public MailDialogTest {
 protected:
  // The certificates are made anew for each test; if that fails, the assertion ends the test
  // before its body runs.
  void SetUp() override {
    const TTestCertificates certs = MakeTestCertificates(m_certs.path());
    ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  }
  // The status of a test sent from an open dialog with data.
  QString SendTest(TSendrix& mailer, const TMailData& data, bool& sent) {
    // Load is called directly and the dialog is never run modally, so the settings can be read
    // from it after the test mail.
    TMailDialog d(nullptr, Ini(), &mailer, m_dir.path());
    d.Load(QStringLiteral("Backup"), data, TMailMode::mmAlways);
    QString status;
    // Has to exist before SendTest is called, which does not return until the result dialog is
    // closed.
    TAnswerWhen answer("MailTestDialog", [&status](QWidget& s) {
      status = Child<QLabel>(s, "lbStatus")->text();
      Child<QPushButton>(s, "btnOk")->click();
    });
    sent = d.SendTest();
    // Holds after success and failure alike: a test mail changes none of the settings.
    EXPECT_EQ(d.Data(), data);
    return status;
  }
  TScratchDir m_certs;
};

TEST_F(MailTestLive, TheTestMailReachesTheSinkPlainAndOverStartTls) {
  const QString password = QStringLiteral("s3cret-pass");
  // Each pass starts a sink of its own, so exactly one message is expected in both.
  for (const bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "STARTTLS" : "plain");
    QStringList options = {QStringLiteral("--user"), QStringLiteral("backup"),
                           QStringLiteral("--password"), password};
    // The sink gets a certificate and key only in the second pass.
    if (tls)
      options << QStringLiteral("--cert") << m_certs.path() + QStringLiteral("/server.pem")
              << QStringLiteral("--key") << m_certs.path() + QStringLiteral("/server.key");
    TSmtpSink sink(options);
    ASSERT_NE(sink.Port(), 0) << sink.Errors().toStdString();
    // Uses the authority made in SetUp, so the sink's certificate can be checked in the second
    // pass.
    TSendrix mailer(m_certs.path(), QStringLiteral("ca.pem"));
    TMailData data = Sample();
    data.Port = sink.Port();
    data.Password = password;
    data.SecureMode = tls ? TSecTransfer::stRequired : TSecTransfer::stNone;
    bool sent = false;
    const QString status = SendTest(mailer, data, sent);
    EXPECT_TRUE(sent) << status.toStdString();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Mail notifications were sent to: ")))
        << status.toStdString();
    const QList<QJsonObject> messages = sink.Messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject m = messages[0];
    EXPECT_EQ(m.value(QStringLiteral("tls")).toBool(), tls);
    // Even the recipient marked "never" gets the test mail, as it goes to the whole list.
    EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toArray().size(), 3);  // all three kinds
    const QJsonObject headers = m.value(QStringLiteral("headers")).toObject();
    EXPECT_TRUE(headers.value(QStringLiteral("Subject"))
                    .toString()
                    .startsWith(QStringLiteral("Korvane: Mail delivery test on ")));
    EXPECT_TRUE(headers.value(QStringLiteral("From"))
                    .toString()
                    .contains(QStringLiteral("korvane@example.org")));
    QFile log(m_dir.path() + QStringLiteral("/KvSmtp.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // SMTP logins carry the password in Base64, so the session log is searched for that form as
    // well as the plain one.
    EXPECT_FALSE(logged.contains(password.toUtf8()));
    EXPECT_FALSE(logged.contains(password.toUtf8().toBase64()));
  }
}

TEST_F(MailTestLive, ARefusedRecipientIsNamedAndAServerThatIsNotThereFails) {
  // Refuses one address of the three, so that the status has to name that very one.
  TSmtpSink sink({QStringLiteral("--refuse"), QStringLiteral("b@example.org")});
  ASSERT_NE(sink.Port(), 0) << sink.Errors().toStdString();
  TSendrix mailer;
  TMailData data = Sample();
  data.Port = sink.Port();
  // Starts as true, so the false below must come from the call.
  bool sent = true;
  QString status = SendTest(mailer, data, sent);
  EXPECT_FALSE(sent);
  EXPECT_TRUE(status.startsWith(
      QStringLiteral("Error during mail delivery (SMTP: 127.0.0.1:%1)").arg(sink.Port())))
      << status.toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral(" - Could not deliver mail to b@example.org!")))
      << status.toStdString();

  data.SecureMode = TSecTransfer::stRequired;  // the sink offers no STARTTLS: nothing is sent
  data.Password = QStringLiteral("x");
  status = SendTest(mailer, data, sent);
  EXPECT_FALSE(sent);
  EXPECT_TRUE(status.contains(QStringLiteral("STARTTLS"))) << status.toStdString();
}

}  // namespace
