/*
 * Runs the restore window: a directory page and a zip page, shared options, a status line and a
 * row of buttons. The constructor builds the widgets and fills them from the saved settings and
 * the command line; FormShow, queued by the first show, opens the start folder and, in zip mode,
 * the archive. StoreControls copies the widgets back into the controller's Controls before a
 * restore, a preview or a write of the settings. ShowLook derives what is visible from the source
 * kind, the folder and the zip check box, and m_restoring holds back actions during a run.
 */
#include "restore-program/widgets/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include "foundation/companion_program.h"
#include "foundation/companion_utils.h"
#include "foundation/count_texts.h"
#include "foundation/help_file.h"
#include "foundation/path_utils.h"
#include "foundation/stream_errors.h"
#include "foundation/translate.h"
#include "restore-program/file_association.h"
#include "restore-program/widgets/directory_page.h"
#include "restore-program/widgets/file_preview_dialog.h"
#include "restore-program/widgets/restore_options_panel.h"
#include "restore-program/widgets/source_panels.h"
#include "restore-program/widgets/throttled_turns.h"
#include "restore-program/widgets/window_restore_view.h"
#include "restore-program/widgets/zip_file_model.h"
#include "restore-program/widgets/zip_page.h"
#include "restore-program/window_rules.h"
#include "restore-program/zip_path.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/screen_positions.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/status_window.h"
#include "ui/widgets/time_compare_dialog.h"
#include "ui/widgets/window_log_view_host.h"

namespace {

// Strips trailing slashes but never the last character: "/mnt/bk//" becomes "/mnt/bk", while "/"
// stays as it is.
QString WithoutDelimiter(QString folder) {
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

}  // namespace

TMainForm::TMainForm(const TRestoreStart& start, IFileSystem& disk, QWidget* parent)
    : QWidget(parent), m_start(start), m_disk(disk) {
  setObjectName(QStringLiteral("MainForm"));
  auto* layout = new QVBoxLayout(this);
  m_pages = new QStackedWidget(this);
  auto* dirPage = new QWidget(m_pages);
  // The two labels exist before the status area they are shown in, because the restore view takes
  // them in its constructor.
  m_fileLabel = new QLabel(this);
  m_countLabel = new QLabel(this);
  // The view asks for the pause flag through a callback, so it sees the value at the time of
  // asking and not the one at construction.
  m_view = std::make_unique<TWindowRestoreView>(this, m_fileLabel, m_countLabel,
                                                [this] { return m_paused; });
  // The controller works on the view just made, so the view has to be created first.
  m_controller = std::make_unique<TRestoreController>(
      *m_view, m_start.Folders.LogName, m_start.Folders.TempDir,
      [] { return QDateTime::currentDateTime(); }, nullptr, disk);
  BuildDirPage(dirPage);
  m_zipPage = new TZipPage(*m_view, disk, m_pages);
  // The order fixes the indexes: 0 is the directory page, 1 the zip page. ZipPageShown,
  // ShowZipPage and FormShow rely on it.
  m_pages->addWidget(dirPage);
  m_pages->addWidget(m_zipPage);
  layout->addWidget(m_pages, 1);
  m_options = new TRestoreOptionsPanel(this);
  layout->addWidget(m_options);
  layout->addWidget(BuildStatusArea());
  layout->addWidget(BuildButtons());
  // Read from the box on each call, so the zip page gets a target typed a moment ago without being
  // told of the change.
  m_zipPage->SetTargetText([this] { return m_options->TargetBox()->currentText(); });
  m_zipPage->SetStartFolder(m_start.Settings.Source);
  // While a listing runs on its worker nothing may start a restore of it: only the
  // status window with Cancel answers.
  connect(m_zipPage, &TZipPage::Busy, this, [this](bool busy) { setEnabled(!busy); });
  connect(m_zipPage, &TZipPage::OpenClicked, this, [this] { OpenSelected(); });
  connect(m_options, &TRestoreOptionsPanel::SelectTargetClicked, this, [this] { SelectTarget(); });
  connect(m_options, &TRestoreOptionsPanel::TimeSettingsClicked, this,
          [this] { EditTimeSettings(); });
  ConnectKeys();
  // The controls are filled before the widgets, because LoadControls copies from them into panels
  // that must all exist by now.
  m_controller->Controls = ControlsFromStart(m_start.Settings, m_start.CommandLine);
  LoadControls();
  // Brings buttons, pages and progress bar to their idle state; it touches widgets from each Build
  // function, so it cannot run earlier.
  SetRestoring(false);
  UpdateCaption();
  // The design size, which PlaceFromSettings may replace with the saved one.
  resize(900, 660);
  PlaceFromSettings();
}

// Defined here because deleting what the unique_ptr members hold needs the complete types, which
// are included above.
TMainForm::~TMainForm() = default;

void TMainForm::BuildDirPage(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  auto* kinds = new QGroupBox(Tr("Restore"), page);
  auto* kindRow = new QHBoxLayout(kinds);
  const QString texts[3] = {Tr("&selected files"), Tr("whole &directory"),
                            Tr("files from sched&ule")};
  // The position in these arrays is the source kind: index i goes to ChooseSourceKind as the kind
  // and m_kindRadios is indexed by m_kind. Reordering one array alone would put a wrong text or
  // name on a kind.
  const char* names[3] = {"rbFiles", "rbDirs", "rbSched"};
  for (int i = 0; i < 3; ++i) {
    m_kindRadios[i] = new QRadioButton(texts[i], kinds);
    m_kindRadios[i]->setObjectName(QString::fromLatin1(names[i]));
    kindRow->addWidget(m_kindRadios[i]);
    // The clicked signal comes from the user only, not from setChecked, so code can move the mark
    // without entering ChooseSourceKind again.
    connect(m_kindRadios[i], &QRadioButton::clicked, this, [this, i] { ChooseSourceKind(i); });
  }
  m_unpackPanel = new QGroupBox(Tr("Uncompress:"), page);
  m_unpackPanel->setObjectName(QStringLiteral("UnpackPanel"));
  auto* unpackRow = new QHBoxLayout(m_unpackPanel);
  m_unpackGz = new QCheckBox(Tr("&gz/gze"), m_unpackPanel);
  m_unpackGz->setObjectName(QStringLiteral("GzUnPackCB"));
  m_unpackZip = new QCheckBox(Tr("&zip files"), m_unpackPanel);
  m_unpackZip->setObjectName(QStringLiteral("ZipUnpackCB"));
  unpackRow->addWidget(m_unpackGz);
  unpackRow->addWidget(m_unpackZip);
  connect(m_unpackZip, &QCheckBox::clicked, this, [this] { ShowLook(); });
  top->addWidget(kinds, 1);
  top->addWidget(m_unpackPanel);
  layout->addLayout(top);

  m_kindSplit = new QSplitter(Qt::Horizontal, page);
  QSplitter* split = m_kindSplit;
  m_dirPage = new TDirectoryPage(split);
  m_kindPages = new QStackedWidget(split);
  m_fileButtons = new QWidget(m_kindPages);
  auto* buttons = new QVBoxLayout(m_fileButtons);
  m_openFile = DialogButton(m_fileButtons, Tr("O&pen selected file"), "btOpen", false);
  QPushButton* all = DialogButton(m_fileButtons, Tr("S&elect all"), "btSelAll", false);
  QPushButton* none = DialogButton(m_fileButtons, Tr("Deselect all"), "btSelNone", false);
  for (QPushButton* b : {m_openFile, all, none}) buttons->addWidget(b);
  buttons->addStretch(1);
  m_wholeDir = new TWholeDirPanel(m_kindPages);
  m_sched = new TSchedPanel(m_kindPages);
  // Both filter lines use the same file for their history.
  m_wholeDir->FilterLine()->SetHistoryFile(m_start.Folders.IniName);
  m_sched->FilterLine()->SetHistoryFile(m_start.Folders.IniName);
  // The order of adding gives the page numbers that ShowKindPage receives from DirPageLook.
  m_kindPages->addWidget(m_fileButtons);
  m_kindPages->addWidget(m_wholeDir);
  m_kindPages->addWidget(m_sched);
  // The source kind's panel gets the width it asks for, the folder tree and its file
  // list the rest.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 0);
  layout->addWidget(split, 1);

  // A file is opened through the temporary directory, so without one the button stays off.
  // SetRestoring applies the same condition when a run ends.
  m_openFile->setEnabled(!m_start.Folders.TempDir.isEmpty());
  connect(m_openFile, &QPushButton::clicked, this, [this] { OpenSelected(); });
  connect(m_dirPage->FileList(), &QTreeView::doubleClicked, this, [this] { OpenSelected(); });
  connect(all, &QPushButton::clicked, this, [this] { m_dirPage->SelectAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { m_dirPage->SelectAll(false); });
  connect(m_dirPage, &TDirectoryPage::FolderChanged, this,
          [this](const QString& f) { FolderChanged(f); });
  connect(m_wholeDir, &TWholeDirPanel::PreviewClicked, this, [this] { Preview(); });
  connect(m_sched, &TSchedPanel::PreviewClicked, this, [this] { Preview(); });
  // The two pages' filter lines show one filter.
  connect(m_wholeDir->FilterLine(), &TFilterLine::Changed, m_sched->FilterLine(),
          &TFilterLine::Load);
  // The two connections form a ring, so Load must not answer every call with Changed, or the lines
  // would call each other without end.
  connect(m_sched->FilterLine(), &TFilterLine::Changed, m_wholeDir->FilterLine(),
          &TFilterLine::Load);
}

QWidget* TMainForm::BuildStatusArea() {
  auto* area = new QWidget(this);
  auto* row = new QHBoxLayout(area);
  row->setContentsMargins(0, 0, 0, 0);
  m_fileLabel->setObjectName(QStringLiteral("laFile"));
  // An ignored width with a minimum of 0 lets a long path be cut off; otherwise it would push the
  // window wider.
  m_fileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_fileLabel->setMinimumWidth(0);
  m_countLabel->setObjectName(QStringLiteral("laCount"));
  m_pause = new QToolButton(area);
  m_pause->setObjectName(QStringLiteral("btPause"));
  connect(m_pause, &QToolButton::clicked, this, [this] { TogglePause(); });
  m_progress = new QProgressBar(area);
  m_progress->setObjectName(QStringLiteral("pbRestore"));
  m_progress->setTextVisible(false);
  m_progress->setMaximumWidth(220);
  m_progress->setRange(0, 100);
  // The view was built before the bar existed, so it gets it here, ahead of any run.
  m_view->SetProgressBar(m_progress);
  row->addWidget(m_fileLabel, 1);
  row->addWidget(m_countLabel);
  row->addWidget(m_pause);
  row->addWidget(m_progress);
  return area;
}

QWidget* TMainForm::BuildButtons() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  m_restore = DialogButton(bar, Tr("&Restore"), "btRestore", false);
  // Both mode buttons are made and laid out; ShowLook leaves just one of them visible.
  m_toZip = DialogButton(bar, Tr("Switch to zip &mode"), "btZipMode", false);
  m_toDir = DialogButton(bar, Tr("Switch to directory &mode"), "btDirMode", false);
  QPushButton* log = DialogButton(bar, Tr("View Restore &log"), "btLog", false);
  QPushButton* assoc = DialogButton(bar, Tr("Set file associatio&ns"), "btAssoc", false);
  QPushButton* info = DialogButton(bar, Tr("&Info about the program"), "btInfo", false);
  QPushButton* help = DialogButton(bar, Tr("Program &help"), "btHelp", false);
  QPushButton* quit = DialogButton(bar, Tr("&Quit program and save settings"), "btQuit", false);
  for (QPushButton* b : {m_restore, m_toZip, m_toDir}) row->addWidget(b);
  row->addStretch(1);
  for (QPushButton* b : {log, assoc, info, help, quit}) row->addWidget(b);
  connect(m_restore, &QPushButton::clicked, this, [this] { btRestoreClick(); });
  connect(m_toZip, &QPushButton::clicked, this, [this] { ShowZipPage(true); });
  connect(m_toDir, &QPushButton::clicked, this, [this] { ShowZipPage(false); });
  connect(log, &QPushButton::clicked, this, [this] { ViewLog(); });
  connect(assoc, &QPushButton::clicked, this, [this] { AskFileAssociation(); });
  connect(info, &QPushButton::clicked, this, [this] { ShowAbout(); });
  connect(help, &QPushButton::clicked, this, [this] { ShowProgramHelp(); });
  // Quitting goes through close(), so closeEvent stops a run first or saves the settings, just as
  // for the window's own close button.
  connect(quit, &QPushButton::clicked, this, &QWidget::close);
  return bar;
}

void TMainForm::ConnectKeys() {
  const auto key = [this](const QKeySequence& sequence, auto handler) {
    auto* shortcut = new QShortcut(sequence, this);
    // The key works wherever the focus is in this window. A text field that claims a combination
    // such as Ctrl+A for itself still gets it first.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, handler);
  };
  key(QKeySequence(Qt::Key_F1), [this] { ShowProgramHelp(); });
  key(QKeySequence(Qt::Key_F5), [this] { ReloadPage(); });
  key(QKeySequence(Qt::Key_F11), [this] { ShowFocusHint(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { SelectAllFiles(true); });
  key(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { SelectAllFiles(false); });
}

void TMainForm::LoadControls() {
  const TRestoreControls& c = m_controller->Controls;
  m_options->Load(c);
  m_options->TargetBox()->AssignList(m_start.Settings.TargetHistory);
  // Set after the history list, so the target in the controls decides what the box finally shows.
  m_options->TargetBox()->setCurrentText(WithoutDelimiter(c.Target));
  m_wholeDir->Load(c);
  m_sched->Load(c);
  m_unpackGz->setChecked(c.UnpackGz);
  m_unpackZip->setChecked(c.UnpackZip);
  m_dirPage->FolderBox()->addItems(m_start.Settings.SourceHistory);
  m_zipPage->ArchiveBox()->AssignList(m_start.Settings.ZipHistory);
  const TRestoreCommandLine& cmd = m_start.CommandLine;
  // An archive named on the command line wins over the one used last.
  m_zipPage->ArchiveBox()->setCurrentText(cmd.ZipArchive.isEmpty() ? m_start.Settings.LastZipArchive
                                                                   : cmd.ZipArchive);
  // A request for a single archive on the command line overrides the saved per-directory mode.
  m_zipPage->SetPerDir(m_start.Settings.ZipDir && !cmd.SingleZip);
  // The radio button is not marked yet: FormShow first checks the kind against the start folder.
  m_kind = c.SourceKind;
}

// The reverse of LoadControls. The controller sees only its Controls, so edits in the widgets do
// not count until this has run.
void TMainForm::StoreControls() {
  TRestoreControls& c = m_controller->Controls;
  m_options->Store(c);
  m_wholeDir->Store(c);
  m_sched->Store(c);
  c.Folder = m_dirPage->Folder();
  c.SourceKind = m_kind;
  c.UnpackGz = m_unpackGz->isChecked();
  c.UnpackZip = m_unpackZip->isChecked();
  c.Selected = m_dirPage->SelectedFiles();
}

void TMainForm::FormShow() {
  m_shown = true;
  const TRestoreControls& c = m_controller->Controls;
  // The saved kind may not fit the start folder: restoring from a schedule is not supported inside
  // a zip archive. The radio button is marked only after this correction.
  m_kind = AcceptedSourceKind(m_kind, LiesInsideZip(c.Folder));
  m_kindRadios[m_kind]->setChecked(true);
  const TDirPageLook look = DirPageLook(m_kind, LiesInsideZip(c.Folder), m_unpackZip->isChecked());
  // With no folder from settings or command line the page starts in the user path.
  m_dirPage->ShowFolder(c.Folder.isEmpty() ? m_start.Folders.UserPath : c.Folder, look.ZipAsFolders,
                        true);
  // Must follow ShowFolder, since files can be picked only once the folder is listed.
  m_dirPage->SelectFiles(m_start.CommandLine.FileList);
  ShowLook();
  m_pages->setCurrentIndex(m_start.CommandLine.ZipMode ? 1 : 0);
  UpdateCaption();
  if (m_start.CommandLine.ZipMode) {
    const QString archive = m_zipPage->ArchiveBox()->currentText();
    // LoadArchive is tried only for an existing file. When the file is missing or does not load,
    // the user is asked to choose an archive.
    if (!QFileInfo(archive).isFile() || !m_zipPage->LoadArchive(archive, m_zipPage->PerDir()))
      m_zipPage->SelectArchive(m_zipPage->PerDir());
  }
  // Needed a second time: the mode buttons and the creation time option depend on the current
  // page, which has changed since the first call.
  ShowLook();
  activateWindow();
  raise();
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window gets a show event each time it is shown again, but the start steps belong to the
  // first one. The flag is set before the call is queued, so a second event arriving in between
  // queues nothing.
  if (m_shown) return;
  m_shown = true;
  // The archive question and listing wait until the window is on the screen.
  QMetaObject::invokeMethod(
      this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TMainForm::ChooseSourceKind(int kind) {
  // A click on the kind already chosen changes nothing: showing the folder again would
  // drop a path typed into the folder field and not yet confirmed (a letter's click comes
  // a moment late, while the user may already be typing).
  if (kind == m_kind) return;
  // Taken once, before anything changes, so that the message, the accepted kind and the look all
  // judge the same folder.
  const bool insideZip = LiesInsideZip(m_dirPage->Folder());
  if (kind == kSourceSchedule && insideZip)
    m_view->ShowError(Tr("Zip archives are not supported to restore files from schedule!"));
  // Clicking the schedule kind inside an archive shows the message, and then whatever kind is
  // accepted there is stored in its place.
  m_kind = AcceptedSourceKind(kind, insideZip);
  // The click has already moved the mark, so it is set again to match the kind really in force.
  m_kindRadios[m_kind]->setChecked(true);
  const TDirPageLook look = DirPageLook(m_kind, insideZip, m_unpackZip->isChecked());
  // The kind can change whether archives count as folders, so the same folder has to be listed
  // anew.
  m_dirPage->ShowFolder(m_dirPage->Folder(), look.ZipAsFolders, false);
  ShowLook();
}

void TMainForm::FolderChanged(const QString& folder) {
  // A folder of gzip files is restored unpacked unless the user says otherwise.
  if (!LiesInsideZip(folder))
    m_unpackGz->setChecked(HasMatchingEntry(folder, QStringLiteral("gz")) ||
                           HasMatchingEntry(folder, QStringLiteral("gze")));
  // The new folder may have crossed the border of an archive, which changes the panels on offer.
  // Inside an archive the gzip box keeps the state it had.
  ShowLook();
}

// The one place that turns state into visibility. It only reads m_kind, the folder, the zip box
// and the current page, so it can be called again at no risk after a change to one of them.
void TMainForm::ShowLook() {
  const bool insideZip = LiesInsideZip(m_dirPage->Folder());
  const TDirPageLook look = DirPageLook(m_kind, insideZip, m_unpackZip->isChecked());
  ShowKindPage(look.Page);
  m_dirPage->FileList()->setVisible(look.FileButtons);
  m_unpackPanel->setVisible(look.UnpackPanel);
  m_wholeDir->ShowFolderOptions(look.FolderOptions);
  // Tied to the uncompress panel and never offered on the zip page.
  m_options->ShowCreationTime(!ZipPageShown() && look.UnpackPanel);
  m_toZip->setVisible(!ZipPageShown());
  m_toDir->setVisible(ZipPageShown());
}

void TMainForm::ShowKindPage(int page) {
  // Leaving early also keeps a splitter position the user has dragged; the sizes are set only when
  // the page really changes.
  if (page == m_kindPage) return;
  m_kindPage = page;
  m_kindPages->setCurrentIndex(page);
  // The stack is as wide as its current page, not as its widest: the three buttons of
  // "selected files" leave the file list the room that the other kinds' settings need.
  for (int i = 0; i < m_kindPages->count(); ++i) {
    // A stacked widget asks for the largest size hint among its pages, and pages with an ignored
    // policy drop out of that reckoning.
    const auto policy = i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    m_kindPages->widget(i)->setSizePolicy(policy, policy);
  }
  const int total = m_kindSplit->width();
  const int side = m_kindPages->currentWidget()->sizeHint().width();
  // With a width of 900 and a panel asking for 200, the tree and file list get 700. While the
  // splitter is hidden, or too narrow for the panel, its sizes are left alone.
  if (m_kindSplit->isVisible() && total > side) m_kindSplit->setSizes({total - side, side});
}

bool TMainForm::ZipPageShown() const { return m_pages->currentIndex() == 1; }

// Switching to the zip page loads the archive named in its box, and asks for one if that fails. In
// per-directory mode nothing is loaded here. The caption and look are updated first, so they are
// right while a question is open.
void TMainForm::ShowZipPage(bool zip) {
  m_pages->setCurrentIndex(zip ? 1 : 0);
  UpdateCaption();
  ShowLook();
  if (!zip) return;
  const QString archive = m_zipPage->ArchiveBox()->currentText();
  if (!m_zipPage->PerDir() &&
      (!QFileInfo(archive).isFile() || !m_zipPage->LoadArchive(archive, false)))
    m_zipPage->SelectArchive(false);
}

void TMainForm::UpdateCaption() { setWindowTitle(RestoreCaption(ZipPageShown())); }

// Brackets a run: true just before it, false just after. Both calls clear the pause and put the
// pause button back to its first face, so a run never begins paused.
void TMainForm::SetRestoring(bool on) {
  m_restoring = on;
  m_paused = false;
  m_pause->setEnabled(on);
  m_pause->setText(Tr("Pause"));
  m_pause->setToolTip(Tr("Pause"));
  m_pause->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
  // One button both starts and stops, so it is never disabled here; btRestoreClick tells the two
  // uses apart by m_restoring.
  m_restore->setText(on ? Tr("&Stop") : Tr("&Restore"));
  m_toZip->setEnabled(!on);
  m_toDir->setEnabled(!on);
  // A run reads the listing and the controls it started with: nothing may list anew or
  // change them under it.
  m_pages->setEnabled(!on);
  m_options->setEnabled(!on);
  m_openFile->setEnabled(!on && !m_start.Folders.TempDir.isEmpty());
  // The bar shows the bytes of the run done (the controller's reports) and is cleared
  // when the run is over.
  m_progress->setValue(0);
  // At the start the label is left alone; after the run the last file name must not stay behind.
  if (!on) m_fileLabel->clear();
}

void TMainForm::TogglePause() {
  // Outside a run there is nothing to pause, and the flag must stay false for the next one.
  if (!m_restoring) return;
  m_paused = !m_paused;
  const QString text = m_paused ? Tr("Continue") : Tr("Pause");
  m_pause->setText(text);
  m_pause->setToolTip(text);
  m_pause->setIcon(style()->standardIcon(m_paused ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
  // The controller has to be told as well: m_paused itself only reaches the view, through the
  // callback given in the constructor.
  m_controller->Pause(m_paused);
}

void TMainForm::btRestoreClick() {
  // A run holds this function on the stack until it is over. A click in the meantime enters it a
  // second time, finds m_restoring set and only asks for the stop; the outer call then does the
  // tidying.
  if (m_restoring) {
    // A paused worker goes on so that it sees the cancel; the run ends at its next check.
    m_paused = false;
    // The pause is lifted before Stop, in this order.
    m_controller->Pause(false);
    m_controller->Stop();
    return;
  }
  // Copies the widgets while they still hold what the user chose, before the pages are disabled.
  StoreControls();
  m_options->TargetBox()->AddItem(m_controller->Controls.Target);
  SetRestoring(true);
  if (ZipPageShown()) {
    m_zipPage->ArchiveBox()->AddItem(m_zipPage->ArchiveBox()->currentText());
    m_controller->RestoreZip(m_zipPage->Listing());
  } else {
    m_controller->Restore();
  }
  // Reached when the run has ended, whether complete or stopped, and gives the controls back to
  // the user.
  SetRestoring(false);
  m_zipPage->FileModel()->Refresh();
}

void TMainForm::Preview() {
  StoreControls();
  TStatusWindow status;
  status.ShowStatus(DefaultPos, Tr("Scanning directories"), QString(), true, 1);
  TThrottledTurns turns;
  TPreviewHooks hooks;
  // Both hooks refer to local objects, so they are valid only until this function returns.
  hooks.Stopped = [&] {
    turns.Turn();
    return status.Stopped();
  };
  hooks.Status = [&status](const QString& folder, int found) {
    status.SetStatus(folder);
    status.SetInfo(Tr("Found: ") +
                   FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, found));
  };
  const TRestorePreview preview = m_controller->Preview(hooks);
  // Closed before any message or dialog, so it does not stand in front of them.
  status.close();
  // A cancelled scan has only part of the files, so its result is dropped without a message.
  if (preview.Cancelled) return;
  const TRestoreControls& c = m_controller->Controls;
  // Only the schedule kind treats an empty result as an error; for the other kinds the dialog
  // opens with an empty list.
  if (c.SourceKind == kSourceSchedule && preview.Files == 0) {
    m_view->ShowError(Tr("No matching files for Restore found!"));
    return;
  }
  // The summary gets a date only for a whole directory with backups included; in the other cases
  // an invalid QDate means there is none.
  const bool asOfDay = c.SourceKind == kSourceWholeDir && c.BakMode == kBakInclude;
  TFilePreviewDialog dialog(
      c.Folder, PreviewSummary(preview.Files, preview.Bytes, asOfDay ? c.BakDate : QDate()),
      preview, this);
  dialog.exec();
}

void TMainForm::OpenSelected() {
  // Double clicks and the zip page's signal arrive here too, not just the button, so the check
  // cannot be left to the button's disabled state.
  if (m_restoring) return;
  if (ZipPageShown()) {
    m_controller->ExtractForView(m_zipPage->Listing(), m_zipPage->FocusedEntry());
    return;
  }
  const QString name = m_dirPage->CurrentFile();
  if (name.isEmpty()) return;
  // The current file is a bare name such as "c.txt", so the folder it belongs to must be in the
  // controls before the controller opens it.
  m_controller->Controls.Folder = m_dirPage->Folder();
  m_controller->OpenSelected(name);
}

void TMainForm::ReloadPage() {
  // The pages are disabled during a run, but the shortcuts belong to the window and still fire, so
  // each action that would disturb the run checks for itself.
  if (m_restoring) return;
  if (ZipPageShown()) {
    m_zipPage->Reload();
    return;
  }
  m_dirPage->ShowFolder(m_dirPage->Folder(), !m_unpackZip->isChecked(), true);
}

// On the directory page this works only while the file list is visible. For the kinds that hide
// the list the keys do nothing, so no selection changes unseen.
void TMainForm::SelectAllFiles(bool select) {
  if (m_restoring) return;
  if (ZipPageShown())
    m_zipPage->SelectAll(select);
  else if (m_dirPage->FileList()->isVisible())
    m_dirPage->SelectAll(select);
}

void TMainForm::ShowFocusHint() {
  QWidget* focused = focusWidget();
  if (!focused) return;
  // Three sources are tried in turn: the zip page's own hint, the widget's tool tip, and the text
  // of a label that has the widget as its buddy. The label's "&" is removed, since it only marks
  // the shortcut letter.
  QString hint = m_zipPage->FocusHint(focused);
  if (hint.isEmpty()) hint = focused->toolTip();
  if (hint.isEmpty())
    for (const QLabel* label : findChildren<QLabel*>())
      if (label->buddy() == focused) hint = label->text().remove(u'&');
  // Shown at the lower left corner of the widget, so the hint does not cover it.
  if (!hint.isEmpty())
    QToolTip::showText(focused->mapToGlobal(QPoint(0, focused->height())), hint, focused);
}

void TMainForm::ViewLog() {
  const QString log = m_start.Folders.LogName;
  if (!QFileInfo::exists(log)) {
    m_view->ShowError(Tr("Log file not found: ") + log);
    return;
  }
  ShowLogInViewer(log, false);
}

void TMainForm::ShowAbout() {
  const QString program = QCoreApplication::applicationFilePath();
  // The date shown is the time the program file was last modified, in the short form of the user's
  // locale.
  const QString date =
      QLocale().toString(QFileInfo(program).lastModified().date(), QLocale::ShortFormat);
  m_view->ShowInfo(GetAboutText(LocateMainProgram(), date, 3));
}

void TMainForm::ShowProgramHelp() {
  ShowHelp(RestoreHelpTopic(ZipPageShown()),
           [this](const QString& text) { m_view->ShowError(text); });
}

void TMainForm::AskFileAssociation() {
  const int answer = MessageDialogEx(windowTitle(),
                                     Tr("Associate this program with the gz, gze and enc file "
                                        "extensions\nto open packed and encrypted files "
                                        "created by Korvane by double-click?"),
                                     TMsgDlgType::mtConfirmation, mbfYes | mbfNo | mbfCancel,
                                     mbfYes, DefaultPos, 0, TDefaultMonitor::dmMainForm);
  // Yes and No both act: Yes sets the association and No removes it. Cancel, or closing the
  // question, leaves things as they are.
  if (answer != mrYes && answer != mrNo) return;
  QString error;
  const bool done = answer == mrYes
                        ? SetFileAssociation(QCoreApplication::applicationFilePath(), error)
                        : RemoveFileAssociation(error);
  if (!done) m_view->ShowError(error);
}

void TMainForm::SelectTarget() {
  // Goes in as the folder to start from and comes back as the one chosen; on cancel the box is not
  // touched.
  QString folder = m_options->TargetBox()->currentText();
  if (!ShowShellDirDialog(Tr("Select destination directory"), true, true, m_start.Folders.UserPath,
                          folder))
    return;
  // The same trimming as in LoadControls, so one folder does not enter the history in two
  // spellings.
  folder = WithoutDelimiter(folder);
  m_options->TargetBox()->setCurrentText(folder);
  m_options->TargetBox()->AddItem(folder);
}

void TMainForm::EditTimeSettings() {
  // The short form of the suite's comparison dialog, at the button that opened it.
  const QWidget* button = m_options->findChild<QWidget*>(QStringLiteral("btTimeSettings"));
  // A reference to the controller's own controls, not a copy: the dialog is handed the two values
  // kept there, which the next run reads.
  TRestoreControls& c = m_controller->Controls;
  ShowTimeCompareDialog(button ? BottomLeftPos(*button) : QPoint(-1, -1), c.DeltaTime, c.DstIgnore);
}

void TMainForm::PlaceFromSettings() {
  const TRestoreSettings& s = m_start.Settings;
  // A size saved on a monitor of other density would be wrong here: the design size stays.
  if (s.Width > 0 && s.Height > 0 && s.PixelsPerInch == logicalDpiY()) resize(s.Width, s.Height);
  // A negative value leaves the placing to the window system, while 0 counts as a real position.
  if (s.Left >= 0 && s.Top >= 0) move(s.Left, s.Top);
  // The zip list's width is known once the page has its size.
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_zipPage->SetListWidth(SplitWidth(m_start.Settings.Split, m_zipPage->CentreWidth()));
      },
      Qt::QueuedConnection);
}

void TMainForm::WriteSettings() {
  StoreControls();
  // Starts as a copy of the settings loaded earlier, so fields that are not set below keep their
  // values in the file.
  TRestoreSettings s = m_start.Settings;
  ::StoreControls(m_controller->Controls, s);
  s.Target = m_options->TargetBox()->currentText();
  s.ZipDir = m_zipPage->PerDir();
  s.LastZipArchive = m_zipPage->ArchiveBox()->currentText();
  s.Left = x();
  s.Top = y();
  s.Width = width();
  s.Height = height();
  s.PixelsPerInch = logicalDpiY();
  // The centre has no width if the page was never laid out; the split saved before is then kept.
  if (m_zipPage->CentreWidth() > 0)
    s.Split = SplitText(m_zipPage->ListWidth(), m_zipPage->CentreWidth());
  QStringList sources;
  for (int i = 0; i < m_dirPage->FolderBox()->count(); ++i)
    sources << m_dirPage->FolderBox()->itemText(i);
  // Put in front before the list is cut, so the current source survives: with 15 entries in the
  // box it becomes the first of 16, and the oldest place at the end falls away.
  if (!s.Source.isEmpty() && !sources.contains(s.Source)) sources.prepend(s.Source);
  s.SourceHistory = sources.mid(0, 15);
  s.ZipHistory = m_zipPage->ArchiveBox()->HistoryList().Entries();
  s.TargetHistory = m_options->TargetBox()->HistoryList().Entries();
  try {
    WriteRestoreSettingsFile(m_start.Folders.IniName, s);
  } catch (const EStreamError& e) {
    // A failed write is reported but does not stop the window from closing.
    m_view->ShowError(e.Message());
  }
  // Kept even when the write failed, so later reads of m_start match what the window shows.
  m_start.Settings = s;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (m_restoring) {
    // The run ends first; the window closes when it has.
    btRestoreClick();
    // The click above only asks for the stop, and the run is still on the stack, so this close is
    // refused and another one queued. If the run has not ended when that arrives, the same steps
    // repeat.
    event->ignore();
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return;
  }
  WriteSettings();
  // Done only when no run is active, since a run may still be using the temporary directory.
  ClearRestoreTemp(m_start.Folders.TempDir);
  QWidget::closeEvent(event);
}
