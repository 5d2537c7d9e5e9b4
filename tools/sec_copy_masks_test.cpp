#include "tools/sec_copy_masks.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "foundation/path_utils.h"
#include "task/sec_naming.h"

namespace {

const TDateTime kFileTime = QtToDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 15)));
const TDateTime kNow = QtToDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

// The name the backup gives the security copy of "report.txt" made with one suffix (the
// third copy of a backup history where the suffix holds "#").
QString CopyName(const QString& suffix, TSecKind kind) {
  if (kind == TSecKind::skSync) return MakeSyncCopyName("report.txt", suffix, kFileTime, kNow);
  if (suffix.contains(u'#')) return HistoryName({}, "report", u'.' + suffix, ".txt", 3, 1);
  return InsertSuffix("report.txt", u'.' + ExpandBakFileSuffix(suffix, kFileTime, kNow));
}

// Suffixes with a history number, placeholders, several parts and a leading "+": the
// mask of each matches the names the backup gives its copies, and no other file.
TEST(SecCopyMasks, FileMasksMatchTheNamesOfTheCopies) {
  const struct {
    const char* suffixes;
    TSecKind kind;
    const char* mask;
  } cases[] = {
      {"bak-#", TSecKind::skBackup, "*.bak-*"},
      // A suffix without "#" names a copy in the middle of the name, not a whole name.
      {"bak", TSecKind::skBackup, "*.bak*"},
      {"bak-%fdate%", TSecKind::skBackup, "*.bak-\?\?\?\?-\?\?-\?\?-\?\?-\?\?*"},
      {"bak;old-#", TSecKind::skBackup, "*.bak*|*.old-*"},
      {"sync;old", TSecKind::skSync, "*.sync*|*.old*"},
      // "#" numbers only the copies of a backup history; a synchronisation keeps it.
      {"old-#", TSecKind::skSync, "*.old-#*"},
      // "+" puts the suffix behind the whole name: it is no part of the name.
      {"+sync", TSecKind::skSync, "*.sync*"},
      {"sync-%bdate%", TSecKind::skSync, "*.sync-\?\?\?\?-\?\?-\?\?*"},
      {"", TSecKind::skBackup, ""},
      {"", TSecKind::skSync, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffixes);
    const QString suffixes = QString::fromLatin1(c.suffixes);
    const QString mask = SecCopyFileMask(suffixes, c.kind);
    EXPECT_EQ(mask, QString::fromLatin1(c.mask));
    for (const QString& part : suffixes.split(u';', Qt::SkipEmptyParts)) {
      const QString copy = CopyName(part, c.kind);
      EXPECT_EQ(MatchingSecSuffix(suffixes, copy, c.kind), part) << copy.toStdString();
    }
    EXPECT_EQ(MatchingSecSuffix(suffixes, "report.txt", c.kind), QString());
  }
}

TEST(SecCopyMasks, FolderMasksAndTheSelection) {
  EXPECT_EQ(SecCopyDirMask("~bak"), "~bak*");
  EXPECT_EQ(SecCopyDirMask("_%bdate%"), "_\?\?\?\?-\?\?-\?\?*");
  EXPECT_EQ(SecCopyDirMask(""), "");

  TSecSettings sec;
  sec.DirPrefix = "~bak";
  sec.FileSuffix = "bak";
  EXPECT_EQ(SecFileMask(sec, TSecKind::skBackup), "");
  EXPECT_EQ(SecDirMask(sec), "");
  sec.Selection = {TSecSelection::ssFiles};
  EXPECT_EQ(SecFileMask(sec, TSecKind::skBackup), "*.bak*");
  EXPECT_EQ(SecDirMask(sec), "");
  sec.Selection = {TSecSelection::ssDirs};
  EXPECT_EQ(SecFileMask(sec, TSecKind::skBackup), "");
  EXPECT_EQ(SecDirMask(sec), "~bak*");
}

}  // namespace
