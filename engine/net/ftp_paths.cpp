/*
 * Joins, splits and compares remote paths as plain text, and maps local names to server names and
 * back. ModifyFtpName and RetrieveFtpName form a pair: both ask EscapeAt what counts as an escape,
 * so a change there affects both directions. A case change made on the way out is not undone on
 * the way back.
 */
#include "engine/net/ftp_paths.h"

#include "foundation/system_error.h"

namespace {

bool IsHex(QChar c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Four hex digits at position i of s.
bool EscapeAt(const QString& s, qsizetype i) {
  // The bound is tested before the character is read, so the "%" in "a%00" is no escape.
  for (qsizetype k = 1; k <= 4; ++k)
    if (i + k >= s.size() || !IsHex(s[i + k])) return false;
  return true;
}

QString Escape(QChar c) {
  // A colon, 0x3A, becomes "%003A".
  return u'%' + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

QString AddFtpPathDelimiter(const QString& path) {
  return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
}

QString AddFtpRootDelimiter(const QString& path) {
  return path.startsWith(u'/') ? path : u'/' + path;
}

QString RemoveFtpPathDelimiter(const QString& path) {
  return path.endsWith(u'/') ? path.left(path.size() - 1) : path;
}

bool IsFtpRootPath(const QString& path) { return path.startsWith(u'/'); }

QString ExtractNameAfterDelimiter(const QString& delimiters, const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (delimiters.contains(path[i])) return path.mid(i + 1);
  return path;
}

QString ExtractFtpFilePath(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i)
    if (path[i] == u'/' || path[i] == u'\\') return path.left(i + 1);
  return {};
}

QString AddFtpPath(const QString& folder, const QString& name) {
  return folder.isEmpty() ? name : folder + u'/' + name;
}

QString ExtractRelativeFtpPath(const QString& base, const QString& path) {
  const QString b = DosPathToUnixPath(base);
  const QString p = DosPathToUnixPath(path);
  return p.startsWith(b, Qt::CaseInsensitive) ? p.mid(b.size()) : QString();
}

QString ModifyFtpName(const QString& name, const QString& replaceChars, TTextChange caseMode) {
  QString result = name;
  if (!replaceChars.isEmpty()) {
    result.clear();
    for (qsizetype i = 0; i < name.size(); ++i) {
      const QChar c = name[i];
      // In "x%0041" the "%" becomes "%0025"; left as it is, the name would read back as "xA".
      if (replaceChars.contains(c) || (c == u'%' && EscapeAt(name, i)))
        result += Escape(c);
      else
        result += c;
    }
  }
  // This may also touch the hex digits of the escapes, which read back the same because IsHex
  // takes both cases.
  return ChangeTextCase(result, caseMode);
}

QString RetrieveFtpName(const QString& name, const QString& replaceChars) {
  if (replaceChars.isEmpty()) return name;
  QString result;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (name[i] == u'%' && EscapeAt(name, i)) {
      result += QChar(static_cast<char16_t>(name.mid(i + 1, 4).toUShort(nullptr, 16)));
      // Stops on the last digit; the loop's own step then leaves the escape, so a decoded "%" is
      // not read again.
      i += 4;
    } else {
      result += name[i];
    }
  }
  return result;
}

QString QuoteFtpPath(const QString& s, bool useQuotes) {
  if (!useQuotes || !s.contains(u' ')) return s;
  return u'"' + QString(s).replace(u"\""_qs, u"\"\""_qs) + u'"';
}
