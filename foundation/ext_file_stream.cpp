/*
 * Implements a file stream that raises an exception only when opening fails; later calls return
 * codes or -1. Reads, writes and size changes go through the disk object, while seeking and asking
 * for position or size go straight to the system with the descriptor. A substitute disk must
 * therefore hand out real descriptors if those calls are to work.
 */
#include "foundation/ext_file_stream.h"

#include "foundation/path_utils.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "platform/win_error.h"

#include <QDir>

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

EExtFileStreamError::EExtFileStreamError(const QString& message, std::int32_t errorCode)
    : EStreamError(message), m_errorCode(errorCode) {}

EExtFileStreamError EExtFileStreamError::CreateResFmt(const char* resText, const TFormatArgs& args,
                                                      std::int32_t errorCode) {
  // The text is translated before the arguments are filled in, because the lookup needs the
  // unfilled text.
  return EExtFileStreamError(SafeFormat(Tr(resText), args), errorCode);
}

namespace {

TOpenMode OpenModeOf(std::uint16_t mode) {
  // This test has to come first: the low two bits of fmCreate are 0, so the switch would take it
  // for reading. The share bits lie outside the mask 3 and drop out.
  if ((mode & fmCreate) == fmCreate) return TOpenMode::kCreate;
  switch (mode & 3) {
    case fmOpenWrite: return TOpenMode::kWrite;
    case fmOpenReadWrite: return TOpenMode::kReadWrite;
    default: return TOpenMode::kRead;
  }
}

}  // namespace

TExtFileStream::TExtFileStream(const QString& fileName, std::uint16_t mode, IFileSystem& disk)
    : m_fileName(fileName), m_disk(disk) {
  // An empty name never reaches the disk; its code is made from ENOENT, seen as a folder or a file
  // problem depending on this flag.
  const bool create = (mode & fmCreate) == fmCreate;
  // Creating in a missing folder is "path not found", opening a missing file "file not found".
  const std::uint32_t code = fileName.isEmpty()
                                 ? WinErrorFromErrno(ENOENT, create ? TErrnoSite::kFolder
                                                                    : TErrnoSite::kFile)
                                 : m_disk.Open(fileName, OpenModeOf(mode), m_fd);
  if (code == 0) return;
  // The full path serves the message only; the file was opened by the name as given.
  const QString fullName = MakeAbsolutePath(QDir::currentPath(), fileName);
  throw EExtFileStreamError::CreateResFmt(
      create ? "Cannot create file \"%s\". %s" : "Cannot open file \"%s\". %s",
      {fullName, SystemErrorMessage(code)}, static_cast<std::int32_t>(code));
}

std::uint32_t TExtFileStream::Read(void* buffer, std::int64_t count, std::int64_t& readCount) {
  return m_disk.Read(m_fd.Get(), buffer, count, readCount);
}

std::uint32_t TExtFileStream::Write(const void* buffer, std::int64_t count, std::int64_t& written) {
  return m_disk.Write(m_fd.Get(), buffer, count, written);
}

std::int64_t TExtFileStream::Seek(std::int64_t offset, int origin) {
  return ::lseek(m_fd.Get(), offset, origin);
}

// Moving by 0 from the current place returns the position without changing it.
std::int64_t TExtFileStream::Position() const { return ::lseek(m_fd.Get(), 0, SEEK_CUR); }

std::int64_t TExtFileStream::Size() const {
  // Asking the descriptor leaves the position alone, which seeking to the end would not.
  struct stat st {};
  return ::fstat(m_fd.Get(), &st) == 0 ? st.st_size : -1;
}

std::uint32_t TExtFileStream::SetSize(std::int64_t size) { return m_disk.SetSize(m_fd.Get(), size); }
