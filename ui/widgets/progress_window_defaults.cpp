#include "ui/widgets/progress_window_defaults.h"

#include <QApplication>

#include "ui/widgets/progress_window.h"

void ResetProgressWindow(int flags) {
  // The program makes its one progress window at its start, without an owner.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* progress = qobject_cast<TZeigFortschritt*>(window);
    if (!progress) continue;
    if (flags & 1) progress->ResetPosition();
    if (flags & 2) progress->ResetSize();
    return;
  }
}
