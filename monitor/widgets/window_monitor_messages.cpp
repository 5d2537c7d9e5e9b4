/*
 * Hands errors to ErrorMsg and prints log lines to standard error in the locale's encoding.
 */
#include "monitor/widgets/window_monitor_messages.h"

#include <cstdio>

#include "ui/widgets/msg_dialog.h"

void TWindowMonitorMessages::ShowError(const QString& text) { ErrorMsg(text); }

void TWindowMonitorMessages::Log(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}
