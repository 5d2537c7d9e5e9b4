// Restores a backup folder into an empty one through kvrestore's controller, as its
// Restore button does on the "whole directory" page: gzip files unpacked, the
// destination created, nobody asked anything else.
//
//   kv_kvrestore_bench BACKUP DEST
#include <QCoreApplication>
#include <cstdio>

#include "restore-program/restore_controller.h"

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
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: kv_kvrestore_bench BACKUP DEST\n");
    return 2;
  }
  TBenchView view;
  TRestoreController controller(view, args[1] + QStringLiteral(".log"));
  controller.Controls.Folder = args[0];
  controller.Controls.Target = args[1];
  controller.Controls.SourceKind = kSourceWholeDir;
  controller.Controls.UnpackGz = true;
  controller.Controls.EmptyDirs = true;
  controller.Restore();
  std::printf("%d of %d files restored, %d errors\n", controller.Restored(), controller.Considered(),
              controller.Failures());
  return controller.Failures() == 0 ? 0 : 1;
}
