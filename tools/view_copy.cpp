/*
 * Turns one entry of the transfer list into a separate file by one of three routes, chosen from
 * the entry's flags. FromZip is tested first, because a member is read through its archive even
 * when it is encrypted or compressed. The routes report through a result code and an error text,
 * and the common tail of MakeViewCopy then deletes a failed target or narrows the rights of a good
 * one. Nothing here asks for a password, so callers check ViewNeedsPassword beforehand.
 */
#include "tools/view_copy.h"

#include <QFile>
#include <QFileInfo>

#include "engine/encryption.h"
#include "engine/zip_read.h"
#include "foundation/destinations.h"
#include "foundation/file_error.h"
#include "foundation/path_utils.h"
#include "tools/restore_worker.h"

namespace {

constexpr int kViewBuffer = 512 * 1024;

// The archive of a zip member: the nearest archive line before it.
QString ArchiveOf(const TFileTransferList& list, int index) {
  // Members follow their archive line, so the search runs backwards: with archives at 0 and 4,
  // member 6 finds 4 and member 3 finds 0. Index 0 has nothing before it and gives an empty name.
  for (int i = index - 1; i >= 0; --i)
    if (list.GetFileType(i) == TFileType::ftZipName) return list.GetFileTransferInfo(i).FSource;
  return QString();
}

TViewCopyResult ExtractMember(IFileSystem& disk, const TFileTransferList& list, int index,
                              const QString& password, int keyMode, const QString& target,
                              QString& error) {
  const TFileTransferInfo& e = list.GetFileTransferInfo(index);
  const QString archive = ArchiveOf(list, index);
  if (archive.isEmpty()) return TViewCopyResult::vcNoArchive;
  try {
    TZipRead zip(archive, e.Encrypted ? password.toUtf8() : QByteArray(), keyMode, kViewBuffer,
                 disk);
    zip.ReadDirectory();
    zip.ExtractToFile(e.DirIndex, target, false);
    return TViewCopyResult::vcDone;
  } catch (const EZipError& z) {
    error = z.SysErrorMsg().isEmpty() ? z.Message() : z.SysErrorMsg();
    // The mask reduces the code to its kind, so that a decryption failure can be told from other
    // failures.
    return (z.ZipError() & kFeKindMask) == kFeDecryption ? TViewCopyResult::vcWrongPassword
                                                         : TViewCopyResult::vcFailed;
  }
}

}  // namespace

bool ViewNeedsPassword(const TFileTransferInfo& entry, const QString& password) {
  return entry.Encrypted && password.isEmpty();
}

TViewCopyResult MakeViewCopy(IFileSystem& disk, const TFileTransferList& list, int index,
                             const QString& password, int keyMode, const QString& folder,
                             QString& path, QString& error) {
  const TFileTransferInfo& e = list.GetFileTransferInfo(index);
  // Only the last path component is used, which puts the copy directly into folder. A path ending
  // in a slash has none and becomes "file".
  const QString name = QFileInfo(e.FDest.isEmpty() ? e.FSource : e.FDest).fileName();
  path = AddPathDelimiter(folder) + (name.isEmpty() ? QStringLiteral("file") : name);
  TViewCopyResult result = TViewCopyResult::vcDone;
  if (e.FromZip) {
    result = ExtractMember(disk, list, index, password, keyMode, path, error);
  } else if (e.Encrypted || e.Compressed) {
    const QByteArray bytes = password.toUtf8();
    std::unique_ptr<TEncryption> crypt;
    // For a file that is only compressed, crypt stays null and the worker gets no decryption.
    if (e.Encrypted)
      crypt = std::make_unique<TEncryption>(bytes, CryptModeFromPassword(bytes), kViewBuffer);
    TRestoreWorkerOptions options;
    options.Buffer = kViewBuffer;
    const std::uint32_t code = RunRestoreWorker(disk, e.FSource, path, e.Compressed,
                                                e.ZipCompressed, crypt.get(), options, {}, error);
    if ((code & kFeKindMask) == kFeDecryption)
      result = TViewCopyResult::vcWrongPassword;
    else if (code != 0)
      result = TViewCopyResult::vcFailed;
    // A text set by the worker takes precedence; the general message only fills a gap.
    if (code != 0 && error.isEmpty()) error = FileErrorMessage(code, e.FSource, QString());
  } else {
    QFile source(e.FSource);
    if (!source.copy(path)) {
      error = source.errorString();
      result = TViewCopyResult::vcFailed;
    }
  }
  if (result != TViewCopyResult::vcDone) {
    // Removes what a broken extraction may have left. path keeps its name even then, so callers
    // must go by the result.
    QFile::remove(path);
    return result;
  }
  // The program reads a file of this user's alone.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return result;
}
