// kvrestore's window as a user opens it, up to the first paint of its filled list:
//   --zip ARCHIVE     as "kvrestore -zip ARCHIVE" (the settings and command line of a
//                     real start): the zip page lists the archive behind its status
//                     window; the figure is the first paint of the folder tree and the
//                     file list after the listing, counted from the start of the process.
//   --preview FOLDER  as "kvrestore -dir -path:FOLDER": the window opens on the
//                     "whole directory" page, "gz/gze" is ticked and "Preview" pressed;
//                     the figure is the first paint of the preview's filled list, counted
//                     from the press (and from the start).
// The window closes then. Prints what was listed, the seconds and the peak memory of
// the process. Needs a display and a HOME of its own (the settings file is written).
//
//   kv_kvrestore_window_bench --zip ARCHIVE | --preview FOLDER
#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdio>

#include "bench/paint_watch.h"
#include "restore-program/restore_start.h"
#include "restore-program/widgets/main_form.h"
#include "restore-program/widgets/zip_page.h"
#include "ui/widgets/kv_dialog.h"

namespace {

double Seconds(const QElapsedTimer& clock) {
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Notes the first paint of the preview's list once it has rows, and closes the preview.
class TPreviewPaint final : public QObject {
 public:
  explicit TPreviewPaint(const QElapsedTimer& clock) : m_clock(clock) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && shown < 0 &&
        watched->objectName() == QLatin1String("FilePreview"))
      shown = Seconds(m_clock);
    if (event->type() == QEvent::Paint && seconds < 0) {
      auto* list = qobject_cast<QTreeView*>(watched->parent());
      if (list && list->objectName() == QLatin1String("lvPreview") && list->model() &&
          list->model()->rowCount() > 0) {
        seconds = Seconds(m_clock);
        rows = list->model()->rowCount();
        QTimer::singleShot(0, list->window(), &QWidget::close);
      }
    }
    return QObject::eventFilter(watched, event);
  }
  double shown = -1;  // the preview window shown: the scan is done
  double seconds = -1;
  int rows = 0;

 private:
  const QElapsedTimer& m_clock;
};

int ZipFirstPaint(QApplication& app, const QElapsedTimer& clock, const QString& archive) {
  TMainForm form(PrepareRestoreStart({QStringLiteral("-zip"), archive}, QDate::currentDate()));
  SetMainWindow(&form);
  auto* page = form.findChild<TZipPage*>();
  auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("tvZipDirs"));
  auto* files = form.findChild<QTreeView*>(QStringLiteral("lvZipFiles"));
  TPaintWatch treePaint, filesPaint;
  form.show();
  // Paints before the listing ends show empty views; the watch starts with the tree.
  while (tree->topLevelItemCount() == 0) app.processEvents(QEventLoop::WaitForMoreEvents);
  const double listed = Seconds(clock);
  tree->viewport()->installEventFilter(&treePaint);
  files->viewport()->installEventFilter(&filesPaint);
  while (!treePaint.painted || !filesPaint.painted)
    app.processEvents(QEventLoop::WaitForMoreEvents);
  const double painted = Seconds(clock);
  int entries = 0;
  const TFileTransferList& list = page->Listing().List;
  for (int i = 0; i < list.Count(); ++i) entries += IsFileEntry(list.GetFileType(i)) ? 1 : 0;
  std::printf(
      "%d files in %d folders, %d rows shown; listed %.3f s, first paint %.3f s, peak %.0f MiB\n",
      entries, static_cast<int>(page->Listing().Nodes().size()), files->model()->rowCount(), listed,
      painted, PeakMiB());
  form.close();
  SetMainWindow(nullptr);
  return entries > 0 ? 0 : 1;
}

int PreviewFirstPaint(QApplication& app, const QElapsedTimer& clock, const QString& folder) {
  TMainForm form(PrepareRestoreStart({QStringLiteral("-dir"), QStringLiteral("-path:") + folder},
                                     QDate::currentDate()));
  SetMainWindow(&form);
  TPaintWatch formPaint;
  form.installEventFilter(&formPaint);
  form.show();
  while (!formPaint.painted) app.processEvents(QEventLoop::WaitForMoreEvents);
  app.processEvents();  // the first showing's own work (the folder, the page)
  auto* gz = form.findChild<QAbstractButton*>(QStringLiteral("GzUnPackCB"));
  if (gz && !gz->isChecked()) gz->click();
  TPreviewPaint paint(clock);
  app.installEventFilter(&paint);
  const double pressed = Seconds(clock);
  form.findChild<QAbstractButton*>(QStringLiteral("bbPreviewDir"))->click();
  app.removeEventFilter(&paint);
  std::printf(
      "%d rows (files and folder headings); first paint %.3f s after Preview (shown after "
      "%.3f s), %.3f s from the start, peak %.0f MiB\n",
      paint.rows, paint.seconds - pressed, paint.shown - pressed, paint.seconds, PeakMiB());
  form.close();
  SetMainWindow(nullptr);
  return paint.rows > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer clock;
  clock.start();
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("--zip"))
    return ZipFirstPaint(app, clock, args[1]);
  if (args.size() == 2 && args[0] == QLatin1String("--preview"))
    return PreviewFirstPaint(app, clock, args[1]);
  std::fprintf(stderr, "usage: kv_kvrestore_window_bench --zip ARCHIVE | --preview FOLDER\n");
  return 2;
}
