/*
 * Moves mail settings between memory and one INI section. A single row table serves both
 * directions, so a key's name, place and default are set once for reading and writing. Attachments
 * stay outside the table, being one comma text in memory but numbered keys in the file. Reading
 * fills the record from the rows first and then corrects values that do not fit together.
 */
#include "task/mail_data.h"

#include <QStringList>

#include "foundation/ini_table.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "task/protected_text.h"

namespace {

using M = TMailData;

// The keys of the mail section in their stored order. The attachments follow as the
// numbered keys "Attachment0".."Attachment9".
const TIniTable<M>& MailRows() {
  static const TIniTable<M> rows = {
      IniRow<M>("", "SMTP", &M::SMTP, QString()),
      IniRow<M>("", "Port", &M::Port, 25),
      IniRow<M>("", "Username", &M::Username, QString()),
      IniAccessorRow<M, QString>(
          "", "Password", [](const M& m) { return ProtectPassword(m.Password); },
          [](M& m, const QString& v) { m.Password = UnprotectPassword(v); }, QString()),
      IniRow<M>("", "Sender", &M::Sender, QString()),
      IniRow<M>("", "ReplyTo", &M::ReplyTo, QString()),
      IniRow<M>("", "Recipients", &M::Recipients, QString()),
      IniRow<M>("", "Subject", &M::Subject, QString()),
      IniRow<M>("", "UseTLS", &M::SecureMode, TSecTransfer::stNone),
      IniRow<M>("", "AttachLog", &M::LogMode, TMailMode::mmNone),
      IniRow<M>("", "AsZip", &M::ZipMode, TZipMode::zmNo),
      IniAccessorRow<M, QString>(
          "", "Encrypt", [](const M& m) { return ProtectPassword(m.CryptKey); },
          [](M& m, const QString& v) { m.CryptKey = UnprotectPassword(v); }, QString()),
      IniWrittenIf(IniRow<M>("", "Timeout", &M::Timeout, kMailTimeoutMs),
                   [](const M& m) { return m.Timeout != kMailTimeoutMs; }),
  };
  return rows;
}

const QString kLegacySendLog = QStringLiteral("SendLog");

QString AttachmentKey(qsizetype n) { return QStringLiteral("Attachment%1").arg(n); }

}  // namespace

void InitMailData(TMailData& data) { data = TMailData{}; }

void ReadMailData(const TUnicodeIniFile& ini, const QString& section, TMailData& data) {
  ReadIniRows(ini, section, MailRows(), data);
  // An older file only said whether the log is sent.
  if (ini.ReadBool(section, kLegacySendLog, false) && data.LogMode == TMailMode::mmNone)
    data.LogMode = TMailMode::mmAlways;
  // Encrypting needs a key, so AsZip=2 without a usable Encrypt value becomes zmYes. This has to
  // follow ReadIniRows, which fills both fields.
  if (data.CryptKey.isEmpty() && data.ZipMode == TZipMode::zmEncrypt)
    data.ZipMode = TZipMode::zmYes;
  if (data.Timeout < 1) data.Timeout = kMailTimeoutMs;

  QStringList items;
  // Missing or empty numbers are skipped, so Attachment0=a and Attachment2=c give "a,c". Items are
  // joined with the quotes they were stored with, so a quoted comma does not split later.
  for (int n = 0; n < kMaxMailAttachments; ++n) {
    const QString item = ini.ReadString(section, AttachmentKey(n), QString());
    if (!item.isEmpty()) items << item;
  }
  data.Attachments = items.join(u',');
}

void WriteMailData(TUnicodeIniFile& ini, const QString& section, const TMailData& data) {
  // Without this, going from three attachments to one would leave Attachment1 and Attachment2
  // behind, and the next read would bring them back.
  ini.EraseSectionValues(section);
  WriteIniRows(ini, section, MailRows(), data);
  ini.DeleteKey(section, kLegacySendLog);
  const QStringList items = SplitQuotedCommaText(data.Attachments);
  for (qsizetype n = 0; n < items.size(); ++n) ini.WriteString(section, AttachmentKey(n), items[n]);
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

QStringList SplitQuotedCommaText(const QString& text) {
  QStringList items;
  QString item;
  bool quoted = false;
  // An item of blanks alone counts as empty; any other keeps its surrounding blanks.
  auto flush = [&] {
    if (!item.trimmed().isEmpty()) items << item;
    item.clear();
  };
  for (QChar c : text) {
    // The quote only flips the state and is still appended below, so "/tmp/b, c.txt" in quotes
    // stays one item.
    if (c == u'"') quoted = !quoted;
    if (c == u',' && !quoted)
      flush();
    else
      item += c;
  }
  // No comma follows the last item, so it is added here.
  flush();
  return items;
}
