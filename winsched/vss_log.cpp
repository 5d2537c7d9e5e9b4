/*
 * Each method holds the mutex for its whole body, so a Write never meets a half-opened file.
 */
#include "winsched/vss_log.h"

bool TVssLog::Open(const QString& fileName) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_file.close();
  m_file.setFileName(fileName);
  // Asked before opening, because opening creates a missing file and a new log must not begin with
  // the separating line.
  const bool existed = m_file.exists();
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  if (existed && (m_file.write("\r\n") != 2 || !m_file.flush())) {
    m_file.close();
    return false;
  }
  return true;
}

void TVssLog::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_file.close();
}

bool TVssLog::IsOpen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_file.isOpen();
}

void TVssLog::Write(const QString& line) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_file.isOpen()) return;
  m_file.write(line.toUtf8() + "\r\n");
  m_file.flush();
}
