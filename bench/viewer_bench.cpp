// Opens a task log in the text viewer as "Log" after a run does (at its end, with the
// jumps between runs and errors), waits for the first paint of its text, jumps to the
// last error line, then waits until every line is counted. Prints the seconds to the
// first paint, to the jump and to the end of the count, the line the counter then shows
// and the peak memory of the process (the mapped pages it touched included). Needs a
// display.
//
//   kv_viewer_bench LOG
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench/paint_watch.h"
#include "runkit/log_viewing.h"
#include "ui/widgets/show_text_dialog.h"
#include "ui/widgets/window_log_view_host.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kv_viewer_bench LOG\n");
    return 2;
  }
  QElapsedTimer clock;
  clock.start();
  TWindowLogViewHost host;
  const TLogViewing viewing(host, QString(), QString(), TPrinterSettings());
  TShowTextArgs request = viewing.LogArgs(args[0], false);
  request.DlgType = TShowDlgType::stShow;
  TShowTextDialog viewer;
  TPaintWatch watch;
  viewer.Memo().viewport()->installEventFilter(&watch);
  if (!viewer.Execute(request)) return 1;
  while (!watch.painted) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double painted = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  const bool found = viewer.JumpError(false);
  app.processEvents();
  const double jumped = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  while (!viewer.Memo().Counted()) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double counted = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::printf(
      "first paint %.3f s, last error %.3f s (%s), every line counted %.3f s (%s), "
      "peak %.0f MiB\n",
      painted, jumped, found ? "found" : "none", counted,
      qPrintable(viewer.StatusTextForTests(0).trimmed()), PeakMiB());
  return found ? 0 : 1;
}
