/*
 * Drives the deflate and inflate streams over in-memory buffers and compares what they produce
 * with the input, with Python's zlib and with each other. Sample and Words make the input,
 * Compress and ReadAll run a whole stream in pieces, and the tests build on these. Apart from
 * round trips they cover where a stream starts and leaves the stream below, which seeks are
 * refused, and how corrupt, cut or unwritable data are reported. In every test the buffer is
 * declared before the stream over it, because the stream does not own it and may still use it when
 * destroyed.
 */
#include "engine/compression_stream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <iterator>

#include "engine/zip_deflate_level.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

namespace {

// Half random, half repetitive, so that both stored and compressed blocks occur.
QByteArray Sample(qsizetype size) {
  // The size is also the seed, so a given size yields the same bytes in every run and a failure
  // can be repeated.
  QByteArray data(size, Qt::Uninitialized);
  QRandomGenerator gen(static_cast<quint32>(size));
  // Runs of 4096 bytes alternate, letters first: bytes 0 to 4095 repeat "abcdefg", 4096 to 8191
  // are random. A sample of 4096 bytes or fewer therefore has no random part.
  for (qsizetype i = 0; i < size; ++i)
    data[i] = (i / 4096) % 2 ? char(gen.generate()) : char('a' + i % 7);
  return data;
}

// Lines of words from a small vocabulary: every hash chain is long, so how far the
// search follows it shows in the size.
QByteArray Words(qsizetype size) {
  static const char* const kWords[] = {"backup",  "archive", "folder",  "file", "copy",
                                       "restore", "verify",  "segment", "the",  "a",
                                       "of",      "to",      "and",     "in"};
  QRandomGenerator gen(static_cast<quint32>(size));
  QByteArray data;
  while (data.size() < size) {
    data += kWords[gen.bounded(int(std::size(kWords)))];
    data += gen.bounded(10) == 0 ? '\n' : ' ';
  }
  // The last word usually overshoots, so the text is cut to the exact size, possibly inside a
  // word.
  return data.left(size);
}

QByteArray Compress(const QByteArray& data, int windowBits, qsizetype chunk = 10000) {
  QBuffer target;
  target.open(QIODevice::ReadWrite);
  TZCompressionStream z(target, TZCompressionLevel::zcDefault, windowBits);
  // Empty data skip the loop, and Finish() alone then writes the whole stream.
  for (qsizetype at = 0; at < data.size(); at += chunk)
    z.Write(data, at, std::min(chunk, data.size() - at));
  // Needed before the return: target.data() is evaluated while z still exists, so the destructor
  // would write the end of the data too late for the result.
  z.Finish();
  return target.data();
}

QByteArray ReadAll(TZDecompressionStream& z, qsizetype piece = 7000) {
  QByteArray out;
  QByteArray buf(piece, Qt::Uninitialized);
  // Ends on a read of 0, not on a short one, so a stream that delivered less than asked midway
  // would still be read to its end.
  for (qint64 n; (n = z.Read(buf, 0, piece)) > 0;) out.append(buf.constData(), n);
  return out;
}

// zlib through Python: argv[1] "inflate" or "deflate", argv[2] the window bits.
const char* kPeer = R"(
import sys, zlib
data = sys.stdin.buffer.read()
wbits = int(sys.argv[2])
if sys.argv[1] == "inflate":
    d = zlib.decompressobj(wbits)
    out = d.decompress(data)
    assert d.eof and not d.unused_data, "deflate data incomplete or followed by garbage"
else:
    c = zlib.compressobj(6, zlib.DEFLATED, wbits)
    out = c.compress(data) + c.flush()
sys.stdout.buffer.write(out)
)";

TEST(CompressionStream, RoundTripsWithAnIndependentZlib) {
  for (int windowBits : {-15, 15}) {
    // The smallest inputs, then one byte below, at and above the 64 KiB exchange buffer, then
    // several buffers' worth.
    for (qsizetype size : {0, 1, 65535, 65536, 65537, 300000}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " window bits " << windowBits);
      const QByteArray data = Sample(size);
      const QByteArray ours = Compress(data, windowBits);
      const auto inflated = RunPython(kPeer, {"inflate", QString::number(windowBits)}, ours);
      ASSERT_TRUE(inflated.ok()) << inflated.err.toStdString();
      EXPECT_TRUE(inflated.out == data);

      const auto theirs = RunPython(kPeer, {"deflate", QString::number(windowBits)}, data);
      ASSERT_TRUE(theirs.ok()) << theirs.err.toStdString();
      QBuffer source;
      source.setData(theirs.out);
      source.open(QIODevice::ReadOnly);
      TZDecompressionStream z(source, 0, windowBits);
      EXPECT_TRUE(ReadAll(z) == data);
    }
  }
}

TEST(CompressionStream, EmptyRawDeflateIsTwoBytes) {
  QBuffer target;
  target.open(QIODevice::ReadWrite);
  { TZCompressionStream z(target, TZCompressionLevel::zcMax, -15); }  // finished by the destructor
  // One bit for the last block, two for its type and seven for the end code make 10 bits, which
  // fill two bytes.
  EXPECT_EQ(target.data(), QByteArray("\x03\x00", 2));
}

TEST(CompressionStream, WritesFromTheTargetsPositionAndReportsRate) {
  QBuffer target;
  target.open(QIODevice::ReadWrite);
  target.write("HEAD");
  int progress = 0;
  TZCompressionStream z(target, TZCompressionLevel::zcFastest, -15);
  z.SetOnProgress([&] { ++progress; });
  const QByteArray data(500000, 'x');
  z.Write(data, 0, data.size());
  EXPECT_EQ(z.Seek(0, TSeekOrigin::soCurrent), data.size());
  z.Finish();
  // Above 99 means that fewer than 5000 bytes came out for the 500000 taken in.
  EXPECT_GT(z.CompressionRate(), 99.0);
  // Counted after Finish(), since output this small fits in the exchange buffer and may not reach
  // the target earlier.
  EXPECT_GE(progress, 1);
  ASSERT_TRUE(target.data().startsWith("HEAD"));
  QBuffer source;
  source.setData(target.data().mid(4));
  source.open(QIODevice::ReadOnly);
  TZDecompressionStream back(source, 0, -15);
  EXPECT_TRUE(ReadAll(back) == data);
}

// Whole pieces share one zlib state per thread: every piece must come out as a fresh
// stream at its own level would make it, whatever level the piece before had.
TEST(CompressionStream, WholePiecesMatchAFreshStreamWhateverCameBefore) {
  using L = TZCompressionLevel;
  // The order matters: the thread's zlib state passes from row to row, so neighbouring rows change
  // level, size or kind of data, and empty pieces follow large ones.
  const struct {
    L level;
    qsizetype size;
    bool words;
  } pieces[] = {
      {L::zcMax, 300000, false},      {L::zcFastest, 70000, false}, {L::zcNone, 100000, false},
      {L::zcDefault, 0, false},       {L::zcMax, 1, false},         {L::zcDefault, 150000, false},
      {kZipEntryLevel, 200000, true}, {L::zcDefault, 200000, true}, {kZipEntryLevel, 0, false}};
  for (const auto& p : pieces) {
    SCOPED_TRACE(testing::Message() << "level " << int(p.level) << " size " << p.size);
    const QByteArray data = p.words ? Words(p.size) : Sample(p.size);
    QBuffer target;
    target.open(QIODevice::ReadWrite);
    {
      // The inner scope makes the destructor finish the data before target is compared.
      TZCompressionStream z(target, p.level, -15);
      z.Write(data, 0, data.size());
    }
    QByteArray piece("HEAD");
    AppendDeflated(data.constData(), data.size(), p.level, piece);
    EXPECT_EQ(piece.left(4), "HEAD");
    // Stored blocks are cut where the output buffer ends, which differs between the
    // two; stored data cannot come out smaller than they went in.
    if (p.level == L::zcNone)
      EXPECT_GT(piece.size() - 4, data.size());
    else
      EXPECT_TRUE(piece.mid(4) == target.data());
    // For zcNone this is the check of the contents, as the bytes themselves were not compared
    // above.
    const auto inflated = RunPython(kPeer, {"inflate", "-15"}, piece.mid(4));
    ASSERT_TRUE(inflated.ok()) << inflated.err.toStdString();
    EXPECT_TRUE(inflated.out == data);
  }
}

// Zip entries search further than the default level, so text comes out smaller.
TEST(CompressionStream, ArchiveLevelDeflatesTextSmallerThanTheDefault) {
  const QByteArray data = Words(400000);
  QByteArray byDefault, forArchive;
  AppendDeflated(data.constData(), data.size(), TZCompressionLevel::zcDefault, byDefault);
  AppendDeflated(data.constData(), data.size(), kZipEntryLevel, forArchive);
  EXPECT_LT(forArchive.size(), byDefault.size());
}

TEST(CompressionStream, LimitedInflaterStopsRightAfterTheDeflateData) {
  const QByteArray data = Sample(150000);
  const QByteArray deflated = Compress(data, -15);
  const QByteArray trailer("TRAILER!");
  QBuffer source;
  // The sample holds 18 random runs, 73728 bytes that do not shrink, so the deflate data exceed
  // one 64 KiB exchange. The limit admits the 8 trailer bytes as well, so any taken in must be
  // given back.
  source.setData("pre" + deflated + trailer + QByteArray(100000, 'z'));
  source.open(QIODevice::ReadOnly);
  source.seek(3);
  TZDecompressionStream z(source, deflated.size() + trailer.size(), -15);
  EXPECT_TRUE(ReadAll(z) == data);
  EXPECT_EQ(source.pos(), 3 + deflated.size());
  EXPECT_EQ(source.read(trailer.size()), trailer);
}

TEST(CompressionStream, BadInputEndsWithAnErrorOrAShortRead) {
  const QByteArray deflated = Compress(Sample(100000), -15);
  QBuffer corrupt;
  // The low three bits of 0xff announce a last block of type 3, which deflate does not define, so
  // inflating fails at once.
  corrupt.setData(QByteArray("\xff\xff\xff\xff", 4) + deflated);
  corrupt.open(QIODevice::ReadOnly);
  TZDecompressionStream z(corrupt, 0, -15);
  try {
    ReadAll(z);
    FAIL() << "corrupt data was accepted";
  } catch (const EZDecompressionError& e) {
    EXPECT_EQ(e.Message(), "data error");
  }

  // Cut by the end of the source, or by the limit: the reads end, short.
  for (qint64 limit : {qint64(0), qint64(deflated.size() / 2)}) {
    QBuffer cut;
    // Three quarters are kept: limit 0 runs into the end of the source, while a limit of half
    // stops before it.
    cut.setData(deflated.left(deflated.size() * 3 / 4));
    cut.open(QIODevice::ReadOnly);
    TZDecompressionStream t(cut, limit, -15);
    const QByteArray got = ReadAll(t);
    EXPECT_LT(got.size(), 100000);
    char byte;
    // Reading on after the short end gives 0 again instead of throwing.
    EXPECT_EQ(t.Read(&byte, 1), 0);
  }
}

TEST(CompressionStream, SeekRules) {
  const QByteArray data = Sample(100000);
  QBuffer source;
  source.setData(Compress(data, -15));
  source.open(QIODevice::ReadOnly);
  TZDecompressionStream z(source, 0, -15);

  EXPECT_EQ(z.Seek(1000, TSeekOrigin::soBeginning), 1000);
  EXPECT_EQ(z.Seek(500, TSeekOrigin::soCurrent), 1500);
  char buf[10];
  ASSERT_EQ(z.Read(buf, 10), 10);
  EXPECT_EQ(QByteArray(buf, 10), data.mid(1500, 10));
  // 1510 bytes have been produced by now, so offset 100 lies behind.
  EXPECT_THROW(z.Seek(100, TSeekOrigin::soBeginning), EZDecompressionError);  // backwards
  EXPECT_THROW(z.Seek(-1, TSeekOrigin::soCurrent), EZDecompressionError);
  EXPECT_THROW(z.Seek(5, TSeekOrigin::soEnd), EZDecompressionError);
  // The refused seeks must leave the stream usable: the rest is still read and the total counted.
  EXPECT_EQ(z.Seek(0, TSeekOrigin::soEnd), data.size());
  EXPECT_EQ(z.Seek(0, TSeekOrigin::soBeginning), 0);
  EXPECT_TRUE(ReadAll(z) == data);

  QBuffer target;
  target.open(QIODevice::WriteOnly);
  TZCompressionStream c(target);
  EXPECT_THROW(c.Read(buf, 1), EZCompressionError);
  EXPECT_THROW(c.Seek(1, TSeekOrigin::soCurrent), EZCompressionError);
  EXPECT_THROW(z.Write(buf, 1), EZDecompressionError);
}

TEST(CompressionStream, RefusedTargetWriteIsReportedByFinish) {
  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);  // every write fails
  TZCompressionStream z(readOnly, TZCompressionLevel::zcDefault, -15);
  z.Write("small", 5);  // stays in the exchange buffer
  // The error has to surface here, because the destructor drops failures.
  EXPECT_THROW(z.Finish(), EStreamError);
}

// Output that inflate still holds when the last compressed byte has been taken in
// must come out too: read the way the copy workers do, until a read comes back short.
TEST(CompressionStream, PendingOutputAfterTheLastInputByteIsDelivered) {
  // 4097 and 65537 leave a single byte for the last read with pieces of 4096 and 65536; 20000 in
  // pieces of 1000 ends with a read of 0.
  for (qsizetype size : {4097, 20000, 65537, 300000}) {
    for (qsizetype piece : {1000, 4096, 65536}) {
      for (const QByteArray& data : {QByteArray(size, 'a'), Sample(size)}) {
        // A run of one letter deflates to so little that all input is taken in early, with most of
        // the output still to come.
        const QByteArray deflated = Compress(data, -15);
        QBuffer source;
        source.setData(deflated);
        source.open(QIODevice::ReadOnly);
        TZDecompressionStream z(source, deflated.size(), -15);
        QByteArray out, buf(piece, Qt::Uninitialized);
        qint64 n = 0;
        do {
          n = z.Read(buf.data(), piece);
          out.append(buf.constData(), n);
        } while (n == piece);
        EXPECT_EQ(out.size(), data.size()) << size << " " << piece;
        EXPECT_TRUE(out == data) << size << " " << piece;
      }
    }
  }
}

}  // namespace
