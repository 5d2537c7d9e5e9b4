/*
 * Serves one random-access byte store from either m_memory or m_file. Once m_file is set, size,
 * seek, reads and writes all go to the file, and the stream does not return to memory. QIODevice's
 * pos() is the position that counts, so the file is moved to it before each transfer.
 */
#include "engine/spill_stream.h"

#include <algorithm>
#include <cstring>

#include "foundation/stream_errors.h"
#include "platform/file_descriptor.h"

TSpillStream::TSpillStream(qint64 limit, const QString& filePath)
    : m_limit(limit), m_filePath(filePath) {
  QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

TSpillStream::~TSpillStream() {
  if (!m_file) return;
  m_file.reset();
  RemoveFileName(m_filePath);
}

bool TSpillStream::seek(qint64 pos) {
  if (pos < 0 || pos > size()) return false;
  if (m_file && !m_file->seek(pos)) return false;
  return QIODevice::seek(pos);
}

qint64 TSpillStream::size() const { return m_file ? m_file->size() : m_memory.size(); }

qint64 TSpillStream::readData(char* data, qint64 maxSize) {
  if (m_file) {
    m_file->seek(pos());
    return m_file->read(data, maxSize);
  }
  const qint64 n = std::clamp<qint64>(m_memory.size() - pos(), 0, maxSize);
  std::memcpy(data, m_memory.constData() + pos(), size_t(n));
  return n;
}

bool TSpillStream::MoveToFile() {
  try {
    m_file = std::make_unique<TZipStream>(m_filePath, true);
    m_file->Write(m_memory.constData(), m_memory.size());
    m_memory = QByteArray();
    return true;
  } catch (const EStreamError& e) {
    setErrorString(e.Message());
    // Null when creating the file already failed. Otherwise the unfinished file is dropped, and
    // m_memory, which is cleared only after a complete write, still holds the data.
    if (m_file) {
      m_file.reset();
      RemoveFileName(m_filePath);
    }
    return false;
  }
}

qint64 TSpillStream::writeData(const char* data, qint64 maxSize) {
  const qint64 end = pos() + maxSize;
  // With a limit of 100 and pos() at 90, a write of 10 bytes stays in memory, while one of 11
  // moves everything first.
  if (!m_file && end > m_limit && !MoveToFile()) return -1;
  if (m_file) {
    try {
      m_file->seek(pos());
      return m_file->Write(data, maxSize);
    } catch (const EStreamError& e) {
      setErrorString(e.Message());
      return -1;
    }
  }
  if (end > m_memory.size()) m_memory.resize(end);
  std::memcpy(m_memory.data() + pos(), data, size_t(maxSize));
  return maxSize;
}
