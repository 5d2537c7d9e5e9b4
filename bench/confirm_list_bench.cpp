// Fills the confirmation list of a restore from a backup folder as a prompting restore
// on a desktop does (the backup scan into a file transfer list on a worker thread, the
// window showing what it has found meanwhile) and waits for the first paint of its
// rows, then for the scan's end. Prints the entries listed, the seconds to the first
// paint, to the first paint of a tree with folders in it and to the scan's end, and the
// peak memory of the process. Needs a display.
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

namespace {

// Notes the first paint of the tree once its top folder shows folders below it.
class TFolderPaintWatch final : public QObject {
 public:
  explicit TFolderPaintWatch(QTreeView& tree) : m_tree(tree) {}
  bool painted = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QAbstractItemModel* model = m_tree.model();
    if (event->type() == QEvent::Paint && model->rowCount(model->index(0, 0)) > 0) painted = true;
    return QObject::eventFilter(watched, event);
  }

 private:
  QTreeView& m_tree;
};

double Seconds(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e9; }

}  // namespace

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
  const auto scan = [&](TListScanFeed& feed) {
    TBackupScan folders(
        RealFileSystem(), task, age, list, counters, [&feed] { return feed.StopRequested(); },
        [&feed] { feed.Publish(); });
    folders.SetListLock(&feed.Lock());
    folders.ScanBackupDir(AddPathDelimiter(args[0]), task.DestDir, false);
  };
  TConfirmFiles window;
  TConfirmRequest request;
  request.Mode = TConfMode::cmRestore;
  TPaintWatch watch;
  // The views, found by their names as a user's tools would find them.
  auto* tree = window.findChild<QTreeView*>(QStringLiteral("tvFiles"));
  TFolderPaintWatch folderWatch(*tree);
  window.findChild<QTreeView*>(QStringLiteral("lvFiles"))->viewport()->installEventFilter(&watch);
  tree->viewport()->installEventFilter(&folderWatch);
  window.PrepareScan(request, list, scan);
  window.show();
  while (!watch.painted) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double painted = Seconds(clock);
  while (!folderWatch.painted) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double folders = Seconds(clock);
  while (window.Scanning()) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double scanned = Seconds(clock);
  std::printf(
      "%d files in %d entries, first paint %.3f s, folders shown %.3f s, scan ended %.3f s, peak "
      "%.0f MiB\n",
      counters.Selected, list.Count(), painted, folders, scanned, PeakMiB());
  return counters.Selected > 0 ? 0 : 1;
}
