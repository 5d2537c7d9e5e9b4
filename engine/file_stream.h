#pragma once
// The destinations of the copy engine over the file stream of foundation/
// handle_stream.h: new files written for a copy, and zip archives read and written in
// place; and the error code behind a failed stream.
//
// A stream is used by one thread at a time; only Abort() may come from another.
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/handle_stream.h"
#include "foundation/stream_errors.h"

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
  // The same for target directly in a folder held open (IFileSystem::CreateBesideInFolder).
  static std::unique_ptr<TWriteFileStream> CreateBesideIn(const TOpenFolder& folder,
                                                          const QString& target,
                                                          std::uint32_t writeMode,
                                                          IFileSystem& disk);
  // A new file without a name in folder, for data that are to appear under the name
  // finalName (FileName() tells it) only once they are complete: the file vanishes if it
  // is closed before it is given a name (platform/file_system.h). Throws
  // EWriteFileStreamError with 50 when the folder's file system has no such files.
  static std::unique_ptr<TWriteFileStream> CreateUnnamed(const QString& folder,
                                                         const QString& finalName,
                                                         std::uint32_t writeMode,
                                                         IFileSystem& disk);
  // The same in a folder held open (platform/file_system.h).
  static std::unique_ptr<TWriteFileStream> CreateUnnamed(const TOpenFolder& folder,
                                                         const QString& finalName,
                                                         std::uint32_t writeMode,
                                                         IFileSystem& disk);
  // A new file fileName (which must not exist: 80 when it does, 1921 when a link has
  // its name) directly in a folder held open (IFileSystem::OpenInFolder).
  static std::unique_ptr<TWriteFileStream> CreateNewIn(const TOpenFolder& folder,
                                                       const QString& fileName,
                                                       std::uint32_t writeMode, IFileSystem& disk);
  // A stream with no file yet, for AdoptCreated().
  TWriteFileStream() = default;
  ~TWriteFileStream() override;
  // Takes over fd, a file just created (or cut) for fileName, for writing as writeMode
  // says; a file the stream had open is closed first (THandleStream::Adopt).
  void AdoptCreated(TFileDescriptor fd, const QString& fileName, std::uint32_t writeMode,
                    IFileSystem& disk);
  void close() override;
  void CloseFile() override;

 private:
  TWriteFileStream(TFileDescriptor fd, const QString& fileName, std::uint32_t writeMode,
                   IFileSystem& disk);
  bool m_writeThrough = false;
};

// A zip archive file, read and written in place; created (or truncated) when create.
// Throws EExtFileStreamError when it cannot be opened. disk must outlive the stream.
class TZipStream final : public THandleStream {
 public:
  TZipStream(const QString& fileName, bool create, IFileSystem& disk = RealFileSystem());
  // A new archive file fileName directly in the folder held (THandleStream::CreateIn).
  TZipStream(const TOpenFolder& folder, const QString& fileName,
             IFileSystem& disk = RealFileSystem());
};
