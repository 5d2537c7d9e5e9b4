/*
 * Carries out copies, moves and deletions of single items and of lists. The public functions
 * reduce their arguments to a flag word and pairs of source and destination; RunItems then asks,
 * shows progress, passes the pairs one by one to Perform and reports a failure. Errors travel
 * inside as Windows codes; the ShellItem functions turn them into a negative status, while the
 * list functions return them as they are. Nothing is rolled back, so items finished before a
 * failure or a cancel stay done.
 */
#include "foundation/shell_file_operations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/file_copy.h"
#include "foundation/handle_stream.h"
#include "foundation/path_utils.h"
#include "foundation/shell_operation_ui.h"
#include "platform/file_system.h"
#include "platform/trash.h"
#include "platform/win_error.h"

namespace {

constexpr std::int32_t kCopyBuffer = 256 * 1024;
// Together these shut off the question, the progress and the error window, which RunItems tests
// one by one.
constexpr std::uint32_t kSilentFlags =
    FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;

// Keeps the low 16 bits of the code: 2 becomes 0x80070002, which is negative as a qint32, and 0
// stays 0.
qint32 StatusOf(std::uint32_t code) {
  return code == 0 ? 0 : static_cast<qint32>(0x80070000u | (code & 0xffffu));
}

// exists() follows a symbolic link, so a link whose target is gone would count as missing; the
// second test lets it be deleted and lets it block a move onto its name.
bool Exists(const QFileInfo& info) { return info.exists() || info.isSymLink(); }

// isDir() is also true for a link to a folder. Excluding links makes DeleteOne remove the link
// itself instead of emptying the folder behind it.
bool IsRealFolder(const QFileInfo& info) { return info.isDir() && !info.isSymLink(); }

std::uint32_t DeleteOne(const QString& path, bool toTrash) {
  const QFileInfo info(path);
  if (!Exists(info)) return kErrorFileNotFound;
  if (toTrash) return static_cast<std::uint32_t>(MoveToTrash(path));
  // A recursive removal can fail halfway with part of the tree already gone. Both kinds of failure
  // are reported as access denied, whatever the cause.
  const bool done = IsRealFolder(info) ? QDir(path).removeRecursively() : QFile::remove(path);
  return done ? 0 : kErrorAccessDenied;
}

// Copies a file, or a folder by calling itself for each entry. An existing destination folder is
// merged into, and its other entries stay. The first error ends the walk and leaves what was
// copied so far.
std::uint32_t CopyOne(const QString& source, const QString& dest) {
  const QFileInfo info(source);
  if (!Exists(info)) return kErrorFileNotFound;
  if (!QDir().mkpath(QFileInfo(dest).absolutePath())) return kErrorPathNotFound;
  if (IsRealFolder(info)) {
    if (!QDir().mkpath(dest)) return kErrorAccessDenied;
    // Hidden and system entries are listed only on request. Without them a move across file
    // systems would lose them, because MoveOne deletes the source tree after this copy.
    const QStringList names = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                     QDir::Hidden | QDir::System);
    for (const QString& name : names)
      if (const std::uint32_t error = CopyOne(JoinPath(source, name), JoinPath(dest, name)))
        return error;
    return 0;
  }
  // CopyFileExt reports failure by throwing; the code is taken out here so that the callers deal
  // with return values alone.
  try {
    CopyFileExt(RealFileSystem(), source, dest, -1, kCopyBuffer);
    return 0;
  } catch (const EExtFileStreamError& e) {
    return static_cast<std::uint32_t>(e.ErrorCode());
  }
}

std::uint32_t MoveOne(const QString& source, const QString& dest) {
  if (!Exists(QFileInfo(source))) return kErrorFileNotFound;
  // Tested before anything is changed, because the copy used as a fallback has no such test and
  // would merge a folder into an existing one.
  if (Exists(QFileInfo(dest))) return kErrorAlreadyExists;
  if (!QDir().mkpath(QFileInfo(dest).absolutePath())) return kErrorPathNotFound;
  if (QDir().rename(source, dest)) return 0;
  // Another file system: copy, then remove the source.
  if (const std::uint32_t error = CopyOne(source, dest)) return error;
  // Reached only when the whole copy succeeded, so a failed copy leaves the source complete. If
  // just this removal fails, its error is returned and both trees remain.
  return DeleteOne(source, false);
}

std::uint32_t Perform(const QString& source, const QString& dest, std::uint32_t flags,
                      int operation) {
  switch (operation) {
    case FO_DELETE:
      return DeleteOne(source, (flags & FOF_ALLOWUNDO) != 0);
    case FO_COPY:
      return CopyOne(source, dest);
    // FO_MOVE and FO_RENAME both come here: a rename is a move to another name.
    default:
      return MoveOne(source, dest);
  }
}

struct TItem {
  QString source;
  QString dest;
};

// The items the question names: the files deleted, or the destinations replaced;
// none means there is nothing to ask.
QStringList ItemsToConfirm(const QList<TItem>& items, int operation) {
  QStringList names;
  for (const TItem& item : items) {
    if (operation == FO_DELETE)
      names << item.source;
    else if (Exists(QFileInfo(item.dest)))
      names << item.dest;
  }
  return names;
}

// Performs the items in order with the windows the flags ask for; stops at the first
// failure. 0, kErrorCancelled, or the failure's Windows error code.
std::uint32_t RunItems(const QList<TItem>& items, std::uint32_t flags, int operation,
                       const QString& title) {
  IShellOperationUi* ui = ShellOperationUi();
  if (ui != nullptr && !(flags & FOF_NOCONFIRMATION)) {
    const QStringList confirm = ItemsToConfirm(items, operation);
    // One question covers the whole list and comes before the first item, so declining leaves
    // every file untouched.
    if (!confirm.isEmpty() &&
        !ui->ConfirmOperation(operation, confirm, (flags & FOF_ALLOWUNDO) != 0))
      return kErrorCancelled;
  }
  // Null here means no windows or FOF_SILENT. The question and the error window go by ui and their
  // own flags, so a call with FOF_SILENT alone can still ask and still show an error.
  IShellOperationUi* progress = ui != nullptr && !(flags & FOF_SILENT) ? ui : nullptr;
  if (progress != nullptr)
    progress->ProgressStart(operation, title, static_cast<int>(items.size()));
  std::uint32_t error = 0;
  QString failed;
  // An error ends the loop before failed can move on, so failed names the item that caused it. A
  // cancel leaves before Perform, so item i is not touched.
  for (qsizetype i = 0; i < items.size() && error == 0; ++i) {
    if (progress != nullptr && !progress->ProgressStep(static_cast<int>(i), items[i].source)) {
      error = kErrorCancelled;
      break;
    }
    error = Perform(items[i].source, items[i].dest, flags, operation);
    failed = items[i].source;
  }
  // Closes the progress after a cancel or a failure too, and before the error window opens.
  if (progress != nullptr) progress->ProgressEnd();
  if (ui != nullptr && error != 0 && error != kErrorCancelled && !(flags & FOF_NOERRORUI))
    ui->ShowOperationError(failed, error);
  return error;
}

}  // namespace

qint32 ShellItemOperation(quintptr OwnerWindow, const QString& Source, const QString& Dest,
                          std::uint32_t Flags, int Operation) {
  Q_UNUSED(OwnerWindow);
  return StatusOf(RunItems({{Source, Dest}}, Flags, Operation, QString()));
}

qint32 ShellItemCopy(quintptr OwnerWindow, const QString& Source, const QString& Dest,
                     bool Silent) {
  const std::uint32_t flags =
      FOF_NO_CONNECTED_ELEMENTS | FOF_FILESONLY | (Silent ? kSilentFlags | FOFX_EARLYFAILURE : 0);
  return ShellItemOperation(OwnerWindow, Source, Dest, flags, FO_COPY);
}

qint32 ShellItemDeleteFile(quintptr OwnerWindow, const QString& File, bool ToRecycleBin,
                           bool Silent) {
  const std::uint32_t flags = FOF_NO_CONNECTED_ELEMENTS | FOF_FILESONLY |
                              (ToRecycleBin ? FOF_ALLOWUNDO : 0) |
                              (Silent ? kSilentFlags | FOFX_EARLYFAILURE : 0);
  return ShellItemOperation(OwnerWindow, File, QString(), flags, FO_DELETE);
}

qint32 ShellItemDeleteDir(quintptr OwnerWindow, const QString& Folder, bool ToRecycleBin,
                          bool Silent) {
  const std::uint32_t flags = FOF_NO_CONNECTED_ELEMENTS | (ToRecycleBin ? FOF_ALLOWUNDO : 0) |
                              (Silent ? kSilentFlags | FOFX_EARLYFAILURE : 0);
  return ShellItemOperation(OwnerWindow, AddPathDelimiter(Folder), QString(), flags, FO_DELETE);
}

int ShellFileOperation(quintptr OwnerWindow, const QStringList& FromList, const QStringList& ToList,
                       std::uint32_t Flags, int Function, const QString& ProgressTitle) {
  Q_UNUSED(OwnerWindow);
  QList<TItem> items;
  // The pairs are complete before anything runs, so a list of destinations that is too short is
  // refused with no file touched. An empty FromList gives 0.
  for (qsizetype i = 0; i < FromList.size(); ++i) {
    QString dest;
    if (Function != FO_DELETE) {
      if (Flags & FOF_MULTIDESTFILES) {
        if (i >= ToList.size()) return static_cast<int>(kErrorInvalidParameter);
        dest = ToList[i];
      } else {
        if (ToList.isEmpty()) return static_cast<int>(kErrorInvalidParameter);
        // The item keeps its own name inside the one folder: "/a/1.txt" into "/out" becomes
        // "/out/1.txt".
        dest = JoinPath(ToList.first(), QFileInfo(FromList[i]).fileName());
      }
    }
    items.append({FromList[i], dest});
  }
  return static_cast<int>(RunItems(items, Flags, Function, ProgressTitle));
}

int ShellCopyFiles(quintptr OwnerWindow, const QStringList& From, const QStringList& To,
                   bool Silent, const QString& ProgressTitle) {
  const std::uint32_t flags =
      FOF_MULTIDESTFILES | FOF_FILESONLY | FOF_NO_CONNECTED_ELEMENTS | (Silent ? kSilentFlags : 0);
  return ShellFileOperation(OwnerWindow, From, To, flags, FO_COPY, ProgressTitle);
}

int ShellDeleteFiles(quintptr OwnerWindow, const QStringList& Files, const QString& ProgressTitle,
                     bool Silent, bool ToRecycleBin) {
  const std::uint32_t flags = FOF_MULTIDESTFILES | FOF_FILESONLY | FOF_NO_CONNECTED_ELEMENTS |
                              (ToRecycleBin ? FOF_ALLOWUNDO : 0) | (Silent ? kSilentFlags : 0);
  return ShellFileOperation(OwnerWindow, Files, {}, flags, FO_DELETE, ProgressTitle);
}

int ShellDeleteDir(quintptr OwnerWindow, const QString& Folder, const QString& ProgressTitle,
                   bool Silent, bool ToRecycleBin) {
  // FOF_NOCONFIRMATION is set even when Silent is false: unlike ShellDeleteFiles, this call never
  // asks, but it can show progress and errors.
  const std::uint32_t flags = FOF_MULTIDESTFILES | FOF_NOCONFIRMATION | FOF_NO_CONNECTED_ELEMENTS |
                              (ToRecycleBin ? FOF_ALLOWUNDO : 0) | (Silent ? kSilentFlags : 0);
  return ShellFileOperation(OwnerWindow, {Folder}, {}, flags, FO_DELETE, ProgressTitle);
}
