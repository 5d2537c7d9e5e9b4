/*
 * Loads a mail configuration from one ini section and stores it back under the same keys. Password
 * and CryptKey pass through UnprotectPassword on the way in and ProtectPassword on the way out, so
 * TMailData holds them readable. Attachments are numbered keys in the ini but one comma-joined
 * string in memory, which SplitQuotedCommaText takes apart again on writing.
 */
#include "backup/mail_data.h"

#include <QStringList>

#include "backup/protected_text.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"

void InitMailData(TMailData& data) { data = TMailData{}; }

void ReadMailData(const TUnicodeIniFile& ini, const QString& section, TMailData& data) {
  data.SMTP = ini.ReadString(section, QStringLiteral("SMTP"), QString());
  data.Port = ini.ReadInteger(section, QStringLiteral("Port"), 25);
  data.Username = ini.ReadString(section, QStringLiteral("Username"), QString());
  data.Password = UnprotectPassword(ini.ReadString(section, QStringLiteral("Password"), QString()));
  data.Sender = ini.ReadString(section, QStringLiteral("Sender"), QString());
  data.ReplyTo = ini.ReadString(section, QStringLiteral("ReplyTo"), QString());
  data.Recipients = ini.ReadString(section, QStringLiteral("Recipients"), QString());
  data.Subject = ini.ReadString(section, QStringLiteral("Subject"), QString());

  // An ordinal that OrdinalToEnum rejects becomes the enum's zero value, here and for the two
  // modes below, so a bad number in the ini does not stop the read.
  data.SecureMode =
      OrdinalToEnum<TSecTransfer>(ini.ReadInteger(section, QStringLiteral("UseTLS"), 0))
          .value_or(TSecTransfer{});
  data.LogMode = OrdinalToEnum<TMailMode>(ini.ReadInteger(section, QStringLiteral("AttachLog"), 0))
                     .value_or(TMailMode{});
  // SendLog counts only where AttachLog gave mmNone; a mode set by AttachLog wins. WriteMailData
  // deletes SendLog, or a stored mmNone would come back as mmAlways on the next read.
  if (ini.ReadBool(section, QStringLiteral("SendLog"), false) && data.LogMode == TMailMode::mmNone)
    data.LogMode = TMailMode::mmAlways;

  data.ZipMode = OrdinalToEnum<TZipMode>(ini.ReadInteger(section, QStringLiteral("AsZip"), 0))
                     .value_or(TZipMode{});
  data.CryptKey = UnprotectPassword(ini.ReadString(section, QStringLiteral("Encrypt"), QString()));
  // Encryption needs a key: without one the mode drops to zmYes, so this check has to follow the
  // reading of both values.
  if (data.CryptKey.isEmpty() && data.ZipMode == TZipMode::zmEncrypt)
    data.ZipMode = TZipMode::zmYes;

  QStringList items;
  // Gaps in the numbering are skipped and do not end the loop: with Attachment0 = a, Attachment1
  // empty and Attachment2 = b the result is "a,b", which is written back as numbers 0 and 1.
  for (int n = 0; n < kMaxMailAttachments; ++n) {
    const QString item = ini.ReadString(section, QStringLiteral("Attachment%1").arg(n), QString());
    if (!item.isEmpty()) items << item;
  }
  data.Attachments = items.join(u',');
}

void WriteMailData(TUnicodeIniFile& ini, const QString& section, const TMailData& data) {
  ini.EraseSectionValues(section);
  ini.WriteString(section, QStringLiteral("SMTP"), data.SMTP);
  ini.WriteInteger(section, QStringLiteral("Port"), data.Port);
  ini.WriteString(section, QStringLiteral("Username"), data.Username);
  ini.WriteString(section, QStringLiteral("Password"), ProtectPassword(data.Password));
  ini.WriteString(section, QStringLiteral("Sender"), data.Sender);
  ini.WriteString(section, QStringLiteral("ReplyTo"), data.ReplyTo);
  ini.WriteString(section, QStringLiteral("Recipients"), data.Recipients);
  ini.WriteString(section, QStringLiteral("Subject"), data.Subject);
  ini.WriteInteger(section, QStringLiteral("UseTLS"), static_cast<int>(data.SecureMode));
  ini.WriteInteger(section, QStringLiteral("AttachLog"), static_cast<int>(data.LogMode));
  ini.DeleteKey(section, QStringLiteral("SendLog"));
  ini.WriteInteger(section, QStringLiteral("AsZip"), static_cast<int>(data.ZipMode));
  ini.WriteString(section, QStringLiteral("Encrypt"), ProtectPassword(data.CryptKey));
  const QStringList items = SplitQuotedCommaText(data.Attachments);
  for (qsizetype n = 0; n < items.size(); ++n)
    ini.WriteString(section, QStringLiteral("Attachment%1").arg(n), items[n]);
}

QString MailSecurityName(TSecTransfer mode) {
  switch (mode) {
    case TSecTransfer::stExplicit:
      return QStringLiteral("STARTTLS");
    case TSecTransfer::stRequired:
      return QStringLiteral("TLS");
    case TSecTransfer::stImplicit:
      return QStringLiteral("SSL");
    default:
      return Tr("No");
  }
}

// Quotes protect commas and stay in the item: "a,b",c gives the two items "a,b" (with its quotes)
// and c. Blank items are dropped, others keep their spaces, and after an unclosed quote the rest
// is one item.
QStringList SplitQuotedCommaText(const QString& text) {
  QStringList items;
  QString item;
  bool quoted = false;
  auto flush = [&] {
    if (!item.trimmed().isEmpty()) items << item;
    item.clear();
  };
  for (QChar c : text) {
    if (c == u'"') quoted = !quoted;
    if (c == u',' && !quoted)
      flush();
    else
      item += c;
  }
  flush();
  return items;
}
