/*
 * Offers the editor window on its selection pages, and the dialogs that belong to them, to a
 * widget gallery. The window is a subclass that owns a sample task, session and settings and
 * starts a session on them while it is constructed. The folders shown are real ones made by
 * SampleDocuments, so models read them on workers, and the code runs the event loop until they are
 * done or a deadline passes. That makes building an entry a blocking call that belongs on the UI
 * thread.
 */
#include "editor/widgets/testing/selection_gallery.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTabWidget>
#include <QTreeView>
#include <memory>

#include "editor/editor_keys.h"
#include "editor/editor_settings.h"
#include "editor/source_entries.h"
#include "editor/testing/recording_editor_host.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/folder_list_model.h"
#include "editor/widgets/folder_tree_panel.h"
#include "editor/widgets/ph_dir_dialog.h"
#include "editor/widgets/select_files_dialog.h"
#include "editor/widgets/show_files_dialog.h"
#include "editor/widgets/subdir_model.h"
#include "editor/widgets/subdir_page.h"
#include "editor/widgets/testing/editor_sample_parts.h"
#include "editor/widgets/testing/sample_home_folders.h"
#include "editor/widgets/types_page.h"
#include "foundation/safe_format.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"
#include "task/task_services.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/filter_dialog.h"
#include "ui/widgets/select_from_list_dialog.h"

namespace {

// The window on the user's "Documents" (some subfolders, one tagged, one tagged by a
// pattern), its types counted and two type lists kept.
class TSelectionSample final : private TEditorSampleParts, public TBackupForm {
 public:
  // The sample parts are the first base class, so they exist before the form is constructed and
  // are freed after it. The data is completed first, then attached, then the session begins, and
  // only then are tabs chosen and lists awaited. Both arguments are tab indexes.
  TSelectionSample(int selection, int tool) {
    const QString root = SampleDocuments();
    auto entry = std::make_unique<TExtensionList>(SampleTask.NewPeriod, TSubDirMode::sdmNormal);
    entry->VPath = entry->SPath = root;
    entry->IsAvailable = true;
    // Both tagged folders are among those SampleDocuments makes; rename them in both places.
    entry->SubDirList.Add(root + QStringLiteral("/Photos"));
    entry->SubDirList.Add(root + QStringLiteral("/Letters/2025"));
    entry->DirMask = {QStringLiteral("TMP")};
    const struct {
      const char* type;
      int files;
      qint64 bytes;
      bool included;
    } types[] = {{"PDF", 412, 734003200, true},   {"ODT", 96, 5242880, true},
                 {"TXT", 37, 81920, true},        {"<ohne>", 4, 0, true},
                 {"JPG", 1210, 2147483648, true}, {"TMP", 18, 2400000, false},
                 {"BAK", 6, 524288, false}};
    // Each type goes to one of two lists and its numbers to that list's totals: 412 + 96 + 37 + 4
    // + 1210 adds 1759 to ICount, and 18 + 6 adds 24 to ECount. The bytes need 64 bits, as JPG
    // alone has 2147483648, one more than a 32-bit int holds.
    for (const auto& t : types) {
      TTypeList& list = t.included ? entry->Include : entry->Exclude;
      // The index comes from Add, so the counts reach the right item wherever the list places it.
      const qsizetype i = list.Add(QString::fromLatin1(t.type));
      list[i].Data.FileCount = t.files;
      list[i].Data.SizeCount = t.bytes;
      (t.included ? entry->ICount : entry->ECount) += t.files;
      (t.included ? entry->IBytes : entry->EBytes) += t.bytes;
    }
    // Needs both totals, so it follows the loop: 1759 + 24 = 1783 if the counters began at zero.
    entry->TCount = entry->ICount + entry->ECount;
    // The entry is given away here, so it must be complete by now and not be used below.
    SampleTask.AddDir(std::move(entry));
    SampleTask.Destination = QStringLiteral("/media/anna/Backup/Korvane");
    SampleTask.MaskExprs = {QStringLiteral("TMP"), QStringLiteral("*CACHE*"),
                            QStringLiteral("#^\\.(git|svn)$")};
    SampleSession.ActTaskName = QStringLiteral("/home/anna/Korvane/Daily.buj");
    SampleSession.ACaptType = TACaptionType::ctBuTask;
    SampleSettings.TypeLists = {
        {QStringLiteral("Office"),
         TIncludeMode::buInclude,
         {QStringLiteral("ODT"), QStringLiteral("ODS"), QStringLiteral("PDF"),
          QStringLiteral("DOCX")},
         {}},
        {QStringLiteral("No temporary files"),
         TIncludeMode::buExclude,
         {},
         {QStringLiteral("TMP"), QStringLiteral("BAK"), QStringLiteral("~")}}};
    SampleSession.Normalize();
    Attach(SampleFlows, SampleHost, SampleSettings);
    BeginSession(SampleSession);
    // The tab widgets are found by object name and used without a null test, so these names must
    // match those in the form.
    auto* pages = findChild<QTabWidget*>(QStringLiteral("pcSelection"));
    pages->setCurrentIndex(selection);
    findChild<QTabWidget*>(QStringLiteral("pcTools"))->setCurrentIndex(tool);
    // The first level is read, and the patterns applied, on a worker: the picture waits.
    const QDeadlineTimer deadline(5000);
    auto* subDirs = findChild<TSubDirPage*>();
    auto* model = subDirs->findChild<TSubDirModel*>();
    // Waits for both the reading and the patterns, in rounds of up to 50 ms. After about 5 s it
    // goes on with what has arrived.
    while ((model->Busy() || subDirs->ApplyingForTests()) && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    subDirs->Tree()->expand(model->index(0, 0));
    // This waits again, for the home and then for the opened folder, with up to 5 s for each.
    ShowSampleFolderTree(*findChild<TFolderTreePanel*>(), root);
  }
  // Ends the session while the form and the sample parts are still whole; the base destructors run
  // only after this body.
  ~TSelectionSample() override { EndSession(); }
};

// The folder of the file dialogs: the user's invoices, with a few files and folders.
QString SampleFolder() { return SampleDocuments() + QStringLiteral("/Invoices"); }

// A timeout is not reported: after about 5 s the caller simply continues with the rows read so
// far.
void WaitForListing(const TFolderListModel& model) {
  const QDeadlineTimer deadline(5000);
  while (model.Busy() && !deadline.hasExpired())
    QApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

void RegisterSelectionGallery(TGallery& g) {
  const QString editor = QStringLiteral("editor");
  g.add(editor, QStringLiteral("selection-subdirs"),
        [] { return std::make_unique<TSelectionSample>(kSelSubdirs, kToolDirs); });
  g.add(editor, QStringLiteral("selection-types"),
        [] { return std::make_unique<TSelectionSample>(kSelTypes, kToolTypes); });
  g.add(editor, QStringLiteral("selection-dir-patterns"), [] {
    auto d = std::make_unique<TSelectFromListDialog>();
    d->prepare(
        DefaultPos, Tr("Patterns for directory selection"), Tr("Text pattern:"), QString(),
        soEdit | soOrder | soDelAll, 1, QString(),
        {QStringLiteral("TMP"), QStringLiteral("*CACHE*"), QStringLiteral("#^\\.(GIT|SVN)$")},
        QStringLiteral("*CACHE*"), true, TCheckEntry());
    return d;
  });
  g.add(editor, QStringLiteral("selection-type-filter"), [] {
    // Static, so the filter outlives the dialog that was prepared with it. One object serves every
    // call of this callback, which is why text and mode are set again each time.
    static TTextFilter filter(true, true);
    filter.SetFilter(QStringLiteral("ODT|ODS|PDF"));
    filter.SetMode(TFilterMode::fmInclude);
    auto d = std::make_unique<TFilterDialog>();
    d->Prepare(DefaultPos, Tr("Filter for file extensions"), Tr("Backup files"), true, true,
               filter);
    return d;
  });
  g.add(editor, QStringLiteral("source-folder"), [] {
    auto d = std::make_unique<TPhDirDialog>(QStringLiteral("/home/anna/Documents"));
    // The path replaces %s in the translated text, in English "Replacement for
    // /media/anna/USB/Photos".
    d->Prepare(SafeFormat(Tr("Replacement for %s"), QStringLiteral("/media/anna/USB/Photos")),
               QStringLiteral("%perspath%/Photos"));
    return d;
  });
  g.add(editor, QStringLiteral("select-files"), [] {
    // A separate object from the type filter above, since each callback has its own static. The
    // two names set below are files that SampleDocuments writes to Invoices.
    static TTextFilter filter(true, true);
    filter.SetFilter(QStringLiteral("Invoice 2026-03.pdf|notes.txt"));
    filter.SetMode(TFilterMode::fmInclude);
    auto d = std::make_unique<TSelectFilesDialog>();
    d->Prepare(SampleFolder(), filter);
    WaitForListing(*d->findChild<TFolderListModel*>());
    // Comes after the wait because adjustSize uses the size hint of this moment.
    d->adjustSize();
    return d;
  });
  g.add(editor, QStringLiteral("show-files"), [] {
    auto d = std::make_unique<TShowFilesDialog>();
    d->Prepare(QString(), SampleFolder());
    WaitForListing(*d->findChild<TFolderListModel*>());
    d->adjustSize();
    return d;
  });
}
