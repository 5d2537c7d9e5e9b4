// Runs the editor's preview of what a task would back up ("Show all files to be backed
// up ...": the selection scan of the run over every checked entry) and shows the
// preview window with the list found, up to the first paint of its rows. Prints the
// files listed, the seconds of the scan and to the first paint, and the peak memory of
// the process. Needs a display. Driven by bench/editor_run.
//
//   kv_preview_bench TASK_FILE
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <cstdio>

#include "bench/paint_watch.h"
#include "editor/selection_preview.h"
#include "foundation/translate.h"
#include "task/task_file.h"
#include "ui/widgets/file_preview_dialog.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kv_preview_bench TASK_FILE\n");
    return 2;
  }
  TQuietTaskServices services;
  TBackupTask task(services.Today());
  if (!TTaskFile(task, services).LoadTask(args[0], true, TInteraction::iaQuiet)) {
    std::fprintf(stderr, "kv_preview_bench: the task cannot be read\n");
    return 1;
  }
  QElapsedTimer clock;
  clock.start();
  const TPreviewPlan plan = PreviewPlan(TPreviewKind::pvTask, task, nullptr);
  TPreviewJob job(task, -1, plan, services.Today());
  const TPreviewResult result = job.Run();
  const double scanned = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  TShowFilePreview window;
  TPaintWatch watch;
  window.View()->viewport()->installEventFilter(&watch);
  window.Prepare(plan.Title, Tr("All selected directories"),
                 PreviewSummary(result.Files, result.Bytes), plan.Options, result.Lines);
  window.show();
  while (!watch.painted) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double painted = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::printf("%d files, scan %.3f s, first paint %.3f s, peak %.0f MiB\n", result.Files, scanned,
              painted, PeakMiB());
  return result.Files > 0 ? 0 : 1;
}
