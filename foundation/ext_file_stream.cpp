#include "foundation/ext_file_stream.h"

#include "foundation/path_utils.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

#include <QDir>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EExtFileStreamError::EExtFileStreamError(const QString& message, std::int32_t errorCode)
    : EStreamError(message), m_errorCode(errorCode) {}

EExtFileStreamError EExtFileStreamError::CreateResFmt(const char* resText, const TFormatArgs& args,
                                                      std::int32_t errorCode) {
  return EExtFileStreamError(SafeFormat(Tr(resText), args), errorCode);
}

TExtFileStream::TExtFileStream(const QString& fileName, std::uint16_t mode) : m_fileName(fileName) {
  const bool create = (mode & fmCreate) == fmCreate;
  int flags = O_CLOEXEC;
  if (create) {
    flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (mode & 3) {
      case fmOpenWrite: flags |= O_WRONLY; break;
      case fmOpenReadWrite: flags |= O_RDWR; break;
      default: flags |= O_RDONLY; break;
    }
  }
  m_fd = fileName.isEmpty() ? (errno = ENOENT, -1)
                            : ::open(EncodeFileName(fileName).constData(), flags, 0666);
  if (m_fd >= 0) return;
  // Creating in a missing folder is "path not found", opening a missing file "file not found".
  const std::uint32_t code = LastWinError(create ? TErrnoSite::kFolder : TErrnoSite::kFile);
  const QString fullName = MakeAbsolutePath(QDir::currentPath(), fileName);
  throw EExtFileStreamError::CreateResFmt(
      create ? "Cannot create file \"%s\". %s" : "Cannot open file \"%s\". %s",
      {fullName, SystemErrorMessage(code)}, static_cast<std::int32_t>(code));
}

TExtFileStream::~TExtFileStream() {
  if (m_fd >= 0) ::close(m_fd);
}

std::uint32_t TExtFileStream::Read(void* buffer, std::int64_t count, std::int64_t& readCount) {
  auto* p = static_cast<char*>(buffer);
  readCount = 0;
  while (readCount < count) {
    const ssize_t n = ::read(m_fd, p + readCount, static_cast<size_t>(count - readCount));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::uint32_t code = LastWinError();
      if (readCount == 0) readCount = -1;
      return code;
    }
    readCount += n;
  }
  return kErrorSuccess;
}

std::uint32_t TExtFileStream::Write(const void* buffer, std::int64_t count, std::int64_t& written) {
  const auto* p = static_cast<const char*>(buffer);
  written = 0;
  while (written < count) {
    const ssize_t n = ::write(m_fd, p + written, static_cast<size_t>(count - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::uint32_t code = n == 0 ? kErrorDiskFull : LastWinError();
      if (written == 0) written = -1;
      return code;
    }
    written += n;
  }
  return kErrorSuccess;
}

std::int64_t TExtFileStream::Seek(std::int64_t offset, int origin) {
  return ::lseek(m_fd, offset, origin);
}

std::int64_t TExtFileStream::Position() const { return ::lseek(m_fd, 0, SEEK_CUR); }

std::int64_t TExtFileStream::Size() const {
  struct stat st {};
  return ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
}

std::uint32_t TExtFileStream::SetSize(std::int64_t size) {
  return ::ftruncate(m_fd, size) == 0 ? kErrorSuccess : LastWinError();
}
