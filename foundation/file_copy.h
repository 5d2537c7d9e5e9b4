#pragma once
// Copies of files: contents (with write time and attributes); permissions and
// extended attributes come from platform/file_properties.h. Paths are used unchanged.
//
// A copy never writes into an existing destination: it writes a temporary file in the
// destination's folder and renames it over the old name only when all data arrived,
// so that a failed copy leaves the old file as it was and no partial file behind. A
// destination that is a symbolic link is replaced, never written through. "The same
// file" means the same device and inode. Thread-safe.
#include <QString>
#include <cstdint>

#include "platform/file_properties.h"

class IFileSystem;

// Copies contents, write time and attributes (the source's when attributes is
// negative) in chunks of bufferSize bytes, reading, writing and naming through disk. Raises
// ECopyError (foundation/handle_stream.h) with the Windows code on failure:
//   "File not found: "%s""                   missing source or empty destination, 2
//   "Error opening "%s""                     the source cannot be opened
//   "Error creating "%s""                    the destination cannot be created or put in place
//   "Error reading from "%s"" / "Error writing to "%s""   (112 for a full disk)
//   "Error setting timestamps of "%s"" / "Error setting attributes of "%s""
// The last two come after the copy is in place, which then stays. Copying a file onto
// itself does nothing. A write time more than a day ahead is replaced by now.
void CopyFileExt(IFileSystem& disk, const QString& source, const QString& dest,
                 std::int32_t attributes, std::int32_t bufferSize);

// Copies the contents only; 0 or the Windows error code. A file onto itself gives 0.
std::uint32_t CopyFileData(const QString& source, const QString& dest, std::int32_t chunkSize);

// Creates or truncates the file and writes the UTF-8 byte-order mark EF BB BF.
// 0 or the Windows error code of the creation; a failed write raises EWriteError.
std::uint32_t CreateUtf8File(const QString& fileName);
