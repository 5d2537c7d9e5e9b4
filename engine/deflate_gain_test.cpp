#include "engine/deflate_gain.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QRandomGenerator>
#include <functional>

namespace {

constexpr qsizetype kMiB = 1 << 20;

QByteArray Bytes(qsizetype size, std::uint32_t seed,
                 const std::function<char(QRandomGenerator&, qsizetype)>& byte) {
  QRandomGenerator random(seed);
  QByteArray data(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) data[i] = byte(random, i);
  return data;
}

QByteArray Noise(qsizetype size, std::uint32_t seed = 1) {
  return Bytes(size, seed, [](QRandomGenerator& r, qsizetype) { return char(r.bounded(256)); });
}

// A chunk of noise over and over: every byte value equally often, yet all but the
// first chunk repeat what came before.
QByteArray RepeatedNoise(qsizetype chunk, qsizetype size) {
  const QByteArray one = Noise(chunk, 2);
  QByteArray data;
  while (data.size() < size) data += one;
  return data.left(size);
}

// Level 6 raw deflate, as the backup's default makes it.
qsizetype DeflatedSize(const QByteArray& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  deflateEnd(&z);
  return qsizetype(z.total_out);
}

}  // namespace

// Only data that deflate cannot shrink by more than about 1 % are called not worth it:
// noise is; byte values that are uneven only piece by piece, repeats within the window
// and repeats of the history are worth deflating; repeats further away than the window
// are not (deflate cannot reach them either); too little data is always deflated.
TEST(DeflateGain, OnlyNoiseThatDeflateCannotShrinkIsNotWorthIt) {
  const struct {
    const char* name;
    QByteArray data;
    bool worth;
  } cases[] = {
      {"noise", Noise(kMiB), false},
      {"noise of 20 KiB", Noise(20000), false},
      {"noise shorter than a piece", Noise(10000), true},
      {"text",
       Bytes(kMiB, 3, [](QRandomGenerator& r, qsizetype) { return char('a' + r.bounded(26)); }),
       true},
      // Every byte value equally often over the whole, half of them in each 16 KiB.
      {"noise of 7 bits, the high bit changing every 16 KiB",
       Bytes(kMiB, 4,
             [](QRandomGenerator& r, qsizetype i) {
               return char(r.bounded(128) | ((i >> 14) & 1) << 7);
             }),
       true},
      {"noise repeated within the window", RepeatedNoise(20000, kMiB), true},
      {"noise repeated beyond the window", RepeatedNoise(40000, kMiB), false},
      // 16 KiB twice: deflate saves 1.5 %.
      {"noise with one repeat",
       Noise(kMiB).replace(500000, 16384, Noise(16384, 9)).replace(520000, 16384, Noise(16384, 9)),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorthDeflating({}, c.data), c.worth);
    if (!c.worth) {
      EXPECT_GT(DeflatedSize(c.data), c.data.size() * 99 / 100);
    }
  }
}

// Data that begin with what the history ends with are worth deflating, whether the
// history lies right before them or apart; a history beyond the window does not count.
TEST(DeflateGain, RepeatsOfTheHistoryCount) {
  const QByteArray noise = Noise(kMiB);
  const QByteArray history = noise.left(32768);
  EXPECT_TRUE(WorthDeflating(history, noise));
  const QByteArray joined = history + noise;
  const QByteArrayView whole(joined);
  EXPECT_TRUE(WorthDeflating(whole.first(history.size()), whole.sliced(history.size())));
  // The repeat lies 32 KiB further back than the window reaches.
  const QByteArray far = noise.left(32768) + Noise(32768, 5);
  EXPECT_FALSE(WorthDeflating(far, noise));
}
