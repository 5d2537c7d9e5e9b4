/*
 * Joins a file descriptor to a QIODevice and keeps the two positions in step. Every opening ends
 * in Adopt(), which installs the descriptor and resets the state, or in Failed(), which records
 * the code and message. Data then moves either through the coded Read() and Write(), which return
 * the error, or through the device's own read and write, which reach readData() and writeData()
 * and leave the error in m_lastError. The descriptor is replaced and released under m_fdMutex,
 * because Abort() may come from another thread.
 */
#include "foundation/handle_stream.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "foundation/path_utils.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "platform/win_error.h"

EExtFileStreamError::EExtFileStreamError(const QString& message, std::int32_t errorCode)
    : EStreamError(message), m_errorCode(errorCode) {}

// Translates first and fills in afterwards, since the translation is looked up by the text with
// its placeholders.
EExtFileStreamError EExtFileStreamError::CreateResFmt(const char* resText, const TFormatArgs& args,
                                                      std::int32_t errorCode) {
  return EExtFileStreamError(SafeFormat(Tr(resText), args), errorCode);
}

namespace {

// fmCreate is tested with all its bits, then the low two bits choose the access. Share bits lie
// outside that mask: fmOpenRead | fmShareDenyNone is 0x40, and 0x40 & 3 is 0, which gives kRead.
TOpenMode OpenModeOf(std::uint16_t mode) {
  if ((mode & fmCreate) == fmCreate) return TOpenMode::kCreate;
  switch (mode & 3) {
    case fmOpenWrite:
      return TOpenMode::kWrite;
    case fmOpenReadWrite:
      return TOpenMode::kReadWrite;
    default:
      return TOpenMode::kRead;
  }
}

QIODevice::OpenMode DeviceModeOf(TOpenMode mode) {
  switch (mode) {
    case TOpenMode::kRead:
      return QIODevice::ReadOnly;
    case TOpenMode::kWrite:
    case TOpenMode::kCreateWrite:
    case TOpenMode::kCreateNew:
      return QIODevice::WriteOnly;
    case TOpenMode::kReadWrite:
    case TOpenMode::kCreate:
      break;
  }
  return QIODevice::ReadWrite;
}

}  // namespace

THandleStream::THandleStream() : m_disk(&RealFileSystem()) {}

THandleStream::THandleStream(const QString& fileName, std::uint16_t mode, IFileSystem& disk)
    : m_disk(&disk) {
  if (const std::uint32_t code = Open(fileName, mode, disk))
    throw EExtFileStreamError(errorString(), static_cast<std::int32_t>(code));
}

THandleStream::THandleStream(const QString& fileName, TFileDescriptor fd, OpenMode mode,
                             IFileSystem& disk)
    : m_disk(&disk) {
  Adopt(std::move(fd), fileName, mode, disk);
}

// Closes here because the base destructor can no longer reach this class's close().
THandleStream::~THandleStream() { THandleStream::close(); }

void THandleStream::Adopt(TFileDescriptor fd, const QString& fileName, OpenMode mode,
                          IFileSystem& disk) {
  {
    std::lock_guard lock(m_fdMutex);
    m_fd = std::move(fd);
  }
  m_disk = &disk;
  m_fileName = fileName;
  m_lastError = 0;
  m_unsynced = false;
  // Unbuffered keeps QIODevice from reading ahead, which would move the descriptor past pos(). The
  // device position restarts at 0 below without moving the descriptor, so fd is expected at its
  // start.
  const OpenMode deviceMode = mode | QIODevice::Unbuffered;
  if (openMode() != deviceMode) {
    QIODevice::open(deviceMode);
    return;
  }
  // Open in this mode already (CloseFile() kept it so): the device only needs its
  // position and its message back where a fresh opening puts them.
  QIODevice::seek(0);
  setErrorString(QString());
}

void THandleStream::CloseFile() {
  std::lock_guard lock(m_fdMutex);
  m_fd.Reset();
}

// Opens into a local descriptor, so a failure leaves a file that is already open in place. An
// empty name never reaches the disk.
std::uint32_t THandleStream::Open(const QString& fileName, std::uint16_t mode, IFileSystem& disk) {
  const bool create = (mode & fmCreate) == fmCreate;
  TFileDescriptor fd;
  // Creating in a missing folder is "path not found", opening a missing file "file not found".
  const std::uint32_t code =
      fileName.isEmpty()
          ? WinErrorFromErrno(ENOENT, create ? TErrnoSite::kFolder : TErrnoSite::kFile)
          : disk.Open(fileName, OpenModeOf(mode), fd);
  if (code == 0) {
    Adopt(std::move(fd), fileName, DeviceModeOf(OpenModeOf(mode)), disk);
    return 0;
  }
  return Failed(fileName, create, code);
}

std::uint32_t THandleStream::CreateIn(const TOpenFolder& folder, const QString& fileName,
                                      IFileSystem& disk) {
  TFileDescriptor fd;
  std::uint32_t code = disk.OpenInFolder(folder, fileName, TOpenMode::kCreate, fd);
  // A file, not a link (that is 1921): one left by an earlier run. Whatever comes in
  // its place meanwhile is refused by the second try, which creates only a new file.
  if (code == kErrorFileExists && disk.RemoveInFolder(folder, fileName) == 0)
    code = disk.OpenInFolder(folder, fileName, TOpenMode::kCreate, fd);
  if (code == 0) {
    Adopt(std::move(fd), fileName, QIODevice::ReadWrite, disk);
    return 0;
  }
  return Failed(fileName, true, code);
}

std::uint32_t THandleStream::Failed(const QString& fileName, bool create, std::uint32_t code) {
  m_fileName = fileName;
  m_lastError = code;
  // Relative names are completed so that the message shows which folder was meant.
  const QString fullName = MakeAbsolutePath(QDir::currentPath(), fileName);
  setErrorString(
      SafeFormat(Tr(create ? "Cannot create file \"%s\". %s" : "Cannot open file \"%s\". %s"),
                 {fullName, SystemErrorMessage(code)}));
  return code;
}

std::uint32_t THandleStream::OpenRead(const QString& fileName, IFileSystem& disk) {
  return Open(fileName, fmOpenRead | fmShareDenyNone, disk);
}

// Calls the base seek on purpose: the descriptor has moved already, and the override would move it
// again. Counts of 0 and -1 (end of file, failure) change nothing.
void THandleStream::Advance(qint64 count) {
  if (count > 0 && isOpen()) QIODevice::seek(pos() + count);
}

std::uint32_t THandleStream::Read(void* buffer, std::int64_t count, std::int64_t& readCount) {
  const std::uint32_t rc = m_disk->Read(m_fd.Get(), buffer, count, readCount);
  // Also after an error, because bytes delivered before it have moved the descriptor.
  Advance(readCount);
  return rc;
}

std::uint32_t THandleStream::Write(const void* buffer, std::int64_t count, std::int64_t& written) {
  // Set before the attempt, since a failing write may still have put some bytes into the file.
  m_unsynced = true;
  const std::uint32_t rc = m_disk->Write(m_fd.Get(), buffer, count, written);
  Advance(written);
  return rc;
}

qint64 THandleStream::Write(const char* buffer, qint64 count) {
  if (write(buffer, count) != count) throw EWriteFileStreamError(m_lastError);
  return count;
}

// Relies on both devices being unbuffered: the kernel copies between the descriptors' positions,
// which must equal pos() on either side.
qint64 THandleStream::CopyFrom(THandleStream& source, qint64 count) {
  if (!m_fd || !source.m_fd) return -1;
  m_unsynced = true;
  std::uint32_t error = 0;
  const qint64 copied = m_disk->CopyRange(source.m_fd.Get(), m_fd.Get(), count, error);
  if (copied < 0) {
    m_lastError = error;
    return -1;
  }
  // The file positions moved underneath: bring the devices' positions along.
  Advance(copied);
  source.Advance(copied);
  return copied;
}

std::uint32_t THandleStream::SetSize(qint64 size) {
  if (!m_fd) return m_lastError = kErrorInvalidHandle;
  m_unsynced = true;
  if (const std::uint32_t rc = m_disk->SetSize(m_fd.Get(), size)) return m_lastError = rc;
  // Changing the size does not move the position. After a cut from 100 bytes to 10, the next write
  // would otherwise land at 100 and leave a gap.
  return seek(size) ? 0 : m_lastError = kErrorInvalidHandle;
}

std::uint32_t THandleStream::SyncData() {
  if (!m_fd) return 0;
  const std::uint32_t rc = m_disk->SyncData(m_fd.Get());
  if (rc == 0) m_unsynced = false;
  return rc;
}

void THandleStream::DropCache() {
  if (m_fd) DropFileCache(m_fd.Get());
}

// Leaves m_fd owned, to be closed later by the stream's own thread. Reads and writes do not take
// the mutex; a hanging one would otherwise block this call too.
void THandleStream::Abort() {
  std::lock_guard lock(m_fdMutex);
  if (m_fd) AbortFileDescriptor(m_fd.Get());
}

// Moves the descriptor first, so that a refusal, as on a pipe, leaves pos() unchanged.
bool THandleStream::seek(qint64 pos) {
  if (!m_fd || ::lseek(m_fd.Get(), pos, SEEK_SET) != pos) return false;
  return QIODevice::seek(pos);
}

qint64 THandleStream::size() const {
  if (!m_fd) return 0;
  struct stat st {};
  return ::fstat(m_fd.Get(), &st) == 0 ? st.st_size : -1;
}

void THandleStream::close() {
  // The device closes first, while the descriptor is still valid for anyone connected to
  // aboutToClose(). The test lets close() run again without effect.
  if (isOpen()) QIODevice::close();
  std::lock_guard lock(m_fdMutex);
  m_fd.Reset();
}

// If 300 of 512 bytes arrive before an error, returns 300 and keeps the code in m_lastError; -1 is
// for an error with nothing delivered. No Advance() here, as QIODevice moves its position by the
// result itself.
qint64 THandleStream::readData(char* data, qint64 maxSize) {
  std::int64_t got = 0;
  if (const std::uint32_t rc = m_disk->Read(m_fd.Get(), data, maxSize, got)) {
    m_lastError = rc;
    if (got <= 0) return -1;
  }
  return got;
}

// A partial write returns its short count, which makes the throwing Write() raise the code noted
// here.
qint64 THandleStream::writeData(const char* data, qint64 maxSize) {
  m_unsynced = true;
  std::int64_t written = 0;
  if (const std::uint32_t rc = m_disk->Write(m_fd.Get(), data, maxSize, written)) {
    m_lastError = rc;
    if (written <= 0) return -1;
  }
  return written;
}
