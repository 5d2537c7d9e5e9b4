#include "ui/text_measure.h"

#include <QRegularExpression>
#include <algorithm>

QStringList TextLines(const QString& text) {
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
