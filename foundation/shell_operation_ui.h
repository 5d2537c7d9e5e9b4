#pragma once
// The windows of the shell file operations (foundation/shell_file_operations.h): the
// question before files are deleted or replaced, the progress of the items, and the
// error of the item that failed. The flags of an operation choose which it gets
// (FOF_NOCONFIRMATION, FOF_SILENT, FOF_NOERRORUI). Without windows installed, or on
// any thread but the application's, operations run quietly and ask nobody.
#include <QString>
#include <QStringList>
#include <cstdint>

class IShellOperationUi {
 public:
  virtual ~IShellOperationUi() = default;
  // Before operation (FO_DELETE, FO_COPY, ...) on items (the files deleted, or the
  // destinations replaced): false cancels it.
  virtual bool ConfirmOperation(int operation, const QStringList& items, bool toTrash) = 0;
  // The progress of count items under title (empty: the operation's own words).
  virtual void ProgressStart(int operation, const QString& title, int count) = 0;
  // Before item number done (from 0): false when the user cancelled.
  virtual bool ProgressStep(int done, const QString& item) = 0;
  virtual void ProgressEnd() = 0;
  // The Windows error code of the item that failed.
  virtual void ShowOperationError(const QString& item, std::uint32_t error) = 0;
};

// Installs ui (not owned; it must outlive its use); nullptr restores the quiet form.
// Application thread only.
void SetShellOperationUi(IShellOperationUi* ui);
// The installed windows when called on the application's thread, else nullptr.
IShellOperationUi* ShellOperationUi();
