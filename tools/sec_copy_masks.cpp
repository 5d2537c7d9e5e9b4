#include "tools/sec_copy_masks.h"

#include <QStringList>

#include "foundation/path_utils.h"
#include "task/sec_naming.h"

namespace {

// The mask of the copies made with one suffix; empty when it names none.
QString PartMask(const QString& part, TSecKind kind) {
  if (kind == TSecKind::skSync) {
    // A leading "+" only puts the suffix behind the whole name.
    const QString text = part.startsWith(u'+') ? part.mid(1) : part;
    return text.isEmpty() ? QString() : QStringLiteral("*.") + BakSuffixMask(text) + u'*';
  }
  // A history copy carries its number where the "#" stands.
  const qsizetype hash = part.indexOf(u'#');
  return QStringLiteral("*.") + (hash < 0 ? BakSuffixMask(part) : part.left(hash)) + u'*';
}

}  // namespace

QString SecCopyFileMask(const QString& suffixes, TSecKind kind) {
  QStringList masks;
  for (const QString& part : suffixes.split(u';', Qt::SkipEmptyParts))
    if (const QString mask = PartMask(part, kind); !mask.isEmpty()) masks << mask;
  return masks.join(u'|');
}

QString MatchingSecSuffix(const QString& suffixes, const QString& name, TSecKind kind) {
  for (const QString& part : suffixes.split(u';', Qt::SkipEmptyParts))
    if (const QString mask = PartMask(part, kind); !mask.isEmpty() && MatchesFileMask(mask, name))
      return part;
  return {};
}

QString SecCopyDirMask(const QString& prefix) {
  return prefix.isEmpty() ? QString() : BakSuffixMask(prefix) + u'*';
}

QString SecFileMask(const TSecSettings& sec, TSecKind kind) {
  return sec.Selection.contains(TSecSelection::ssFiles) ? SecCopyFileMask(sec.FileSuffix, kind)
                                                        : QString();
}

QString SecDirMask(const TSecSettings& sec) {
  return sec.Selection.contains(TSecSelection::ssDirs) ? SecCopyDirMask(sec.DirPrefix) : QString();
}
