/*
 * Tests password-based stream encryption through round trips, streams exchanged with a Python
 * script, and wrong, damaged, short or cancelled input. Two helpers run the stream calls on memory
 * buffers, so most tests just compare byte arrays and result codes, while the block-wise and the
 * cancel test drive the object directly. Each test builds its own objects and shares no state with
 * the others. Plaintexts are random, so the bytes of a failed run do not come back in the next
 * one.
 */
#include "engine/encryption.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <QSet>

#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

namespace {

// The independent peer: engine/testdata/aes_peer.py, written from the scheme's description.

QByteArray Random(qsizetype size) {
  QByteArray data(size, Qt::Uninitialized);
  for (char& c : data) c = char(QRandomGenerator::global()->generate());
  return data;
}

// The password travels as hex because its random bytes may include zeros or invalid text, which a
// command-line argument cannot carry. The mode has to be the resolved one, 1 to 3, so callers pass
// the expected mode and not 0.
TPythonResult Peer(const char* op, const QByteArray& password, int mode, const QByteArray& input) {
  return RunPythonFile(KV_SOURCE_DIR "/engine/testdata/aes_peer.py",
                       {op, QString::fromLatin1(password.toHex()), QString::number(mode)}, input);
}

QByteArray Encrypt(TEncryption& e, const QByteArray& plain) {
  QBuffer source, dest;
  // QBuffer ignores setData while it is open, so the data must be set before the open call.
  source.setData(plain);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  EXPECT_EQ(e.EncryptStreamEx(source, dest, false), TOpResult::orOk);
  return dest.data();
}

// A negative length stands for the whole stream; a larger one than the stream holds imitates a
// source that ends early. On an error plain still receives the buffers decrypted before it, since
// the code is checked only at the end.
TOpResult Decrypt(TEncryption& e, const QByteArray& stream, QByteArray* plain, qint64 length = -1) {
  QBuffer source, dest;
  source.setData(stream);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  const TOpResult r = e.DecryptStreamEx(source, plain ? &dest : nullptr,
                                        length < 0 ? stream.size() : length, false);
  if (plain) *plain = dest.data();
  return r;
}

struct TCase {
  int mode;  // 0: by the password's length
  qsizetype passwordLength;
  int expectedMode;
  qsizetype size;
};

TEST(Encryption, InteroperatesWithAnIndependentImplementation) {
  // The sizes sit around the 16-byte cipher block and the 4096-byte buffer: 4096 fills one buffer
  // exactly, so the loop ends on an empty second read, and 4097 leaves one byte for it. The
  // lengths 31, 32, 47 and 48 are the borders of the automatic mode choice.
  const TCase
      cases[] =
          {
              {1, 8, 1, 0},     {2, 8, 2, 1},   {3, 8, 3, 4095},    {1, 20, 1, 4096},
              {0, 31, 1, 4097}, {0, 32, 2, 17}, {0, 47, 2, 100000}, {0, 48, 3, 16},
              {3, 200, 3, 15},  // only the first 128 bytes of the password count
          };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << " password " << c.passwordLength << " size " << c.size);
    const QByteArray password = Random(c.passwordLength);
    const QByteArray plain = Random(c.size);
    TEncryption ours(password, c.mode, 4096);
    ASSERT_EQ(ours.KeyMode(), c.expectedMode);

    const QByteArray stream = Encrypt(ours, plain);
    EXPECT_EQ(stream.size(), plain.size() + ours.GetHeaderSize() + ours.GetTrailerSize());
    // The object cuts the password itself, so the script must be given the cut one to derive the
    // same keys.
    const auto read = Peer("decrypt", password.left(128), c.expectedMode, stream);
    ASSERT_TRUE(read.ok()) << "exit " << read.exitCode << " " << read.err.toStdString();
    EXPECT_TRUE(read.out == plain);

    const auto written = Peer("encrypt", password.left(128), c.expectedMode, plain);
    ASSERT_TRUE(written.ok()) << written.err.toStdString();
    QByteArray back;
    TEncryption reader(password, c.expectedMode, 4096);
    EXPECT_EQ(Decrypt(reader, written.out, &back), TOpResult::orOk);
    EXPECT_TRUE(back == plain);
  }
}

TEST(Encryption, KeyStreamContinuesAcrossBlocks) {
  const QByteArray password("block by block");
  const QByteArray plain = Random(9000);
  TEncryption e(password, 3, 4096);
  QBuffer dest;
  dest.open(QIODevice::WriteOnly);
  ASSERT_TRUE(e.WriteHeader(dest));
  QByteArray data = plain;
  qsizetype at = 0;
  // The pieces start and end inside cipher blocks. The fifth covers bytes 57 to 4152 and the sixth
  // 4152 to 8249, so each crosses a refill of the 4096-byte key stream; 751 bytes remain for the
  // call after the loop.
  for (qsizetype piece : {1, 7, 16, 33, 4095, 4097}) {
    piece = std::min(piece, data.size() - at);
    e.EncryptBlock(data.data() + at, piece);
    at += piece;
  }
  e.EncryptBlock(data.data() + at, data.size() - at);
  dest.write(data);
  ASSERT_TRUE(e.WriteTrailer(dest));
  const auto read = Peer("decrypt", password, 3, dest.data());
  ASSERT_TRUE(read.ok()) << "exit " << read.exitCode;
  EXPECT_TRUE(read.out == plain);
}

TEST(Encryption, OneWriterOfManyStreamsGivesEachItsOwnSaltAcrossModeChanges) {
  // From the second stream on, the keys come from salts made ahead; a change of the
  // key mode must not hand out keys of the old mode.
  const QByteArray password("many streams");
  TEncryption writer(password, 1, 4096);
  QSet<QByteArray> salts;
  // The first stream derives its own keys and the next five take prepared ones, more than the four
  // kept ahead, so the supply must also refill. The seventh and the tenth stream change the mode
  // and force a new supply.
  for (int mode : {1, 1, 1, 1, 1, 1, 3, 3, 3, 2}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode << " stream " << salts.size());
    writer.SetKeyMode(mode);
    const QByteArray plain = Random(100 + salts.size());
    const QByteArray stream = Encrypt(writer, plain);
    ASSERT_EQ(stream.size(), plain.size() + writer.GetHeaderSize() + writer.GetTrailerSize());
    salts.insert(stream.left(writer.SaltLength()));
    // A fresh reader derives the keys from the salt in the stream, so a prepared salt paired with
    // the wrong keys would fail here.
    TEncryption reader(password, mode, 4096);
    QByteArray back;
    EXPECT_EQ(Decrypt(reader, stream, &back), TOpResult::orOk);
    EXPECT_TRUE(back == plain);
  }
  EXPECT_EQ(salts.size(), 10);
}

TEST(Encryption, DetectsWrongPasswordDamageAndTruncation) {
  const QByteArray plain = Random(20000);
  TEncryption writer("right password", 1, 4096);
  const QByteArray stream = Encrypt(writer, plain);

  TEncryption wrong("wrong password", 1, 4096);
  QBuffer source;
  source.setData(stream);
  source.open(QIODevice::ReadOnly);
  // About one wrong password in 65536 passes the verifier; the code then stops it.
  EXPECT_EQ(Decrypt(wrong, stream, nullptr), TOpResult::orError);

  TEncryption right("right password", 1, 4096);
  QByteArray damaged = stream;
  // With a 10-byte header this byte lies in the data, so the verifier still matches and only the
  // authentication code can reveal the change.
  damaged[15000] = char(damaged[15000] ^ 1);
  EXPECT_EQ(Decrypt(right, damaged, nullptr), TOpResult::orError);

  // Only checking: nothing to write, yet the code is verified.
  EXPECT_EQ(Decrypt(right, stream, nullptr), TOpResult::orOk);

  // The source ends before the length the caller gave: an error, not a hang.
  QByteArray out;
  EXPECT_EQ(Decrypt(right, stream.left(12000), &out, stream.size()), TOpResult::orError);
  // Five bytes are less than the 20 of header and trailer in mode 1, so this fails before anything
  // is read.
  EXPECT_EQ(Decrypt(right, stream.left(5), &out, 5), TOpResult::orError);
}

TEST(Encryption, EmptyPlaintextIsHeaderAndCode) {
  TEncryption e("pw", 2, 4096);
  const QByteArray stream = Encrypt(e, QByteArray());
  EXPECT_EQ(stream.size(), 12 + 2 + 10);
  QByteArray out("junk");
  // The object that encrypted can decrypt next, because reading the header sets new keys and
  // restarts the counter.
  EXPECT_EQ(Decrypt(e, stream, &out), TOpResult::orOk);
  EXPECT_TRUE(out.isEmpty());
}

TEST(Encryption, AWorkBufferOfNoBytesStillEncryptsTheWholeStream) {
  // More than the default buffer of 65536 bytes, so a second pass has to carry the remaining 4464.
  const QByteArray plain = Random(70000);
  TEncryption writer("secret", 3, 0);
  const QByteArray stream = Encrypt(writer, plain);
  EXPECT_EQ(stream.size(), writer.GetHeaderSize() + plain.size() + writer.GetTrailerSize());
  TEncryption reader("secret", 3, 0);
  QByteArray back;
  EXPECT_EQ(Decrypt(reader, stream, &back), TOpResult::orOk);
  EXPECT_EQ(back, plain);
}

TEST(Encryption, CancelAndProgress) {
  const QByteArray plain = Random(10000);
  TEncryption e("pw", 1, 4096);
  QList<qint64> counts;
  e.SetOnProgress([&](TFileAction action, qint64 count, bool speedLimit) {
    EXPECT_EQ(action, TFileAction::acEncrypt);
    EXPECT_TRUE(speedLimit);
    counts.append(count);
  });
  QBuffer source, dest;
  source.setData(plain);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  int passes = 0;
  // Cancelled after the last buffer: still a break, and no trailer.
  EXPECT_EQ(e.EncryptStreamEx(source, dest, true, [&] { return ++passes == 3; }),
            TOpResult::orUserBreak);
  // Counts are running totals, reported after each read and before the cancel test, so the
  // cancelled third pass, with its 1808 bytes, is included.
  EXPECT_EQ(counts, (QList<qint64>{4096, 8192, 10000}));
  EXPECT_EQ(dest.data().size(), e.GetHeaderSize() + plain.size());
}

}  // namespace
