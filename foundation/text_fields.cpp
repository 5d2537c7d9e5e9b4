/*
 * Splits separated and quoted text into fields and writes such text back. The consuming readers go
 * through CutField, which shortens the caller's string by the field and its separator, so repeated
 * calls walk the text to its end. Comma lists take another path: SplitCommaText scans by index and
 * leaves its input alone, JoinCommaText quotes what the split would otherwise break up, and
 * SortCommaText puts a sort between the two. No state is kept between calls.
 */
#include "foundation/text_fields.h"

#include <QStringList>
#include <algorithm>

namespace {

// value is written only on success, so a default stored there beforehand survives a failure. The
// whole trimmed text has to be a number: 4x2 fails and is not read as 4.
bool ParseInt64(const QString& text, std::int64_t& value) {
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok, 10);
  if (ok) value = v;
  return ok;
}

// Only U+0020 is skipped. Skipping tabs as well would lose an empty first field where the tab is
// the separator.
QString SkipLeadingBlanks(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
  return s.mid(i);
}

// Takes the text before index end off s, and the separator at end with it.
QString CutField(QString& s, qsizetype end) {
  // A negative end is indexOf's answer when there is no separator, and then the whole rest is the
  // field. For "ab" end becomes 2, and the removal below is capped at 2 characters.
  if (end < 0) end = s.size();
  const QString field = s.left(end);
  s.remove(0, std::min(end + 1, s.size()));
  return field;
}

// The text of a field that starts with quote: up to the closing quote, with each
// doubled quote read as one.
QString Unquote(const QString& field, QChar quote) {
  QString out;
  for (qsizetype i = 1; i < field.size(); ++i) {
    if (field[i] == quote) {
      // A quote followed by another is data; a single one closes the field and whatever follows is
      // dropped, so "a"b gives a.
      if (i + 1 >= field.size() || field[i + 1] != quote) break;
      ++i;
    }
    out += field[i];
  }
  return out;
}

QString Quoted(const QString& s) {
  QString inner = s;
  inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool IsCommaTextBlank(QChar c) { return c.unicode() <= ' '; }

}  // namespace

QStringList SplitCommaText(const QString& s) {
  QStringList items;
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n) {
    while (i < n && (IsCommaTextBlank(s[i]) || s[i] == QLatin1Char(','))) ++i;
    if (i >= n) break;
    QString item;
    // A quote is special only at the start of an item: a"b is one item, while "a"b gives a and b.
    // An unclosed quotation runs to the end of the text.
    if (s[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (s[i] == QLatin1Char('"')) {
          if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += s[i++];
      }
    } else {
      while (i < n && !IsCommaTextBlank(s[i]) && s[i] != QLatin1Char(',')) item += s[i++];
    }
    if (!item.isEmpty()) items += item;
  }
  return items;
}

// An empty item leaves nothing between its commas, so SplitCommaText does not give it back.
QString JoinCommaText(const QStringList& items) {
  QStringList out;
  for (const QString& item : items) {
    const bool needsQuotes = std::any_of(item.begin(), item.end(), [](QChar c) {
      return IsCommaTextBlank(c) || c == QLatin1Char(',') || c == QLatin1Char('"');
    });
    out += needsQuotes ? Quoted(item) : item;
  }
  return out.join(QLatin1Char(','));
}

std::int64_t ReadNextInt(QString& s, QChar sep, std::int64_t def) {
  bool error = false;
  return ReadNextInt(s, QString(sep), def, error);
}

std::int64_t ReadNextInt(QString& s, const QString& seps, std::int64_t def, bool& error) {
  s = SkipLeadingBlanks(s);
  // Set before the test so that an empty s reports an error too.
  error = true;
  if (s.isEmpty()) return def;
  qsizetype end = -1;
  for (qsizetype i = 0; i < s.size() && end < 0; ++i)
    if (seps.contains(s[i])) end = i;
  std::int64_t value = def;
  // The field is cut off before it is known to be a number, so a bad one is consumed as well and a
  // reading loop moves on.
  error = !ParseInt64(CutField(s, end), value);
  return error ? def : value;
}

QString ReadNextStr(QString& s, QChar sep) { return CutField(s, s.indexOf(sep)); }

QString CopyToChar(const QString& s, QChar sep) {
  const qsizetype p = s.indexOf(sep);
  return p < 0 ? s : s.left(p);
}

QString CopyToCharTrim(const QString& s, QChar sep) { return CopyToChar(s, sep).trimmed(); }

std::int64_t CopyToCharInt(const QString& s, QChar sep, std::int64_t def) {
  std::int64_t value = def;
  return ParseInt64(CopyToChar(s, sep), value) ? value : def;
}

QString ReadNextQuotedStr(QString& s, QChar sep, QChar quote) {
  s = SkipLeadingBlanks(s);
  if (s.isEmpty()) return QString();
  if (s[0] != quote) return CutField(s, s.indexOf(sep));

  // The end is sought in the raw text: a doubled quote flips the flag twice and leaves it as it
  // was, so sep counts only outside a quotation. sep and quote must differ, because the quote is
  // tested first.
  bool quoted = false;
  qsizetype end = 0;
  for (; end < s.size(); ++end) {
    if (s[end] == quote)
      quoted = !quoted;
    else if (s[end] == sep && !quoted)
      break;
  }
  QString field = CutField(s, end);
  while (!field.isEmpty() && field.back().isSpace()) field.chop(1);
  if (field.size() <= 2) return QString();
  return Unquote(field, quote);
}

QString QuoteIfContains(const QString& s, const QString& chars) {
  if (s.isEmpty()) return s;
  const bool quote = chars.isEmpty() || std::any_of(chars.begin(), chars.end(),
                                                    [&](QChar c) { return s.contains(c); });
  return quote ? Quoted(s) : s;
}

QString QuoteIfBlank(const QString& s) { return QuoteIfContains(s, QStringLiteral(" ")); }

QString SortCommaText(const QString& s) {
  QStringList items = SplitCommaText(s);
  // The stable sort leaves spellings that differ only in case in input order, and the loop below
  // keeps the first of each run, so zip,ZIP gives zip.
  std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  QStringList unique;
  for (qsizetype i = 0; i < items.size(); ++i)
    if (i == 0 || items[i - 1].compare(items[i], Qt::CaseInsensitive) != 0) unique += items[i];
  return JoinCommaText(unique);
}

QString QuotedFieldsToLines(const QString& s, QChar sep, QChar quote, qsizetype* count) {
  QStringList lines;
  // Reading stops as soon as rest is empty, so a separator at the very end adds no field: "a,"
  // gives one line and "a,," gives two.
  QString rest = s;
  while (!rest.isEmpty()) lines += ReadNextQuotedStr(rest, sep, quote);
  // A field may itself hold line breaks, so the number comes from the list and not from the joined
  // text.
  if (count) *count = lines.size();
  return lines.join(QLatin1String("\r\n"));
}

QString CsvToLinesCount(const QString& s, qsizetype& count) {
  return QuotedFieldsToLines(s, QLatin1Char(','), QLatin1Char('"'), &count);
}

QString CsvToLines(const QString& s) {
  return QuotedFieldsToLines(s, QLatin1Char(','), QLatin1Char('"'));
}
