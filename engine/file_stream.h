#pragma once
// Files as streams for the copy engine: a TExtFileStream (foundation/ext_file_stream.h)
// seen as a QIODevice without buffering of its own, so that the compression and
// encryption streams and the copy loops can work on files and memory alike, and whose
// failures keep their system error codes.
//
// A stream is used by one thread at a time; only Abort() may come from another.
#include "engine/stream_error.h"
#include "foundation/ext_file_stream.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class THandleStream : public QIODevice {
 public:
  THandleStream();
  ~THandleStream() override;

  // Opens the file for reading (others may read and write) on disk (not owned,
  // outlives the stream). 0 or the error code; the message of a failure is in
  // errorString().
  std::uint32_t OpenRead(const QString& fileName, IFileSystem& disk = RealFileSystem());
  const QString& FileName() const { return m_fileName; }
  // The descriptor of the open file, -1 when none is open. It stays the stream's.
  int Handle() const { return m_file ? m_file->Handle() : -1; }
  // The error code of the last failed operation.
  std::uint32_t LastError() const { return m_lastError; }

  // Writes count bytes at the current position straight to the file; returns count.
  // Throws EWriteFileStreamError with the system error code when that fails (112
  // when the disk is full).
  qint64 Write(const char* buffer, qint64 count);

  // Copies up to count bytes from source's position to this stream's inside the
  // kernel; both positions advance. Returns the bytes copied, or -1 (LastError();
  // 50 when these two files cannot be copied this way, and nothing was copied).
  qint64 CopyFrom(THandleStream& source, qint64 count);

  // Cuts (or extends) the file to size bytes and moves the position there; 0 or the
  // error code.
  std::uint32_t SetSize(qint64 size);
  // Writes the data to the disk; 0 or the error code.
  std::uint32_t SyncData();
  // True when data were written since the file was opened or last written to the disk.
  bool Unsynced() const { return m_unsynced; }
  // Drops the file's cached pages, so that the next read comes from the disk.
  void DropCache();
  // From another thread: lets go of the file, so that a hanging read or write ends.
  void Abort();

  bool isSequential() const override { return false; }
  bool seek(qint64 pos) override;
  qint64 size() const override;
  void close() override;

 protected:
  void MarkUnsynced() { m_unsynced = true; }
  // Takes over an open file under fileName with the given mode.
  void Adopt(std::unique_ptr<TExtFileStream> file, const QString& fileName, OpenMode mode);
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  std::unique_ptr<TExtFileStream> m_file;
  std::mutex m_fileMutex;  // closing against Abort(): never touch a reused descriptor
  QString m_fileName;
  std::uint32_t m_lastError = 0;
  bool m_unsynced = false;
};

// The system error code of a stream that failed: its last error for a file, else 0.
std::uint32_t LastStreamError(const QIODevice& stream);

// Creation flags of a destination: sequential writing, and write-through (the data
// reach the disk before the file is closed).
inline constexpr std::uint32_t kWriteModeSequential = 0x08000000;
inline constexpr std::uint32_t kWriteModeWriteThrough = 0x80000000;

// A file created for writing. With overwrite an existing file is truncated, else the
// file must not exist. Throws EWriteFileStreamError with the error code when the file
// cannot be created (80 when it exists). With the write-through flag in writeMode the
// data are written to the disk before the file is closed. Linux has no share modes.
// The disk (not owned) outlives the stream.
class TWriteFileStream final : public THandleStream {
 public:
  TWriteFileStream(const QString& fileName, bool overwrite, std::uint32_t writeMode,
                   std::uint32_t shareMode = 0, IFileSystem& disk = RealFileSystem());
  // A new file with a name of its own beside target (FileName() tells it), for data
  // that are to be renamed to target.
  static std::unique_ptr<TWriteFileStream> CreateBeside(const QString& target,
                                                        std::uint32_t writeMode,
                                                        IFileSystem& disk = RealFileSystem());
  // A new file without a name in folder, for data that are to appear under the name
  // finalName (FileName() tells it) only once they are complete: the file vanishes if it
  // is closed before it is given a name (platform/file_system.h). Throws
  // EWriteFileStreamError with 50 when the folder's file system has no such files.
  static std::unique_ptr<TWriteFileStream> CreateUnnamed(const QString& folder,
                                                         const QString& finalName,
                                                         std::uint32_t writeMode,
                                                         IFileSystem& disk);
  ~TWriteFileStream() override;
  void close() override;

 private:
  TWriteFileStream(TFileDescriptor fd, const QString& fileName, std::uint32_t writeMode,
                   IFileSystem& disk);
  bool m_writeThrough;
};

// A zip archive file, read and written in place; created (or truncated) when create.
// Throws EExtFileStreamError when it cannot be opened.
class TZipStream final : public THandleStream {
 public:
  TZipStream(const QString& fileName, bool create);
};
