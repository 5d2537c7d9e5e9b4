#include "engine/deflate_gain.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Deflate blocks of zlib's default memory level code about 16 Ki symbols each, each
// block with codes of its own: byte values are judged over stretches of that length.
constexpr qsizetype kPiece = 16384;
// Below this many bits per byte a stretch's own code saves more than 0.6 %. Noise of
// 16 KiB shows 7.99 (a sample that short never looks quite even).
constexpr double kNoiseBitsPerByte = 7.95;
constexpr qsizetype kWindow = 32768;
constexpr qsizetype kMinRepeat = 4;
constexpr qsizetype kMaxRepeat = 258;  // the longest match deflate codes
// Repeats covering more than 1/kRepeatShare of the data are worth deflating: 0.5 %.
// Noise holds one repeat of 4 bytes in some 130 KiB.
constexpr qsizetype kRepeatShare = 200;
constexpr int kHashBits = 14;
constexpr std::uint32_t kHashFactor = 0x9E3779B1U;

// The entropy of the stretch's byte values, in bits, against what the noise limit allows.
bool BytesSkewed(const unsigned char* p, qsizetype n) {
  std::array<std::uint32_t, 256> count{};
  for (qsizetype i = 0; i < n; ++i) ++count[p[i]];
  double bits = 0;
  for (const std::uint32_t c : count)
    if (c != 0) bits += c * std::log2(double(n) / c);
  return bits < kNoiseBitsPerByte * double(n);
}

// Whether more than enough bytes from from on repeat, in runs of at least 4 bytes,
// what lies at most a window before them in bytes (which begins with the history).
// Like deflate's own search, with one candidate per hash: what it misses is rare
// enough not to matter for the test.
bool RepeatsEnough(QByteArrayView bytes, qsizetype from, qsizetype enough) {
  if (bytes.size() < kMinRepeat) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto word = [p](qsizetype i) {
    std::uint32_t w = 0;
    std::memcpy(&w, p + i, sizeof w);
    return w;
  };
  const auto hash = [](std::uint32_t w) {
    return std::size_t((w * kHashFactor) >> (32 - kHashBits));
  };
  // Kept by the thread: fresh pages for every call would cost more than the search.
  // Unused slots point at position 0: whatever matches there is a real repeat of the
  // first bytes, so the search needs no test for them, nor a branch that noise would
  // mispredict.
  thread_local std::vector<qsizetype> last;
  last.assign(std::size_t(1) << kHashBits, 0);
  const qsizetype end = bytes.size() - kMinRepeat;
  for (qsizetype i = 0; i < std::min(from, end + 1); ++i) last[hash(word(i))] = i;
  qsizetype repeated = 0;
  for (qsizetype i = from; i <= end;) {
    const std::uint32_t w = word(i);
    qsizetype& slot = last[hash(w)];
    const qsizetype candidate = slot;
    slot = i;
    // Unsigned: a candidate at i itself (position 0 seen first) wraps around and fails.
    const bool near = std::size_t(i - candidate - 1) < std::size_t(kWindow);
    if (!(near & (word(candidate) == w))) {
      ++i;
      continue;
    }
    const qsizetype most = std::min(kMaxRepeat, bytes.size() - i);
    qsizetype length = kMinRepeat;
    while (length < most && p[candidate + length] == p[i + length]) ++length;
    repeated += length;
    if (repeated > enough) return true;
    i += length;
  }
  return false;
}

}  // namespace

bool WorthDeflating(QByteArrayView history, QByteArrayView data) {
  const qsizetype pieces = data.size() / kPiece;
  if (pieces == 0) return true;
  // Pieces of 16 to 32 KiB, the last one taking the rest.
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (qsizetype k = 0; k < pieces; ++k) {
    const qsizetype from = k * kPiece;
    const qsizetype to = k + 1 == pieces ? data.size() : from + kPiece;
    if (BytesSkewed(bytes + from, to - from)) return true;
  }
  history = history.last(std::min(history.size(), kWindow));
  const qsizetype enough = data.size() / kRepeatShare;
  // History that lies right before the data is searched where it is.
  if (history.isEmpty() || history.end() == data.begin())
    return RepeatsEnough(QByteArrayView(data.begin() - history.size(), data.end()), history.size(),
                         enough);
  QByteArray joined = history.toByteArray();
  joined.append(data.data(), data.size());
  return RepeatsEnough(joined, history.size(), enough);
}
