#include "editor/widgets/testing/selection_gallery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTreeView>
#include <memory>

#include "editor/editor_keys.h"
#include "editor/editor_settings.h"
#include "editor/source_entries.h"
#include "editor/testing/recording_editor_host.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/folder_list_model.h"
#include "editor/widgets/ph_dir_dialog.h"
#include "editor/widgets/select_files_dialog.h"
#include "editor/widgets/show_files_dialog.h"
#include "editor/widgets/subdir_model.h"
#include "editor/widgets/subdir_page.h"
#include "editor/widgets/testing/editor_sample_parts.h"
#include "editor/widgets/types_page.h"
#include "foundation/safe_format.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"
#include "task/task_services.h"
#include "tests/support/widgets/gallery.h"
#include "ui/widgets/filter_dialog.h"
#include "ui/widgets/select_from_list_dialog.h"

namespace {

// The user's "Documents" in the gallery's home, as a user keeps it: a few folders of
// letters, invoices and projects, and in "Invoices" some files. The pictures show these
// paths as a user would see them. Made once, kept until the end.
QString SampleDocuments() {
  static const QString root = [] {
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    for (const char* sub : {"Invoices/Archive", "Invoices/Drafts", "Letters/2025", "Letters/2026",
                            "Projects/Korvane", "Taxes 2025", "tmp", "Photos"})
      QDir().mkpath(documents + u'/' + QLatin1String(sub));
    // Times of their own, so that the lists show a user's dates, not the gallery's run.
    const struct {
      const char* name;
      QDateTime changed;
    } files[] = {{"Invoice 2026-03.pdf", QDateTime(QDate(2026, 3, 31), QTime(10, 12))},
                 {"Invoice 2026-04.pdf", QDateTime(QDate(2026, 4, 30), QTime(9, 47))},
                 {"notes.txt", QDateTime(QDate(2026, 5, 4), QTime(18, 3))},
                 {"budget.ods", QDateTime(QDate(2026, 1, 12), QTime(20, 31))},
                 {".settings", QDateTime(QDate(2025, 11, 2), QTime(8, 15))},
                 {"photo-0815.jpg", QDateTime(QDate(2026, 2, 21), QTime(14, 55))}};
    const auto setChanged = [](const QString& path, const QDateTime& changed) {
      const timespec times[2] = {{changed.toSecsSinceEpoch(), 0}, {changed.toSecsSinceEpoch(), 0}};
      utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    };
    const QString invoices = documents + QStringLiteral("/Invoices/");
    for (const auto& f : files) {
      QFile file(invoices + QLatin1String(f.name));
      if (!file.open(QIODevice::WriteOnly)) continue;
      file.write(QByteArray(4096, 'x'));
      file.close();
      setChanged(file.fileName(), f.changed);
    }
    for (const char* sub : {"Archive", "Drafts"})
      setChanged(invoices + QLatin1String(sub), QDateTime(QDate(2026, 1, 2), QTime(11, 0)));
    return documents;
  }();
  return root;
}

// The window on the user's "Documents" (some subfolders, one tagged, one tagged by a
// pattern), its types counted and two type lists kept.
class TSelectionSample final : private TEditorSampleParts, public TBackupForm {
 public:
  TSelectionSample(int selection, int tool) {
    const QString root = SampleDocuments();
    auto entry = std::make_unique<TExtensionList>(SampleTask.NewPeriod, TSubDirMode::sdmNormal);
    entry->VPath = entry->SPath = root;
    entry->IsAvailable = true;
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
    for (const auto& t : types) {
      TTypeList& list = t.included ? entry->Include : entry->Exclude;
      const qsizetype i = list.Add(QString::fromLatin1(t.type));
      list[i].Data.FileCount = t.files;
      list[i].Data.SizeCount = t.bytes;
      (t.included ? entry->ICount : entry->ECount) += t.files;
      (t.included ? entry->IBytes : entry->EBytes) += t.bytes;
    }
    entry->TCount = entry->ICount + entry->ECount;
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
    auto* pages = findChild<QTabWidget*>(QStringLiteral("pcSelection"));
    pages->setCurrentIndex(selection);
    findChild<QTabWidget*>(QStringLiteral("pcTools"))->setCurrentIndex(tool);
    // The first level is read, and the patterns applied, on a worker: the picture waits.
    const QDeadlineTimer deadline(5000);
    auto* subDirs = findChild<TSubDirPage*>();
    auto* model = subDirs->findChild<TSubDirModel*>();
    while ((model->Busy() || subDirs->ApplyingForTests()) && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    subDirs->Tree()->expand(model->index(0, 0));
  }
  ~TSelectionSample() override { EndSession(); }
};

// The folder of the file dialogs: the user's invoices, with a few files and folders.
QString SampleFolder() { return SampleDocuments() + QStringLiteral("/Invoices"); }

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
    d->Prepare(SafeFormat(Tr("Replacement for %s"), QStringLiteral("/media/anna/USB/Photos")),
               QStringLiteral("%perspath%/Photos"));
    return d;
  });
  g.add(editor, QStringLiteral("select-files"), [] {
    static TTextFilter filter(true, true);
    filter.SetFilter(QStringLiteral("Invoice 2026-03.pdf|notes.txt"));
    filter.SetMode(TFilterMode::fmInclude);
    auto d = std::make_unique<TSelectFilesDialog>();
    d->Prepare(SampleFolder(), filter);
    WaitForListing(*d->findChild<TFolderListModel*>());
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
