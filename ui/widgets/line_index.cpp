/*
 * Finds line starts in a byte buffer and answers which line holds an offset by a binary search
 * over them. Scan touches no member, so its results can be collected apart and passed to Append in
 * order. Each new start also ends the line before it, which keeps the longest line current until
 * Finish measures the last one.
 */
#include "ui/widgets/line_index.h"

#include <algorithm>
#include <cstring>

qint64 TLineIndex::Scan(const char* data, qint64 from, qint64 to, bool final,
                        std::vector<qint64>& starts) {
  qint64 at = from;
  while (at < to) {
    const char* begin = data + at;
    const auto* lf =
        static_cast<const char*>(std::memchr(begin, '\n', static_cast<size_t>(to - at)));
    const qint64 lfAt = lf ? lf - data : to;
    // A CR before the LF (or before the end) breaks first, unless it is the LF's own.
    const auto* cr =
        static_cast<const char*>(std::memchr(begin, '\r', static_cast<size_t>(lfAt - at)));
    if (cr) {
      const qint64 crAt = cr - data;
      // For "ab\r" with more to come this returns 2, so the next scan sees the CR together with
      // the byte after it.
      if (crAt + 1 == to && !final) return crAt;
      if (lf && crAt + 1 == lfAt) {
        starts.push_back(lfAt + 1);
        at = lfAt + 1;
      } else {
        starts.push_back(crAt + 1);
        at = crAt + 1;
      }
      continue;
    }
    if (!lf) return to;
    starts.push_back(lfAt + 1);
    at = lfAt + 1;
  }
  return to;
}

void TLineIndex::Reset() {
  m_starts.assign(1, 0);
  m_complete = false;
  m_size = 0;
  m_longestStart = 0;
  // Below zero, so that even an empty first line is recorded.
  m_longestLength = -1;
}

// The last known line ends at end.
void TLineIndex::Measure(qint64 end) {
  const qint64 start = m_starts.back();
  if (end - start > m_longestLength) {
    m_longestLength = end - start;
    m_longestStart = start;
  }
}

void TLineIndex::Append(const std::vector<qint64>& starts) {
  for (const qint64 start : starts) {
    // Must precede the push, because Measure takes the last stored start as the line being ended.
    Measure(start);
    m_starts.push_back(static_cast<quint32>(start));
  }
}

void TLineIndex::Finish(qint64 size) {
  Measure(size);
  m_complete = true;
  m_size = size;
}

qint64 TLineIndex::LineOf(qint64 offset) const {
  if (offset > Known()) return -1;
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset,
                                      [](qint64 value, quint32 start) { return value < start; });
  return std::max<qint64>(0, (after - m_starts.begin()) - 1);
}
