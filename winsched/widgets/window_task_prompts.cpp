/*
 * Forwards both prompts to the shared dialogs; the password dialog opens at the default position
 * and its answer is returned unchanged.
 */
#include "winsched/widgets/window_task_prompts.h"

#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/password_dialog.h"
#include "ui/window_placement.h"

void TWindowTaskPrompts::ShowError(const QString& text) { ErrorMsg(text); }

bool TWindowTaskPrompts::QueryPassword(const QString& title, const QString& prompt,
                                       QString& password) {
  return EnterPassword(DefaultPos, title, prompt, password);
}
