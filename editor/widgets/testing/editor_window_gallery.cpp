#include "editor/widgets/testing/editor_window_gallery.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include "editor/editor_keys.h"
#include "editor/editor_settings.h"
#include "editor/source_entries.h"
#include "editor/testing/recording_editor_host.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/confirm_del_dir_dialog.h"
#include "editor/widgets/confirm_delete_dialog.h"
#include "editor/widgets/folder_tree_panel.h"
#include "editor/widgets/options_panel.h"
#include "editor/widgets/select_list_items_dialog.h"
#include "editor/widgets/testing/editor_sample_parts.h"
#include "editor/widgets/testing/sample_home_folders.h"
#include "foundation/translate.h"
#include "task/date_texts.h"
#include "task/task_services.h"
#include "tests/support/widgets/gallery.h"

namespace {

// The window with everything it edits: a task of three sources (one on a medium that
// is not there) and a local or an FTP destination.
class TSampleForm final : private TEditorSampleParts, public TBackupForm {
 public:
  // page: the main page shown; destMode: the layout of the backup (4 and above write
  // encrypted zip archives, the others compressed and encrypted single files); topic: the
  // option topic shown; filesPage: the first source is selected with its "Files" page,
  // which sets a size and a time filter.
  explicit TSampleForm(bool ftp, int page = 0, int destMode = 0, int topic = 3,
                       bool filesPage = false) {
    const auto add = [this](const char* path, bool available, int files, qint64 bytes) {
      auto entry = std::make_unique<TExtensionList>(SampleTask.NewPeriod, TSubDirMode::sdmNormal);
      entry->VPath = entry->SPath = QString::fromUtf8(path);
      entry->IsAvailable = available;
      entry->Selected = available;
      entry->ICount = entry->TCount = files;
      entry->IBytes = bytes;
      SampleTask.AddDir(std::move(entry));
    };
    add("/home/anna/Documents", true, 1284, 734003200);
    add("/home/anna/Pictures/Holidays 2026", true, 412, 2147483648);
    add("/media/anna/STICK/Projects", false, 0, 0);
    if (filesPage) {
      TExtensionList& first = *SampleTask.Dirs.front();
      first.SizeLimits = {TSizeMode::szBetween, 1000, 50000000};
      first.TmPeriod.Mode = TTimeMode::tmSpan;
      first.TmPeriod.Dat1 = 45500;
      first.TmPeriod.Dat2 = 46000;
      first.Attributes.Hidden = TAttrMode::amExclude;
      first.FFilter->SetMode(TFilterMode::fmExclude);
      first.FFilter->SetFilter(QStringLiteral("*.tmp|~*"));
    }
    SampleTask.Destination = QStringLiteral("/media/anna/Backup/Korvane");
    // As a run wrote it into the task file: in the system's form.
    SampleTask.LastBackupText =
        DateTimeToText(QtToDateTime(QDateTime(QDate(2026, 12, 14), QTime(18, 2), Qt::UTC)));
    SampleTask.BuFtp = ftp;
    SampleTask.FtpPar.Host = QStringLiteral("backup.example.net");
    SampleTask.FtpPar.Username = QStringLiteral("anna");
    SampleTask.FtpPar.Directory = QStringLiteral("/korvane");
    SampleSession.ActTaskName = QStringLiteral("/home/anna/Korvane/Daily.buj");
    SampleSession.ACaptType = TACaptionType::ctBuTask;
    SampleSettings.Destinations = {SampleTask.Destination, QStringLiteral("/mnt/nas/backup")};
    SampleTask.Compress = true;
    SampleTask.Encrypt = true;
    SampleTask.FixPassword = true;
    SampleTask.CryptPwd = QStringLiteral("sample");
    SampleTask.DestMode = destMode;
    SampleTask.DriveId = QStringLiteral("Drv?");
    SampleTask.MaxZipSize = destMode >= 4 ? 650LL << 20 : 0;
    SampleTask.AktNoComp = {QStringLiteral("ZIP"), QStringLiteral("JPG"), QStringLiteral("MP3")};
    SampleTask.TaskLogName = QStringLiteral("%taskname%-%date%.log");
    // As the task file keeps it: one quoted item per line of the description.
    SampleTask.TaskNote = QStringLiteral("\"Documents and pictures\",\"every evening\"");
    SampleSession.Env().LogFolder = QStringLiteral("/home/anna/.local/share/Korvane6/logs/");
    SampleSession.Normalize();
    Attach(SampleFlows, SampleHost, SampleSettings);
    SampleSession.ShowPageIndex = page;
    BeginSession(SampleSession);
    // The tree shows the user's home, on the first source.
    ShowSampleFolderTree(*findChild<TFolderTreePanel*>(), SampleTask.Dirs.front()->SPath);
    findChild<TOptionsPanel*>()->ShowTopic(topic);
    // The topics and their page lie below the run's option groups: the options page is
    // scrolled to the top of the topics once the window has its size, or every topic's
    // picture shows the groups.
    if (page == kPageOptions)
      QTimer::singleShot(0, this, [this] {
        auto* area = findChild<QScrollArea*>(QStringLiteral("tsOptions"));
        auto* panel = findChild<TOptionsPanel*>();
        if (area && panel)
          area->verticalScrollBar()->setValue(panel->mapTo(area->widget(), QPoint()).y());
      });
    if (filesPage) {
      SelectEntry(0);
      findChild<QTabWidget*>(QStringLiteral("pcSelection"))->setCurrentIndex(kSelFiles);
    }
  }
  ~TSampleForm() override { EndSession(); }
};

}  // namespace

void RegisterEditorWindowGallery(TGallery& g) {
  const QString editor = QStringLiteral("editor");
  g.add(editor, QStringLiteral("editor-window"),
        [] { return std::make_unique<TSampleForm>(false); });
  g.add(editor, QStringLiteral("editor-window-ftp"),
        [] { return std::make_unique<TSampleForm>(true); });
  g.add(editor, QStringLiteral("editor-files-page"),
        [] { return std::make_unique<TSampleForm>(false, 0, 0, 3, true); });
  // Every layout: the drive identifier shows for the two that keep a folder per drive.
  for (int layout = 0; layout < 8; ++layout)
    g.add(editor, QStringLiteral("editor-settings-layout-%1").arg(layout),
          [layout] { return std::make_unique<TSampleForm>(false, kPageSettings, layout); });
  const QStringList topics = OptionListItems();
  for (int topic = 0; topic < topics.size(); ++topic)
    g.add(editor, QStringLiteral("editor-options-%1").arg(topic, 2, 10, QLatin1Char('0')),
          [topic] { return std::make_unique<TSampleForm>(topic == 6, kPageOptions, 0, topic); });
  g.add(editor, QStringLiteral("editor-remove-directory"), [] {
    auto d = std::make_unique<TConfirmDelDirDialog>();
    d->Prepare(QStringLiteral("/home/anna/Pictures/Holidays 2026"),
               QStringLiteral("/media/anna/Backup/Korvane/Drv/home/anna/Pictures/Holidays 2026"));
    return d;
  });
  g.add(editor, QStringLiteral("editor-delete-source-files"), [] {
    auto d = std::make_unique<TConfirmDeleteDialog>();
    d->Prepare(TEditorSession::WindowCaption(), 2);
    return d;
  });
  g.add(editor, QStringLiteral("editor-add-directories"), [] {
    auto d = std::make_unique<TSelectListItemsDialog>();
    d->Prepare(
        Tr("Add selected directories to task"),
        Tr("All selected items will be added to the list of the directories to be backed-up"),
        Tr("Directories:"),
        {{QStringLiteral("/home/anna/Music"), 1},
         {QStringLiteral("/home/anna/Documents/Letters"), 1},
         {QStringLiteral("/home/anna/Videos"), 0}});
    return d;
  });
}
