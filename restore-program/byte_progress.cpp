#include "restore-program/byte_progress.h"

#include <algorithm>

void TByteProgress::Start(qint64 total) {
  *this = TByteProgress();
  m_total = std::max<qint64>(0, total);
}

void TByteProgress::BeginFile(qint64 bytes) {
  EndFile();
  m_file = std::max<qint64>(0, bytes);
}

void TByteProgress::Report(qint64 count) {
  if (count < 0) {
    m_step = count == -1 ? -1 : -count;
    return;
  }
  // A later step (the unpacking after the decryption) starts at its own 0: the file's
  // share stays where the step before left it until this one passes it.
  if (m_step > 0) m_share = std::max(m_share, std::min(1.0, double(count) / double(m_step)));
}

void TByteProgress::EndFile() {
  m_done += m_file;
  m_file = 0;
  m_step = -1;
  m_share = 0;
}

int TByteProgress::Percent() const {
  if (m_total <= 0) return 0;
  const double done = double(m_done) + double(m_file) * m_share;
  // A file that grew since the run counted it does not push the bar past its end.
  return static_cast<int>(std::min(100.0, 100.0 * done / double(m_total)));
}
