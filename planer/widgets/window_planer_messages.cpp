/*
 * Shows the planner's messages and questions as dialogs, except ErrorLine, which writes to stderr
 * in the local encoding and so opens no window.
 */
#include "planer/widgets/window_planer_messages.h"

#include <cstdio>

#include "ui/widgets/msg_dialog.h"

void TWindowPlanerMessages::ShowError(const QString& text) { ErrorMsg(text); }

void TWindowPlanerMessages::ErrorLine(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void TWindowPlanerMessages::ShowInfo(const QString& text, int closeAfterSeconds) {
  InfoMsg(text, closeAfterSeconds);
}

bool TWindowPlanerMessages::AskYesNo(const QString& question) { return ConfirmMsg(question); }
