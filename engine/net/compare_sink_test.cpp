#include "engine/net/compare_sink.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <algorithm>

#include "engine/copy_thread.h"

namespace {

struct SinkCase {
  const char* name;
  QByteArray written;  // written in pieces of 3 bytes
  std::uint32_t result;
};

// The reference is longer than the sink's buffer, so that one write is compared in
// several reads.
const QByteArray kReference = QByteArray("0123456789abcdef").repeated(300);

QByteArray Changed(qsizetype at) {
  QByteArray data = kReference;
  data[at] = 'x';
  return data;
}

TEST(CompareSink, JudgesWhatWasWrittenAgainstTheWholeReference) {
  const SinkCase cases[] = {
      {"same", kReference, 0},
      {"first byte differs", Changed(0), kCopyDifferent},
      {"last byte differs", Changed(kReference.size() - 1), kCopyDifferent},
      {"one byte short", kReference.chopped(1), kCopySizeMismatch},
      {"one byte more", kReference + 'x', kCopySizeMismatch},
      {"nothing", QByteArray(), kCopySizeMismatch},
  };
  for (const SinkCase& c : cases) {
    QByteArray ref = kReference;
    QBuffer reference(&ref);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    TCompareSink sink(reference, 4096);
    for (qsizetype at = 0; at < c.written.size(); at += 3000)
      ASSERT_EQ(sink.write(c.written.mid(at, 3000)), c.written.mid(at, 3000).size()) << c.name;
    EXPECT_EQ(sink.Result(), c.result) << c.name;
  }
}

// A reference whose reads end after so many bytes while its size stays, as a file
// cut while it is read.
class TCutReference final : public QBuffer {
 public:
  TCutReference(QByteArray* data, qint64 cutAt) : QBuffer(data), m_cutAt(cutAt) {}

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    return QBuffer::readData(data, std::max<qint64>(0, std::min(maxSize, m_cutAt - pos())));
  }

 private:
  qint64 m_cutAt;
};

TEST(CompareSink, AReferenceCutWhileItIsReadIsNeverJudgedTheSame) {
  for (const qint64 cutAt : {qint64(0), qint64(2), kReference.size() - 1}) {
    QByteArray ref = kReference;
    TCutReference reference(&ref, cutAt);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    TCompareSink sink(reference, 4096);
    sink.write(kReference);
    EXPECT_EQ(sink.Result(), kCopySizeMismatch) << cutAt;
  }
}

TEST(CompareSink, ATransferThatStartsOverForgetsWhatItWroteBefore) {
  QByteArray ref = kReference;
  QBuffer reference(&ref);
  ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
  TCompareSink sink(reference, 4096);
  // A first attempt breaks off after wrong data; the second sends the file whole.
  sink.write(Changed(10).left(100));
  ASSERT_EQ(sink.Result(), kCopySizeMismatch);
  ASSERT_TRUE(sink.seek(0));
  sink.write(kReference);
  EXPECT_EQ(sink.Result(), 0u);
  // Seeking alone, as the client does once a download is complete, changes nothing.
  ASSERT_TRUE(sink.seek(0));
  EXPECT_EQ(sink.Result(), 0u);
  // Going back to a point before a difference takes it away too.
  ASSERT_TRUE(sink.seek(50));
  sink.write(Changed(60).mid(50));
  EXPECT_EQ(sink.Result(), kCopyDifferent);
  ASSERT_TRUE(sink.seek(55));
  sink.write(kReference.mid(55));
  EXPECT_EQ(sink.Result(), 0u);
  // Starting over behind a difference keeps it.
  ASSERT_TRUE(sink.seek(50));
  sink.write(Changed(60).mid(50));
  ASSERT_TRUE(sink.seek(65));
  sink.write(kReference.mid(65));
  EXPECT_EQ(sink.Result(), kCopyDifferent);
}

}  // namespace
