/*
 * Puts the questions, progress and errors of the shell file operations on screen. One registered
 * object answers the calls of those operations: it asks before files are touched, keeps a progress
 * window from ProgressStart to ProgressEnd, and shows an error box for an item. The progress
 * window is the only state held between calls.
 */
#include "ui/widgets/shell_operation_windows.h"

#include <QProgressDialog>
#include <memory>

#include "foundation/safe_format.h"
#include "foundation/shell_file_operations.h"
#include "foundation/shell_operation_ui.h"
#include "foundation/system_error.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/msg_dialog.h"

namespace {

// The question for items; one item is named, more are counted.
QString QuestionOf(int operation, const QStringList& items, bool toTrash) {
  // An empty list takes the counting form with 0, so front() is called only when there is an item.
  const bool one = items.size() == 1;
  if (operation == FO_DELETE && toTrash)
    return one ? SafeFormat(DlgTr("Move \"%s\" to the trash?"), items.front())
               : SafeFormat(DlgTr("Move these %d items to the trash?"), items.size());
  if (operation == FO_DELETE)
    return one ? SafeFormat(DlgTr("Delete \"%s\" for good?"), items.front())
               : SafeFormat(DlgTr("Delete these %d items for good?"), items.size());
  // Reached by every operation other than FO_DELETE; toTrash plays no part here.
  return one ? SafeFormat(DlgTr("Replace the existing file \"%s\"?"), items.front())
             : SafeFormat(DlgTr("Replace these %d existing files?"), items.size());
}

QString TitleOf(int operation) {
  switch (operation) {
    case FO_DELETE:
      return DlgTr("Deleting files");
    case FO_COPY:
      return DlgTr("Copying files");
    default:
      return DlgTr("Moving files");
  }
}

class TShellOperationWindows final : public IShellOperationUi {
 public:
  bool ConfirmOperation(int operation, const QStringList& items, bool toTrash) override {
    return ConfirmMsg(QuestionOf(operation, items, toTrash));
  }

  void ProgressStart(int operation, const QString& title, int count) override {
    m_progress = std::make_unique<QProgressDialog>();
    m_progress->setObjectName(QStringLiteral("ShellProgress"));
    m_progress->setWindowTitle(title.isEmpty() ? TitleOf(operation) : title);
    m_progress->setCancelButtonText(DlgTr("Cancel"));
    // Needed for Cancel: QProgressDialog::setValue handles pending events only while the dialog is
    // modal.
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setRange(0, count);
  }

  bool ProgressStep(int done, const QString& item) override {
    // Without a started window there is nothing to cancel, so the operation goes on.
    if (m_progress == nullptr) return true;
    m_progress->setLabelText(item);
    m_progress->setValue(done);  // lets the event loop run, so Cancel is seen
    return !m_progress->wasCanceled();
  }

  void ProgressEnd() override { m_progress.reset(); }

  void ShowOperationError(const QString& item, std::uint32_t error) override {
    ErrorDialog(item + QStringLiteral(":\n") + SystemErrorMessage(error),
                TDefaultMonitor::dmActiveForm);
  }

 private:
  std::unique_ptr<QProgressDialog> m_progress;
};

}  // namespace

void InstallShellOperationWindows() {
  // Static, so the pointer handed over stays valid after this function returns; a second call
  // registers the same object.
  static TShellOperationWindows windows;
  SetShellOperationUi(&windows);
}
