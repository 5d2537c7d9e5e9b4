// Restores a backup into an empty folder through kvrestore's controller, nobody asked
// anything else: a backup folder as the Restore button does on the "whole directory"
// page (gzip files unpacked, the destination created), or with --zip an archive and
// with --zip-dirs the archives of its name in its folder and below, all of their
// members (the newest versions), as the Restore button of the zip page does. With
// --schedule SOURCE is a schedule's base folder: the "files from schedule" page scans its
// step folders (the drive folders matching DRIVEMASK in each, none when it is missing) for
// the newest versions up to today, prints the number found and the seconds (wall and
// CPU) from the Restore button to the question whether to start the restore, and says
// No there.
//
// With --list the zip page's listing of one archive alone: its folders and files read
// into the listing and its folder nodes, and the number of files printed. With --preview
// the "Preview" of the whole-folder page over SOURCE into DEST (nothing written): the
// number of files it lists and the seconds (wall and CPU) it took.
//
//   kv_kvrestore_bench [--zip | --zip-dirs] SOURCE DEST
//   kv_kvrestore_bench --schedule SOURCE DEST [DRIVEMASK]
//   kv_kvrestore_bench --list ARCHIVE
//   kv_kvrestore_bench --preview SOURCE DEST
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>
#include <ctime>

#include "restore-program/restore_controller.h"
#include "restore-program/zip_listing.h"

namespace {

// Says Yes to the destination questions and shows nothing; in a scan-only run it notes
// the time of the first question and says No.
class TBenchView final : public IRestoreView {
 public:
  explicit TBenchView(bool scanOnly) : m_scanOnly(scanOnly) {}
  TPasswordAnswer QueryPassword(const QString&, bool, QString&) override {
    return TPasswordAnswer::paCancel;
  }
  bool Confirm(const QString& text) override {
    if (!m_scanOnly) return true;
    Question = text;
    ScanNs = Clock.nsecsElapsed();
    ScanCpu = CpuSeconds() - StartCpu;
    return false;
  }
  void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  void ShowInfo(const QString&) override {}
  void ShowDetails(const QString& text, const QStringList&) override { ShowError(text); }
  void SetFileLabel(const QString&) override {}
  void SetCountLabel(const QString&) override {}
  void ProcessMessages() override {}

  static double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }

  QElapsedTimer Clock;
  double StartCpu = 0;
  QString Question;
  qint64 ScanNs = -1;
  double ScanCpu = 0;

 private:
  bool m_scanOnly;
};

// The schedule page's scan of base into the (empty) folder dest, stopped at its question.
int ScanSchedule(const QString& base, const QString& dest, const QString& driveMask) {
  TBenchView view(true);
  TRestoreController controller(view, dest + QStringLiteral(".log"));
  controller.Controls.Folder = base;
  controller.Controls.Target = dest;
  controller.Controls.SourceKind = kSourceSchedule;
  controller.Controls.RestoreDate = QDate::currentDate();
  controller.Controls.DriveMask = driveMask;
  view.StartCpu = TBenchView::CpuSeconds();
  view.Clock.start();
  controller.Restore();
  // The count as the question shows it, with the locale's group separators.
  const QRegularExpressionMatch found =
      QRegularExpression(QStringLiteral("(\\d[^ ]*) files found")).match(view.Question);
  if (view.ScanNs < 0 || !found.hasMatch()) {
    std::fprintf(stderr, "the scan asked no restore question (%s)\n", qPrintable(view.Question));
    return 1;
  }
  const QString count = found.captured(1).remove(QRegularExpression(QStringLiteral("\\D")));
  std::printf("%s files found in %.6f s, cpu %.6f s\n", qPrintable(count), view.ScanNs / 1e9,
              view.ScanCpu);
  return 0;
}

// The whole-folder page's Preview of base into dest, as the Preview button asks it.
int PreviewFolder(const QString& base, const QString& dest) {
  TBenchView view(false);
  TRestoreController controller(view, dest + QStringLiteral(".log"));
  controller.Controls.Folder = base;
  controller.Controls.Target = dest;
  controller.Controls.SourceKind = kSourceWholeDir;
  controller.Controls.UnpackGz = true;
  const double startCpu = TBenchView::CpuSeconds();
  QElapsedTimer clock;
  clock.start();
  const TRestorePreview preview = controller.Preview({});
  const qint64 ns = clock.nsecsElapsed();
  std::printf("%d files listed in %.6f s, cpu %.6f s\n", preview.Files, ns / 1e9,
              TBenchView::CpuSeconds() - startCpu);
  return preview.Files > 0 ? 0 : 1;
}

// The zip page's listing of archive, as "Single zip archive" lists it.
int ListArchive(const QString& archive) {
  TBenchView view(false);
  TZipListing listing;
  if (!listing.LoadArchive(RealFileSystem(), archive, false, view)) return 1;
  int files = 0;
  for (int i = 0; i < listing.List.Count(); ++i)
    if (listing.List.GetFileTransferInfo(i).FType == TFileType::ftFile) ++files;
  std::printf("%d files in %d folders\n", files, static_cast<int>(listing.Nodes().size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QString mode =
      !args.isEmpty() && args[0].startsWith(QStringLiteral("--")) ? args.takeFirst() : QString();
  if (mode == QStringLiteral("--schedule") && (args.size() == 2 || args.size() == 3))
    return ScanSchedule(args[0], args[1], args.value(2));
  if (mode == QStringLiteral("--list") && args.size() == 1) return ListArchive(args[0]);
  if (mode == QStringLiteral("--preview") && args.size() == 2)
    return PreviewFolder(args[0], args[1]);
  if (args.size() != 2 || (!mode.isEmpty() && mode != QStringLiteral("--zip") &&
                           mode != QStringLiteral("--zip-dirs"))) {
    std::fprintf(stderr,
                 "usage: kv_kvrestore_bench [--zip | --zip-dirs] SOURCE DEST\n"
                 "       kv_kvrestore_bench --schedule SOURCE DEST [DRIVEMASK]\n"
                 "       kv_kvrestore_bench --list ARCHIVE\n"
                 "       kv_kvrestore_bench --preview SOURCE DEST\n");
    return 2;
  }
  TBenchView view(false);
  TRestoreController controller(view, args[1] + QStringLiteral(".log"));
  controller.Controls.Target = args[1];
  if (mode.isEmpty()) {
    controller.Controls.Folder = args[0];
    controller.Controls.SourceKind = kSourceWholeDir;
    controller.Controls.UnpackGz = true;
    controller.Controls.EmptyDirs = true;
    controller.Restore();
  } else {
    TZipListing listing;
    if (!listing.LoadArchive(RealFileSystem(), args[0], mode == QStringLiteral("--zip-dirs"), view))
      return 1;
    controller.RestoreZip(listing);
  }
  std::printf("%d of %d files restored, %d errors\n", controller.Restored(),
              controller.Considered(), controller.Failures());
  return controller.Failures() == 0 ? 0 : 1;
}
