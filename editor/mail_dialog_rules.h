#pragma once
// The rules of the mail settings dialog: the recipient list and its three kinds, the
// check before OK and before a test mail, the port that follows the kind of TLS, the
// sender of the test mail and the texts that report its outcome. Pure functions on
// QtCore.
#include <QList>
#include <QString>
#include <QStringList>

#include "engine/net/sendrix.h"
#include "task/mail_data.h"

// A recipient receives every report mail, only those after errors ("#"), or none ("*");
// in the list they are a ticked, a half-ticked and an unticked box.
enum class TRecipientKind { rkAlways, rkOnError, rkNever };

struct TRecipient {
  QString Address;
  TRecipientKind Kind = TRecipientKind::rkAlways;
  friend bool operator==(const TRecipient&, const TRecipient&) = default;
};

QList<TRecipient> DecodeRecipients(const QString& recipients);
QString EncodeRecipients(const QList<TRecipient>& recipients);
// Every address of the list, whatever its kind, joined by ",": the test mail goes to all.
QString AllRecipientAddresses(const QList<TRecipient>& recipients);
// Whether address is in the list already, ignoring case.
bool HasRecipient(const QList<TRecipient>& recipients, const QString& address);

// The first failure of the settings, in the order the dialog checks them.
enum class TMailCheck { mcOk, mcNoServer, mcNoUser, mcNoRecipient, mcNoReplyAddress };
TMailCheck CheckMailSettings(const QString& server, const QString& user, int recipientCount,
                             const QString& sender, const QString& replyTo);
QString MailCheckMessage(TMailCheck check);

// The port that a newly chosen kind of TLS proposes: 465 for TLS from the start, else 25.
int MailPortFor(TSecTransfer mode);

// The sender of the test mail: an address typed as sender comes from "Korvane" at that
// address; a plain name is the display name of the reply-to address.
TMailAddress TestMailSender(const QString& sender, const QString& replyTo);

// What the status dialog says after a test: the failure with each error of the mailer
// on a line of its own, or the addresses the mail went to, one "kind: address" a line.
QString TestMailFailure(const QString& host, int port, const TSendErrors& errors);
QString TestMailSuccess(const QString& recipients);

// The attachment list as comma text and back (an entry with a blank, comma or quote is
// quoted, inner quotes doubled).
QStringList AttachmentList(const QString& commaText);
QString AttachmentText(const QStringList& files);
