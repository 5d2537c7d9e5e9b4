#pragma once
// Copies a stretch of one stream into another on a worker thread (the zip code moves
// parts of one archive into another with it). Neither stream is owned; both must
// outlive the worker and are used only by it while it runs. It can be paused but has
// no cancel; the result code is 0, or 0x1000 or-ed with 4 (read failed), 5 (write
// failed) or 7 (short write).
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

#include "engine/worker_thread.h"

class TCopyStreamThread final : public TWorkerThread {
  Q_OBJECT

 public:
  // Copies length bytes from the current position of source to dest, reporting
  // acCopy with the bytes done and speedLimit.
  TCopyStreamThread(QIODevice& source, QIODevice& dest, qint64 length, bool speedLimit,
                    std::uint32_t bufSize, QThread::Priority priority = QThread::NormalPriority);
  ~TCopyStreamThread() override;

  std::uint32_t ErrorCode() const { return m_error; }
  const QString& SysErrorMsg() const { return m_sysErrMsg; }

 private:
  void Run() override;
  std::uint32_t Copy();

  QIODevice& m_source;
  QIODevice& m_dest;
  qint64 m_length;
  qint64 m_total = 0;
  bool m_speedLimit;
  QByteArray m_buffer;
  std::uint32_t m_error = 0;
  QString m_sysErrMsg;
};
