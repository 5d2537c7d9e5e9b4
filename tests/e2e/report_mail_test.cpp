// The report mail of a finished run, from a task log written by the run's log service
// to an SMTP sink on 127.0.0.1.
#include "runkit/report_mail.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include "engine/net/sendrix.h"
#include "engine/net/testing/smtp_sink.h"
#include "foundation/program_texts.h"
#include "foundation/system_services.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "runkit/task_log.h"
#include "task/date_texts.h"

namespace {

// The run lasts 1:02:04 (22:00:05 to 23:02:09), a value the subject and placeholder tests spell
// out in their expected texts. Changing either time means changing those texts too.
const QDateTime kStart(QDate(2026, 5, 17), QTime(22, 0, 5));
const QDateTime kEnd(QDate(2026, 5, 17), QTime(23, 2, 9));
// %TaskName% is expected to become "Daily", the file name without its folder and extension.
const QString kTask = QStringLiteral("/home/user/Tasks/Daily.buj");

// Wires a real TReportMail to a real task log and a local SMTP sink. A test adjusts m_data, calls
// BeginRun, then Send, and reads back what the sink received and what the log says.
class ReportMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Without a listening port no delivery could succeed, so the sink's own error text is shown
    // here instead of a later, misleading failure.
    ASSERT_GT(m_sink.Port(), 0) << m_sink.Errors().toStdString();
    m_state.LoginName = QStringLiteral("jane");
    m_state.TempFolder = m_dir.path() + QStringLiteral("/tmp");
    m_state.DefaultTempFolder = m_dir.path() + QStringLiteral("/tmp");
    m_state.ProgramLogName = m_dir.path() + QStringLiteral("/logs/Korvane.log");
    m_state.ProgramSettings.Directories.LogDir = m_dir.path() + QStringLiteral("/logs");
    m_state.ProgramSettings.LogSettings.MailLogPrefix = QStringLiteral("KV");
    m_state.ProgramSettings.OtherSettings.SMTPLog = true;

    m_data.SMTP = QStringLiteral("127.0.0.1");
    m_data.Port = m_sink.Port();
    m_data.Sender = QStringLiteral("backup@example.org");
    m_data.ReplyTo = QStringLiteral("help@example.org");
    // The three kinds of entry: "*" marks a disabled address, "#" one that is mailed only after
    // errors, and a bare address is mailed either way.
    m_data.Recipients = QStringLiteral("*off@example.org,#oncall@example.org,team@example.org");
  }

  // A run's log at the given level with its temporary copy, and the mail begun.
  void BeginRun(int level = 3) {
    // The true asks for the temporary copy that TempLogBytes reads and that the attachment test
    // expects in the mail.
    ASSERT_EQ(m_log.OpenLogFile(level, QStringLiteral("Daily.log"), true), 0);
    m_log.InitLog(QStringLiteral("Data backup"));
    // The names outside ASCII let the attachment test see that the log text arrives as UTF-8, byte
    // for byte.
    m_log.WriteToLog(QStringLiteral("  Copied: /home/jane/K\u00f6ln/\u65e5\u8a18.txt"));
    m_mail.InitMail(TMailMode::mmAlways, kStart, QStringLiteral("Data backup"),
                    QStringLiteral("Daily"));
    m_mail.AddToMail(TMailMode::mmAlways, QStringLiteral("  1 file copied"));
  }

  // Needs BeginRun first, which gives the mail its opening lines. The parameter mm decides whether
  // a mail is due for this outcome; error also selects the recipients.
  void Send(bool error, TMailMode mm = TMailMode::mmAlways) {
    m_mail.SendMail(mm, m_data, kStart, kEnd, kTask, QStringLiteral("Backup on "),
                    QStringLiteral("  ==> End"), QStringLiteral("Status: OK"), error,
                    TInteraction::iaQuiet);
  }

  // Empty when the log cannot be opened, so a test that looks for a text in it fails rather than
  // crashes.
  QString LogText() const {
    QFile file(m_log.LastLogFile());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // Raw bytes instead of text, so that they can be compared exactly with an attachment.
  QByteArray TempLogBytes() const {
    QFile file(m_log.TempLogName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Part 0 is the mail's text and part 1 the attached log; the given part must exist in the
  // message.
  static QByteArray AttachmentBytes(const QJsonObject& message, int part) {
    return QByteArray::fromBase64(
        message["parts"].toArray()[part].toObject()["base64"].toString().toLatin1());
  }

  // The order of these members matters: they are initialised from top to bottom, and m_host, m_log
  // and m_mail are built from members above them.
  TScratchDir m_dir;
  TSmtpSink m_sink;
  TProgramState m_state;
  TQuietTaskLogHost m_host{m_dir.path() + QStringLiteral("/logs/"), false};
  TTaskLog m_log{m_state, m_host};
  TSendrix m_mailer;
  TReportMail m_mail{m_mailer, m_log, m_state};
  TMailData m_data;
};

// Two sends follow one BeginRun, the first for a clean run with the default subject, the second
// for a failed run with a subject of placeholders.
TEST_F(ReportMailTest, CleanAndFailedRunsReachTheirRecipientsWithTheDocumentedHeaders) {
  BeginRun();
  Send(false);
  m_data.Subject = QStringLiteral("%TaskName% %status% (%duration%, %username%)");
  Send(true);

  const QList<QJsonObject> messages = m_sink.Messages();
  ASSERT_EQ(messages.size(), 2);
  // The clean run drops both marked entries; the failed one keeps the "#" entry, without its mark,
  // ahead of the bare address.
  EXPECT_EQ(messages[0]["rcpt_tos"].toArray().toVariantList(), QVariantList{"team@example.org"});
  EXPECT_EQ(messages[1]["rcpt_tos"].toArray().toVariantList(),
            (QVariantList{"oncall@example.org", "team@example.org"}));

  const QJsonObject clean = messages[0]["headers"].toObject();
  EXPECT_EQ(clean["Subject"].toString(),
            QStringLiteral("Korvane: Backup on ") + DateTimeToText(QtToDateTime(kStart)));
  // The sender setting is a bare address, so the program's name serves as the display name.
  EXPECT_EQ(clean["From"].toString(), "Korvane <backup@example.org>");
  EXPECT_EQ(clean["Sender"].toString(), "backup@example.org");
  EXPECT_EQ(clean["Reply-To"].toString(), "help@example.org");
  EXPECT_EQ(clean["User-Agent"].toString(), ProgramTitleWithBuild(3));
  EXPECT_FALSE(clean.contains("X-Priority"));
  EXPECT_EQ(messages[0]["mail_from"].toString(), "backup@example.org");

  const QJsonObject failed = messages[1]["headers"].toObject();
  // The status is the text handed to SendMail, not one derived from the error flag, so it reads
  // "OK" even in this failed run's mail.
  EXPECT_EQ(failed["Subject"].toString(), "Daily Status: OK (1:02:04, jane)");
  EXPECT_TRUE(failed["X-Priority"].toString().startsWith(QLatin1Char('2')));

  const QString body = messages[0]["parts"].toArray()[0].toObject()["text"].toString();
  // The whole text is compared, so an extra line fails too. The last, empty item comes from the
  // line break that ends the text.
  EXPECT_EQ(
      body.split(QStringLiteral("\r\n")),
      (QStringList{ProgramTitleWithBuild(4) + QStringLiteral(" - Data backup"),
                   QStringLiteral("  ==> Start: ") + DateTimeToText(QtToDateTime(kStart)) +
                       QStringLiteral(" - Daily"),
                   QStringLiteral("  1 file copied"), QStringLiteral("  ==> End"), QString()}));

  const QString log = LogText();
  EXPECT_TRUE(log.contains(QStringLiteral("  ==> Preparing mail delivery (Mode: 1 - SMTP: "
                                          "127.0.0.1:%1 - Security: No)")
                               .arg(m_data.Port)));
  EXPECT_TRUE(log.contains(QStringLiteral("  ==> Preparing mail delivery (Mode: 5 - SMTP: ")));
  EXPECT_TRUE(log.contains(QStringLiteral(
      "  ==> Mail notifications were sent to: oncall@example.org,team@example.org")));
  EXPECT_TRUE(QFileInfo::exists(m_dir.path() + QStringLiteral("/logs/KvSmtp.log")));
}

// A sender without an address still needs one for the headers: "Nightly Backup" becomes the
// display name, and the address is taken from ReplyTo.
TEST_F(ReportMailTest, SenderWithoutAddressIsTheDisplayNameOfTheReplyAddress) {
  m_data.Sender = QStringLiteral("Nightly Backup");
  BeginRun();
  Send(false);
  ASSERT_EQ(m_sink.Messages().size(), 1);
  const QJsonObject headers = m_sink.Messages()[0]["headers"].toObject();
  EXPECT_EQ(headers["From"].toString(), "Nightly Backup <help@example.org>");
  EXPECT_EQ(headers["Sender"].toString(), "help@example.org");
}

// Sends the same log three times, once for each zip mode, then unpacks what arrived with outside
// tools, so that the archives are proved readable by other programs.
TEST_F(ReportMailTest, TheLogIsAttachedPlainZippedOrEncrypted) {
  const QString sevenZip = FindTool({QStringLiteral("7z"), QStringLiteral("7zz")});
  // A missing 7z fails the test instead of skipping it, since the encrypted archive could not be
  // checked without it.
  ASSERT_FALSE(sevenZip.isEmpty()) << "7z is not installed";
  m_data.LogMode = TMailMode::mmAlways;
  // A key with a space and a letter outside ASCII shows that the password reaches the archive in
  // the encoding 7z uses for it.
  m_data.CryptKey = QStringLiteral("z\u00efp key");
  BeginRun();
  for (TZipMode mode : {TZipMode::zmNo, TZipMode::zmYes, TZipMode::zmEncrypt}) {
    m_data.ZipMode = mode;
    Send(false);
  }
  // Read after the third send yet compared with all three attachments, so nothing may be added to
  // the copy between the sends.
  const QByteArray logBytes = TempLogBytes();
  // Rules out an empty result from TempLogBytes, with which the comparisons below would prove
  // little.
  ASSERT_TRUE(logBytes.contains("K\xc3\xb6ln")) << logBytes.toStdString();
  // The zip lies beside the temporary log under the same name; chopped(4) removes a dot and a
  // three-letter extension.
  const QString zipName = m_log.TempLogName().chopped(4) + QStringLiteral(".zip");
  EXPECT_FALSE(QFileInfo::exists(zipName)) << "the zipped log is deleted after sending";

  const QList<QJsonObject> messages = m_sink.Messages();
  ASSERT_EQ(messages.size(), 3);
  const QJsonObject plain = messages[0]["parts"].toArray()[1].toObject();
  EXPECT_EQ(plain["type"].toString(), "text/plain");
  EXPECT_EQ(plain["filename"].toString(), QFileInfo(m_log.TempLogName()).fileName());
  EXPECT_EQ(AttachmentBytes(messages[0], 1), logBytes);

  const QString entry = QFileInfo(m_log.TempLogName()).fileName();
  // Message 1 carries the plain zip and message 2 the encrypted one, in the order of the modes
  // sent above.
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    const QJsonObject zip = messages[n]["parts"].toArray()[1].toObject();
    EXPECT_EQ(zip["type"].toString(), "application/zip");
    EXPECT_EQ(zip["filename"].toString(), QFileInfo(zipName).fileName());
    const QString received = m_dir.path() + QStringLiteral("/received%1.zip").arg(n);
    QFile file(received);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AttachmentBytes(messages[n], 1));
    // Closing writes out the buffered bytes before another process opens the file.
    file.close();
    if (n == 1) {
      const TToolResult unzip = RunTool(QStringLiteral("unzip"), {QStringLiteral("-p"), received});
      ASSERT_TRUE(unzip.ok()) << unzip.err.toStdString();
      EXPECT_EQ(unzip.out, logBytes);
    } else {
      // The wrong password has to fail: 7z also unpacks an unencrypted archive when given a
      // password, so the right one alone would not prove encryption.
      EXPECT_FALSE(
          RunTool(sevenZip, {QStringLiteral("t"), QStringLiteral("-pwrong"), received}).ok());
      const TToolResult x = RunTool(sevenZip, {QStringLiteral("x"), QStringLiteral("-so"),
                                               QStringLiteral("-p") + m_data.CryptKey, received});
      ASSERT_TRUE(x.ok()) << x.err.toStdString();
      EXPECT_EQ(x.out, logBytes);
    }
    const TToolResult list = RunTool(sevenZip, {QStringLiteral("l"), QStringLiteral("-slt"),
                                                QStringLiteral("-p") + m_data.CryptKey, received});
    // The entry must be the bare file name; with a folder in front of it, "Path = " would not be
    // followed directly by the name.
    EXPECT_TRUE(list.out.contains(("Path = " + entry).toUtf8()));
  }
  EXPECT_TRUE(LogText().contains(QStringLiteral(" with attached log (zip)")));
}

// SendMail has work to do even when no mail is due: it ends the temporary copy, while the log
// itself goes on. The line written afterwards must therefore appear in the log only.
TEST_F(ReportMailTest, NoMailWithoutErrorsInErrorModeButTheCopyIsClosed) {
  BeginRun();
  Send(false, TMailMode::mmError);
  m_log.WriteToLog(QStringLiteral("after the mail step"));
  EXPECT_TRUE(m_sink.Messages().isEmpty());
  EXPECT_FALSE(TempLogBytes().contains("after the mail step"));
  EXPECT_TRUE(LogText().contains(QStringLiteral("after the mail step")));
}

TEST_F(ReportMailTest, OnlyDisabledRecipientsAreLoggedAndNothingIsSent) {
  // Nothing is left for a clean run: the first entry is disabled, the second is blank, and the
  // third is for errors only.
  m_data.Recipients = QStringLiteral("*a@example.org, ,#b@example.org");
  BeginRun();
  Send(false);
  EXPECT_TRUE(m_sink.Messages().isEmpty());
  EXPECT_TRUE(LogText().contains(QStringLiteral(
      "  *** No recipients specified to receive a mail after backup without errors")));
}

TEST_F(ReportMailTest, RefusedRecipientIsLoggedAndTheOthersStillReceive) {
  // A second sink that refuses one address takes the place of m_sink, because the mail goes to the
  // port set in m_data.
  TSmtpSink sink({QStringLiteral("--refuse"), QStringLiteral("gone@example.org")});
  m_data.Port = sink.Port();
  m_data.Recipients = QStringLiteral("gone@example.org,team@example.org");
  BeginRun();
  Send(false);
  // One refusal must not end the delivery: the message still arrives, with the accepted address as
  // its only recipient.
  ASSERT_EQ(sink.Messages().size(), 1);
  EXPECT_EQ(sink.Messages()[0]["rcpt_tos"].toArray().toVariantList(),
            QVariantList{"team@example.org"});
  const QString log = LogText();
  EXPECT_TRUE(log.contains(
      QStringLiteral("  *** Error during mail delivery (SMTP: 127.0.0.1:%1)").arg(sink.Port())));
  EXPECT_TRUE(log.contains(QStringLiteral("      - Could not deliver mail to gone@example.org!")));
}

// Stands in for the real zipper and fails on each call, with a fixed reason that the test finds
// again in the log.
class FailingZipper final : public ILogZipper {
 public:
  bool ZipLog(const QString&, const QString&, const QString&, QString& error) override {
    error = QStringLiteral("disk full");
    return false;
  }
};

TEST_F(ReportMailTest, AFailedZipDropsOnlyTheLogAttachment) {
  // Declared before the mail that is given its address, so that it is destroyed after it.
  FailingZipper zipper;
  TReportMail mail(m_mailer, m_log, m_state, nullptr, &zipper);
  // The log is due only after errors, and the run below is sent as failed, so the missing
  // attachment comes from the zip failure and not from the mode.
  m_data.LogMode = TMailMode::mmError;
  m_data.ZipMode = TZipMode::zmYes;
  BeginRun();
  mail.SendMail(TMailMode::mmAlways, m_data, kStart, kEnd, kTask, QStringLiteral("Backup on "),
                QString(), QStringLiteral("Status: failed"), true, false);
  ASSERT_EQ(m_sink.Messages().size(), 1);
  // One part is the text alone: the report still goes out without its log.
  EXPECT_EQ(m_sink.Messages()[0]["parts"].toArray().size(), 1);
  EXPECT_TRUE(LogText().contains(QStringLiteral(
      "  *** Error creating zip compressed log file as mail attachment (disk full)")));
}

TEST(ReportRecipients, KeepsEnabledAndErrorOnlyEntriesByTheRunsOutcome) {
  struct Case {
    const char* list;
    bool error;
    const char* kept;
  };
  for (const Case& c :
       {Case{"*a@x.org,#b@x.org,c@x.org", false, "c@x.org"},
        Case{"*a@x.org,#b@x.org,c@x.org", true, "b@x.org,c@x.org"},
        Case{" %UserName%@x.org , ,#%username%@y.org", true, "jane@x.org,jane@y.org"},
        Case{"*a@x.org,#b@x.org", false, ""}}) {
    EXPECT_EQ(ReportRecipients(QLatin1String(c.list), c.error, QStringLiteral("jane")),
              QLatin1String(c.kept))
        << c.list << " " << c.error;
  }
}

TEST(ExpandMailPlaceholders, ReplacesEveryPlaceholderInAnyCase) {
  // With the end a day later the duration is 25:02:04: hours run on past 24 instead of turning
  // into days. The start and end times are shown without their seconds.
  EXPECT_EQ(ExpandMailPlaceholders(
                QStringLiteral("%taskname% %STATUS% %start%-%End% %duration% %username%"),
                QStringLiteral("/tasks/Daily.buj"), QStringLiteral("jane"), kStart, kEnd.addDays(1),
                QStringLiteral("Status: OK")),
            QStringLiteral("Daily Status: OK 2026-05-17 22:00-2026-05-18 23:02 25:02:04 jane"));
  // Two spellings stand for the same computer name; the expected value is looked up at run time,
  // as it differs between machines.
  EXPECT_EQ(ExpandMailPlaceholders(QStringLiteral("%computername%/%Computer%"), QString(),
                                   QString(), kStart, kEnd, QString()),
            GetLocalComputerName() + QLatin1Char('/') + GetLocalComputerName());
}

}  // namespace
