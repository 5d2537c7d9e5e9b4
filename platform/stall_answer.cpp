#include "platform/stall_answer.h"

bool TStallAnswer::MayStall(IFileSystem& disk, const QString& path) {
  if (!m_asked || path != m_path) {
    m_mayStall = disk.MayStall(path);
    m_path = path;
    m_asked = true;
  }
  return m_mayStall;
}
