/*
 * Finds where lines start and end by scanning from an offset, with LF, CR LF and a lone CR all
 * taken as breaks. Refresh() sets the readable size that bounds LineAt() and LineStartOf(), so it
 * has to run again before they are used on a file that may have shrunk.
 */
#include "ui/widgets/text_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qint64 kStepBack = qint64{64} << 10;  // bytes looked at per step back

}  // namespace

TTextBytes::TTextBytes(std::shared_ptr<const IMappedBytes> source, qint64 skip)
    : m_source(std::move(source)), m_skip(skip) {
  if (m_source && m_source->Data()) m_data = m_source->Data() + m_skip;
  Refresh();
}

bool TTextBytes::Refresh() {
  // Never below 0, even when the source is shorter than the skipped part; without a source the
  // text is empty.
  const qint64 size = m_source ? std::max<qint64>(0, m_source->Readable() - m_skip) : 0;
  const bool whole = size >= m_size;
  m_size = size;
  return whole;
}

void TTextBytes::Release(qint64 from, qint64 to) const {
  if (m_source) m_source->Release(m_skip + from, to - from);
}

TLineSpan TTextBytes::LineAt(qint64 start) const {
  const char* begin = m_data + start;
  const auto length = static_cast<size_t>(m_size - start);
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', length));
  const qint64 lfAt = lf ? lf - m_data : m_size;
  const auto* cr =
      static_cast<const char*>(std::memchr(begin, '\r', static_cast<size_t>(lfAt - start)));
  if (cr) {
    const qint64 crAt = cr - m_data;
    // In "a\r\nb" the line at 0 gives {0, 1, 3}: the LF directly follows the CR, so both are
    // passed.
    return {start, crAt, crAt + (lf && crAt + 1 == lfAt ? 2 : 1)};
  }
  return {start, lfAt, lf ? lfAt + 1 : -1};
}

qint64 TTextBytes::LineStartOf(qint64 offset, qint64 floor) const {
  offset = std::clamp<qint64>(offset, 0, m_size);
  floor = std::clamp<qint64>(floor, 0, offset);
  // The LF of a CRLF belongs to the line that its CR ends.
  if (offset > floor && offset < m_size && m_data[offset] == '\n' && m_data[offset - 1] == '\r')
    --offset;
  // Back in steps, so that finding the nearby start of a line never walks the whole text.
  qint64 from = floor;
  for (qint64 high = offset; high > floor;) {
    const qint64 low = std::max(floor, high - kStepBack);
    const auto* lf =
        static_cast<const char*>(memrchr(m_data + low, '\n', static_cast<size_t>(high - low)));
    if (lf) {
      from = lf - m_data + 1;
      break;
    }
    high = low;
  }
  // A lone CR after that LF starts a nearer line: in "a\nb\rc" offset 4 gives 4, not 2.
  const auto* cr =
      static_cast<const char*>(memrchr(m_data + from, '\r', static_cast<size_t>(offset - from)));
  return cr ? cr - m_data + 1 : from;
}
