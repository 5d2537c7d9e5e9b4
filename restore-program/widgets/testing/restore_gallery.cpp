/*
 * Registers ready-made windows, dialogs and a panel of the restore program with a gallery, each
 * built by a function that returns the finished widget. The main-form samples first write a small
 * backup below the home folder, then describe it in a TRestoreStart as settings and command line
 * would, and hand that to TMainForm. Dates, sizes and window dimensions are fixed so that the
 * samples do not vary with the day. The dialog samples use literal values and touch no backup.
 */
#include "restore-program/widgets/testing/restore_gallery.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <memory>

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "restore-program/widgets/detail_info_dialog.h"
#include "restore-program/widgets/directory_page.h"
#include "restore-program/widgets/file_preview_dialog.h"
#include "restore-program/widgets/main_form.h"
#include "restore-program/widgets/restore_options_panel.h"
#include "restore-program/widgets/testing/sample_zip.h"
#include "restore-program/widgets/zip_page.h"
#include "tests/support/widgets/gallery.h"

namespace {

// A day's backup in the gallery's own home folder: a folder of copies and an archive
// of documents, whose folder "Reports" the page shows.
QString MakeSampleBackup() {
  const QString base = QDir::homePath() + QStringLiteral("/Backups");
  const QString day = base + QStringLiteral("/2026-03-14");
  // mkpath makes the missing parents as well, and has to run first because opening a QFile for
  // writing creates no folders.
  QDir().mkpath(day + QStringLiteral("/Pictures"));
  for (const char* name : {"Pictures/harbour.jpg", "Pictures/lighthouse.jpg", "notes.txt.gz"}) {
    QFile f(day + u'/' + QString::fromLatin1(name));
    // The contents are filler: names and sizes suit a listing, but the bytes are neither pictures
    // nor gzip data.
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(4096, 'x'));
  }
  // Names ending in a slash with empty data stand for folders. "Letters" has no such entry and
  // exists only through the path of its file, so both ways of storing a folder occur.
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

// The start of a window over the sample backup, restoring into the home's "Restored".
TRestoreStart SampleStart(const QString& base, int kind) {
  TRestoreStart start;
  start.Folders.UserPath = QDir::homePath() + u'/';
  start.Folders.IniName = QDir::homePath() + QStringLiteral("/KvRestore.ini");
  start.Folders.LogName = QDir::homePath() + QStringLiteral("/KvRestore.log");
  start.Settings.Source = base + QStringLiteral("/2026-03-14");
  start.Settings.Target = QDir::homePath() + QStringLiteral("/Restored");
  // The same day as the sample folder's name, instead of today.
  start.Settings.BakDate = start.Settings.RestoreDate = QDate(2026, 3, 14);
  start.Settings.BakCopies = kBakInclude;
  start.CommandLine.RMode = kind;
  start.CommandLine.Source = start.Settings.Source;
  return start;
}

std::unique_ptr<QWidget> MainFormSample(int kind) {
  const QString base = MakeSampleBackup();
  auto form = std::make_unique<TMainForm>(SampleStart(base, kind));
  // FormShow is called directly, since the form is returned without having been shown; resize
  // follows it, so this size overrides one that FormShow may set.
  form->FormShow();
  form->resize(900, 660);
  return form;
}

}  // namespace

void RegisterRestoreProgramGallery(TGallery& g) {
  g.add(QStringLiteral("restore-program"), QStringLiteral("main-form-selected-files"),
        [] { return MainFormSample(kSourceSelectedFiles); });
  g.add(QStringLiteral("restore-program"), QStringLiteral("main-form-whole-directory"),
        [] { return MainFormSample(kSourceWholeDir); });
  g.add(QStringLiteral("restore-program"), QStringLiteral("main-form-schedule"),
        [] { return MainFormSample(kSourceSchedule); });
  g.add(QStringLiteral("restore-program"), QStringLiteral("main-form-zip-mode"), [] {
    const QString base = MakeSampleBackup();
    TRestoreStart start = SampleStart(base, kSourceWholeDir);
    // Both flags are set for one archive alone; the per-directory sample below leaves SingleZip
    // out and sets Settings.ZipDir instead.
    start.CommandLine.ZipMode = start.CommandLine.SingleZip = true;
    start.CommandLine.ZipArchive = base + QStringLiteral("/2026-03-14/Documents.zip");
    auto form = std::make_unique<TMainForm>(start);
    form->FormShow();
    form->resize(900, 660);
    return form;
  });
  g.add(QStringLiteral("restore-program"), QStringLiteral("main-form-zip-per-directory"), [] {
    // A backup tree with an archive in each folder, listed from the top folder's.
    const QString tree = QDir::homePath() + QStringLiteral("/Backups/per-folder");
    QDir().mkpath(tree + QStringLiteral("/Pictures/2025"));
    WriteSampleZip(tree + QStringLiteral("/Run.zip"),
                   {{QStringLiteral("notes.txt"), QByteArray(2048, 'n')},
                    {QStringLiteral("budget.ods"), QByteArray(23870, 'b')}});
    WriteSampleZip(tree + QStringLiteral("/Pictures/Run.zip"),
                   {{QStringLiteral("harbour.jpg"), QByteArray(91342, 'h')},
                    {QStringLiteral("lighthouse.jpg"), QByteArray(77410, 'l')}});
    WriteSampleZip(tree + QStringLiteral("/Pictures/2025/Run.zip"),
                   {{QStringLiteral("winter.jpg"), QByteArray(65012, 'w')}});
    // SampleStart supplies the folders, dates and target; ZipArchive then names the top Run.zip of
    // the tree, while Source still points to the day's folder.
    TRestoreStart start = SampleStart(MakeSampleBackup(), kSourceWholeDir);
    start.CommandLine.ZipMode = true;
    start.Settings.ZipDir = true;
    start.CommandLine.ZipArchive = tree + QStringLiteral("/Run.zip");
    auto form = std::make_unique<TMainForm>(start);
    form->FormShow();
    form->resize(900, 660);
    return form;
  });
  g.add(QStringLiteral("restore-program"), QStringLiteral("detail-info-dialog"), [] {
    auto dialog = std::make_unique<TDetailInfoDialog>();
    // The texts agree with each other: the summary counts 2 errors, and the list holds two pairs
    // of a failed file and its indented reason. Prepare has to fill the dialog before
    // btDetailsClick works on it.
    dialog->Prepare(DefaultPos,
                    Tr("Restore files from backup") + QStringLiteral(" - 64-bit (6.0.0)"),
                    // In the words of a restore's summary, in the language shown.
                    SafeFormat(Tr("%u files copied"), 12) + QStringLiteral(" - ") +
                        SafeFormat(Tr("%u errors"), 2),
                    TInfoIcon::iiError,
                    {Tr("Error restoring file: ") +
                         QStringLiteral("/home/anna/Backups/2026-03-14/notes.txt.gz"),
                     QStringLiteral("   ") + Tr("Illegal file header"),
                     Tr("Error restoring file: ") +
                         QStringLiteral("/home/anna/Backups/2026-03-14/Pictures/harbour.jpg"),
                     QStringLiteral("   ") + Tr("Permission denied")});
    dialog->btDetailsClick();
    return dialog;
  });
  g.add(QStringLiteral("restore-program"), QStringLiteral("file-preview"), [] {
    TRestorePreview preview;
    // Each heading is added before the files of its folder; the empty one precedes notes.txt,
    // which lies in the top folder itself.
    preview.AddHeading(QString());
    preview.AddFile(QStringLiteral("notes.txt"), 1773477000, 4096);
    preview.AddHeading(QStringLiteral("Pictures"));
    preview.AddFile(QStringLiteral("harbour.jpg"), 1773477000, 4096);
    preview.AddFile(QStringLiteral("lighthouse.jpg"), 1773477000, 4096);
    // The summary totals are read from preview here, after the last AddFile, so that they cover
    // all three files.
    return std::make_unique<TFilePreviewDialog>(
        QStringLiteral("/home/anna/Backups/2026-03-14"),
        PreviewSummary(preview.Files, preview.Bytes, QDate(2026, 3, 14)), preview);
  });
  g.add(QStringLiteral("restore-program"), QStringLiteral("directory-page-in-archive"), [] {
    const QString base = MakeSampleBackup();
    auto page = std::make_unique<TDirectoryPage>();
    page->SetRoot(base);
    // The path runs through the archive file into its folder "Reports", so it names no folder on
    // disk. SelectAll comes afterwards because it applies to the files then listed.
    page->ShowFolder(base + QStringLiteral("/2026-03-14/Documents.zip/Reports"), true, true);
    page->SelectAll(true);
    page->resize(720, 420);
    return page;
  });
  g.add(QStringLiteral("restore-program"), QStringLiteral("restore-options-panel"), [] {
    auto panel = std::make_unique<TRestoreOptionsPanel>();
    TRestoreControls controls;
    controls.Target = QStringLiteral("/home/anna/Documents/Restored");
    // This mode lets the timestamp button appear enabled; with another one it would be greyed out.
    controls.Overwrite = kOverwriteOlder;
    controls.Protected = true;
    controls.CreationTime = true;
    panel->Load(controls);
    panel->resize(720, 120);
    return panel;
  });
}
