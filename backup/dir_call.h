#pragma once
// TDirCall: what the backup of one folder (folder_walk.h) shares with the end of its
// copies (copies_in_flight.h): the folder's source and destination, its counters, the
// copy in work and what is known of the destination folder's files. UI thread only.
#include <QHash>
#include <QString>
#include <QStringView>
#include <memory>

#include "backup/copy_props.h"
#include "backup/run_context.h"
#include "backup/touched_names.h"
#include "foundation/file_info.h"
#include "platform/file_system.h"
#include "platform/stall_answer.h"
#include "task/backup_task.h"

// The copy named name in a destination folder's listing (ReadFolderFiles): true with
// its data when the listing holds it.
bool FindListedCopy(const QHash<QString, TFileInfo>& files, const QString& name, TFileInfo& info);
// Whether name + extension + tail ends in the extension of a form a copy may take
// besides the plain one (".zip", ".gz", ".gze", ".enc").
bool EndsInFormExtension(QStringView name, QStringView extension = {}, QStringView tail = {});
// Whether a destination folder's listing holds such a name.
bool ListsFormName(const QHash<QString, TFileInfo>& files);

// The folder part of a file's path as the copy worker names it ("/" for a file in the
// root): a view into the path, since the folder is the one of the file before nearly always.
QStringView FileFolder(const QString& path);
// The folder path held open in held (TDirCall::SourceFolder, DestFolder), opened (again)
// when held is another one. A folder that cannot be opened is held as none: its files go
// by path.
std::shared_ptr<const TOpenFolder> HeldFolder(IFileSystem& disk,
                                              std::shared_ptr<const TOpenFolder>& held,
                                              QStringView path);

// The copy at path as the disk gives it, its archive bit left out as a listing leaves it
// out: true when it exists and is no folder.
bool ReadCopyInfo(IFileSystem& disk, const QString& path, TFileInfo& info);

struct TDirCall {
  QString ASource, ADest, ASubDir;
  TExtensionList& AList;
  TRunCounters& Counters;
  bool APrompt;
  TCopyProps Copy;
  bool ArchKept = false;     // a handled file kept its archive attribute
  bool FileArchive = false;  // the handled file still has its archive attribute
  // The destination folder read once before its files are examined, by name. A name
  // written or deleted since (DestTouched) is looked up on the disk again, and so is
  // every name once the listing cannot be trusted (DestListed false).
  QHash<QString, TFileInfo> DestFiles{};
  TTouchedNames DestTouched{};
  bool DestListed = false;
  // Takes the destination folder's listing (listed: it could be read) in place of the
  // one before; the names touched so far stay touched.
  void TakeListing(QHash<QString, TFileInfo> files, bool listed);
  // Marks base + ext + tail as written or deleted by the run (DestTouched).
  void Touch(QStringView base, QStringView ext = {}, QStringView tail = {});
  // The copy at the destination folder path whose name is base + ext: true with its
  // data (archive bit left out) when it exists on disk and is no folder.
  bool FindDestFile(IFileSystem& disk, const QString& base, const QString& ext, const QString& path,
                    TFileInfo& info) const;
  // False only when the listing shows that the destination folder holds no file
  // named base + ext + tail: a name that may exist is to be looked up on the disk.
  bool MayExist(const QString& base, const QString& ext, QStringView tail = {}) const;
  // MayExist for the name of base in a form (form: its extension, empty for a plain
  // copy). While neither the listing nor the run's touched names hold any form's name
  // (a first backup), a form with an extension answers false without a look at them.
  bool FormMayExist(const QString& base, const QString& form) const;
  // Whether the source and the destination folder of the copies may stall, asked of
  // the disk once for the folder rather than for every file.
  TStallAnswer SourceStall{}, DestStall{};
  // The source's and the destination's folder held open for the short copies made
  // in them (CopyIsShort), so that a small file costs no look-up of its folders' paths.
  std::shared_ptr<const TOpenFolder> SourceFolder{}, DestFolder{};
  // False only while neither the listing nor a touched name holds a form's name; kept
  // by TakeListing and Touch.
  bool FormNamesSeen = true;
};
