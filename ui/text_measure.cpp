/*
 * Splits texts into lines, measures them through the caller's width function and shortens texts
 * and paths by trying ever shorter forms until one fits.
 */
#include "ui/text_measure.h"

#include <QRegularExpression>
#include <algorithm>

#include "foundation/path_utils.h"

QStringList TextLines(const QString& text) {
  // CR LF counts as one break, so no CR is left at a line's end to be measured.
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\n"));
  return text.split(kBreak);
}

int LineCount(const QString& text) { return static_cast<int>(TextLines(text).size()); }

int MaxLineWidth(const QString& text, const TTextWidth& width) {
  int widest = 0;
  for (const QString& line : TextLines(text)) widest = std::max(widest, width(line));
  return widest;
}

QString ShortenText(const QString& text, const TTextWidth& width, int maxWidth) {
  const QString dots = QStringLiteral("...");
  if (text.size() <= 3) return text;
  if (width(text.left(3) + dots) >= maxWidth) return text.left(3) + dots;
  if (width(text) <= maxWidth) return text;
  QString head = text;
  while (head.size() > 3 && width(head + dots) > maxWidth) head.chop(1);
  return head + dots;
}

QString ShortenPathToWidth(const QString& path, const TTextWidth& width, int maxWidth) {
  if (maxWidth <= 0 || width(path) <= maxWidth) return path;
  constexpr qsizetype kShortest = 4;  // "..." and the last character
  // Goes from long to short, so the first form that fits is the longest. The full path was
  // measured above.
  for (qsizetype length = path.size() - 1; length > kShortest; --length) {
    QString shown = ShortenPath(path, length);
    if (width(shown) <= maxWidth) return shown;
  }
  // Returned unmeasured, so it may be wider than maxWidth.
  return ShortenPath(path, kShortest);
}
