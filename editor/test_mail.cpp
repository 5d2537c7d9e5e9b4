/*
 * Turns the mail settings into one complete message on the caller's mailer, sends it, and words
 * the result for the user. The mailer is filled in place, so leftovers of an earlier mail are
 * cleared first and the new values stay in it after the send.
 */
#include "editor/test_mail.h"

#include <QDateTime>
#include <QLocale>

#include "editor/mail_dialog_rules.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"

namespace {

void Compose(TSendrix& mailer, const TMailData& data, const QString& logFile) {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  mailer.ClearBody();
  mailer.Subject = QStringLiteral("Korvane: ") + Tr("Mail delivery test on ") +
                   locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
                   locale.toString(now.time(), QLocale::LongFormat);
  mailer.AddToBody(Tr("This is a test mail from ") + ProgramTitleWithBuild(2));
  mailer.Recipients = AllRecipientAddresses(DecodeRecipients(data.Recipients));
  mailer.Host = data.SMTP;
  mailer.Port = data.Port;
  mailer.UserId = data.Username;
  mailer.Password = data.Password;
  mailer.SetSecureTransfer(data.SecureMode);
  // A timeout of zero or less falls back to the default, and the same value then serves for
  // reading.
  mailer.ConnectTimeout = data.Timeout > 0 ? data.Timeout : kMailTimeoutMs;
  mailer.ReadTimeout = mailer.ConnectTimeout;
  mailer.HeloName = QStringLiteral("Korvane");
  mailer.SetLogname(logFile);
  mailer.SetWriteLogFile(true);
  mailer.From = TestMailSender(data.Sender, data.ReplyTo);
  mailer.Attachments.Clear();
  mailer.ClearExtraHeaders();
  mailer.AddExtraHeader(QStringLiteral("User-Agent"), ProgramTitleWithBuild(3));
  // Takes the address from From, so From has to be set before this line.
  mailer.AddExtraHeader(QStringLiteral("Sender"), mailer.From.Address);
  if (!data.ReplyTo.trimmed().isEmpty())
    mailer.AddExtraHeader(QStringLiteral("Reply-To"), data.ReplyTo.trimmed());
}

}  // namespace

TTestMailOutcome SendTestMail(TSendrix& mailer, const TMailData& data, const QString& logFile) {
  Compose(mailer, data, logFile);
  TTestMailOutcome outcome;
  // A send that returns true but leaves errors in the list still counts as failed.
  outcome.Sent = mailer.Send() && mailer.ErrorList().isEmpty();
  // The log is switched off on success and failure alike, before the result is worded.
  mailer.SetWriteLogFile(false);
  outcome.Text = outcome.Sent ? TestMailSuccess(mailer.Recipients)
                              : TestMailFailure(data.SMTP, data.Port, mailer.ErrorList());
  return outcome;
}
