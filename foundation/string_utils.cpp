#include "foundation/string_utils.h"

#include <QLocale>
#include <algorithm>

namespace {

bool IsAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

QString RemoveIf(const QString& s, auto predicate) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s)
    if (!predicate(c)) out += c;
  return out;
}

}  // namespace

int HexDigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

qsizetype PosIgnoreCase(const QString& sub, const QString& s) {
  return PosIgnoreCaseFrom(sub, s, 1);
}

qsizetype PosIgnoreCaseFrom(const QString& sub, const QString& s, qsizetype offset) {
  const qsizetype from = std::max<qsizetype>(offset, 1) - 1;
  if (sub.isEmpty() || from >= s.size()) return 0;
  return s.indexOf(sub, from, Qt::CaseInsensitive) + 1;
}

bool ContainsAnyChar(const QString& s, const QString& chars) {
  return std::any_of(chars.begin(), chars.end(),
                     [&](QChar c) { return s.contains(c, Qt::CaseInsensitive); });
}

QString RemoveChars(const QString& s, const QString& chars) {
  return RemoveIf(s, [&](QChar c) { return chars.contains(c); });
}

QString CapitalizeFirst(const QString& s) {
  if (s.isEmpty() || s[0].unicode() < 'a' || s[0].unicode() > 'z') return s;
  QString out = s;
  out[0] = QChar(s[0].unicode() - 'a' + 'A');
  return out;
}

QString ChangeTextCase(const QString& s, TTextChange change) {
  switch (change) {
    case TTextChange::tcLower:
      return s.toLower();
    case TTextChange::tcUpper:
      return s.toUpper();
    case TTextChange::tcNone:
      break;
  }
  return s;
}

QString SpaceString(qsizetype n) { return n > 0 ? QString(n, QLatin1Char(' ')) : QString(); }

QString PadRightBlanks(const QString& s, qsizetype n) { return s + SpaceString(n - s.size()); }

QString RemoveBlanks(const QString& s) { return RemoveChar(s, QLatin1Char(' ')); }

QString RemoveControlChars(const QString& s) {
  return RemoveIf(s, [](QChar c) { return c.unicode() < 32; });
}

namespace {

// The bidirectional controls: they reorder what follows them on the line as it is
// shown, so that "gpj.exe" can read as "exe.jpg".
bool IsBidiControl(char16_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

bool IsLineControl(char16_t c) {
  return c < 32 || (c >= 127 && c < 160) || c == 0x2028 || c == 0x2029 || IsBidiControl(c);
}

}  // namespace

QString EscapeLineControls(const QString& s) {
  const auto first =
      std::find_if(s.begin(), s.end(), [](QChar c) { return IsLineControl(c.unicode()); });
  if (first == s.end()) return s;
  QString out = s.first(first - s.begin());
  out.reserve(s.size() + 8);
  for (auto it = first; it != s.end(); ++it) {
    const char16_t c = it->unicode();
    if (!IsLineControl(c))
      out += *it;
    else if (c < 256)
      out += QStringLiteral("\\x") + QString::number(c, 16).toUpper().rightJustified(2, u'0');
    else
      out += QStringLiteral("\\u") + QString::number(c, 16).rightJustified(4, u'0');
  }
  return out;
}

QString ReplaceLineBreaks(const QString& s, QChar c) {
  QString out;
  out.reserve(s.size());
  for (QChar ch : s) {
    if (ch == QLatin1Char('\r'))
      out += c;
    else if (ch.unicode() >= 32)
      out += ch;
  }
  return out;
}

QString RepeatChar(QChar c, int n) { return QString(std::clamp(n, 0, 255), c); }

QString ReplaceChar(const QString& s, QChar from, QChar to) {
  QString out = s;
  return out.replace(from, to);
}

QString RemoveLeadingChar(const QString& s, QChar c) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == c) ++i;
  return s.mid(i);
}

QString RemoveTrailingChar(const QString& s, QChar c) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == c) --n;
  return s.left(n);
}

QString RemoveChar(const QString& s, QChar c) {
  return RemoveIf(s, [c](QChar ch) { return ch == c; });
}

qsizetype FindNonDigit(const QString& s, qsizetype start) {
  for (qsizetype i = std::max<qsizetype>(start, 1) - 1; i < s.size(); ++i)
    if (!IsAsciiDigit(s[i])) return i + 1;
  return 0;
}

QString InsertDigitSeparators(const QString& s, QChar sep, bool fracOnly) {
  QString text = s.trimmed();
  if (text.isEmpty() || sep.isNull()) return s;
  const bool negative = text.startsWith(QLatin1Char('-'));
  if (negative) text.remove(0, 1);

  const QString decimalPoint = QLocale().decimalPoint();
  const qsizetype point = decimalPoint.isEmpty() ? -1 : text.indexOf(decimalPoint[0]);
  if (point < 0 && fracOnly) return s;

  qsizetype intEnd = point;
  if (intEnd < 0) {
    intEnd = 0;
    while (intEnd < text.size() && IsAsciiDigit(text[intEnd])) ++intEnd;
  }
  QString intPart = text.left(intEnd);
  QString rest = text.mid(intEnd);

  if (point >= 0) {
    QString grouped = rest.left(1);
    qsizetype i = 1;
    qsizetype digits = 0;
    while (i < rest.size() && IsAsciiDigit(rest[i])) {
      if (digits > 0 && digits % 3 == 0) grouped += sep;
      grouped += rest[i++];
      ++digits;
    }
    rest = grouped + rest.mid(i);
  }
  if (!fracOnly)
    for (qsizetype pos = intPart.size() - 3; pos > 0; pos -= 3) intPart.insert(pos, sep);

  return (negative ? QStringLiteral("-") : QString()) + intPart + rest;
}

QString EscapeChars(const QString& s, const QString& chars) {
  QString out = s;
  for (QChar c : chars)
    out.replace(c,
                QLatin1Char('%') +
                    QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
  return out;
}

QString UnescapeChars(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('%') && i + 4 < s.size()) {
      int code = 0;
      bool hex = true;
      for (qsizetype k = 1; k <= 4 && hex; ++k) {
        const int v = HexDigitValue(s[i + k]);
        hex = v >= 0;
        code = code * 16 + v;
      }
      if (hex) {
        out += QChar(static_cast<char16_t>(code));
        i += 4;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

QString CopyFromChar(const QString& s, QChar c) {
  const qsizetype p = s.indexOf(c);
  return p < 0 ? QString() : s.mid(p);
}

qsizetype CountSubStr(const QString& sub, const QString& s) {
  if (sub.isEmpty()) return 0;
  qsizetype count = 0;
  for (qsizetype p = s.indexOf(sub, 1); p >= 0; p = s.indexOf(sub, p + 1)) ++count;
  return count;
}

QString ExpandEnvVariables(const QString& s) {
  QString out = s;
  qsizetype from = 0;
  for (;;) {
    const qsizetype start = s.indexOf(QLatin1Char('%'), from);
    if (start < 0) break;
    const qsizetype end = s.indexOf(QLatin1Char('%'), start + 1);
    if (end < 0) break;
    const QString piece = s.mid(start, end - start + 1);
    const QString name = piece.mid(1, piece.size() - 2);
    if (!name.isEmpty()) {
      const QString value = qEnvironmentVariable(name.toUtf8().constData());
      if (!value.isEmpty()) out.replace(piece, value, Qt::CaseInsensitive);
    }
    from = end + 1;
  }
  return out;
}
