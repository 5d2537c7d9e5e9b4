#include "engine/net/sendrix.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>

#include "engine/net/testing/smtp_sink.h"
#include "engine/net/testing/test_certificate.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

// Found by the test framework's printer through the type's namespace, so it stays outside the
// anonymous one.
void PrintTo(const TSendError& e, std::ostream* os) {
  *os << "{" << static_cast<int>(e.ErrType) << ", \"" << e.ErrMsg.toStdString() << "\"}";
}

namespace {

const QString kUser = QStringLiteral("mailer");
const QString kPassword = QStringLiteral("s3cr\u00e9t!");

class SendrixTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_certs = new TScratchDir;
    const TTestCertificates certs = MakeTestCertificates(s_certs->path());
    ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  }
  static void TearDownTestSuite() {
    delete s_certs;
    s_certs = nullptr;
  }
  static QString Certs() { return s_certs->path(); }
  static QStringList TlsOptions() {
    return {QStringLiteral("--cert"), Certs() + QStringLiteral("/server.pem"),
            QStringLiteral("--key"), Certs() + QStringLiteral("/server.key")};
  }

  QString WriteFile(const QString& name, const QByteArray& data) {
    const QString path = m_dir.path() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    return path;
  }

  // Points the mailer at the sink with a small message; with account it logs in.
  static void Aim(TSendrix& mailer, const TSmtpSink& sink, bool account = false) {
    ASSERT_GT(sink.Port(), 0) << sink.Errors().toStdString();
    mailer.Host = QStringLiteral("127.0.0.1");
    mailer.Port = sink.Port();
    mailer.HeloName = QStringLiteral("Korvane");
    mailer.From = {QStringLiteral("Korvane"), QStringLiteral("backup@example.org")};
    mailer.Recipients = QStringLiteral("admin@example.org");
    mailer.Subject = QStringLiteral("Report");
    mailer.AddToBody(QStringLiteral("All done."));
    if (account) {
      mailer.UserId = kUser;
      mailer.Password = kPassword;
    }
  }

  static TSendrix* TrustingMailer() { return new TSendrix(Certs(), QStringLiteral("ca.pem")); }

  static TScratchDir* s_certs;
  TScratchDir m_dir;
};

TScratchDir* SendrixTest::s_certs = nullptr;

QStringList AuthOptions() {
  return {QStringLiteral("--user"), kUser, QStringLiteral("--password"), kPassword};
}

TEST_F(SendrixTest, MailWithUtf8BodyAndAttachmentsArrivesWithItsHeaders) {
  TSmtpSink sink(AuthOptions());
  TSendrix mailer;
  Aim(mailer, sink, true);
  mailer.ContentType = TContentType::ctUtf8;
  mailer.Subject = QStringLiteral("Sicherung \u00fcber Nacht: 3 Fehler");
  mailer.CCList = QStringLiteral("\"Ops, Team\" <ops@example.org>");
  mailer.BCCList = QStringLiteral("audit@example.org");
  mailer.Priority = TMessagePriority::mpHigh;
  mailer.ClearBody();
  mailer.AddToBody(QStringLiteral("Gesichert: /home/j\u00fcrgen/\u65e5\u672c.txt"));
  mailer.AddToBody(QStringLiteral(".a line with a leading dot"));
  ASSERT_TRUE(mailer.AddExtraHeader(QStringLiteral("User-Agent"), QStringLiteral("Korvane 6")));
  ASSERT_TRUE(
      mailer.AddExtraHeader(QStringLiteral("Reply-To"), QStringLiteral("help@example.org")));

  const QByteArray logText = "Korvane log\r\nK\xc3\xb6ln.txt copied\r\n";
  const QByteArray zipBytes("PK\x05\x06" + QByteArray(18, '\0'));
  mailer.Attachments.AttachedFiles
      << WriteFile(QStringLiteral("Pr\u00fcfung 1.log"), logText) +
             QStringLiteral("|text/plain; charset=utf-8")
      << WriteFile(QStringLiteral("log.zip"), zipBytes) + QStringLiteral("|zip");

  ASSERT_TRUE(mailer.Send()) << mailer.ErrorList().value(0).ErrMsg.toStdString();

  const QList<QJsonObject> messages = sink.Messages();
  ASSERT_EQ(messages.size(), 1);
  const QJsonObject m = messages[0];
  EXPECT_EQ(m["mail_from"].toString(), "backup@example.org");
  EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(),
            (QVariantList{"admin@example.org", "ops@example.org", "audit@example.org"}));
  EXPECT_EQ(m["login"].toString(), kUser);
  EXPECT_TRUE(m["mail_options"].toArray().contains(QStringLiteral("BODY=8BITMIME")));
  const QJsonObject h = m["headers"].toObject();
  EXPECT_EQ(h["Subject"].toString(), mailer.Subject);
  EXPECT_EQ(h["From"].toString(), "Korvane <backup@example.org>");
  EXPECT_EQ(h["To"].toString(), "admin@example.org");
  EXPECT_EQ(h["Cc"].toString(), "\"Ops, Team\" <ops@example.org>");
  EXPECT_FALSE(h.contains("Bcc"));
  EXPECT_EQ(h["User-Agent"].toString(), "Korvane 6");
  EXPECT_EQ(h["Reply-To"].toString(), "help@example.org");
  EXPECT_TRUE(h["X-Priority"].toString().startsWith(QLatin1Char('2')));

  const QJsonArray parts = m["parts"].toArray();
  ASSERT_EQ(parts.size(), 3);
  const QJsonObject body = parts[0].toObject();
  EXPECT_EQ(body["type"].toString(), "text/plain");
  EXPECT_TRUE(body["content_type"].toString().contains(QStringLiteral("utf-8")));
  EXPECT_EQ(body["encoding"].toString(), "8bit");
  EXPECT_EQ(body["text"].toString(), mailer.Body.join(QStringLiteral("\r\n")) + "\r\n");

  const QJsonObject log = parts[1].toObject();
  EXPECT_EQ(log["disposition"].toString(), "attachment");
  EXPECT_EQ(log["filename"].toString(), QStringLiteral("Pr\u00fcfung 1.log"));
  EXPECT_EQ(log["type"].toString(), "text/plain");
  EXPECT_EQ(log["encoding"].toString(), "8bit");
  EXPECT_EQ(log["text"].toString(), QString::fromUtf8(logText));

  const QJsonObject zip = parts[2].toObject();
  EXPECT_EQ(zip["filename"].toString(), "log.zip");
  EXPECT_EQ(zip["type"].toString(), "application/zip");
  EXPECT_EQ(QByteArray::fromBase64(zip["base64"].toString().toLatin1()), zipBytes);
}

TEST_F(SendrixTest, EachMechanismAuthenticatesWithTheAccount) {
  for (const char* mechanism : {"LOGIN", "PLAIN", "CRAM-MD5", "CRAM-SHA1"}) {
    SCOPED_TRACE(mechanism);
    TSmtpSink sink(AuthOptions() << QStringLiteral("--mechanisms") << QLatin1String(mechanism));
    TSendrix mailer;
    Aim(mailer, sink, true);
    EXPECT_TRUE(mailer.Send()) << mailer.ErrorList().value(0).ErrMsg.toStdString();
    EXPECT_EQ(sink.AuthLog(),
              QStringList{QLatin1String(mechanism) + QStringLiteral(" mailer ok plain")});
    EXPECT_EQ(sink.Messages().size(), 1);
  }
}

TEST_F(SendrixTest, WrongPasswordGivesAuthenticationFailedAndSendsNothing) {
  TSmtpSink sink(AuthOptions());
  TSendrix mailer;
  Aim(mailer, sink, true);
  mailer.Password = QStringLiteral("wrong");
  EXPECT_FALSE(mailer.Send());
  EXPECT_EQ(mailer.ErrorList(),
            (TSendErrors{{TSendErrorType::seSmtp, QStringLiteral("Authentication Failed")}}));
  EXPECT_TRUE(sink.Messages().isEmpty());
}

TEST_F(SendrixTest, UserWithoutPasswordDoesNotAuthenticate) {
  TSmtpSink sink;
  TSendrix mailer;
  Aim(mailer, sink);
  mailer.UserId = kUser;
  EXPECT_TRUE(mailer.Send());
  EXPECT_TRUE(sink.AuthLog().isEmpty());
  EXPECT_EQ(sink.Messages().size(), 1);
}

TEST_F(SendrixTest, RefusedRecipientIsOneEntryAndTheOtherReceivesWhenContinuing) {
  for (bool carryOn : {true, false}) {
    SCOPED_TRACE(carryOn);
    TSmtpSink sink({QStringLiteral("--refuse"), QStringLiteral("gone@example.org")});
    TSendrix mailer;
    Aim(mailer, sink);
    mailer.Recipients = QStringLiteral("gone@example.org,admin@example.org");
    mailer.ContinueOnFailedRecipient = carryOn;
    EXPECT_FALSE(mailer.Send());
    EXPECT_EQ(
        mailer.ErrorList(),
        (TSendErrors{{TSendErrorType::seFailedRecipient, QStringLiteral("gone@example.org")}}));
    const QList<QJsonObject> messages = sink.Messages();
    ASSERT_EQ(messages.size(), carryOn ? 1 : 0);
    if (carryOn) {
      EXPECT_EQ(messages[0]["rcpt_tos"].toArray().toVariantList(),
                QVariantList{"admin@example.org"});
    }
  }
}

TEST_F(SendrixTest, StartTlsVerifiesTheServerBeforeAuthenticating) {
  TSmtpSink sink(AuthOptions() + TlsOptions());
  for (TSecTransfer mode : {TSecTransfer::stExplicit, TSecTransfer::stRequired}) {
    std::unique_ptr<TSendrix> mailer(TrustingMailer());
    Aim(*mailer, sink, true);
    mailer->SetSecureTransfer(mode);
    EXPECT_TRUE(mailer->Send()) << mailer->ErrorList().value(0).ErrMsg.toStdString();
  }
  EXPECT_EQ(sink.AuthLog(), QStringList(2, QStringLiteral("LOGIN mailer ok tls")));
  ASSERT_EQ(sink.Messages().size(), 2);
  EXPECT_TRUE(sink.Messages()[1]["tls"].toBool());

  // A certificate that nothing vouches for ends the session before AUTH.
  TSendrix untrusting;
  Aim(untrusting, sink, true);
  untrusting.SetSecureTransfer(TSecTransfer::stRequired);
  EXPECT_FALSE(untrusting.Send());
  ASSERT_EQ(untrusting.ErrorList().size(), 1);
  EXPECT_EQ(untrusting.ErrorList()[0].ErrType, TSendErrorType::seSmtp);
  EXPECT_EQ(sink.AuthLog().size(), 2);
  EXPECT_EQ(sink.Messages().size(), 2);
}

TEST_F(SendrixTest, ImplicitTlsSendsOverTlsFromTheStart) {
  TSmtpSink sink(TlsOptions() << QStringLiteral("--implicit"));
  std::unique_ptr<TSendrix> mailer(TrustingMailer());
  Aim(*mailer, sink);
  mailer->SetSecureTransfer(TSecTransfer::stImplicit);
  EXPECT_TRUE(mailer->Send()) << mailer->ErrorList().value(0).ErrMsg.toStdString();
  EXPECT_EQ(sink.Messages().size(), 1);
}

TEST_F(SendrixTest, ServerWithoutStartTls) {
  struct Case {
    TSecTransfer mode;
    bool withAccount;
    bool sent;
  };
  // Asked-for TLS that the server lacks: without an account the optional mode goes
  // on in plain text, everything else sends nothing and no credentials.
  for (const Case& c :
       {Case{TSecTransfer::stRequired, false, false}, Case{TSecTransfer::stRequired, true, false},
        Case{TSecTransfer::stExplicit, true, false}, Case{TSecTransfer::stExplicit, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.withAccount);
    TSmtpSink sink(c.withAccount ? AuthOptions() : QStringList());
    std::unique_ptr<TSendrix> mailer(TrustingMailer());
    Aim(*mailer, sink, c.withAccount);
    mailer->SetSecureTransfer(c.mode);
    EXPECT_EQ(mailer->Send(), c.sent);
    EXPECT_EQ(sink.Messages().size(), c.sent ? 1 : 0);
    EXPECT_TRUE(sink.AuthLog().isEmpty());
    if (!c.sent) {
      ASSERT_EQ(mailer->ErrorList().size(), 1);
      EXPECT_EQ(mailer->ErrorList()[0].ErrType, TSendErrorType::seSmtp);
    }
  }
}

TEST_F(SendrixTest, MissingCertificateFilesMakeTlsModesFailWithoutConnecting) {
  TSendrix mailer(Certs(), QStringLiteral("missing-root.pem"), QStringLiteral("client.pem"),
                  QStringLiteral("client.key"));
  EXPECT_FALSE(mailer.TLSAvailable());
  mailer.Host = QStringLiteral("127.0.0.1");
  mailer.Port = 1;  // nothing listens there: the attempt must end before connecting
  mailer.SetSecureTransfer(TSecTransfer::stExplicit);
  mailer.SetLogname(m_dir.path() + QStringLiteral("/KvSmtp.log"));
  mailer.SetWriteLogFile(true);
  EXPECT_FALSE(mailer.Send());
  EXPECT_EQ(
      mailer.ErrorList(),
      (TSendErrors{{TSendErrorType::seNoSecure, QStringLiteral("Error creating SSL session.")}}));
  QFile log(mailer.Logname());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  EXPECT_TRUE(text.startsWith("Error ")) << text.toStdString();
  EXPECT_TRUE(text.contains("Error creating SSL session.")) << text.toStdString();
}

TEST_F(SendrixTest, SessionLogRedactsCredentials) {
  for (const char* mechanism : {"LOGIN", "PLAIN", "CRAM-MD5"}) {
    SCOPED_TRACE(mechanism);
    TSmtpSink sink(AuthOptions() << QStringLiteral("--mechanisms") << QLatin1String(mechanism));
    TSendrix mailer;
    Aim(mailer, sink, true);
    const QString logName = m_dir.path() + QStringLiteral("/KvSmtp-%1.log").arg(mechanism);
    mailer.SetLogname(logName);
    mailer.SetWriteLogFile(true);
    ASSERT_TRUE(mailer.Send());
    QFile log(logName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("Sent ")) << text.toStdString();
    EXPECT_TRUE(text.contains("****"));
    EXPECT_FALSE(text.contains(kPassword.toUtf8()));
    EXPECT_FALSE(text.contains(kPassword.toUtf8().toBase64()));
    EXPECT_FALSE(text.contains(kUser.toUtf8().toBase64()));
    EXPECT_FALSE(text.contains(
        (QByteArray(1, '\0') + kUser.toUtf8() + '\0' + kPassword.toUtf8()).toBase64()));
  }
}

TEST_F(SendrixTest, LineBreaksInHeaderValuesAreRefused) {
  TSendrix mailer;
  EXPECT_FALSE(mailer.AddExtraHeader(QStringLiteral("X-Note"),
                                     QStringLiteral("a\r\nBcc: victim@example.org")));
  EXPECT_FALSE(mailer.AddExtraHeader(QStringLiteral("Bad Name"), QStringLiteral("x")));
  TSmtpSink sink;
  Aim(mailer, sink);
  // Neither refused header reaches the message; an accepted one does.
  EXPECT_TRUE(mailer.AddExtraHeader(QStringLiteral("X-Note"), QStringLiteral("kept")));
  const QString saved = m_dir.path() + QStringLiteral("/headers.eml");
  ASSERT_TRUE(mailer.SaveToFile(saved));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray message = file.readAll();
  EXPECT_EQ(message.count("X-Note:"), 1) << message.toStdString();
  EXPECT_TRUE(message.contains("X-Note: kept\r\n")) << message.toStdString();
  EXPECT_FALSE(message.contains("victim")) << message.toStdString();
  EXPECT_FALSE(message.contains("Bad Name")) << message.toStdString();
  const QString subject = mailer.Subject;
  // A subject that would add a header, and a blind copy that would add SMTP commands.
  for (const auto& [field, value] :
       {std::pair{&mailer.Subject, QStringLiteral("Report\nBcc: victim@example.org")},
        std::pair{&mailer.BCCList,
                  QStringLiteral("a@example.org>\r\nRCPT TO:<victim@example.org")}}) {
    mailer.Subject = subject;
    *field = value;
    EXPECT_FALSE(mailer.Send());
    ASSERT_EQ(mailer.ErrorList().size(), 1);
    EXPECT_EQ(mailer.ErrorList()[0].ErrType, TSendErrorType::seUnknown);
  }
  EXPECT_TRUE(sink.Messages().isEmpty());
}

TEST(AttachmentContentType, FollowsTheTypePartOrTheExtension) {
  struct Case {
    const char* file;
    const char* typePart;
    const char* type;
  };
  for (const Case& c :
       {Case{"report.pdf", "", "application/pdf"}, Case{"notes.txt", "", "text/plain"},
        Case{"data.unknownext", "", "application/octet-stream"},
        Case{"log.zip", "zip", "application/zip"},
        Case{"a.log", "text/plain; charset=utf-8", "text/plain; charset=utf-8"}}) {
    EXPECT_EQ(AttachmentContentType(QLatin1String(c.file), QLatin1String(c.typePart)),
              QLatin1String(c.type))
        << c.file;
  }
}

TEST(ComposeMessage, TextGoesEightBitOnlyWhenAllowedAndLinesFit) {
  struct Case {
    QString line;
    bool eightBitAllowed;
    const char* encoding;
  };
  const QString umlauts = QStringLiteral("K\u00f6ln und D\u00fcsseldorf");
  for (const Case& c : {Case{QStringLiteral("plain ascii"), true, "7bit"},
                        Case{umlauts, true, "8bit"}, Case{umlauts, false, "quoted-printable"},
                        Case{QString(1200, QLatin1Char('x')), true, "quoted-printable"}}) {
    TMailContent content;
    content.From.Address = QStringLiteral("a@example.org");
    content.Body << c.line;
    TComposedMessage out;
    QString error;
    ASSERT_TRUE(ComposeMessage(content, c.eightBitAllowed, out, error));
    EXPECT_TRUE(out.Data.contains(QByteArray("Content-Transfer-Encoding: ") + c.encoding))
        << c.encoding;
    EXPECT_EQ(out.EightBit, QByteArray(c.encoding) == "8bit");
  }
}

TEST_F(SendrixTest, SavedMessageReadsBackWithItsTextAndAttachmentName) {
  TSendrix mailer;
  mailer.From = {QStringLiteral("J\u00fcrgen"), QStringLiteral("j@example.org")};
  mailer.Recipients = QStringLiteral("a@example.org");
  mailer.Subject = QString(30, QChar(0x65E5));  // long enough for several encoded words
  mailer.ContentType = TContentType::ctHtml;
  mailer.AddToBody(QStringLiteral("Stra\u00dfe = street"));
  mailer.HTMLBody << QStringLiteral("<p>Stra\u00dfe</p>");
  mailer.Attachments.AttachedFiles << WriteFile(QStringLiteral("\u00e9t\u00e9.bin"), "\x01\x02");
  const QString file = m_dir.path() + QStringLiteral("/saved.eml");
  ASSERT_TRUE(mailer.SaveToFile(file));

  const TPythonResult r = RunPython(QStringLiteral(R"(
import email, email.policy, sys
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)
print(m['Subject'] == '\u65e5' * 30, str(m['From']))
for p in m.walk():
    if not p.is_multipart():
        print(p.get_content_type(), p.get_filename(), repr(p.get_payload(decode=True)))
)"),
                                    {file});
  ASSERT_TRUE(r.ok()) << r.err.toStdString();
  // Python's reader gives the line ends of quoted-printable text as LF.
  EXPECT_EQ(QString::fromUtf8(r.out),
            QStringLiteral("True J\u00fcrgen <j@example.org>\n"
                           "text/plain None b'Stra\\xc3\\x9fe = street\\n'\n"
                           "text/html None b'<p>Stra\\xc3\\x9fe</p>\\n'\n"
                           "application/octet-stream \u00e9t\u00e9.bin b'\\x01\\x02'\n"));
}

}  // namespace
