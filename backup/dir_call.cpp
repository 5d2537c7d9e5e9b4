// The destination folder's listing of a folder's backup, asked before the disk.
#include "backup/dir_call.h"

#include <algorithm>
#include <string_view>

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

// Whether text, the end of a name (its last four characters at least, or all of it),
// ends in a form's extension. Asked for each name a copy touches: the last character
// rules out most names at once.
bool EndsInForm(QStringView text) {
  const auto endsWith = [text](std::u16string_view e) {
    return text.size() >= static_cast<qsizetype>(e.size()) &&
           std::u16string_view(text.utf16() + text.size() - e.size(), e.size()) == e;
  };
  switch (text.isEmpty() ? u'\0' : text.back().unicode()) {
    case u'z':
      return endsWith(u".gz");
    case u'p':
      return endsWith(u".zip");
    case u'e':
      return endsWith(u".gze");
    case u'c':
      return endsWith(u".enc");
    default:
      return false;
  }
}

}  // namespace

bool EndsInFormExtension(QStringView name, QStringView extension, QStringView tail) {
  // Mostly one part holds the joined name's last four characters.
  if (extension.isEmpty() && tail.isEmpty()) return EndsInForm(name);
  const QStringView last = tail.isEmpty() ? extension : tail;
  if (last.size() >= 4) return EndsInForm(last);
  // Else they are gathered from the parts.
  char16_t last4[4] = {};
  qsizetype count = 0;
  for (const QStringView part : {tail, extension, name})
    for (qsizetype i = part.size(); i > 0 && count < 4; --i)
      last4[3 - count++] = part[i - 1].unicode();
  return EndsInForm(QStringView(last4 + 4 - count, count));
}

bool ListsFormName(const QHash<QString, TFileInfo>& files) {
  for (auto it = files.keyBegin(); it != files.keyEnd(); ++it)
    if (EndsInFormExtension(*it)) return true;
  return false;
}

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

void TDirCall::TakeListing(QHash<QString, TFileInfo> files, bool listed) {
  DestFiles = std::move(files);
  DestListed = listed;
  // A name touched before cannot be told apart from a form's name any more.
  FormNamesSeen = !DestTouched.Empty() || ListsFormName(DestFiles);
}

void TDirCall::Touch(QStringView base, QStringView ext, QStringView tail) {
  DestTouched.Insert(base, ext, tail);
  if (!FormNamesSeen) FormNamesSeen = EndsInFormExtension(base, ext, tail);
}

QStringView FileFolder(const QString& path) {
  return QStringView(path).left(std::max<qsizetype>(path.lastIndexOf(u'/'), 1));
}

std::shared_ptr<const TOpenFolder> HeldFolder(IFileSystem& disk,
                                              std::shared_ptr<const TOpenFolder>& held,
                                              QStringView path) {
  if (!held || held->Path != path) held = disk.OpenFolder(path.toString());
  return held;
}

bool TDirCall::FormMayExist(const QString& base, const QString& form) const {
  if (DestListed && !FormNamesSeen && !form.isEmpty()) return false;
  return MayExist(base, form);
}

bool TDirCall::MayExist(const QString& base, const QString& ext, QStringView tail) const {
  // An empty folder answers without the name being put together.
  return !DestListed || DestTouched.Contains(base, ext, tail) ||
         (!DestFiles.isEmpty() && DestFiles.contains(AsListed(base + ext + tail.toString())));
}
