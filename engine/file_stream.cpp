#include "engine/file_stream.h"

#include "platform/file_descriptor.h"
#include "platform/win_error.h"

#include <cstdio>

THandleStream::THandleStream() = default;

THandleStream::~THandleStream() { THandleStream::close(); }

void THandleStream::Adopt(std::unique_ptr<TExtFileStream> file, const QString& fileName,
                          OpenMode mode) {
  {
    std::lock_guard lock(m_fileMutex);
    m_file = std::move(file);
  }
  m_fileName = fileName;
  m_lastError = 0;
  m_unsynced = false;
  QIODevice::open(mode | QIODevice::Unbuffered);
}

std::uint32_t THandleStream::OpenRead(const QString& fileName, IFileSystem& disk) {
  try {
    Adopt(std::make_unique<TExtFileStream>(fileName, fmOpenRead | fmShareDenyNone, disk), fileName,
          QIODevice::ReadOnly);
    return 0;
  } catch (const EExtFileStreamError& e) {
    m_fileName = fileName;
    m_lastError = static_cast<std::uint32_t>(e.ErrorCode());
    setErrorString(e.Message());
    return m_lastError;
  }
}

qint64 THandleStream::Write(const char* buffer, qint64 count) {
  if (write(buffer, count) != count) throw EWriteFileStreamError(m_lastError);
  return count;
}

qint64 THandleStream::CopyFrom(THandleStream& source, qint64 count) {
  if (!m_file || !source.m_file) return -1;
  m_unsynced = true;
  std::uint32_t error = 0;
  const qint64 copied =
      m_file->Disk().CopyRange(source.m_file->Handle(), m_file->Handle(), count, error);
  if (copied < 0) {
    m_lastError = error;
    return -1;
  }
  // The file positions moved underneath: bring the devices' positions along.
  QIODevice::seek(pos() + copied);
  source.QIODevice::seek(source.pos() + copied);
  return copied;
}

std::uint32_t THandleStream::SetSize(qint64 size) {
  if (!m_file) return m_lastError = kErrorInvalidHandle;
  m_unsynced = true;
  if (const std::uint32_t rc = m_file->SetSize(size)) return m_lastError = rc;
  return seek(size) ? 0 : m_lastError = kErrorInvalidHandle;
}

std::uint32_t THandleStream::SyncData() {
  if (!m_file) return 0;
  const std::uint32_t rc = m_file->Disk().SyncData(m_file->Handle());
  if (rc == 0) m_unsynced = false;
  return rc;
}

void THandleStream::DropCache() {
  if (m_file) DropFileCache(m_file->Handle());
}

void THandleStream::Abort() {
  std::lock_guard lock(m_fileMutex);
  if (m_file) AbortFileDescriptor(m_file->Handle());
}

bool THandleStream::seek(qint64 pos) {
  if (!m_file || m_file->Seek(pos, SEEK_SET) != pos) return false;
  return QIODevice::seek(pos);
}

qint64 THandleStream::size() const { return m_file ? m_file->Size() : 0; }

void THandleStream::close() {
  if (isOpen()) QIODevice::close();
  std::lock_guard lock(m_fileMutex);
  m_file.reset();
}

qint64 THandleStream::readData(char* data, qint64 maxSize) {
  std::int64_t got = 0;
  if (const std::uint32_t rc = m_file->Read(data, maxSize, got)) {
    m_lastError = rc;
    if (got <= 0) return -1;
  }
  return got;
}

qint64 THandleStream::writeData(const char* data, qint64 maxSize) {
  m_unsynced = true;
  std::int64_t written = 0;
  if (const std::uint32_t rc = m_file->Write(data, maxSize, written)) {
    m_lastError = rc;
    if (written <= 0) return -1;
  }
  return written;
}

namespace {

TFileDescriptor CreatedFile(const QString& fileName, bool overwrite, IFileSystem& disk) {
  TFileDescriptor fd;
  const TOpenMode mode = overwrite ? TOpenMode::kCreateWrite : TOpenMode::kCreateNew;
  if (const std::uint32_t rc = disk.Open(fileName, mode, fd)) throw EWriteFileStreamError(rc);
  return fd;
}

}  // namespace

TWriteFileStream::TWriteFileStream(const QString& fileName, bool overwrite,
                                   std::uint32_t writeMode, std::uint32_t, IFileSystem& disk)
    : TWriteFileStream(CreatedFile(fileName, overwrite, disk), fileName, writeMode, disk) {}

TWriteFileStream::TWriteFileStream(TFileDescriptor fd, const QString& fileName,
                                   std::uint32_t writeMode, IFileSystem& disk)
    : m_writeThrough((writeMode & kWriteModeWriteThrough) != 0) {
  Adopt(std::make_unique<TExtFileStream>(fileName, std::move(fd), disk), fileName,
        QIODevice::WriteOnly);
  MarkUnsynced();  // created or cut: a change of its own
}

std::unique_ptr<TWriteFileStream> TWriteFileStream::CreateBeside(const QString& target,
                                                                 std::uint32_t writeMode,
                                                                 IFileSystem& disk) {
  TFileDescriptor fd;
  QString name;
  if (const std::uint32_t rc = disk.CreateBeside(target, fd, name)) throw EWriteFileStreamError(rc);
  return std::unique_ptr<TWriteFileStream>(new TWriteFileStream(std::move(fd), name, writeMode, disk));
}

std::unique_ptr<TWriteFileStream> TWriteFileStream::CreateUnnamed(const QString& folder,
                                                                  const QString& finalName,
                                                                  std::uint32_t writeMode,
                                                                  IFileSystem& disk) {
  TFileDescriptor fd;
  if (const std::uint32_t rc = disk.CreateUnnamedIn(folder, fd)) throw EWriteFileStreamError(rc);
  return std::unique_ptr<TWriteFileStream>(
      new TWriteFileStream(std::move(fd), finalName, writeMode, disk));
}

TWriteFileStream::~TWriteFileStream() { TWriteFileStream::close(); }

void TWriteFileStream::close() {
  if (m_writeThrough && Unsynced()) SyncData();
  THandleStream::close();
}

TZipStream::TZipStream(const QString& fileName, bool create) {
  Adopt(std::make_unique<TExtFileStream>(fileName, create ? fmCreate : fmOpenReadWrite), fileName,
        QIODevice::ReadWrite);
}

std::uint32_t LastStreamError(const QIODevice& stream) {
  if (auto* file = dynamic_cast<const THandleStream*>(&stream)) return file->LastError();
  return 0;
}
