/*
 * Gathers the state of the progress window, the mouse and the screens, lets MainWindowActivated
 * decide, and carries out its answer. Without a progress window nothing happens.
 */
#include "app/widgets/window_activation.h"

#include <QCursor>
#include <QToolTip>

#include "app/main_window_activation.h"
#include "foundation/program_texts.h"
#include "ui/widgets/progress_window.h"

void BringProgressAlong(QWidget& mainWindow) {
  TZeigFortschritt* progress = ProgressWindow();
  if (!progress) return;
  TActivationView view;
  view.progressVisible = progress->isVisible();
  view.progressRunning = progress->IsActive();
  view.mouseInside = mainWindow.frameGeometry().contains(QCursor::pos());
  view.otherScreen = progress->screen() != mainWindow.screen();
  view.title = GetCaptionWithTask(QString(), QString());
  view.description = progress->TaskDescription();
  const TActivationAnswer answer = MainWindowActivated(view);
  // Raising and hinting are independent: either can come without the other.
  if (answer.raiseProgress) progress->raise();
  if (!answer.hint.isEmpty())
    QToolTip::showText(QCursor::pos(), QString(answer.hint).remove(u'\r'), &mainWindow);
}
