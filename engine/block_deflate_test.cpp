#include "engine/block_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "engine/copy_thread.h"
#include "engine/deflate_pool.h"
#include "engine/encryption.h"
#include "engine/gz_format.h"
#include "engine/zip_write.h"
#include "platform/testing/peer_tool.h"

namespace {

constexpr int kForever = 600000;

// Sets the deflate thread count for one test and puts the default back.
class TThreadCount {
 public:
  explicit TThreadCount(int n) { SetDeflateThreads(n); }
  ~TThreadCount() { SetDeflateThreads(0); }
  TThreadCount(const TThreadCount&) = delete;
  TThreadCount& operator=(const TThreadCount&) = delete;
};

// Text with a random chunk repeated through it: what a block can only deflate well
// when it is primed with the data before it.
QByteArray Repeating(qsizetype size, std::uint32_t seed) {
  QRandomGenerator random(seed);
  QByteArray chunk(20000, Qt::Uninitialized);
  for (char& c : chunk) c = char(random.bounded(256));
  QByteArray data;
  while (data.size() < size) data += chunk + "line " + QByteArray::number(data.size()) + '\n';
  return data.left(size);
}

// text with a stretch of noise in its middle, one and a half blocks long: blocks that
// are stored, and blocks that change from text to noise and back.
QByteArray WithNoise(const QByteArray& text, std::uint32_t seed) {
  QRandomGenerator random(seed);
  QByteArray noise(TBlockDeflate::kBlockSize * 3 / 2, Qt::Uninitialized);
  for (char& c : noise) c = char(random.bounded(256));
  const qsizetype half = text.size() / 2;
  return text.left(half) + noise + text.mid(half);
}

QByteArray Inflate(const QByteArray& deflated, qsizetype expected) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  QByteArray out(expected + 1, Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.constData()));
  z.avail_in = static_cast<uInt>(deflated.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  EXPECT_EQ(rc, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u);  // nothing after the end of the stream
  out.resize(qsizetype(z.total_out));
  inflateEnd(&z);
  return out;
}

// data deflated in blocks, handed over in pieces of piece bytes; expected: the size
// announced beforehand (-1: the data's own).
QByteArray Deflated(const QByteArray& data, int threads, std::uint32_t& crc, qint64 piece,
                    qint64 expected = -1) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  TBlockDeflate z(out, TZCompressionLevel::zcDefault, threads,
                  expected < 0 ? data.size() : expected);
  for (qint64 at = 0; at < data.size(); at += piece)
    z.Write(data.constData() + at, std::min<qint64>(piece, data.size() - at));
  z.Finish();
  crc = z.Crc();
  EXPECT_EQ(z.BytesIn(), data.size());
  return out.data();
}

}  // namespace

// Blocks of every kind joined into one stream: text, data that do not deflate (stored
// blocks, which must start on a byte boundary of the whole stream) and both in one
// block, in sizes that leave every count of bits open at a block's end. The stream
// reads back, and the ends cost less than a flush marker after every block.
TEST(BlockDeflate, BlocksEndOnAByteBoundaryAtLessThanAFlushMarker) {
  QRandomGenerator random(36);
  QByteArray data, joined, marked;
  for (int i = 0; i < 120; ++i) {
    const qsizetype size = 200 + random.bounded(6000);
    QByteArray block(size, Qt::Uninitialized);
    const int kind = i % 3;  // text, noise, text then noise
    for (qsizetype k = 0; k < size; ++k) {
      const bool noise = kind == 1 || (kind == 2 && k > size / 2);
      block[k] = noise ? char(random.bounded(256)) : "korvane backs up "[(k + i) % 17];
    }
    const QByteArray dictionary = data.right(TBlockDeflate::kDictionarySize);
    const bool last = i == 119;
    AppendDeflatedBlock(block.constData(), size, dictionary, last, TZCompressionLevel::zcDefault,
                        joined);
    // The same block ended with a flush marker, as zlib's sync flush writes it.
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    if (!dictionary.isEmpty())
      deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.constData()),
                           uInt(dictionary.size()));
    QByteArray out(size * 2 + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(block.data());
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    ASSERT_NE(deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH), Z_STREAM_ERROR);
    marked += out.left(qsizetype(z.total_out));
    deflateEnd(&z);
    data += block;
  }
  EXPECT_TRUE(Inflate(joined, data.size()) == data);
  EXPECT_TRUE(Inflate(marked, data.size()) == data);
  EXPECT_LT(joined.size(), marked.size() - 120);

  // Noise costs 5 bytes for each 64 KiB, in a block ended on a byte boundary and in
  // the last one; the next block follows it.
  QByteArray noise(200000, Qt::Uninitialized);
  for (char& c : noise) c = char(random.bounded(256));
  for (const bool last : {false, true}) {
    QByteArray stored;
    AppendDeflatedBlock(noise.constData(), noise.size(), {}, last, TZCompressionLevel::zcDefault,
                        stored);
    EXPECT_EQ(stored.size(), noise.size() + 4 * 5) << last;
    if (!last)
      AppendDeflatedBlock("tail", 4, noise.right(TBlockDeflate::kDictionarySize), true,
                          TZCompressionLevel::zcDefault, stored);
    EXPECT_TRUE(Inflate(stored, noise.size() + (last ? 0 : 4)) == noise + (last ? "" : "tail"))
        << last;
  }
}

// The same bytes with every thread count, one stream that inflates to the data, the
// CRC of the whole, and hardly larger than one stream over the whole (the blocks are
// primed with the data before them): for a short last block, a whole number of blocks
// (an empty last block) and data shorter than one block.
TEST(BlockDeflate, OneStreamWithTheSameBytesForEveryThreadCount) {
  const qint64 b = TBlockDeflate::kBlockSize;
  for (const qint64 size : {4 * b + b / 2 + 7, 4 * b, TBlockDeflate::kMinBlockSize / 3}) {
    SCOPED_TRACE(size);
    const QByteArray data = Repeating(size, std::uint32_t(size));
    std::uint32_t crc1 = 0;
    const QByteArray one = Deflated(data, 1, crc1, 100000);
    EXPECT_EQ(crc1, crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), size_t(size)));
    EXPECT_TRUE(Inflate(one, size) == data);
    QByteArray whole;
    AppendDeflated(data.constData(), size, TZCompressionLevel::zcDefault, whole);
    EXPECT_LE(one.size(), whole.size() + 64 * (size / TBlockDeflate::kMinBlockSize + 1));
    for (const int threads : {2, 8}) {
      std::uint32_t crc = 0;
      EXPECT_TRUE(Deflated(data, threads, crc, 65536) == one) << threads;
      EXPECT_EQ(crc, crc1);
    }
  }
}

// Blocks give every thread of the largest pool several, in whole 64 KiB, no larger
// than the largest block, and get shorter towards the expected end.
TEST(BlockDeflate, BlockSizeFollowsTheExpectedSizeAndShrinksTowardsTheEnd) {
  const qint64 k = 1024, m = 1024 * k;
  const struct {
    qint64 expected, offset, block;
  } cases[] = {{0, 0, 128 * k},           {-5, 0, 128 * k},          {4 * m, 0, 128 * k},
               {10 * m, 0, 192 * k},      {10 * m, 8 * m, 128 * k},  {64 * m, 0, m},
               {64 * m, 48 * m, m},       {64 * m, 56 * m, 512 * k}, {64 * m, 60 * m + 1, 256 * k},
               {64 * m, 64 * m, 128 * k}, {64 * m, 80 * m, 128 * k}, {qint64(1) << 40, 0, m}};
  for (const auto& c : cases)
    EXPECT_EQ(TBlockDeflate::BlockSizeAt(c.expected, c.offset), c.block)
        << c.expected << " " << c.offset;
}

// The stream is the blocks of those sizes, each deflated alone with the 32 KiB before
// it, one after the other.
TEST(BlockDeflate, BlocksFollowTheSizesForTheirOffsets) {
  const qint64 size = 10 * TBlockDeflate::kBlockSize + 999;
  const QByteArray data = Repeating(size, 10);
  QByteArray reference;
  bool last = false;
  for (qint64 at = 0; !last;) {
    const qint64 n = std::min(TBlockDeflate::BlockSizeAt(size, at), size - at);
    last = at + n == size;
    const qint64 window = std::min(at, TBlockDeflate::kDictionarySize);
    AppendDeflatedBlock(data.constData() + at, n, QByteArrayView(data).sliced(at - window, window),
                        last, TZCompressionLevel::zcDefault, reference);
    at += n;
  }
  std::uint32_t crc = 0;
  EXPECT_TRUE(Deflated(data, 8, crc, 100000) == reference);
}

// Data that turn out longer or shorter than announced (a file that changed while it
// was read) still make one stream of the same bytes with every thread count.
TEST(BlockDeflate, DataOfAnotherLengthThanExpected) {
  const qint64 b = TBlockDeflate::kBlockSize;
  const QByteArray data = Repeating(5 * b + 999, 5);
  for (const qint64 expected : {qint64(0), 20 * b, 64 * b}) {
    SCOPED_TRACE(expected);
    std::uint32_t crc1 = 0, crc8 = 0;
    const QByteArray one = Deflated(data, 1, crc1, 70000, expected);
    EXPECT_TRUE(Inflate(one, data.size()) == data);
    EXPECT_EQ(crc1,
              crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), size_t(data.size())));
    EXPECT_TRUE(Deflated(data, 8, crc8, 70000, expected) == one);
    EXPECT_EQ(crc8, crc1);
  }
}

// Streams deflated side by side share one bound of blocks in work (twice the thread
// count), each keeping one in work whatever the others hold: with two threads, a
// stream that holds three blocks writes none yet, and a stream beside it writes its
// first as soon as it has a second in work. Both streams still read back.
TEST(BlockDeflate, StreamsSideBySideShareTheBoundOfBlocksInWork) {
  const qint64 block = TBlockDeflate::kMinBlockSize;
  const qint64 size = 4 * TBlockDeflate::kBlockSize;  // blocks of the smallest size
  ASSERT_EQ(TBlockDeflate::BlockSizeAt(size, 0), block);
  const QByteArray data = Repeating(size, 12);
  QBuffer first, second;
  first.open(QIODevice::WriteOnly);
  second.open(QIODevice::WriteOnly);
  TBlockDeflate a(first, TZCompressionLevel::zcDefault, 2, size);
  TBlockDeflate b(second, TZCompressionLevel::zcDefault, 2, size);
  a.Write(data.constData(), 3 * block);
  EXPECT_EQ(first.size(), 0);
  b.Write(data.constData(), block);
  EXPECT_EQ(second.size(), 0);
  b.Write(data.constData() + block, block);
  EXPECT_GT(second.size(), 0);
  EXPECT_EQ(first.size(), 0);
  a.Write(data.constData() + 3 * block, size - 3 * block);
  b.Write(data.constData() + 2 * block, size - 2 * block);
  a.Finish();
  b.Finish();
  EXPECT_TRUE(Inflate(first.data(), size) == data);
  EXPECT_TRUE(Inflate(second.data(), size) == data);
}

class BlockDeflateFiles : public testing::Test {
 protected:
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QString Put(const QString& name, const QByteArray& data) const {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(data), data.size());
    return Path(name);
  }
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir m_dir;
};

// A large file written as ".gz" by a copy worker is deflated in blocks; gzip reads it
// and the worker's own verification passes; the file is the same with one thread.
TEST_F(BlockDeflateFiles, LargeGzipFileReadsBackWithGzip) {
  const QByteArray data = WithNoise(Repeating(TBlockDeflate::kMinSize + 300000, 7), 7);
  const QString src = Put("big.txt", data);
  const auto gzipWith = [&](int threads, const QString& name) {
    TThreadCount count(threads);
    TWinCopyThread w(src, Path(name), nullptr,
                     TCopyOptions{TCopyOption::coCompress, TCopyOption::coVerify}, 65536);
    w.Start();
    EXPECT_TRUE(w.WaitFor(kForever));
    EXPECT_EQ(w.ErrorCode(), 0u) << w.SysErrorMsg().toStdString();
    return Read(Path(name));
  };
  const QByteArray eight = gzipWith(8, "big8.gz");
  EXPECT_TRUE(RunTool("gzip", {"-t", Path("big8.gz")}).ok());
  EXPECT_TRUE(RunTool("gzip", {"-dc", Path("big8.gz")}).out == data);
  EXPECT_TRUE(gzipWith(1, "big1.gz") == eight);
}

// A large ".gze" file is encrypted as its blocks are written: the worker's own
// verification passes, and after decryption the deflate data are the same with one
// thread and with eight and inflate to the file.
TEST_F(BlockDeflateFiles, LargeEncryptedGzipFile) {
  const QByteArray data = WithNoise(Repeating(TBlockDeflate::kMinSize + 300000, 9), 9);
  const QString src = Put("big.txt", data);
  const auto deflatedWith = [&](int threads, const QString& name) {
    TThreadCount count(threads);
    TEncryption crypt("block pw", 3, 65536);
    TWinCopyThread w(src, Path(name), &crypt,
                     TCopyOptions{TCopyOption::coCompress, TCopyOption::coVerify}, 65536);
    w.Start();
    EXPECT_TRUE(w.WaitFor(kForever));
    EXPECT_EQ(w.ErrorCode(), 0u) << w.SysErrorMsg().toStdString();
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString stored;
    std::uint32_t time = 0;
    qint64 uSize = 0, cSize = 0;
    int keyMode = -1;
    EXPECT_EQ(ReadGzHeader(file, stored, time, uSize, cSize, keyMode), 0u);
    EXPECT_EQ(uSize, data.size());
    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    TEncryption reader("block pw", keyMode, 65536);
    EXPECT_EQ(reader.DecryptStreamEx(file, &plain, cSize, false), TOpResult::orOk);
    return plain.data();
  };
  const QByteArray eight = deflatedWith(8, "big8.gze");
  EXPECT_TRUE(Inflate(eight, data.size()) == data);
  EXPECT_TRUE(deflatedWith(1, "big1.gze") == eight);
}

// A large zip entry, plain and encrypted, deflated in blocks (stored ones among them):
// unzip and 7z test it.
TEST_F(BlockDeflateFiles, LargeZipEntryReadsBackWithUnzipAnd7z) {
  TThreadCount count(4);
  const QByteArray data = WithNoise(Repeating(TBlockDeflate::kMinSize + 5000, 11), 11);
  const QString src = Put("big.txt", data);
  const QString sevenZip = FindTool({"7z", "7zz"});
  ASSERT_FALSE(sevenZip.isEmpty()) << "7z is not installed";
  for (const QByteArray& password : {QByteArray(), QByteArray("block pw")}) {
    SCOPED_TRACE(password.constData());
    const QString archive = Path(password.isEmpty() ? "plain.zip" : "sealed.zip");
    {
      TZipWrite zip(archive, m_dir.path(), password, password.isEmpty() ? 0 : 3, 0);
      zip.AddFile(src, true);
      zip.WriteDirectory();
      zip.Verify();
    }
    if (password.isEmpty()) {
      EXPECT_TRUE(RunTool("unzip", {"-tq", archive}).ok());
      EXPECT_TRUE(RunTool("unzip", {"-p", archive, "big.txt"}).out == data);
    }
    const QString pw = "-p" + QString::fromLatin1(password);
    EXPECT_TRUE(RunTool(sevenZip, {"t", pw, archive}).ok());
    EXPECT_TRUE(RunTool(sevenZip, {"x", "-so", pw, archive}).out == data);
  }
}
