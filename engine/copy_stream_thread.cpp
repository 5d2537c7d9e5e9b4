/*
 * Moves a fixed number of bytes through one buffer: each round reads, reports progress, then
 * writes, and the first failure ends the loop. The result is stored before the worker is marked
 * done.
 */
#include "engine/copy_stream_thread.h"

#include <algorithm>

#include "foundation/file_error.h"
#include "foundation/stream_errors.h"
#include "platform/win_error.h"

namespace {
constexpr std::uint32_t kStreamReadFailed = kFeRead;
constexpr std::uint32_t kStreamWriteFailed = kFeWrite;
constexpr std::uint32_t kStreamLowDiskSpace = kFeLowDiskSpace;
}  // namespace

// A bufSize of 0 becomes 1: with an empty buffer Copy() would ask for 0 bytes forever.
TCopyStreamThread::TCopyStreamThread(QIODevice& source, QIODevice& dest, qint64 length,
                                     bool speedLimit, std::uint32_t bufSize,
                                     QThread::Priority priority)
    : TWorkerThread(priority),
      m_source(source),
      m_dest(dest),
      m_length(length),
      m_speedLimit(speedLimit),
      m_buffer(static_cast<qsizetype>(std::max<std::uint32_t>(bufSize, 1)), Qt::Uninitialized) {}

// Stopped here, while the members Run() uses still exist.
TCopyStreamThread::~TCopyStreamThread() { StopThread(); }

void TCopyStreamThread::Run() {
  const std::uint32_t code = Copy();
  WaitIfPaused();
  if (code != 0) m_error = code | kFeCopy;
  MarkDone();
}

std::uint32_t TCopyStreamThread::Copy() {
  qint64 left = m_length;
  while (left > 0) {
    // For length 10 and a 4-byte buffer the rounds take 4, 4 and 2.
    const qint64 n = std::min<qint64>(m_buffer.size(), left);
    WaitIfPaused();
    const qint64 got = m_source.read(m_buffer.data(), n);
    // A short read fails too, and its bytes are not written.
    if (got != n) {
      m_sysErrMsg = got < 0 ? m_source.errorString() : SysErrorText(LastWinError());
      return kStreamReadFailed;
    }
    m_total += got;
    DoProgress(TFileAction::acCopy, m_speedLimit, m_total);
    const qint64 written = m_dest.write(m_buffer.constData(), got);
    if (written < 0) {
      m_sysErrMsg = m_dest.errorString();
      return kStreamWriteFailed;
    }
    // Here the message stays empty; only the code tells.
    if (written < got) return kStreamLowDiskSpace;
    left -= got;
  }
  return 0;
}
