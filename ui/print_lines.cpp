#include "ui/print_lines.h"

#include <algorithm>

namespace {

const QString kContinued = QStringLiteral("* ");

qsizetype NextBreak(const QString& text, qsizetype from) {
  for (qsizetype i = from; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u' ' || c == u'\\' || c == u'}') return i;
  }
  return -1;
}

// The length of the piece that starts rest (whose first prefixLength characters are
// the continuation mark): whole words while they fit; characters only when no word
// beyond the mark fits (the first is too wide, or there is no break left).
qsizetype PieceLength(const QString& rest, qsizetype prefixLength,
                      const std::function<double(const QString&)>& width, double maxWidth) {
  qsizetype end = prefixLength;
  for (qsizetype brk = NextBreak(rest, end); brk >= 0 && width(rest.left(brk + 1)) < maxWidth;
       brk = NextBreak(rest, end))
    end = brk + 1;
  if (end > prefixLength) return end;
  while (end < rest.size() && width(rest.left(end + 1)) < maxWidth) ++end;
  return std::max(end, prefixLength + 1);
}

}  // namespace

QStringList SplitPrintLine(const QString& line, const std::function<double(const QString&)>& width,
                           double maxWidth) {
  QStringList pieces;
  QString rest = line;
  qsizetype prefixLength = 0;
  while (rest.size() > prefixLength + 1 && width(rest) >= maxWidth) {
    const qsizetype length = PieceLength(rest, prefixLength, width, maxWidth);
    if (length >= rest.size()) break;
    pieces.append(rest.left(length));
    rest = kContinued + rest.mid(length);
    prefixLength = kContinued.size();
  }
  pieces.append(rest);
  return pieces;
}
