#pragma once
// Folder listings in the form the backup code walks them: a first call with a path
// whose last component may hold the wildcards "*" and "?" (and sets, see
// foundation/file_mask.h; letters match without regard to case, "*.*" matches every
// name), then further calls, then a close. "." and ".." are never listed. A last
// component without wildcards looks up exactly that name. Entries are examined without
// following links: a symbolic link is listed with the reparse-point bit (and the
// folder bit when it points to a folder) and the reparse tag of a symbolic link.
//
// A TSearchRec belongs to one thread at a time.
#include <sys/stat.h>

#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/file_time.h"

// The symbolic-link reparse tag (Linux has no other kind of reparse point).
inline constexpr std::uint32_t kReparseTagSymlink = 0xA000000C;
// The end of a listing.
inline constexpr std::uint32_t kErrorNoMoreFiles = 18;

// Attribute sets for FindFirst: normal entries are always listed; hidden, system and
// folder entries only when their bit is asked for.
inline constexpr std::uint32_t kFaFiles = 0x27;  // read-only, hidden, system, archive
inline constexpr std::uint32_t kFaAnyFile = 0x1FF;

// The system's attribute record of a file system object.
struct TFileAttributeData {
  std::uint32_t FileAttributes = 0;
  TFileTime CreationTime = 0;  // birth time; the write time where the file system has none
  TFileTime LastAccessTime = 0;
  TFileTime LastWriteTime = 0;
  std::uint32_t FileSizeHigh = 0;  // a folder's size is 0
  std::uint32_t FileSizeLow = 0;
};

// One listed entry as the system reports it.
struct TWin32FindData : TFileAttributeData {
  std::uint32_t Reserved0 = 0;  // reparse tag of a link
  QString FileName;
};

class TFindState;

struct TSearchRec {
  std::int32_t Time = 0;  // last write, local DOS date-time
  std::int64_t Size = 0;
  std::uint32_t Attr = 0;
  QString Name;
  std::uint32_t ExcludeAttr = 0;
  TWin32FindData FindData;
  // A regular file (no link, pipe or device) on the same mount as the listed folder:
  // what holds for the folder's file system holds for it.
  bool PlainFile = false;
  // Listed by FindFirstLeavingStatus without its status: Attr holds what the name and
  // the folder's archive records tell (see there); size, times, the read-only bit and
  // PlainFile wait for CompleteEntry.
  bool StatusLeft = false;
  std::uint64_t FolderMount = ~std::uint64_t{0};  // the listed folder's mount id, then
  std::shared_ptr<TFindState> State;              // the open listing
};

// Starts a listing. Returns 0 with the first entry in rec; 2 when nothing matches,
// 3 when the folder does not exist, else the Windows error code. The listing is
// closed again unless the result is 0.
std::uint32_t FindFirst(const QString& path, std::uint32_t attr, TSearchRec& rec);
// As FindFirst for a listing whose archive bits mean nothing (the copies at a backup's
// destination): the archive-attribute store is not consulted and the bit stays clear.
std::uint32_t FindFirstWithoutArchive(const QString& path, std::uint32_t attr, TSearchRec& rec);
// As FindFirstWithoutArchive with every attribute asked for, listing only folders and
// links to folders; the other entries are not examined at all where the file system
// tells their kind with the name.
std::uint32_t FindFirstFolder(const QString& path, TSearchRec& rec);
// As FindFirst for a caller that reads the status of the listed files itself, from
// the file it opens anyway, so that a regular file costs no look by name here. Where
// readdir tells that an entry is a regular file and the archive-attribute store holds
// no record of any file of the folder, the entry is listed with StatusLeft: its
// archive bit is set (a file without a record has it), its hidden bit follows its
// name, and attr excludes it by those alone (a regular file is neither a folder nor a
// system file). Every other entry (links, entries of unknown kind, the files of a
// folder with records) is examined as FindFirst examines it.
std::uint32_t FindFirstLeavingStatus(const QString& path, std::uint32_t attr, TSearchRec& rec);
// Completes rec, listed with StatusLeft, from st, the status of its file read since
// (links not followed): rec then holds what FindFirst would have listed for that status.
// False, rec unchanged, when st is not a regular file's: the name holds something else
// by now.
bool CompleteEntry(TSearchRec& rec, const struct statx& st);
// The next entry: 0, or kErrorNoMoreFiles at the end.
std::uint32_t FindNext(TSearchRec& rec);
// Ends the listing; harmless on a closed one.
void FindClose(TSearchRec& rec);

// The 64-bit size of an entry (high half x 2^32 + low half).
std::uint64_t AttrDataFileSize(const TFileAttributeData& data);

// Fills data from a statx record and the attributes worked out for it.
void StatusToAttrData(const struct statx& st, std::uint32_t attr, TFileAttributeData& data);
