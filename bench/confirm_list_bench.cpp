// Fills the confirmation list of a restore from a backup folder as a prompting restore
// does (the backup scan into a file transfer list), shows the window and waits for the
// first paint of its rows. Prints the entries listed, the seconds of the scan and to
// the first paint, and the peak memory of the process. Needs a display.
//
//   kv_confirm_list_bench BACKUP_FOLDER
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTreeView>
#include <cstdio>

#include "bench/paint_watch.h"
#include "foundation/path_utils.h"
#include "platform/file_system.h"
#include "tools/backup_scan.h"
#include "tools/widgets/confirm_files.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kv_confirm_list_bench BACKUP_FOLDER\n");
    return 2;
  }
  QElapsedTimer clock;
  clock.start();
  TRestoreTask task;
  task.Source = args[0];
  task.DestDir = QStringLiteral("/nonexistent/restore");
  const TAgeSelection age = GetAgeSelection(0, 0, QDate(), QDateTime::currentDateTime());
  TFileTransferList list;
  TScanCounters counters;
  TBackupScan(RealFileSystem(), task, age, list, counters)
      .ScanBackupDir(AddPathDelimiter(args[0]), task.DestDir, false);
  const double scanned = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  TConfirmFiles window;
  TConfirmRequest request;
  request.Mode = TConfMode::cmRestore;
  request.Count = counters.Selected;
  TPaintWatch watch;
  // The rows' view, found by its name as a user's tools would find it.
  window.findChild<QTreeView*>(QStringLiteral("lvFiles"))->viewport()->installEventFilter(&watch);
  window.Prepare(request, list);
  window.show();
  while (!watch.painted) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double painted = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  std::printf(
      "%d files in %d entries, scan %.3f s, first paint %.3f s (%.3f s after the scan), peak %.0f "
      "MiB\n",
      counters.Selected, list.Count(), scanned, painted, painted - scanned, PeakMiB());
  return counters.Selected > 0 ? 0 : 1;
}
