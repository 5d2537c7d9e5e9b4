/*
 * Builds a complete mail message as bytes, from the headers down to the encoded attachments.
 * ComposeMessage checks the header texts first, then turns the text into one part or a plain/HTML
 * pair, wraps that with the attachments if there are some, and puts the message headers in front.
 * Each part carries its own content headers, so a finished multipart can itself become a part of
 * another. The choice of encoding is made for each text separately, and one shared flag records
 * whether a part went out as 8-bit. The helpers build on line ends already normalised to CR LF.
 */
#include "engine/net/mime_message.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimeZone>

#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// SMTP allows 998 characters before the line end.
constexpr qsizetype kMaxSmtpLine = 998;
// The line limit for base64, quoted-printable and folded address lists. Being a multiple of 4, it
// also cuts base64 between whole groups: 76 characters hold 57 bytes.
constexpr qsizetype kEncodedLine = 76;

const QByteArray kCrLf("\r\n");

// Tabs and other control characters do not count as plain, so a text with one gets encoded. An
// empty text is plain.
bool IsPlainAscii(QStringView text) {
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  return true;
}

// Gives two digits for each byte, zero-padded, so the length is fixed: 12 bytes make 24 digits.
QString RandomHex(int bytes) {
  QString text;
  for (int i = 0; i < bytes; ++i)
    text +=
        QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(256), 2, 16, QLatin1Char('0'));
  return text;
}

// Encoded words of at most 75 characters, each holding whole characters only.
QByteArray EncodedWords(const QString& text) {
  // The framing adds 12 characters, so a full word is 72 long.
  constexpr qsizetype kMaxRaw = 45;  // 60 base64 characters inside "=?utf-8?B?...?="
  QList<QByteArray> words;
  QByteArray chunk;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is converted as one unit; its halves converted separately would not give
    // valid UTF-8.
    qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray ch = text.mid(i, len).toUtf8();
    // The word is closed before the character that would overflow it: with 44 bytes collected, a
    // two-byte character would make 46 and so starts the next word.
    if (chunk.size() + ch.size() > kMaxRaw) {
      words << chunk;
      chunk.clear();
    }
    chunk += ch;
    i += len;
  }
  if (!chunk.isEmpty()) words << chunk;
  QByteArray out;
  for (const QByteArray& word : words) {
    // Readers drop the white space between neighbouring encoded words, so this fold adds no blank
    // to the decoded text.
    if (!out.isEmpty()) out += "\r\n ";
    out += "=?utf-8?B?" + word.toBase64() + "?=";
  }
  return out;
}

// A header text: as it is when plain ASCII, else encoded words.
QByteArray HeaderText(const QString& text) {
  return IsPlainAscii(text) ? text.toLatin1() : EncodedWords(text);
}

// Expects plain ASCII, as the callers ensure: toLatin1() would lose characters outside Latin-1. A
// quote or backslash gets a backslash in front, so a"b becomes "a\"b".
QByteArray QuotedString(const QString& text) {
  QByteArray out = "\"";
  for (char c : text.toLatin1()) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// A non-ASCII name is left unquoted, because encoded words are not decoded inside a quoted string.
QByteArray AddressText(const TMailAddress& address) {
  const QByteArray addr = "<" + address.Address.toUtf8() + ">";
  if (address.Name.isEmpty()) return addr;
  if (!IsPlainAscii(address.Name)) return EncodedWords(address.Name) + " " + addr;
  return QuotedString(address.Name) + " " + addr;
}

// Joins header items with ", ", folding the line before an item that would make it
// longer than 76 characters.
QByteArray FoldedList(const QByteArray& name, const QList<QByteArray>& items) {
  QByteArray out = name + ": ";
  qsizetype lineLen = out.size();
  for (qsizetype i = 0; i < items.size(); ++i) {
    QByteArray item = items[i] + (i + 1 < items.size() ? "," : "");
    if (i > 0) {
      // The 1 is the blank before the item. After "To: " and a 40-character address with its comma
      // the line is 45 long; another 40 would make 86, so the line is folded and counting restarts
      // at 1 for the leading blank.
      if (lineLen + 1 + item.size() > kEncodedLine) {
        out += "\r\n ";
        lineLen = 1;
      } else {
        out += ' ';
        ++lineLen;
      }
    }
    out += item;
    // An item with a long encoded name holds folds of its own; only what follows its last break is
    // on the current line.
    const qsizetype lastBreak = item.lastIndexOf('\n');
    lineLen = lastBreak >= 0 ? item.size() - lastBreak - 1 : lineLen + item.size();
  }
  return out + kCrLf;
}

QByteArray HeaderLine(const QByteArray& name, const QByteArray& value) {
  return name + ": " + value + kCrLf;
}

// An invalid date is replaced by the current time. The sign is written apart from the absolute
// value, so that an offset of -210 minutes gives "-0330". The C locale keeps day and month names
// English whatever the user's language.
QByteArray RfcDate(const QDateTime& when) {
  const QDateTime local = when.isValid() ? when : QDateTime::currentDateTime();
  const int offset = local.offsetFromUtc() / 60;
  const QString zone = QStringLiteral("%1%2%3")
                           .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                           .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                           .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
  return (QLocale::c().toString(local, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone)
      .toLatin1();
}

// Turns CR LF, a lone LF and a lone CR each into one CR LF: "a\nb\rc\r\n" becomes
// "a\r\nb\r\nc\r\n". A CR LF pair is consumed together, or it would give two line ends.
QByteArray ToCrLf(const QByteArray& data) {
  QByteArray out;
  out.reserve(data.size() + data.size() / 40);
  for (qsizetype i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r') {
      out += kCrLf;
      if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += kCrLf;
    } else {
      out += c;
    }
  }
  return out;
}

// Expects CR LF line ends. They are taken off before encoding and put back afterwards, so a line
// break is never written as an escape.
QByteArray QuotedPrintable(const QByteArray& crlfText) {
  QByteArray out;
  const QList<QByteArray> lines = crlfText.split('\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QByteArray line = lines[n];
    if (line.endsWith('\r')) line.chop(1);
    qsizetype lineLen = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      const bool last = i + 1 == line.size();
      QByteArray piece;
      // A blank or tab at the end of a line is escaped, as "=20" or "=09", because mail systems
      // may strip trailing white space. "=" itself becomes "=3D".
      if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
        piece = QByteArray(1, static_cast<char>(c));
      else
        piece = "=" + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
      // Leaves room for the "=" of a soft break, so a line is at most 76 long. An escape is never
      // split: at 74 characters, three more would make 77, so it moves to the next line whole.
      if (lineLen + piece.size() > kEncodedLine - 1) {
        out += "=\r\n";
        lineLen = 0;
      }
      out += piece;
      lineLen += piece.size();
    }
    // Text ending in CR LF splits into a last empty line; adding no break after that one keeps the
    // number of line ends unchanged.
    if (n + 1 < lines.size()) out += kCrLf;
  }
  return out;
}

QByteArray Base64Lines(const QByteArray& data) {
  const QByteArray encoded = data.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < encoded.size(); i += kEncodedLine)
    out += encoded.mid(i, kEncodedLine) + kCrLf;
  return out;
}

// A text's body and transfer encoding: "7bit" for short ASCII lines, "8bit" for short
// lines when allowed, quoted-printable otherwise.
struct TEncodedBody {
  QByteArray Encoding;
  QByteArray Data;
};

// Measures the normalised text, since a lone CR in the input also ends a line. Lengths are in
// bytes without CR LF: a line of 998 ASCII characters still goes as "7bit", one of 999 makes the
// whole text quoted-printable. A NUL byte does the same, whatever the line length.
TEncodedBody EncodeText(const QByteArray& text, bool eightBitAllowed) {
  const QByteArray crlf = ToCrLf(text);
  bool ascii = true;
  bool hasNul = false;
  qsizetype longest = 0;
  qsizetype lineLen = 0;
  for (char ch : crlf) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) ascii = false;
    if (c == 0) hasNul = true;
    if (c == '\n') {
      lineLen = 0;
    } else if (c != '\r') {
      longest = std::max(longest, ++lineLen);
    }
  }
  const bool shortLines = longest <= kMaxSmtpLine && !hasNul;
  if (ascii && shortLines) return {"7bit", crlf};
  if (eightBitAllowed && shortLines) return {"8bit", crlf};
  return {"quoted-printable", QuotedPrintable(crlf)};
}

// The last line gets a line end too, and an empty list gives no bytes at all.
QByteArray JoinLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) out += line.toUtf8() + kCrLf;
  return out;
}

// Headers holds only the content headers of this part, without the empty line that separates them
// from Body; whoever assembles the part adds it.
struct TPart {
  QByteArray Headers;  // each with CR LF
  QByteArray Body;
};

// eightBit is only ever set here, never cleared, so one variable can be passed through all parts
// of a message.
TPart TextPart(const QByteArray& type, const QByteArray& utf8, bool eightBitAllowed,
               bool& eightBit) {
  const TEncodedBody body = EncodeText(utf8, eightBitAllowed);
  if (body.Encoding == "8bit") eightBit = true;
  return {HeaderLine("Content-Type", type + "; charset=utf-8") +
              HeaderLine("Content-Transfer-Encoding", body.Encoding),
          body.Data};
}

// Fills into with a multipart whose body embeds the headers and body of each part; the boundary is
// also returned, though its use is optional.
QByteArray Multipart(const QByteArray& subtype, const QList<TPart>& parts, TPart& into) {
  // "=_" cannot occur in quoted-printable output, where "=" is followed by hex digits or a line
  // break, nor in base64. For 7bit and 8bit parts the random digits make a clash with the text
  // improbable.
  const QByteArray boundary = ("=_kv_" + RandomHex(12)).toLatin1();
  into.Headers =
      HeaderLine("Content-Type", "multipart/" + subtype + ";\r\n boundary=\"" + boundary + "\"");
  QByteArray body = "This is a multi-part message in MIME format.\r\n";
  for (const TPart& part : parts) {
    // The CR LF in front of the dashes belongs to the boundary, not to the part before it, so a
    // part's own final line end is kept.
    body += "\r\n--" + boundary + kCrLf + part.Headers + kCrLf + part.Body;
    if (!body.endsWith(kCrLf)) body += kCrLf;
  }
  body += "\r\n--" + boundary + "--\r\n";
  into.Body = body;
  return boundary;
}

// A non-ASCII name is percent-encoded as UTF-8: a name of one "é" gives filename*=utf-8''%C3%A9.
QByteArray FileNameParameters(const QString& fileName, const QByteArray& key) {
  if (IsPlainAscii(fileName)) return "; " + key + "=" + QuotedString(fileName);
  return "; " + key + "*=utf-8''" + fileName.toUtf8().toPercentEncoding();
}

// Splits entry at the first "|", so "data.bin|pdf" is sent as application/pdf. The file is read
// into memory whole. On failure error is set and part has not been filled.
bool AttachmentPart(const QString& entry, bool eightBitAllowed, bool& eightBit, TPart& part,
                    QString& error) {
  const qsizetype bar = entry.indexOf(QLatin1Char('|'));
  const QString fileName = bar < 0 ? entry : entry.left(bar);
  const QString typePart = bar < 0 ? QString() : entry.mid(bar + 1).trimmed();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    error = SafeFormat(Tr("Could not read the attachment \"%s\""), fileName);
    return false;
  }
  const QByteArray data = file.readAll();
  const QString type = AttachmentContentType(fileName, typePart);
  // The type goes into the header unencoded, so a line break must be refused here. In the file
  // name a line break makes the text non-plain, and it is encoded instead.
  if (!IsValidHeaderValue(type)) {
    error = SafeFormat(Tr("Invalid content type of the attachment \"%s\""), fileName);
    return false;
  }
  const QString name = QFileInfo(fileName).fileName();
  const QByteArray nameParam =
      IsPlainAscii(name) ? "; name=" + QuotedString(name) : "; name=\"" + EncodedWords(name) + "\"";
  part.Headers = HeaderLine("Content-Type", type.toLatin1() + nameParam);
  // Plain text is sent as text, so its line ends are changed to CR LF. Other types go as base64,
  // which keeps every byte as it is in the file.
  if (type.startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive)) {
    const TEncodedBody body = EncodeText(data, eightBitAllowed);
    if (body.Encoding == "8bit") eightBit = true;
    part.Headers += HeaderLine("Content-Transfer-Encoding", body.Encoding);
    part.Body = body.Data;
  } else {
    part.Headers += HeaderLine("Content-Transfer-Encoding", "base64");
    part.Body = Base64Lines(data);
  }
  part.Headers +=
      HeaderLine("Content-Disposition", "attachment" + FileNameParameters(name, "filename"));
  return true;
}

// Normal priority gives nullptr, and the header is then left out.
const char* PriorityValue(TMessagePriority priority) {
  switch (priority) {
    case TMessagePriority::mpHighest:
      return "1 (Highest)";
    case TMessagePriority::mpHigh:
      return "2 (High)";
    case TMessagePriority::mpLow:
      return "4 (Low)";
    case TMessagePriority::mpLowest:
      return "5 (Lowest)";
    default:
      return nullptr;
  }
}

}  // namespace

// Works in two passes: first a split at commas outside quotes, then a split of each item into name
// and address. The list "Sales, North" <user@host>, , info@host gives two entries, since the comma
// in the quoted name does not separate and the empty item is skipped.
QList<TMailAddress> ParseAddressList(const QString& text) {
  QList<TMailAddress> list;
  QStringList items;
  QString item;
  bool quoted = false;
  for (QChar c : text) {
    if (c == u'"') quoted = !quoted;
    if (c == u',' && !quoted) {
      items << item;
      item.clear();
    } else {
      item += c;
    }
  }
  items << item;
  for (const QString& raw : items) {
    const QString entry = raw.trimmed();
    if (entry.isEmpty()) continue;
    // The last brackets are taken, so a "<" inside the display name does not start the address.
    const qsizetype open = entry.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = entry.lastIndexOf(QLatin1Char('>'));
    TMailAddress address;
    if (open >= 0 && close > open) {
      address.Address = entry.mid(open + 1, close - open - 1).trimmed();
      address.Name = entry.left(open).trimmed();
      if (address.Name.size() >= 2 && address.Name.startsWith(u'"') && address.Name.endsWith(u'"'))
        address.Name = address.Name.mid(1, address.Name.size() - 2);
    } else {
      address.Address = entry;
    }
    // An item such as "Name <>" has no address left and is dropped without an error.
    if (!address.Address.isEmpty()) list << address;
  }
  return list;
}

QString AttachmentContentType(const QString& fileName, const QString& typePart) {
  if (typePart.isEmpty()) {
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return mime.isValid() && !mime.isDefault() ? mime.name()
                                               : QStringLiteral("application/octet-stream");
  }
  if (typePart.contains(QLatin1Char('/'))) return typePart;
  return QStringLiteral("application/") + typePart;
}

bool IsValidHeaderName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name)
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || c == u':') return false;
  return true;
}

// Other control characters pass; in a subject, display name or extra header they make the text
// non-plain, and it is sent as encoded words.
bool IsValidHeaderValue(const QString& value) {
  return !value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'));
}

// All header checks run before a file is read, and out is written only at the very end, so it is
// unchanged after a failure.
bool ComposeMessage(const TMailContent& content, bool eightBitAllowed, TComposedMessage& out,
                    QString& error) {
  auto badHeader = [&error](const QString& name) {
    error = SafeFormat(Tr("Line breaks are not allowed in the mail header \"%s\""), name);
    return false;
  };
  if (!IsValidHeaderValue(content.Subject)) return badHeader(QStringLiteral("Subject"));
  // Addresses also go into SMTP commands: a line break there would add commands.
  for (const TMailAddress& a :
       QList<TMailAddress>{content.From} + content.To + content.Cc + content.Bcc) {
    // Angle brackets are refused in an address because AddressText puts it between a pair of its
    // own.
    if (!IsValidHeaderValue(a.Name) || !IsValidHeaderValue(a.Address) ||
        a.Address.contains(QLatin1Char('<')) || a.Address.contains(QLatin1Char('>')))
      return badHeader(QStringLiteral("From/To/Cc"));
  }
  for (const TMailHeader& h : content.ExtraHeaders)
    if (!IsValidHeaderName(h.Name) || !IsValidHeaderValue(h.Value)) return badHeader(h.Name);

  bool eightBit = false;
  TPart text;
  const QByteArray plain = JoinLines(content.Body);
  if (content.ContentType == TContentType::ctHtml) {
    const QByteArray html = JoinLines(content.HTMLBody);
    // The test is on the list of lines, not its text: a body of one empty line still produces a
    // plain alternative.
    if (content.Body.isEmpty()) {
      text = TextPart("text/html", html, eightBitAllowed, eightBit);
    } else {
      // The order matters: in an alternative the richest form comes last, and readers show the
      // last one they support.
      Multipart("alternative",
                {TextPart("text/plain", plain, eightBitAllowed, eightBit),
                 TextPart("text/html", html, eightBitAllowed, eightBit)},
                text);
    }
  } else {
    text = TextPart("text/plain", plain, eightBitAllowed, eightBit);
  }

  // Without attachments the text part is the message itself; otherwise it becomes the first part
  // of a "mixed" one, whose headers and body then replace those copied here.
  TPart message = text;
  if (!content.Attachments.isEmpty()) {
    QList<TPart> parts{text};
    for (const QString& entry : content.Attachments) {
      TPart part;
      if (!AttachmentPart(entry, eightBitAllowed, eightBit, part, error)) return false;
      parts << part;
    }
    Multipart("mixed", parts, message);
  }

  QByteArray headers;
  headers += HeaderLine("From", AddressText(content.From));
  QList<QByteArray> to;
  for (const TMailAddress& a : content.To) to << AddressText(a);
  // An empty recipient list gets no header line. Bcc recipients are checked above but written
  // nowhere, so the sender of the message must address them itself.
  if (!to.isEmpty()) headers += FoldedList("To", to);
  QList<QByteArray> cc;
  for (const TMailAddress& a : content.Cc) cc << AddressText(a);
  if (!cc.isEmpty()) headers += FoldedList("Cc", cc);
  headers += HeaderLine("Subject", HeaderText(content.Subject));
  headers += HeaderLine("Date", RfcDate(content.Date));
  // The fallback lies under the reserved top-level name "invalid", which belongs to no real host.
  const QString domain =
      content.Domain.isEmpty() ? QStringLiteral("korvane.invalid") : content.Domain;
  headers += HeaderLine("Message-ID", ("<" + RandomHex(16) + "@" + domain + ">").toUtf8());
  if (const char* priority = PriorityValue(content.Priority))
    headers += HeaderLine("X-Priority", priority);
  // An extra header with an empty value is left out without an error.
  for (const TMailHeader& h : content.ExtraHeaders)
    if (!h.Value.isEmpty()) headers += HeaderLine(h.Name.toLatin1(), HeaderText(h.Value));
  headers += HeaderLine("MIME-Version", "1.0");
  headers += message.Headers;

  // The content headers already end in CR LF, so one more makes the empty line that ends the
  // header block.
  out.Data = headers + kCrLf + message.Body;
  // The data must end on a full line, because the dot that ends an SMTP transfer has to stand on a
  // line of its own.
  if (!out.Data.endsWith(kCrLf)) out.Data += kCrLf;
  out.EightBit = eightBit;
  return true;
}
