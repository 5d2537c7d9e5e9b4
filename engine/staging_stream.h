#pragma once
// Intermediate data of a format step (deflated data before they are encrypted,
// decrypted data before they are inflated, a restored copy to compare): held in
// memory up to a limit, else in a file of a fixed name in the worker's temporary
// folder, which is created anew and removed when the stream is freed.
// Used by the worker's thread only.
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>

// The memory limits of the format steps.
inline constexpr qint64 kStageInMemory = 52428800;        // 50 MiB of source data
inline constexpr qint64 kStageDecryptInMemory = 1048576;  // 1 MiB of encrypted data

class TStagingStream final {
 public:
  TStagingStream() = default;
  ~TStagingStream();
  TStagingStream(const TStagingStream&) = delete;
  TStagingStream& operator=(const TStagingStream&) = delete;

  // Memory when size is at most limit, else the file tempDir + fileName. 0, or 257
  // ("Could not create file") with the failure's text in message.
  std::uint32_t Open(qint64 size, qint64 limit, const QString& tempDir, const QString& fileName,
                     QString& message);
  QIODevice& Stream() { return *m_stream; }

 private:
  std::unique_ptr<QIODevice> m_stream;
  QString m_fileName;  // the file in use, empty for memory
};
