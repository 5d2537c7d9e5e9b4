/*
 * Exercises the mail dialog's rules with fixed addresses and without sending anything. Recipient
 * and attachment lists go through both directions of their conversion, so that writing a value and
 * reading it back cannot alter it unnoticed. The outcome texts are compared as whole strings, line
 * breaks included, which ties them to the untranslated wording.
 */
#include "editor/mail_dialog_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(MailDialogRules, RecipientsKeepTheirKindsThroughTheList) {
  // One address of each kind: no mark, "#" and "*". The marks must be gone from the addresses and
  // return only on encoding.
  const QString stored = QStringLiteral("a@x.org,#b@x.org,*c@x.org");
  const QList<TRecipient> list = DecodeRecipients(stored);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0], (TRecipient{QStringLiteral("a@x.org"), TRecipientKind::rkAlways}));
  EXPECT_EQ(list[1], (TRecipient{QStringLiteral("b@x.org"), TRecipientKind::rkOnError}));
  EXPECT_EQ(list[2], (TRecipient{QStringLiteral("c@x.org"), TRecipientKind::rkNever}));
  EXPECT_EQ(EncodeRecipients(list), stored);
  EXPECT_EQ(AllRecipientAddresses(list), QStringLiteral("a@x.org,b@x.org,c@x.org"));
  // Neither this text nor the next holds an address: one has only separators, the other a mark
  // with nothing behind it.
  EXPECT_TRUE(DecodeRecipients(QStringLiteral(",,")).isEmpty());
  EXPECT_TRUE(DecodeRecipients(QStringLiteral("#")).isEmpty());
  EXPECT_TRUE(HasRecipient(list, QStringLiteral("B@X.org")));
  EXPECT_FALSE(HasRecipient(list, QStringLiteral("d@x.org")));
}

TEST(MailDialogRules, TheCheckStopsAtTheFirstFailureInItsOrder) {
  // Up to the fourth row, each fills in what the one before it was refused for, so the expected
  // code moves one step along the order of the checks.
  const struct {
    const char *server, *user;
    int recipients;
    const char *sender, *reply;
    TMailCheck expected;
  } cases[] = {
      {"", "", 0, "", "", TMailCheck::mcNoServer},
      {"smtp", "", 0, "", "", TMailCheck::mcNoUser},
      {"smtp", "u", 0, "", "", TMailCheck::mcNoRecipient},
      {"smtp", "u", 1, "Korvane", "", TMailCheck::mcNoReplyAddress},
      {"smtp", "u", 1, "Korvane", "me@x.org",
       TMailCheck::mcOk},  // a plain name with a reply address
      {"smtp", "u", 1, "me@x.org", "", TMailCheck::mcOk},
  };
  for (const auto &c : cases)
    EXPECT_EQ(
        CheckMailSettings(QString::fromLatin1(c.server), QString::fromLatin1(c.user), c.recipients,
                          QString::fromLatin1(c.sender), QString::fromLatin1(c.reply)),
        c.expected)
        << c.server << "/" << c.user << "/" << c.recipients << "/" << c.sender;
}

TEST(MailDialogRules, ThePortFollowsTheKindOfTls) {
  // Only stImplicit proposes 465; the three other kinds share 25.
  EXPECT_EQ(MailPortFor(TSecTransfer::stImplicit), 465);
  EXPECT_EQ(MailPortFor(TSecTransfer::stNone), 25);
  EXPECT_EQ(MailPortFor(TSecTransfer::stExplicit), 25);
  EXPECT_EQ(MailPortFor(TSecTransfer::stRequired), 25);
}

TEST(MailDialogRules, TheTestMailComesFromTheSenderOrFromTheReplyAddressUnderItsName) {
  // The reply address is ignored here since the sender has an "@" itself.
  EXPECT_EQ(TestMailSender(QStringLiteral("me@x.org"), QStringLiteral("r@x.org")),
            (TMailAddress{QStringLiteral("Korvane"), QStringLiteral("me@x.org")}));
  EXPECT_EQ(TestMailSender(QStringLiteral("Backups"), QStringLiteral("r@x.org")),
            (TMailAddress{QStringLiteral("Backups"), QStringLiteral("r@x.org")}));
}

TEST(MailDialogRules, TheOutcomeTexts) {
  // Two kinds of error, since only a failed recipient gets a sentence put round its text.
  const TSendErrors errors = {{TSendErrorType::seFailedRecipient, QStringLiteral("no@x.org")},
                              {TSendErrorType::seSmtp, QStringLiteral("550 refused")}};
  EXPECT_EQ(TestMailFailure(QStringLiteral("smtp.x.org"), 587, errors),
            QStringLiteral("Error during mail delivery (SMTP: smtp.x.org:587)\r\n"
                           " - Could not deliver mail to no@x.org!\r\n - 550 refused"));
  EXPECT_EQ(TestMailSuccess(QStringLiteral("To: a@x.org")),
            QStringLiteral("Mail notifications were sent to: To:\r\na@x.org"));
}

TEST(MailDialogRules, AttachmentsAreCommaTextWithQuotesWhereNeeded) {
  // A blank and a comma force quotes; the third path shows that a plain one gets none.
  const QStringList files = {QStringLiteral("/home/u/my file.txt"), QStringLiteral("/a,b"),
                             QStringLiteral("/plain")};
  EXPECT_EQ(AttachmentList(AttachmentText(files)), files);
  EXPECT_EQ(AttachmentText(files), QStringLiteral("\"/home/u/my file.txt\",\"/a,b\",/plain"));
}

}  // namespace
