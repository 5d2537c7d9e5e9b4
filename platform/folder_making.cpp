#include "platform/folder_making.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

// Makes the folder path with its missing parents, as a path the user chose; what
// fails shows when the folder is opened.
void MakePath(const QByteArray& path) {
  for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
    (void)::mkdir(path.left(slash).constData(), 0777);
  (void)::mkdir(path.constData(), 0777);
}

QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

std::uint32_t MakeFolderBelow(const QString& top, const QString& path, TFolderHandle& out) {
  const std::uint32_t rc = TFolderHandle::OpenBelow(top, path, out);
  if (rc != kErrorFileNotFound && rc != kErrorPathNotFound) return rc;
  const QString root = WithoutTrailingSlash(top);
  const QString target = WithoutTrailingSlash(path);
  const qsizetype slash = target.lastIndexOf(u'/');
  if (target.size() <= root.size() || !target.startsWith(root) || slash < root.size()) {
    MakePath(EncodeFileName(target));
    return TFolderHandle::OpenBelow(top, path, out);
  }
  // The parent first, then this folder in it.
  TFolderHandle parent;
  if (const std::uint32_t made =
          MakeFolderBelow(top, target.left(std::max<qsizetype>(slash, 1)), parent))
    return made;
  const QByteArray name = EncodeFileName(target.mid(slash + 1));
  if (const std::uint32_t made = parent.MakeFolder(name); made != 0 && made != kErrorAlreadyExists)
    return made;
  return parent.OpenSub(name, out);
}
