#include "engine/net/compare_sink.h"

#include <algorithm>
#include <cstring>

#include "engine/copy_thread.h"
#include "engine/file_stream.h"

TCompareSink::TCompareSink(QIODevice& reference, std::size_t bufSize)
    : m_reference(reference), m_buffer(std::max<std::size_t>(bufSize, 4096)) {
  open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  m_reference.seek(0);
}

bool TCompareSink::seek(qint64 pos) { return pos >= 0 && pos <= m_end && QIODevice::seek(pos); }

void TCompareSink::StartOverAt(qint64 pos) {
  m_end = pos;
  if (m_firstDiff >= pos) m_firstDiff = -1;
  m_longer = false;
  m_readError = 0;
  m_reference.seek(pos);
}

qint64 TCompareSink::writeData(const char* data, qint64 len) {
  // QIODevice moves pos() past the write only after it.
  const qint64 at = pos();
  if (at < m_end) StartOverAt(at);
  qint64 done = 0;
  // Once a difference is known, the rest only counts towards the length.
  while (done < len && m_firstDiff < 0 && !m_longer && m_readError == 0) {
    const qint64 want = std::min<qint64>(len - done, static_cast<qint64>(m_buffer.size()));
    const qint64 got = m_reference.read(m_buffer.data(), want);
    if (got < 0) {
      m_readError = LastStreamError(m_reference);
      if (m_readError == 0) m_readError = 1;
      break;
    }
    const qint64 same = std::min(got, want);
    if (std::memcmp(m_buffer.data(), data + done, static_cast<std::size_t>(same)) != 0) {
      // The exact offset: a transfer that starts over before it forgets it, one that
      // starts over behind it keeps it.
      const auto at = std::mismatch(m_buffer.data(), m_buffer.data() + same, data + done).first;
      m_firstDiff = m_end + done + (at - m_buffer.data());
    } else if (got < want) {
      m_longer = true;
    }
    done += same;
  }
  m_end += len;
  return len;
}

std::uint32_t TCompareSink::Result() const {
  // A reference that ended before what was written did, though its size matches (a
  // file cut while it was read), has another length too.
  if (m_longer || m_end != m_reference.size()) return kCopySizeMismatch;
  if (m_readError != 0) return kCopyReadFailed;
  return m_firstDiff >= 0 ? kCopyDifferent : 0;
}
