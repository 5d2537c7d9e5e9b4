/*
 * Builds sample windows from invented, fixed data and registers each under a name in the gallery.
 * RegisterToolsGallery hands over functions, and each builds its window when it is called. The
 * confirmation samples fill a file list that the window owns and pass it to Prepare or, for a scan
 * still running, to PrepareScan. The task dialogs start from a default task, change some fields
 * and show it with ShowNewTask; they share one program state, which must outlive them.
 */
#include "tools/widgets/testing/tools_gallery.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <memory>
#include <thread>

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "tests/support/widgets/gallery.h"
#include "tools/widgets/cleanup_dialog.h"
#include "tools/widgets/confirm_files.h"
#include "tools/widgets/external_viewer_dialog.h"
#include "tools/widgets/restore_dialog.h"
#include "tools/widgets/verify_dialog.h"

namespace {

// The list a confirmation window works on, owned by the window of the sample.
class TSampleList final : public QObject {
 public:
  // The list must not go before the window that works on it. As a child of that window it is
  // deleted by the Qt base class, after the window's own destructor has run.
  TFileTransferList List;
};

// A restore's list: the backup's root with documents, a folder of pictures with a
// subfolder, and an encrypted, compressed report.
void FillRestoreList(TFileTransferList& list) {
  // A fixed local date and time, so that the rows read the same on each run.
  const qint64 t = QDateTime(QDate(2026, 3, 14), QTime(18, 5, 12)).toSecsSinceEpoch();
  const QString b = QStringLiteral("/media/anna/Backup/Drv/home/anna/");
  const QString d = QStringLiteral("/home/anna/");
  // Adds a file by its path below the root: "Pictures/2025/winter.jpg" gets the name "winter.jpg"
  // and keeps the whole path behind both b and d. The second size is half the first by integer
  // division, 23870 giving 11935, whether comp is set or not.
  const auto file = [&](const QString& rel, qint64 size, bool comp, bool enc) {
    list.AddItem(rel.section(u'/', -1), TFileType::ftFile, b + rel, d + rel, t, 0, 0, size,
                 size / 2, comp, false, enc, true);
  };
  const auto folder = [&](const QString& rel) {
    list.AddAndSelectItem(QStringLiteral("./") + rel, TFileType::ftDir, b + rel, d + rel, t, 0);
  };
  // The order of the calls builds the list: the target line, the root, then each folder ahead of
  // the files in it.
  list.AddItem(QStringLiteral("=> ") + d, TFileType::ftTarget, QString(), QString(), 0, 0);
  list.AddItem(b, TFileType::ftRoot, b, d, 0, 0);
  // The empty path stands for the root folder itself: its name becomes "./" and its two paths are
  // b and d unchanged.
  folder(QString());
  file(QStringLiteral("annual-summary.odt"), 120034, false, false);
  file(QStringLiteral("budget.ods"), 23870, true, false);
  file(QStringLiteral("quarterly report with a rather long name.pdf"), 310200, true, true);
  folder(QStringLiteral("Pictures"));
  file(QStringLiteral("Pictures/harbour.jpg"), 2483100, false, false);
  file(QStringLiteral("Pictures/lighthouse.jpg"), 1830020, false, false);
  folder(QStringLiteral("Pictures/2025"));
  file(QStringLiteral("Pictures/2025/winter.jpg"), 903100, false, false);
}

std::unique_ptr<QWidget> ConfirmSample(TConfMode mode) {
  auto window = std::make_unique<TConfirmFiles>();
  auto* sample = new TSampleList;
  sample->setParent(window.get());
  TConfirmRequest request;
  request.Mode = mode;
  request.Context = TContextMode::cmAll;
  request.Task = QStringLiteral("/home/anna/Korvane/Documents.rsj");
  if (mode == TConfMode::cmCleanUpDirs) {
    // The clean-up list holds folders without a destination path, since nothing is copied.
    const qint64 t = QDateTime(QDate(2026, 1, 2), QTime(3, 0)).toSecsSinceEpoch();
    for (const char* name : {"2025-10-01", "2025-11-01", "2025-12-01"})
      sample->List.AddAndSelectItem(
          QString::fromLatin1(name), TFileType::ftDir,
          QStringLiteral("/media/anna/Backup/") + QString::fromLatin1(name), QString(), t, 0);
    request.Source = QStringLiteral("/media/anna/Backup/");
    request.Notes = {SafeFormat(Tr("Age: %s"), Tr("All files"))};
    // Must match the three folders added above.
    request.Count = 3;
  } else {
    FillRestoreList(sample->List);
    request.Source = QStringLiteral("/media/anna/Backup/Drv/home/anna/");
    request.Destination = Tr("to source directory") + QStringLiteral(" (/home/anna/)");
    request.Notes = {SafeFormat(Tr("Mode: %s"), Tr("overwrite older files")),
                     SafeFormat(Tr("Age: %s"), Tr("All files")),
                     SafeFormat(Tr("Filter: %s"), QStringLiteral("*.odt;*.ods;*.pdf;*.jpg"))};
    // The number of files FillRestoreList adds; its three folders do not count. A file added there
    // needs a change here.
    request.Count = 6;
  }
  window->Prepare(request, sample->List);
  // Comes after Prepare, because expandAll opens the rows that exist at that moment. The tree is
  // found by its object name and used without a check, so the name must stay the same in the
  // window.
  window->findChild<QTreeView*>(QStringLiteral("tvFiles"))->expandAll();
  return window;
}

// The restore's list while its scan still runs: what it has found so far, the status
// line, and the controls that wait for the scan's end. The sample's scan lists the
// restore's entries and then waits until the window stops it when it goes.
std::unique_ptr<QWidget> ConfirmScanningSample() {
  auto window = std::make_unique<TConfirmFiles>();
  auto* sample = new TSampleList;
  sample->setParent(window.get());
  TConfirmRequest request;
  request.Mode = TConfMode::cmRestore;
  request.Context = TContextMode::cmAll;
  request.Task = QStringLiteral("/home/anna/Korvane/Documents.rsj");
  request.Source = QStringLiteral("/media/anna/Backup/Drv/home/anna/");
  request.Destination = Tr("to source directory") + QStringLiteral(" (/home/anna/)");
  request.Notes = {SafeFormat(Tr("Mode: %s"), Tr("overwrite older files")),
                   SafeFormat(Tr("Age: %s"), Tr("All files"))};
  TFileTransferList& list = sample->List;
  // The scan keeps a reference to the list, not a copy. That holds because the list belongs to the
  // window, and the scan ends once the window asks it to stop.
  window->PrepareScan(request, list, [&list](TListScanFeed& feed) {
    {
      // The lock covers the filling alone. The inner braces release it before Publish and before
      // the endless wait, so that the window can read the list while the scan is still running.
      const std::lock_guard<std::mutex> guard(feed.Lock());
      FillRestoreList(list);
    }
    feed.Publish();
    while (!feed.StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  // The window takes what the scan found at its next look.
  QEventLoop wait;
  // The 300 ms event loop lets the window's own timers and events run; a plain sleep on this
  // thread would block them and leave the list empty. The rows are expanded afterwards, once they
  // have arrived.
  QTimer::singleShot(300, &wait, &QEventLoop::quit);
  wait.exec();
  window->findChild<QTreeView*>(QStringLiteral("tvFiles"))->expandAll();
  return window;
}

// The program the dialogs of the samples belong to.
TProgramState& SampleState() {
  // Made on the first call and kept to the program's end, because the dialogs receive it by
  // reference. The folder is set again on each call.
  static TProgramState state;
  state.DocumentsFolder = QStringLiteral("/home/anna/Documents/");
  return state;
}

std::unique_ptr<QWidget> RestoreSample(bool ftp) {
  auto dialog = std::make_unique<TRestoreDialog>(SampleState());
  TRestoreTask task = DefaultRestoreTask(SampleState().ProgramSettings, QDate(2026, 3, 14));
  task.Source = QStringLiteral("/media/anna/Backup/Drv/home/anna");
  task.DestDir = QStringLiteral("/home/anna/Restored");
  task.FtpBackup = ftp;
  task.FtpPar.Host = QStringLiteral("backup.example.org");
  task.FtpPar.Directory = QStringLiteral("/anna");
  task.DefPwd = QStringLiteral("secret");
  // The local sample shows security copies switched on and the FTP sample shows them off, so the
  // two windows cover both states.
  task.SecurityCopies = !ftp;
  dialog->ShowNewTask(task);
  return dialog;
}

std::unique_ptr<QWidget> VerifySample() {
  auto dialog = std::make_unique<TVerifyDialog>(SampleState());
  TVerifyTask task = DefaultVerifyTask(SampleState().ProgramSettings, QDate(2026, 3, 14), 1);
  task.Source = QStringLiteral("/media/anna/Backup/Drv/home/anna");
  task.AgeMode = 5;
  task.TimeCount = 2;
  dialog->ShowNewTask(task);
  return dialog;
}

std::unique_ptr<QWidget> CleanupSample(int subject) {
  auto dialog = std::make_unique<TCleanUpDialog>(SampleState());
  TCleanupTask task = DefaultCleanupTask(SampleState().ProgramSettings, QDate(2026, 3, 14));
  task.Directory = QStringLiteral("/media/anna/Backup");
  task.Subject = subject;
  task.TimeCount = 3;
  // The free space option is on for the files sample alone, and the last security option for the
  // security copies sample alone; the sample for root folders has both off.
  task.FreeSpace = subject == kCleanFiles;
  task.SecOptions = EncodeSecOptions({6, 1, subject == kCleanSecurityCopies});
  dialog->ShowNewTask(task);
  return dialog;
}

}  // namespace

void RegisterToolsGallery(TGallery& g) {
  const QString tools = QStringLiteral("tools");
  g.add(tools, QStringLiteral("restore-dialog"), [] { return RestoreSample(false); });
  g.add(tools, QStringLiteral("restore-dialog-ftp"), [] { return RestoreSample(true); });
  g.add(tools, QStringLiteral("verify-dialog"), [] { return VerifySample(); });
  g.add(tools, QStringLiteral("cleanup-dialog-files"), [] { return CleanupSample(kCleanFiles); });
  g.add(tools, QStringLiteral("cleanup-dialog-roots"),
        [] { return CleanupSample(kCleanRootDirs); });
  g.add(tools, QStringLiteral("cleanup-dialog-security"),
        [] { return CleanupSample(kCleanSecurityCopies); });
  g.add(QStringLiteral("tools"), QStringLiteral("confirm-files-restore"),
        [] { return ConfirmSample(TConfMode::cmRestore); });
  g.add(QStringLiteral("tools"), QStringLiteral("confirm-files-scanning"),
        [] { return ConfirmScanningSample(); });
  g.add(QStringLiteral("tools"), QStringLiteral("confirm-files-cleanup-dirs"),
        [] { return ConfirmSample(TConfMode::cmCleanUpDirs); });
  g.add(QStringLiteral("tools"), QStringLiteral("external-viewer-dialog"), [] {
    auto dialog = std::make_unique<TExternalViewerDialog>();
    dialog->Prepare(QString(), QStringLiteral("/usr/local/bin/compare-files"), QString());
    return dialog;
  });
}
