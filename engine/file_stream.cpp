/*
 * Creates files through IFileSystem and hands their descriptors to THandleStream, turning error
 * codes into exceptions. The ways to make a TWriteFileStream differ in how the file comes into
 * being, but they meet in AdoptCreated(), which notes the write-through flag and marks the file as
 * changed. Closing through close() or CloseFile() then syncs first if the flag is set and changes
 * are pending.
 */
#include "engine/file_stream.h"

#include "foundation/path_utils.h"
#include "platform/file_descriptor.h"
#include "platform/win_error.h"

namespace {

// Opens the file before the stream's own constructor runs, so a failure throws with no half-built
// stream to undo.
TFileDescriptor CreatedFile(const QString& fileName, bool overwrite, IFileSystem& disk) {
  TFileDescriptor fd;
  const TOpenMode mode = overwrite ? TOpenMode::kCreateWrite : TOpenMode::kCreateNew;
  if (const std::uint32_t rc = disk.Open(fileName, mode, fd)) throw EWriteFileStreamError(rc);
  return fd;
}

}  // namespace

TWriteFileStream::TWriteFileStream(const QString& fileName, bool overwrite, std::uint32_t writeMode,
                                   std::uint32_t, IFileSystem& disk)
    : TWriteFileStream(CreatedFile(fileName, overwrite, disk), fileName, writeMode, disk) {}

TWriteFileStream::TWriteFileStream(TFileDescriptor fd, const QString& fileName,
                                   std::uint32_t writeMode, IFileSystem& disk) {
  AdoptCreated(std::move(fd), fileName, writeMode, disk);
}

void TWriteFileStream::AdoptCreated(TFileDescriptor fd, const QString& fileName,
                                    std::uint32_t writeMode, IFileSystem& disk) {
  // The file left open goes as close() lets it go: written through first where asked.
  if (Handle() >= 0) CloseFile();
  // Set only after the old file is closed, because that file's own flag decided whether it was
  // synced.
  m_writeThrough = (writeMode & kWriteModeWriteThrough) != 0;
  Adopt(std::move(fd), fileName, QIODevice::WriteOnly, disk);
  // With write-through set, a file that never receives a byte is thus synced on closing as well.
  MarkUnsynced();  // created or cut: a change of its own
}

std::unique_ptr<TWriteFileStream> TWriteFileStream::CreateBeside(const QString& target,
                                                                 std::uint32_t writeMode,
                                                                 IFileSystem& disk) {
  // The folder goes by its path alone here; the second member of TOpenFolder stays empty.
  return CreateBesideIn(TOpenFolder{GetParentDir(target), {}}, target, writeMode, disk);
}

std::unique_ptr<TWriteFileStream> TWriteFileStream::CreateBesideIn(const TOpenFolder& folder,
                                                                   const QString& target,
                                                                   std::uint32_t writeMode,
                                                                   IFileSystem& disk) {
  TFileDescriptor fd;
  QString name;
  // name receives the name made up for the new file, and the stream goes by it, not by target.
  if (const std::uint32_t rc = disk.CreateBesideInFolder(folder, target, fd, name))
    throw EWriteFileStreamError(rc);
  // Plain new, since make_unique cannot reach the private constructor.
  return std::unique_ptr<TWriteFileStream>(
      new TWriteFileStream(std::move(fd), name, writeMode, disk));
}

std::unique_ptr<TWriteFileStream> TWriteFileStream::CreateUnnamed(const QString& folder,
                                                                  const QString& finalName,
                                                                  std::uint32_t writeMode,
                                                                  IFileSystem& disk) {
  return CreateUnnamed(TOpenFolder{folder, {}}, finalName, writeMode, disk);
}

std::unique_ptr<TWriteFileStream> TWriteFileStream::CreateUnnamed(const TOpenFolder& folder,
                                                                  const QString& finalName,
                                                                  std::uint32_t writeMode,
                                                                  IFileSystem& disk) {
  TFileDescriptor fd;
  if (const std::uint32_t rc = disk.CreateUnnamedInFolder(folder, fd))
    throw EWriteFileStreamError(rc);
  // The stream goes by finalName although the file has no name yet.
  return std::unique_ptr<TWriteFileStream>(
      new TWriteFileStream(std::move(fd), finalName, writeMode, disk));
}

std::unique_ptr<TWriteFileStream> TWriteFileStream::CreateNewIn(const TOpenFolder& folder,
                                                                const QString& fileName,
                                                                std::uint32_t writeMode,
                                                                IFileSystem& disk) {
  TFileDescriptor fd;
  // kCreateNew makes an existing file an error, so its contents are not cut.
  if (const std::uint32_t rc = disk.OpenInFolder(folder, fileName, TOpenMode::kCreateNew, fd))
    throw EWriteFileStreamError(rc);
  return std::unique_ptr<TWriteFileStream>(
      new TWriteFileStream(std::move(fd), fileName, writeMode, disk));
}

// The sync has to happen here: once the base destructor runs, m_writeThrough and this class's
// overrides are gone.
TWriteFileStream::~TWriteFileStream() { TWriteFileStream::close(); }

void TWriteFileStream::close() {
  // Before the base class closes, because a sync needs the descriptor still open.
  if (m_writeThrough && Unsynced()) SyncData();
  THandleStream::close();
}

// Follows the same rule as close(), as a file can be let go this way too, for example by
// AdoptCreated().
void TWriteFileStream::CloseFile() {
  if (m_writeThrough && Unsynced()) SyncData();
  THandleStream::CloseFile();
}

TZipStream::TZipStream(const QString& fileName, bool create, IFileSystem& disk)
    : THandleStream(fileName, create ? fmCreate : fmOpenReadWrite, disk) {}

TZipStream::TZipStream(const TOpenFolder& folder, const QString& fileName, IFileSystem& disk) {
  // CreateIn() returns a code instead of throwing; the constructor turns it into the exception and
  // adds the stream's own error text.
  if (const std::uint32_t code = CreateIn(folder, fileName, disk))
    throw EExtFileStreamError(errorString(), static_cast<std::int32_t>(code));
}

std::uint32_t LastStreamError(const QIODevice& stream) {
  // For a stream that is not a THandleStream the cast gives null, so a result of 0 does not prove
  // that the stream is without error.
  if (auto* file = dynamic_cast<const THandleStream*>(&stream)) return file->LastError();
  return 0;
}
