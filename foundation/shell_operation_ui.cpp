/*
 * Keeps one process-wide pointer to the installed windows and hands it out only on the
 * application's thread; other threads get nullptr.
 */
#include "foundation/shell_operation_ui.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

namespace {
std::atomic<IShellOperationUi*> g_ui{nullptr};
}  // namespace

void SetShellOperationUi(IShellOperationUi* ui) { g_ui = ui; }

IShellOperationUi* ShellOperationUi() {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  return g_ui.load();
}
