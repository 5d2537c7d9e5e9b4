/*
 * Remembers one path with its answer, so going back and forth between two paths asks the disk each
 * time.
 */
#include "platform/stall_answer.h"

bool TStallAnswer::MayStall(IFileSystem& disk, QStringView path) {
  // m_asked makes the first call ask even for an empty path, which would equal the initial m_path.
  if (!m_asked || path != m_path) {
    m_path = path.toString();
    m_mayStall = disk.MayStall(m_path);
    m_asked = true;
  }
  return m_mayStall;
}
