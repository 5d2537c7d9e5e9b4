/*
 * Checks the digests against known values and against the system's command-line tools, then the
 * order of the progress calls and the abort flag. The helpers run HashFromStream on a given device
 * or on bytes in memory and return the digest text.
 */
#include "foundation/stream_hash.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <vector>

#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

QString Hash(int algorithm, QIODevice& stream, qint64 chunk = 1 << 20,
             const THashProgress& progress = nullptr) {
  // A start value that is no digest, so that a digest left untouched can be told from one that was
  // cleared.
  QString digest = QStringLiteral("unset");
  HashFromStream(algorithm, stream, chunk, digest, progress);
  return digest;
}

QString HashOf(int algorithm, const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  return Hash(algorithm, buffer);
}

TEST(StreamHash, GivesThePublishedTestValues) {
  struct TCase {
    int algorithm;
    const char* input;
    const char* digest;
  } const cases[] = {
      {kHashMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {kHashMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {kHashSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {kHashSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {kHashSha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {kHashSha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {7, "abc", "900150983cd24fb0d6963f7d28e17f72"},  // unknown numbers mean MD5
  };
  for (const TCase& c : cases)
    EXPECT_EQ(HashOf(c.algorithm, QByteArray(c.input)), QString::fromLatin1(c.digest))
        << c.algorithm << " " << c.input;
}

// Needs md5sum, sha1sum and sha256sum on the machine; if one cannot be started, waitForFinished
// returns false and the test fails.
TEST(StreamHash, AgreesWithTheSystemToolsOnAFileReadInManyChunks) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("data.bin"));
  // 3145745 bytes, no multiple of the 100000 read at a time: 31 full chunks and a last one of
  // 45745.
  QByteArray data(3 * 1024 * 1024 + 17, Qt::Uninitialized);
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  QRandomGenerator generator(42);
  for (char& b : data) b = static_cast<char>(generator.bounded(256));
  ASSERT_TRUE(WriteTestFile(path, data));

  const struct {
    int algorithm;
    const char* tool;
  } tools[] = {{kHashMd5, "md5sum"}, {kHashSha1, "sha1sum"}, {kHashSha256, "sha256sum"}};
  for (const auto& t : tools) {
    QProcess process;
    process.start(QString::fromLatin1(t.tool), {path});
    ASSERT_TRUE(process.waitForFinished(60000));
    // The tools print the digest, blanks and the file name; the part before the first blank is the
    // digest.
    const QString expected =
        QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
    // Opened anew for each algorithm, because hashing starts at the current position and leaves
    // the stream at its end.
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(Hash(t.algorithm, in, 100000), expected) << t.tool;
  }
}

TEST(StreamHash, StartsAtTheCurrentPositionAndReportsProgress) {
  QBuffer buffer;
  buffer.setData(QByteArray("xxabc"));
  buffer.open(QIODevice::ReadOnly);
  // Skips "xx", so the digest must be that of "abc" alone.
  buffer.seek(2);
  std::vector<std::pair<int, qint64>> calls;
  const QString digest = Hash(kHashMd5, buffer, 2, [&](std::uint8_t phase, qint64 value) {
    calls.emplace_back(phase, value);
  });
  EXPECT_EQ(digest, QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
  // Pairs of phase and value. The size reported is that of the whole stream, 5, although hashing
  // starts at 2; the reads then deliver "ab" up to position 4 and "c" up to position 5.
  const std::vector<std::pair<int, qint64>> expected = {{0, 5}, {3, 2}, {2, 4},
                                                        {3, 1}, {2, 5}, {1, 5}};
  EXPECT_EQ(calls, expected);

  // Positioned at its end: the digest of empty input.
  EXPECT_EQ(Hash(kHashMd5, buffer), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(StreamHash, AbortFromTheHandlerEndsAfterTheChunkWithEmptyText) {
  QBuffer buffer;
  buffer.setData(QByteArray(1000, 'a'));
  buffer.open(QIODevice::ReadOnly);
  HashAbort = true;  // a flag left from before is cleared at the start
  int reads = 0;
  const QString digest = Hash(kHashSha256, buffer, 100, [&](std::uint8_t phase, qint64) {
    // Phase 3 comes once per read, so the flag is set during the second chunk of 100 bytes. The
    // loop tests it before the third, which is why the stream stops at 200.
    if (phase == 3 && ++reads == 2) HashAbort = true;
  });
  EXPECT_EQ(digest, QString());
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(buffer.pos(), 200);
}

}  // namespace
