// Restores a backup into an empty folder through kvrestore's controller, nobody asked
// anything else: a backup folder as the Restore button does on the "whole directory"
// page (gzip files unpacked, the destination created), or with --zip an archive and
// with --zip-dirs the archives of its name in its folder and below, all of their
// members (the newest versions), as the Restore button of the zip page does.
//
//   kv_kvrestore_bench [--zip | --zip-dirs] SOURCE DEST
#include <QCoreApplication>
#include <cstdio>

#include "restore-program/restore_controller.h"
#include "restore-program/zip_listing.h"

namespace {

// Says Yes to the destination questions and shows nothing.
class TBenchView final : public IRestoreView {
 public:
  bool CanAsk() const override { return true; }
  TPasswordAnswer QueryPassword(const QString&, bool, QString&) override { return TPasswordAnswer::paCancel; }
  bool Confirm(const QString&) override { return true; }
  void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  void ShowInfo(const QString&) override {}
  void ShowDetails(const QString& text, const QStringList&) override { ShowError(text); }
  void SetFileLabel(const QString&) override {}
  void SetCountLabel(const QString&) override {}
  void ProcessMessages() override {}
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const QString mode = !args.isEmpty() && args[0].startsWith(QStringLiteral("--")) ? args.takeFirst() : QString();
  if (args.size() != 2 || (!mode.isEmpty() && mode != QStringLiteral("--zip") && mode != QStringLiteral("--zip-dirs"))) {
    std::fprintf(stderr, "usage: kv_kvrestore_bench [--zip | --zip-dirs] SOURCE DEST\n");
    return 2;
  }
  TBenchView view;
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
    if (!listing.LoadArchive(args[0], mode == QStringLiteral("--zip-dirs"), view)) return 1;
    controller.RestoreZip(listing);
  }
  std::printf("%d of %d files restored, %d errors\n", controller.Restored(), controller.Considered(),
              controller.Failures());
  return controller.Failures() == 0 ? 0 : 1;
}
