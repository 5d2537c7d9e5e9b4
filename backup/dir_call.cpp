// The destination folder's listing of a folder's backup, asked before the disk.
#include "backup/dir_call.h"

#include "foundation/long_path.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"

namespace {

// A name as a listing gives it back after the file system has stored it. Only names
// with surrogate code units can come back changed; the others are their own answer.
QString AsListed(const QString& fileName) {
  for (const QChar c : fileName)
    if (c.isSurrogate()) return DecodeFileName(EncodeFileName(fileName));
  return fileName;
}

}  // namespace

bool FindListedCopy(const QHash<QString, TFileInfo>& files, const QString& name, TFileInfo& info) {
  if (files.isEmpty()) return false;
  const auto it = files.constFind(AsListed(name));
  if (it == files.constEnd()) return false;
  info = *it;
  return true;
}

bool ReadCopyInfo(IFileSystem& disk, const QString& path, TFileInfo& info) {
  if (!ExtFileExists(disk, path, false) || !ExtGetFileInfo(path, info)) return false;
  // The copies carry no archive state of their own; the bit is left out as the
  // listing leaves it out.
  info.Attr &= ~kFileAttributeArchive;
  if (info.Attr == 0) info.Attr = kFileAttributeNormal;
  return true;
}

bool TDirCall::FindDestFile(IFileSystem& disk, const QString& base, const QString& ext,
                            const QString& path, TFileInfo& info) const {
  if (DestListed && !DestTouched.Contains(base, ext))
    return FindListedCopy(DestFiles, base + ext, info);
  return ReadCopyInfo(disk, path, info);
}

bool TDirCall::MayExist(const QString& base, const QString& ext, QStringView tail) const {
  // An empty folder answers without the name being put together.
  return !DestListed || DestTouched.Contains(base, ext, tail) ||
         (!DestFiles.isEmpty() && DestFiles.contains(AsListed(base + ext + tail.toString())));
}
