/*
 * Works by early returns: a hidden progress window yields the empty answer, a visible one is
 * raised, and the hint needs the mouse inside and another screen too.
 */
#include "app/main_window_activation.h"

#include "foundation/translate.h"

TActivationAnswer MainWindowActivated(const TActivationView& view) {
  TActivationAnswer answer;
  if (!view.progressVisible) return answer;
  answer.raiseProgress = true;
  if (!view.mouseInside || !view.otherScreen) return answer;
  const QString state = view.progressRunning
                            ? Tr("is currently running!")
                            : Tr("has finished!\r\nPlease close the status window!");
  answer.hint = view.title + QStringLiteral("\r\n") + view.description + u' ' + state;
  return answer;
}
