/*
 * Checks the rules that pick and name the files of a restore: whether a copy replaces its
 * destination, which security copies are masked out, and what a gzip file's header says about the
 * restored file. The first two tests work on plain values; the gzip test makes real files with the
 * touch and gzip tools, so it needs both on the machine.
 */
#include "tools/restore_selection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/file_system.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"

namespace {

// With a tolerance of 2, a copy 2 seconds newer stays out and one 3 seconds newer comes back.
// Ignoring a clock shift adds a second window round one hour: 3598 to 3602 seconds newer count as
// unchanged, 3597 and 3603 do not.
TEST(RestoreSelection, OverwriteDecisionAtTheToleranceLimits) {
  constexpr qint64 kDest = 1'700'000'000;
  struct TCase {
    int mode;
    std::optional<qint64> dest;
    qint64 t;
    int delta;
    bool dstIgnore;
    bool restore;
  } cases[] = {
      {kOverwriteAll, kDest, kDest - 100, 2, false, true},
      {kOverwriteNone, std::nullopt, kDest, 2, false, true},
      {kOverwriteNone, kDest, kDest + 100, 2, false, false},
      {kOverwriteOlder, std::nullopt, kDest - 100, 2, false, true},
      {kOverwriteOlder, kDest, kDest + 2, 2, false, false},
      {kOverwriteOlder, kDest, kDest + 3, 2, false, true},
      {kOverwriteOlder, kDest, kDest - 3, 2, false, false},
      {kOverwriteOlder, kDest, kDest + 3600, 2, false, true},
      {kOverwriteOlder, kDest, kDest + 3600, 2, true, false},
      {kOverwriteOlder, kDest, kDest + 3602, 2, true, false},
      {kOverwriteOlder, kDest, kDest + 3603, 2, true, true},
      {kOverwriteOlder, kDest, kDest + 3597, 2, true, true},
      {kOverwriteOlder, kDest, kDest + 3598, 2, true, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(OverwriteAllows(c.mode, c.t, c.dest, c.delta, c.dstIgnore), c.restore)
        << "mode " << c.mode << " delta " << (c.dest ? c.t - *c.dest : -1) << " dst "
        << c.dstIgnore;
}

TEST(RestoreSelection, SecurityCopyMasks) {
  TRestoreTask t;
  t.BakSec.FileSuffix = "bak;old#";
  t.BakSec.DirPrefix = "Bak~";
  t.SyncSec.FileSuffix = "sync";
  t.SyncSec.DirPrefix = "Sync~";
  EXPECT_TRUE(BuildSecMasks(t).FileMasks.isEmpty()) << "security copies not taken into account";
  t.SecurityCopies = true;
  TSecMasks m = BuildSecMasks(t);
  EXPECT_EQ(m.SyncDirMask, "Sync~*");
  EXPECT_TRUE(m.FileMasks.contains("*.old*"));
  // Two separators make three masks: two from the list "bak;old#" and one from "sync".
  EXPECT_EQ(m.FileMasks.count(u'|'), 2);
  // Included kinds give no masks; folders alone leave a mask no file name matches.
  t.BakSec.Selection = {TSecSelection::ssFiles, TSecSelection::ssDirs};
  t.SyncSec.Selection = {TSecSelection::ssFiles};
  m = BuildSecMasks(t);
  EXPECT_TRUE(m.BakDirMask.isEmpty());
  EXPECT_EQ(m.FileMasks, "/");
  EXPECT_EQ(RemoveSecDirNames("a/Bak~x/b", t), "a/b")
      << "included backup folders fold into their parent";
}

TEST(RestoreSelection, GzipFormIsReadWhateverSizeTheListingGave) {
  // The listing's size may be out of date by the time the header is read: the name,
  // time and size must still come from the file as it is now, small or large.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const qsizetype plain : {qsizetype(3000), qsizetype(300000)}) {
    const QString source = dir.filePath(QStringLiteral("inner name.txt"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray data;
    for (int i = 0; data.size() < plain; ++i) data += QByteArray::number(i * 7919) + ' ';
    data.truncate(plain);
    file.write(data);
    file.close();
    // gzip -N stores the name and this time in the header; -f replaces the archive left by the
    // first size.
    ASSERT_TRUE(RunTool(QStringLiteral("touch"), {QStringLiteral("-d@1600000000"), source}).ok());
    ASSERT_TRUE(RunTool(QStringLiteral("gzip"), {QStringLiteral("-fN"), source}).ok());
    const QString gz = source + QStringLiteral(".gz");
    const qint64 size = QFile(gz).size();
    // For a small file, size - 10 stands for one that has grown: the read asks for one byte more
    // than listed, gets it, and starts over from the stream. 0 does the same with a single byte.
    for (const qint64 listed : {size, size - 10, size + 10, qint64(0)}) {
      SCOPED_TRACE(testing::Message()
                   << "plain " << plain << " listed " << listed << " of " << size);
      // The name b.gz and the time 5 differ from the header's, so a fallback to the listed values
      // would fail the checks.
      const TStoredForm f =
          ReadStoredForm(RealFileSystem(), gz, QStringLiteral("b.gz"), 5, listed, kUnpackGzip);
      EXPECT_TRUE(f.Compressed);
      EXPECT_EQ(f.Name, "inner name.txt");
      EXPECT_EQ(f.Time, 1600000000);
      EXPECT_EQ(f.USize, plain);
    }
  }
}

}  // namespace
