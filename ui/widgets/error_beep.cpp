/*
 * Sends each beep to g_sink when one is set, else to the application's bell.
 */
#include "ui/widgets/error_beep.h"

#include <QApplication>

namespace {

TBeepSink g_sink = nullptr;

}  // namespace

void ErrorBeep() {
  if (g_sink)
    g_sink();
  else
    QApplication::beep();
}

TBeepSink SetBeepSinkForTests(TBeepSink sink) {
  const TBeepSink previous = g_sink;
  g_sink = sink;
  return previous;
}
