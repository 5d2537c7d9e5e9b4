#pragma once
// The disk as the copy workers and the backup run use it: one seam for opening and
// creating files, reading and writing through their descriptors, putting a new file
// in place under its final name, looking at names, and what the run does to the
// names and properties of its copies (moves, folders, deletions, attributes, times,
// permissions and streams). The real one (RealFileSystem) calls the kernel through
// platform/file_descriptor.h and its neighbours; tests wrap it to make single steps
// fail (platform/testing/fault_file_system.h). Whoever takes one in a constructor
// defaults to the real one and does not own it.
//
// Results are Windows error codes (platform/win_error.h), 0 for success, unless said
// otherwise. Descriptors handed out belong to the caller (TFileDescriptor).
// Implementations are thread-safe: workers of several threads share one.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/file_descriptor.h"
#include "platform/folder_handle.h"

struct statx;
struct timespec;

// How Open opens a file.
enum class TOpenMode : std::uint8_t {
  kRead,         // an existing file, for reading
  kWrite,        // an existing file, for writing
  kReadWrite,    // an existing file, for both
  kCreate,       // created or cut, for both; "not found" names the folder
  kCreateWrite,  // created or cut, for writing
  kCreateNew,    // created for writing; 80 when the name exists
};

// What an existence check asks for.
enum class TEntryKind : std::uint8_t {
  kAny,     // any entry
  kFile,    // anything but a folder (a link to a file or a dangling one counts)
  kFolder,  // a folder, or a link to one when links are not followed
};

// A folder held open for the names in it (IFileSystem::OpenFolder, OpenFolderBelow):
// the folder handle of platform/folder_handle.h.
using TOpenFolder = TFolderHandle;

class IFileSystem {
 public:
  virtual ~IFileSystem() = default;

  // A folder whose files are opened, created and named one after the other: the calls
  // below for a name in it look up only that name, in the folder that was opened,
  // rather than every component of its path each time. A folder renamed meanwhile is
  // still the one meant; one removed takes no new names. nullptr when path cannot be
  // opened as a folder. This default keeps no descriptor and the calls go by path,
  // through the calls of the same name without "InFolder", which a test disk changes.
  virtual std::shared_ptr<const TOpenFolder> OpenFolder(const QString& path) {
    return std::make_shared<const TOpenFolder>(TOpenFolder{path, {}});
  }
  // The folder path at or below the top folder top, reached from top without following
  // a link below it (platform/folder_handle.h): the folder in which a run creates,
  // replaces or deletes the files it found there. 0 with the folder, or the error code
  // (1921 for a link met on the way). This default goes by path like OpenFolder.
  virtual std::uint32_t OpenFolderBelow(const QString& top, const QString& path,
                                        std::shared_ptr<const TOpenFolder>& folder);
  // SetAttributes for path, a name directly in folder (else by path), a link in its
  // place left as it is.
  virtual std::uint32_t SetAttributesInFolder(const TOpenFolder& /*folder*/, const QString& path,
                                              std::uint32_t attributes) {
    return SetAttributes(path, attributes, false);
  }
  // Open, CreateUnnamedIn and Link for path, a name directly in folder (else they go
  // by path). For writing the real disk opens no link in the name's place and creates
  // only a new file (O_EXCL): kCreate and kCreateWrite then answer 80 for an existing
  // name, and 1921 for a link.
  virtual std::uint32_t OpenInFolder(const TOpenFolder& /*folder*/, const QString& path,
                                     TOpenMode mode, TFileDescriptor& fd) {
    return Open(path, mode, fd);
  }
  // StatusOf for path, a name directly in folder (else by path), a link as a link.
  virtual int StatusInFolder(const TOpenFolder& /*folder*/, const QString& path, struct statx& st) {
    return StatusOf(path, false, st);
  }
  virtual std::uint32_t CreateUnnamedInFolder(const TOpenFolder& folder, TFileDescriptor& fd) {
    return CreateUnnamedIn(folder.Path, fd);
  }
  virtual std::uint32_t LinkInFolder(int fd, const TOpenFolder& /*folder*/, const QString& path) {
    return Link(fd, path);
  }
  // LinkReplacing for path, a name directly in folder (else by path): what has the
  // name in the folder held is replaced, a link as a link.
  virtual std::uint32_t LinkReplacingInFolder(int fd, const TOpenFolder& /*folder*/,
                                              const QString& path) {
    return LinkReplacing(fd, path);
  }
  // Remove, RemoveFolder and MoveToTrash (platform/trash.h) for path, a name directly in
  // folder (else they go by path): the name in the folder held, a link as a link.
  virtual std::uint32_t RemoveInFolder(const TOpenFolder& /*folder*/, const QString& path) {
    return Remove(path);
  }
  virtual std::uint32_t RemoveFolderInFolder(const TOpenFolder& /*folder*/, const QString& path) {
    return RemoveFolder(path);
  }
  // 0, 2 when the name is missing, 5 when no trash takes it.
  virtual std::uint32_t TrashInFolder(const TOpenFolder& folder, const QString& path);
  // MoveFile for from, a name directly in fromFolder, and to, one directly in toFolder
  // (else by path): the names in the folders held, a link as a link, and nothing
  // replaced (183 when to exists); with replace, Rename's replacing step instead.
  virtual std::uint32_t MoveInFolder(const TOpenFolder& /*fromFolder*/, const QString& from,
                                     const TOpenFolder& /*toFolder*/, const QString& to,
                                     bool replace) {
    return replace ? Rename(from, to, true) : MoveFile(from, to);
  }

  // Opens path; new files get 0666 less the umask.
  virtual std::uint32_t Open(const QString& path, TOpenMode mode, TFileDescriptor& fd) = 0;
  // A new file for writing without a name in folder; it vanishes when closed unless
  // Link names it. kErrorNotSupported (50) where the file system has no such files.
  virtual std::uint32_t CreateUnnamedIn(const QString& folder, TFileDescriptor& fd) = 0;
  // A new file for writing with a name of its own (name) beside target, for data that
  // are to be renamed to target. The caller removes it when that does not happen.
  virtual std::uint32_t CreateBeside(const QString& target, TFileDescriptor& fd, QString& name) = 0;
  // CreateBeside for target, a name directly in folder (else by path): the new file is
  // made in the folder held, and name is its path by folder's path.
  virtual std::uint32_t CreateBesideInFolder(const TOpenFolder& /*folder*/, const QString& target,
                                             TFileDescriptor& fd, QString& name) {
    return CreateBeside(target, fd, name);
  }
  // Gives the file of CreateUnnamedIn the name path, which must not exist (80 when it
  // does).
  virtual std::uint32_t Link(int fd, const QString& path) = 0;
  // Puts the file of CreateUnnamedIn in place of the existing path in one step;
  // nothing of it stays under another name on failure.
  virtual std::uint32_t LinkReplacing(int fd, const QString& path) = 0;
  // Renames; with replace an existing `to` is replaced atomically, else 80 then.
  virtual std::uint32_t Rename(const QString& from, const QString& to, bool replace) = 0;
  // Removes a file (not a folder).
  virtual std::uint32_t Remove(const QString& path) = 0;
  // Whether path names an entry of that kind, the last link followed with followLink.
  // Asks the file system only: no name is resolved and no attribute store is read.
  virtual bool Exists(const QString& path, TEntryKind kind, bool followLink) = 0;

  // The status of the open file (size, times, mode); 0 or the errno value.
  virtual int Status(int fd, struct statx& st) = 0;
  // The status of the entry at path (size, times, mode), the last link followed with
  // followLink; 0 or the errno value.
  virtual int StatusOf(const QString& path, bool followLink, struct statx& st) = 0;
  // Reads up to count bytes at fd's position, fewer only at the end of the file;
  // done is what was delivered (-1 when the first read failed).
  virtual std::uint32_t Read(int fd, void* buffer, std::int64_t count, std::int64_t& done) = 0;
  // Writes count bytes at fd's position (112 when the disk is full); done is what
  // reached the file (-1 when the first write failed).
  virtual std::uint32_t Write(int fd, const void* buffer, std::int64_t count,
                              std::int64_t& done) = 0;
  // Copies up to count bytes inside the kernel from in's position to out's, both
  // advancing: the bytes copied (0 at the end of in) or -1 with error (50 when these
  // two files cannot be copied this way and nothing was copied).
  virtual std::int64_t CopyRange(int in, int out, std::int64_t count, std::uint32_t& error) = 0;
  // Cuts or extends the open file.
  virtual std::uint32_t SetSize(int fd, std::int64_t size) = 0;
  // Writes the open file's data to the disk.
  virtual std::uint32_t SyncData(int fd) = 0;

  // False only when path (links followed) is a regular file or a folder on a file
  // system whose reads and writes cannot stall (platform/stall_free_reads.h): work on
  // it may then be done where nothing could time it out. True also when path cannot
  // be looked at.
  virtual bool MayStall(const QString& path) = 0;
  // Moves or renames; never replaces an existing `to` (183 then, decided by the
  // kernel in one step). 2 when from does not exist, 17 across file systems.
  virtual std::uint32_t MoveFile(const QString& from, const QString& to) = 0;
  // Creates the folder with its missing parents; 0 also when it exists as a folder
  // (or a link to one), 183 when another entry has one of the names.
  virtual std::uint32_t CreateFolders(const QString& path) = 0;
  // Deletes a file (a link as a link) and forgets its archive-store record; 2 when
  // missing. A read-only file is deleted too: the caller decides about that bit.
  virtual std::uint32_t DeleteFile(const QString& path) = 0;
  // Removes an empty folder.
  virtual std::uint32_t RemoveFolder(const QString& path) = 0;
  // The attributes (file_attributes.h) of the entry, the last link followed with
  // followLink; kInvalidFileAttributes when they cannot be read.
  virtual std::uint32_t GetAttributes(const QString& path, bool followLink) = 0;
  // Gives the entry the attributes (read-only, the archive bit through the store).
  virtual std::uint32_t SetAttributes(const QString& path, std::uint32_t attributes,
                                      bool followLink) = 0;
  // Sets access and write time as utimensat does (UTIME_OMIT leaves one as it is);
  // 2 for an empty path.
  virtual std::uint32_t SetTimes(const QString& path, const struct timespec times[2],
                                 bool followLink) = 0;
  // The same for the open file fd: no name is looked up.
  virtual std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]) = 0;
  // Owner, group, mode and access-control lists of source onto dest
  // (platform/file_properties.h).
  virtual std::uint32_t CopyPermissions(const QString& source, const QString& dest) = 0;
  // The "user." extended attributes of source onto dest (platform/file_properties.h).
  virtual std::uint32_t CopyAlternateStreams(const QString& source, const QString& dest) = 0;
  // The document summary properties. Linux keeps none beside a file, so the real one
  // copies nothing and succeeds.
  virtual std::uint32_t CopySummary(const QString& source, const QString& dest) = 0;
  // Makes path a symbolic link holding target (taken as it is); 183 when path exists,
  // 3 when its folder does not.
  virtual std::uint32_t CreateLink(const QString& target, const QString& path) = 0;
  // Sets the permission bits (07777) of the entry path, links followed.
  virtual std::uint32_t SetMode(const QString& path, std::uint32_t mode) = 0;
};

// The kernel's file systems. Lives as long as the program.
IFileSystem& RealFileSystem();
