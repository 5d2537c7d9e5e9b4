#pragma once
// Descriptor-level file operations beneath the disk seam (platform/file_system.h)
// and the file streams of foundation/handle_stream.h: creating a destination,
// reading and writing through a descriptor, writing its data to the disk,
// reading it back from the disk, letting go of a hanging file, and putting a finished
// copy in place. Errors are Windows error codes (platform/win_error.h). Thread-safe.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>

enum class TErrnoSite;  // platform/win_error.h

// An open descriptor and the duty to close it: the one owner of descriptors in
// platform/, foundation/ and engine/, so that no path through the code forgets a close
// or closes twice. Moves hand the duty on; copying is not allowed. A descriptor below 0
// is none. Used by one thread at a time.
class TFileDescriptor final {
 public:
  TFileDescriptor() = default;
  // Takes over fd (may be -1).
  explicit TFileDescriptor(int fd) noexcept : m_fd(fd) {}
  ~TFileDescriptor() { Close(); }
  TFileDescriptor(TFileDescriptor&& other) noexcept : m_fd(other.Release()) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return m_fd; }
  bool Valid() const { return m_fd >= 0; }
  explicit operator bool() const { return Valid(); }
  // Gives the descriptor up without closing it; the caller owns it then.
  int Release() noexcept { return std::exchange(m_fd, -1); }
  // Closes the held descriptor (if any) and takes over fd; errno stays as it was.
  void Reset(int fd = -1) noexcept;
  // Closes now. 0, or the errno of the close (a write-back failure some file systems
  // report only here); none is held afterwards either way.
  int Close() noexcept;

 private:
  int m_fd = -1;
};

// Opens path with the open(2) flags (O_CLOEXEC is added; new files get mode less the
// umask). Returns 0 and the descriptor in fd, or the error code, whose "not found"
// names a file or a folder as site says.
std::uint32_t OpenFileDescriptor(const QString& path, int flags, int mode, TErrnoSite site,
                                 TFileDescriptor& fd);

// The same for a name (or a relative path) in the folder open at folderFd, which is
// reached through that descriptor: no other part of a path is looked up again, and a
// folder renamed since it was opened is still the one meant.
std::uint32_t OpenFileDescriptorAt(int folderFd, const QByteArray& name, int flags, int mode,
                                   TErrnoSite site, TFileDescriptor& fd);

// The one maker of files beside a target: creates a new, empty file for writing with
// a name of its own (".kv-copy-" and a random part) in the folder of target (target
// ending in "/" names the folder itself), with mode less the umask, for data that are
// to replace target or be renamed to it. Returns 0 with the descriptor and the name,
// or the error code (folder site).
std::uint32_t CreateFileBeside(const QString& target, int mode, TFileDescriptor& fd, QString& name);
// The name part of such a file (".kv-copy-" and a random part), for a maker of files
// beside a target in a folder held open (platform/folder_handle.h).
QByteArray BesideFileName();

// Creates a file without a name in folder (it vanishes when its last descriptor closes,
// unless LinkOpenFile gives it one), so that a failed copy leaves nothing behind.
// Returns 0 with the descriptor, kErrorNotSupported (50) when the folder's file
// system (or a missing /proc) cannot do this, or the creation's error code.
std::uint32_t CreateUnnamedFileIn(const QString& folder, TFileDescriptor& fd);
// The same for the folder folder (a name or relative path, "." for itself) reached
// through the open folder folderFd.
std::uint32_t CreateUnnamedFileAt(int folderFd, const QByteArray& folder, TFileDescriptor& fd);
// Gives the file of CreateUnnamedFileIn the name path, which must not exist: 80 when
// it does. 0 or the error code.
std::uint32_t LinkOpenFile(int fd, const QString& path);
// The same for the name name in the folder open at folderFd.
std::uint32_t LinkOpenFileAt(int fd, int folderFd, const QByteArray& name);
// Puts the file of CreateUnnamedFileIn in place of the existing path in one step: it
// is given a name of its own beside path and renamed over it. Nothing of it is left
// under another name on failure. 0 or the error code.
std::uint32_t LinkOpenFileReplacing(int fd, const QString& path);
// The same for the name name in the folder open at folderFd: the name of its own is
// given in that folder, and whatever has the name there (a link too) is replaced.
std::uint32_t LinkOpenFileReplacingAt(int fd, int folderFd, const QByteArray& name);

// Reads up to count bytes at the position of fd; fewer only at the end of the file.
// Returns 0 or the error code; done is what was delivered (-1 when the first read
// failed).
std::uint32_t ReadDescriptor(int fd, void* buffer, std::int64_t count, std::int64_t& done);
// Writes count bytes at the position of fd. Returns 0 or the error code (112 when the
// disk is full); done is what reached the file (-1 when the first write failed).
std::uint32_t WriteDescriptor(int fd, const void* buffer, std::int64_t count, std::int64_t& done);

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
