#include "tools/sec_copy_masks.h"

#include <QStringList>

#include "task/sec_naming.h"

QString SecFileMask(const TSecSettings& sec) {
  if (!sec.Selection.contains(TSecSelection::ssFiles) || sec.FileSuffix.isEmpty()) return {};
  QStringList masks;
  for (const QString& part : sec.FileSuffix.split(u';', Qt::SkipEmptyParts))
    masks << QStringLiteral("*.") + (part.contains(u'#') ? part.left(part.indexOf(u'#')) : BakSuffixMask(part)) + u'*';
  return masks.join(u'|');
}

QString SecDirMask(const TSecSettings& sec) {
  if (!sec.Selection.contains(TSecSelection::ssDirs) || sec.DirPrefix.isEmpty()) return {};
  return BakSuffixMask(sec.DirPrefix) + u'*';
}
