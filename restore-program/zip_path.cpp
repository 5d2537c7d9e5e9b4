/*
 * Scans a path from left to right and cuts it at the first match, so a second archive name further
 * down stays in Inner.
 */
#include "restore-program/zip_path.h"

TZipPath SplitZipPath(const QString& path) {
  QString text = path;
  while (text.size() > 1 && text.endsWith(u'/')) text.chop(1);
  qsizetype start = 0;
  while (start <= text.size()) {
    qsizetype end = text.indexOf(u'/', start);
    if (end < 0) end = text.size();
    const QStringView part = QStringView(text).mid(start, end - start);
    if (part.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
      // If the archive is the last component, end equals the text's size and Inner is empty.
      QString inner = text.mid(end + 1);
      while (inner.startsWith(u'/')) inner.remove(0, 1);
      return {text.left(end), inner};
    }
    start = end + 1;
  }
  return {};
}

bool LiesInsideZip(const QString& path) { return !SplitZipPath(path).Archive.isEmpty(); }
