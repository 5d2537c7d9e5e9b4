#pragma once
// Descriptor-level file operations of the copy engine, beside the file streams of
// foundation/ext_file_stream.h: creating a destination, writing its data to the disk,
// reading it back from the disk, letting go of a hanging file, and putting a finished
// copy in place. Errors are Windows error codes (platform/win_error.h). Thread-safe.
#include <QString>

#include <cstdint>

// Creates path for writing only; with exclusive it must not exist yet (80 when it
// does), else an existing file is truncated. New files get 0666 less the umask.
// Returns 0 and the descriptor in fd, or the error code.
std::uint32_t CreateFileDescriptor(const QString& path, bool exclusive, int& fd);

// Creates a new, empty file with a name of its own in folder, for data that are to
// replace another file there. Returns 0 with the descriptor and the name, or the code.
std::uint32_t CreateTempFileIn(const QString& folder, int& fd, QString& name);

// Creates a file without a name in folder (it vanishes when its last descriptor closes,
// unless LinkOpenFile gives it one), so that a failed copy leaves nothing behind.
// Returns 0 with the descriptor, kErrorNotSupported (50) when the folder's file
// system (or a missing /proc) cannot do this, or the creation's error code.
std::uint32_t CreateUnnamedFileIn(const QString& folder, int& fd);
// Gives the file of CreateUnnamedFileIn the name path, which must not exist: 80 when
// it does. 0 or the error code.
std::uint32_t LinkOpenFile(int fd, const QString& path);
// Puts the file of CreateUnnamedFileIn in place of the existing path in one step: it
// is given a name of its own beside path and renamed over it. Nothing of it is left
// under another name on failure. 0 or the error code.
std::uint32_t LinkOpenFileReplacing(int fd, const QString& path);

// Writes the file's data to the disk. 0 or the error code.
std::uint32_t SyncFileData(int fd);
// Drops the file's pages from the page cache, so that the next read comes from the
// disk (written data must be synced first).
void DropFileCache(int fd);
// Puts an empty device in place of the open file behind fd: reads that are pending or
// follow end, writes go nowhere. For a thread that must let go of a hanging file;
// the caller makes sure fd is not closed meanwhile.
void AbortFileDescriptor(int fd);

// Copies up to count bytes from the current position of fdIn to that of fdOut inside
// the kernel (a clone of the blocks where the file system can), advancing both.
// Returns the bytes copied (0 at the end of the input), or -1 with the error code in
// error; kErrorNotSupported (50) when these two files cannot be copied this way.
std::int64_t CopyFileRange(int fdIn, int fdOut, std::int64_t count, std::uint32_t& error);

// Renames from to to. With replace an existing `to` is replaced atomically, else the
// rename fails with 80 when `to` exists. 0 or the error code.
std::uint32_t RenameFileTo(const QString& from, const QString& to, bool replace);
// Removes a file (not a folder). 0 or the error code.
std::uint32_t RemoveFileName(const QString& path);
