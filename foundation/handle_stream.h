#pragma once
// The one file stream over a descriptor: a QIODevice without buffering of its own, so
// that compression, encryption and the copy loops work on files and memory alike,
// whose reads and writes can also report Windows error codes (platform/win_error.h)
// instead of raising, for workers and runs that turn a code into a file error of their
// own; and the exceptions that carry such a code.
//
// Linux has no share modes: the share bits of an open mode are accepted and have no
// effect (other processes may always open the file).
//
// The stream owns its descriptor and reaches the file through a disk
// (platform/file_system.h; the real one unless another is given, not owned, outliving
// the stream). A stream is used by one thread at a time; only Abort() may come from
// another. Copying is not allowed.
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <mutex>

#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "platform/file_system.h"

// Open modes (16 bits). fmCreate creates the file or truncates an existing one, for
// reading and writing; the other modes open an existing file.
inline constexpr std::uint16_t fmCreate = 0xFF00;
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareCompat = 0x0000;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;

// A failure of a file stream or a file copy; ErrorCode is the Windows error code of
// the failing call (2 for a missing file, 112 for a full disk).
class EExtFileStreamError : public EStreamError {
 public:
  EExtFileStreamError(const QString& message, std::int32_t errorCode);
  // The message is the translated resource text (UTF-8 msgid) filled with args.
  static EExtFileStreamError CreateResFmt(const char* resText, const TFormatArgs& args,
                                          std::int32_t errorCode);

  std::int32_t ErrorCode() const { return m_errorCode; }

 private:
  std::int32_t m_errorCode;
};

// The failure of CopyFileExt (foundation/file_copy.h); callers catch it by this class.
class ECopyError final : public EExtFileStreamError {
 public:
  using EExtFileStreamError::EExtFileStreamError;
};

class THandleStream : public QIODevice {
 public:
  // A stream with no file open yet.
  THandleStream();
  // Opens or creates fileName. On failure raises EExtFileStreamError with the Windows
  // code and "Cannot create file "%s". %s" (fmCreate) or "Cannot open file "%s". %s",
  // filled with the full path and the system's message for the code.
  THandleStream(const QString& fileName, std::uint16_t mode, IFileSystem& disk = RealFileSystem());
  // Takes over an open descriptor (for a file the caller created itself) under fileName.
  THandleStream(const QString& fileName, TFileDescriptor fd, OpenMode mode,
                IFileSystem& disk = RealFileSystem());
  ~THandleStream() override;
  THandleStream(const THandleStream&) = delete;
  THandleStream& operator=(const THandleStream&) = delete;

  // Opens the file for reading (others may read and write). 0 or the error code; the
  // message of a failure (as the opening constructor raises it) is in errorString().
  std::uint32_t OpenRead(const QString& fileName, IFileSystem& disk = RealFileSystem());
  // Creates fileName, a name directly in the folder held (platform/folder_handle.h), as
  // a new file for reading and writing: a file left under that name is removed first;
  // a link in its place is refused (1921) and left as it is. 0 or the error code, the
  // message (as fmCreate raises it) in errorString().
  std::uint32_t CreateIn(const TOpenFolder& folder, const QString& fileName,
                         IFileSystem& disk = RealFileSystem());
  // Takes over an open descriptor under fileName with the given mode; a file the stream
  // had open is closed first. A stream whose last file was let go by CloseFile() in
  // the same mode is not opened as a device once more: an owner that keeps one stream
  // object for file after file pays for the descriptor only.
  void Adopt(TFileDescriptor fd, const QString& fileName, OpenMode mode, IFileSystem& disk);
  // Lets go of the file as close() does, but leaves the device open for the next
  // Adopt() in the same mode; reads and writes fail until then. For an owner that
  // keeps the stream object for its next file.
  virtual void CloseFile();
  const QString& FileName() const { return m_fileName; }
  // The descriptor of the open file, -1 when none is open. It stays the stream's.
  int Handle() const { return m_fd.Get(); }
  // The error code of the last failed operation.
  std::uint32_t LastError() const { return m_lastError; }

  // Reads up to count bytes; fewer only at the end of the file. Returns 0 or the
  // Windows error code; readCount is what was delivered (0 at the end, -1 when the
  // first read failed).
  std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& readCount);
  // Writes count bytes. Returns 0 or the Windows error code (112 when the disk is
  // full); written is what reached the file (-1 when the first write failed).
  std::uint32_t Write(const void* buffer, std::int64_t count, std::int64_t& written);
  // Writes count bytes at the current position straight to the file; returns count.
  // Throws EWriteFileStreamError (foundation/stream_errors.h) with the system error code when
  // that fails (112 when the disk is full).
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
  // The file's size; 0 when none is open, -1 when it cannot be read.
  qint64 size() const override;
  void close() override;

 protected:
  void MarkUnsynced() { m_unsynced = true; }
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  // Opens fileName in the open mode; 0, or the code with the message in errorString().
  std::uint32_t Open(const QString& fileName, std::uint16_t mode, IFileSystem& disk);
  // Notes the failed opening of fileName with code; code.
  std::uint32_t Failed(const QString& fileName, bool create, std::uint32_t code);
  // Brings the device's position along after the descriptor's moved by count bytes.
  void Advance(qint64 count);

  TFileDescriptor m_fd;
  IFileSystem* m_disk;
  std::mutex m_fdMutex;  // closing against Abort(): never touch a reused descriptor
  QString m_fileName;
  std::uint32_t m_lastError = 0;
  bool m_unsynced = false;
};
