/*
 * Holds the decisions of the mail dialog apart from its window. Recipients travel as one
 * comma-separated string, which DecodeRecipients splits into addresses with a kind and
 * EncodeRecipients joins again. CheckMailSettings yields a code that MailCheckMessage turns into
 * text, and the test mail functions choose the sender and word the result. Nothing is stored here
 * between calls.
 */
#include "editor/mail_dialog_rules.h"

#include "foundation/safe_format.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"

namespace {

constexpr QChar kOnErrorMark = u'#';
constexpr QChar kNeverMark = u'*';

}  // namespace

QList<TRecipient> DecodeRecipients(const QString& recipients) {
  QList<TRecipient> list;
  // ",," yields no parts at all, while a part of blanks or a lone "#" survives the split and is
  // dropped below once its address is empty.
  for (const QString& part : recipients.split(u',', Qt::SkipEmptyParts)) {
    TRecipient r;
    r.Address = part.trimmed();
    if (r.Address.startsWith(kOnErrorMark)) {
      r.Kind = TRecipientKind::rkOnError;
      r.Address.remove(0, 1);
    } else if (r.Address.startsWith(kNeverMark)) {
      r.Kind = TRecipientKind::rkNever;
      r.Address.remove(0, 1);
    }
    if (!r.Address.isEmpty()) list << r;
  }
  return list;
}

QString EncodeRecipients(const QList<TRecipient>& recipients) {
  QStringList parts;
  for (const TRecipient& r : recipients) {
    const QString mark = r.Kind == TRecipientKind::rkOnError ? QString(kOnErrorMark)
                         : r.Kind == TRecipientKind::rkNever ? QString(kNeverMark)
                                                             : QString();
    parts << mark + r.Address;
  }
  return parts.join(u',');
}

QString AllRecipientAddresses(const QList<TRecipient>& recipients) {
  QStringList addresses;
  for (const TRecipient& r : recipients) addresses << r.Address;
  return addresses.join(u',');
}

bool HasRecipient(const QList<TRecipient>& recipients, const QString& address) {
  return std::any_of(recipients.begin(), recipients.end(), [&](const TRecipient& r) {
    return r.Address.compare(address.trimmed(), Qt::CaseInsensitive) == 0;
  });
}

TMailCheck CheckMailSettings(const QString& server, const QString& user, int recipientCount,
                             const QString& sender, const QString& replyTo) {
  if (server.trimmed().isEmpty()) return TMailCheck::mcNoServer;
  if (user.trimmed().isEmpty()) return TMailCheck::mcNoUser;
  if (recipientCount == 0) return TMailCheck::mcNoRecipient;
  // One "@" in either field is enough: a plain sender name passes if the reply address has one.
  if (!sender.contains(u'@') && !replyTo.contains(u'@')) return TMailCheck::mcNoReplyAddress;
  return TMailCheck::mcOk;
}

QString MailCheckMessage(TMailCheck check) {
  switch (check) {
    case TMailCheck::mcNoServer:
      return Tr("Please specify an SMTP server!");
    case TMailCheck::mcNoUser:
      return Tr("Please specify a user name!");
    case TMailCheck::mcNoRecipient:
      return Tr("Please specify at least one recipient!");
    case TMailCheck::mcNoReplyAddress:
      return Tr("Please specify a valid reply address!");
    case TMailCheck::mcOk:
      break;
  }
  // Reached for mcOk: an empty text means there is nothing to report.
  return {};
}

int MailPortFor(TSecTransfer mode) { return mode == TSecTransfer::stImplicit ? 465 : 25; }

TMailAddress TestMailSender(const QString& sender, const QString& replyTo) {
  if (sender.contains(u'@')) return {QStringLiteral("Korvane"), sender.trimmed()};
  return {sender.trimmed(), replyTo.trimmed()};
}

QString TestMailFailure(const QString& host, int port, const TSendErrors& errors) {
  // The port is cast since %u formats an unsigned value.
  QString text =
      SafeFormat(Tr("Error during mail delivery (SMTP: %s:%u)"), host, static_cast<unsigned>(port));
  // A failed recipient's ErrMsg holds the address and is put into a sentence; other errors bring
  // their own text, such as "550 refused".
  for (const TSendError& e : errors) {
    const QString line = e.ErrType == TSendErrorType::seFailedRecipient
                             ? SafeFormat(Tr("Could not deliver mail to %s!"), e.ErrMsg)
                             : e.ErrMsg;
    text += QStringLiteral("\r\n - ") + line;
  }
  return text;
}

QString TestMailSuccess(const QString& recipients) {
  QString list = recipients;
  list.replace(QStringLiteral(": "), QStringLiteral(":\r\n"));
  return SafeFormat(Tr("Mail notifications were sent to: %s"), list);
}

QStringList AttachmentList(const QString& commaText) { return SplitCommaText(commaText); }

QString AttachmentText(const QStringList& files) { return JoinCommaText(files); }
