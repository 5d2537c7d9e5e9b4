// kvgallery [--out DIR] [--folder NAME] [--scale N] [--check | --faults-only] [--locale-dir DIR]
// Shows every registered window in both looks and languages on a display of its own,
// writes their pictures to DIR and, with --check, exits 1 when a check finds a fault.
// --faults-only checks as --check does but shows the light look only and keeps only the
// pictures of windows with a finding: the test run's form, where nobody looks at the rest.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/widgets/testing/app_gallery.h"
#include "editor/widgets/testing/editor_window_gallery.h"
#include "editor/widgets/testing/option_dialogs_gallery.h"
#include "editor/widgets/testing/sec_copy_gallery.h"
#include "editor/widgets/testing/selection_gallery.h"
#include "editor/widgets/testing/start_gallery.h"
#include "editor/widgets/testing/wizard_gallery.h"
#include "monitor/widgets/testing/monitor_gallery.h"
#include "planer/widgets/testing/planer_gallery.h"
#include "restore-program/widgets/testing/restore_gallery.h"
#include "tests/gallery/gallery_run.h"
#include "tests/gallery/sample_home.h"
#include "tests/support/test_home.h"
#include "tests/support/widgets/display_fixture.h"
#include "tests/support/widgets/widget_app.h"
#include "tools/widgets/testing/tools_gallery.h"
#include "ui/widgets/testing/backup_gallery.h"
#include "ui/widgets/testing/ui_gallery.h"
#include "winsched/widgets/testing/winsched_gallery.h"

namespace {

bool ParseOptions(int argc, char** argv, TGalleryOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(a, "--check") == 0) {
      o.check = true;
    } else if (std::strcmp(a, "--faults-only") == 0) {
      o.check = true;
      o.faultsOnly = true;
    } else if (std::strcmp(a, "--out") == 0 && hasValue) {
      o.outDir = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(a, "--folder") == 0 && hasValue) {
      o.folder = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(a, "--locale-dir") == 0 && hasValue) {
      o.localeDir = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(a, "--scale") == 0 && hasValue) {
      o.scale = std::atoi(argv[++i]);
      if (o.scale < 1 || o.scale > 4) return false;
    } else {
      return false;
    }
  }
  return !o.outDir.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  TGalleryOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(
        "usage: kvgallery --out DIR [--folder NAME] [--scale 1-4] [--check | --faults-only] "
        "[--locale-dir DIR]\n",
        stderr);
    return 2;
  }
  // Sample paths read like a user's where the system allows a private /home.
  const QString sampleHome = MakeSampleHome();
  // Samples may read settings: never the user's own.
  const TTestHome home;
  if (!sampleHome.isEmpty())
    qputenv("HOME", QFile::encodeName(sampleHome));
  else
    std::fputs("kvgallery: no private /home here; sample paths lie in a temporary folder\n",
               stderr);
  const TDisplayFixture display(1400 * options.scale, 900 * options.scale);
  if (options.scale != 1) qputenv("QT_SCALE_FACTOR", QByteArray::number(options.scale));
  QApplication app(argc, argv);
  PinWidgetLook(app);
  TGallery gallery;
  RegisterUiGallery(gallery);
  RegisterBackupGallery(gallery);
  RegisterSecCopyGallery(gallery);
  RegisterOptionDialogsGallery(gallery);
  RegisterEditorWindowGallery(gallery);
  RegisterSelectionGallery(gallery);
  RegisterWizardGallery(gallery);
  RegisterStartGallery(gallery);
  RegisterRestoreProgramGallery(gallery);
  RegisterToolsGallery(gallery);
  RegisterWinschedGallery(gallery);
  RegisterAppGallery(gallery);
  RegisterPlanerGallery(gallery);
  RegisterMonitorGallery(gallery);
  if (!QDir().mkpath(options.outDir)) {
    std::fprintf(stderr, "kvgallery: cannot create %s\n", qPrintable(options.outDir));
    return 1;
  }
  if (options.faultsOnly) {
    // Pictures of an earlier run would pass for faults of this one.
    QDir out(options.outDir);
    for (const QString& png : out.entryList({QStringLiteral("*.png")}, QDir::Files))
      out.remove(png);
  }
  const QStringList findings = RunGallery(gallery, options);
  for (const QString& f : findings) std::fprintf(stderr, "%s\n", qPrintable(f));
  std::fprintf(stderr, "kvgallery: %s, findings in %s/findings.txt\n",
               findings.isEmpty() ? "no findings" : "checks found faults",
               qPrintable(options.outDir));
  return options.check && !findings.isEmpty() ? 1 : 0;
}
