/*
 * Picks the data port and the folder out of a reply's text by pattern and by scan. Numbers are
 * limited in length before they are converted, so a reply of any shape gives a value in range or
 * nothing.
 */
#include "engine/net/ftp_reply_text.h"

#include <QRegularExpression>

namespace {

// A run of digits as a number when it has at most five, or -1: a longer run cannot be
// in range and could overflow the conversion.
int SmallNumber(const QString& digits) {
  if (digits.size() > 5) return -1;
  return digits.toInt();
}

}  // namespace

std::optional<std::uint16_t> PassivePort(const QString& text, bool extended) {
  int port = -1;
  if (extended) {
    // The first group takes the delimiter and each \1 demands the same one: "(|||6446|)" fits,
    // "(|1|6446|)" does not.
    static const QRegularExpression re(QStringLiteral("\\((.)\\1\\1(\\d+)\\1\\)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    port = SmallNumber(m.captured(2));
  } else {
    static const QRegularExpression re(QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    // All six numbers must be bytes, though only the last two make the port: 4,1 gives 4 * 256 + 1
    // = 1025.
    for (int i = 1; i <= 6; ++i)
      if (const int n = SmallNumber(m.captured(i)); n < 0 || n > 255) return std::nullopt;
    port = SmallNumber(m.captured(5)) * 256 + SmallNumber(m.captured(6));
  }
  if (port <= 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

QString QuotedReplyPath(const QString& text) {
  const qsizetype start = text.indexOf(u'"');
  if (start < 0) return {};
  QString path;
  for (qsizetype i = start + 1; i < text.size(); ++i) {
    if (text[i] == u'"') {
      if (i + 1 < text.size() && text[i + 1] == u'"') {
        path += u'"';
        ++i;
        continue;
      }
      break;
    }
    path += text[i];
  }
  // Without a closing quote this is the rest of the text.
  return path;
}
