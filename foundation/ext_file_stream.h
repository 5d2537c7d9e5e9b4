#pragma once
// A file stream whose reads and writes report Windows error codes
// (platform/win_error.h) instead of raising, for worker threads and runs that turn a
// code into a file error of their own; and the exceptions that carry such a code.
//
// Linux has no share modes: the share bits of an open mode are accepted and have no
// effect (other processes may always open the file).
//
// The stream owns its descriptor and reaches the file through a disk
// (platform/file_system.h; the real one unless another is given, not owned). A stream
// belongs to one thread at a time; copying is not allowed.
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "platform/file_system.h"

#include <QString>

#include <cstdint>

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

class TExtFileStream final {
 public:
  // Opens or creates fileName. On failure raises EExtFileStreamError with the Windows
  // code and "Cannot create file "%s". %s" (fmCreate) or "Cannot open file "%s". %s",
  // filled with the full path and the system's message for the code.
  TExtFileStream(const QString& fileName, std::uint16_t mode, IFileSystem& disk = RealFileSystem());
  // Takes over an open descriptor (for a file the caller created itself).
  TExtFileStream(const QString& fileName, TFileDescriptor fd, IFileSystem& disk = RealFileSystem())
      : m_fileName(fileName), m_fd(std::move(fd)), m_disk(disk) {}
  // Closes the file.
  ~TExtFileStream() = default;
  TExtFileStream(const TExtFileStream&) = delete;
  TExtFileStream& operator=(const TExtFileStream&) = delete;

  const QString& FileName() const { return m_fileName; }
  int Handle() const { return m_fd.Get(); }
  IFileSystem& Disk() const { return m_disk; }

  // Reads up to count bytes; fewer only at the end of the file. Returns 0 or the
  // Windows error code; readCount is what was delivered (0 at the end, -1 when the
  // first read failed).
  std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& readCount);
  // Writes count bytes. Returns 0 or the Windows error code (112 when the disk is
  // full); written is what reached the file (-1 when the first write failed).
  std::uint32_t Write(const void* buffer, std::int64_t count, std::int64_t& written);

  // Moves the position (origin SEEK_SET, SEEK_CUR or SEEK_END); the new position, or
  // -1 on failure.
  std::int64_t Seek(std::int64_t offset, int origin);
  std::int64_t Position() const;
  // The file's size; -1 when it cannot be read.
  std::int64_t Size() const;
  // Cuts or extends the file. 0 or the Windows error code.
  std::uint32_t SetSize(std::int64_t size);

 private:
  QString m_fileName;
  TFileDescriptor m_fd;
  IFileSystem& m_disk;
};
