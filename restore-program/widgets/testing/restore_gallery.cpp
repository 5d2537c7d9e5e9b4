#include "restore-program/widgets/testing/restore_gallery.h"

#include <QDir>
#include <QFile>
#include <memory>

#include "restore-program/widgets/directory_page.h"
#include "restore-program/widgets/restore_options_panel.h"
#include "restore-program/widgets/testing/sample_zip.h"
#include "tests/support/widgets/gallery.h"

namespace {

// A day's backup in the gallery's own home folder: a folder of copies and an archive
// of documents, whose folder "Reports" the page shows.
QString MakeSampleBackup() {
  const QString base = QDir::homePath() + QStringLiteral("/Backups");
  const QString day = base + QStringLiteral("/2026-03-14");
  QDir().mkpath(day + QStringLiteral("/Pictures"));
  for (const char* name : {"Pictures/harbour.jpg", "Pictures/lighthouse.jpg", "notes.txt.gz"}) {
    QFile f(day + u'/' + QString::fromLatin1(name));
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4096, 'x'));
  }
  WriteSampleZip(day + QStringLiteral("/Documents.zip"),
                 {{QStringLiteral("Reports/"), {}},
                  {QStringLiteral("Reports/2026/"), {}},
                  {QStringLiteral("Reports/2026/quarter-1.odt"), QByteArray(48213, 'q')},
                  {QStringLiteral("Reports/annual-summary.odt"), QByteArray(120034, 'a')},
                  {QStringLiteral("Reports/budget.ods"), QByteArray(23870, 'b')},
                  {QStringLiteral("Reports/travel costs.pdf"), QByteArray(310200, 't')},
                  {QStringLiteral("Letters/application.odt"), QByteArray(8120, 'l')}});
  return base;
}

}  // namespace

void RegisterRestoreProgramGallery(TGallery& g) {
  g.add(QStringLiteral("restore-program"), QStringLiteral("directory-page-in-archive"), [] {
    const QString base = MakeSampleBackup();
    auto page = std::make_unique<TDirectoryPage>();
    page->SetRoot(base);
    page->ShowFolder(base + QStringLiteral("/2026-03-14/Documents.zip/Reports"), true, true);
    page->SelectAll(true);
    page->resize(720, 420);
    return page;
  });
  g.add(QStringLiteral("restore-program"), QStringLiteral("restore-options-panel"), [] {
    auto panel = std::make_unique<TRestoreOptionsPanel>();
    TRestoreControls controls;
    controls.Target = QStringLiteral("/home/anna/Documents/Restored");
    controls.Overwrite = kOverwriteOlder;
    controls.Protected = true;
    controls.CreationTime = true;
    panel->Load(controls);
    panel->resize(720, 120);
    return panel;
  });
}
