/*
 * Builds the task editor's window and ties its controls to one editing session at a time. Attach
 * supplies the file flows, host and settings, then ShowModal binds the session, runs the window
 * and unbinds it; EndSession drops those pointers, so they must be attached again before the next
 * session. Buttons, menus and keys mostly arrive as command names in RunCommand, which tries one
 * group of handlers after another and then calls ShowSession. ShowSession redraws the controls
 * from the session's draft, so handlers change the draft and leave the display to it. While it
 * runs the session counts as busy, which lets signal handlers tell a redraw from a user's edit.
 */
#include "editor/widgets/backup_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "editor/destination_controls.h"
#include "editor/dir_entry_text.h"
#include "editor/editor_direct_start.h"
#include "editor/editor_keys.h"
#include "editor/editor_log_view.h"
#include "editor/method_handlers.h"
#include "editor/option_pages.h"
#include "editor/panel_sizes.h"
#include "editor/source_entries.h"
#include "editor/source_list.h"
#include "editor/sync_handlers.h"
#include "editor/widgets/dest_panel.h"
#include "editor/widgets/editor_menus.h"
#include "editor/widgets/file_filter_page.h"
#include "editor/widgets/folder_tree_panel.h"
#include "editor/widgets/log_dialog.h"
#include "editor/widgets/options_panel.h"
#include "editor/widgets/run_options_groups.h"
#include "editor/widgets/selection_preview_runner.h"
#include "editor/widgets/settings_page.h"
#include "editor/widgets/source_list_model.h"
#include "editor/widgets/subdir_page.h"
#include "editor/widgets/task_link_commands.h"
#include "editor/widgets/type_lists_panel.h"
#include "editor/widgets/types_page.h"
#include "editor/widgets/window_editor_ui.h"
#include "editor/widgets/wizard_dialog.h"
#include "foundation/help_file.h"
#include "foundation/program_environment.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/mount_changes.h"
#include "platform/user_folders.h"
#include "task/shown_date_text.h"
#include "ui/form_position.h"
#include "ui/widgets/edit_hist_list_dialog.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/progress_window_defaults.h"
#include "ui/widgets/screen_positions.h"
#include "ui/widgets/show_text_dialog.h"
#include "ui/widgets/window_log_view_host.h"
#include "ui/widgets/window_routines.h"
#include "ui/window_placement.h"

namespace {

// The object name doubles as the command name: Connect reads it back and passes it to RunCommand,
// so renaming a button here changes what it does. Auto-default is off because QDialog otherwise
// lets Enter in a field press one of its push buttons.
QPushButton* Button(QWidget* parent, const QString& text, const char* name,
                    const QString& hint = {}) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

// Created without a parent; the tab widget or scroll area that receives the page takes ownership.
QWidget* Page(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  return page;
}

// What a page that is not built yet will hold, shown on the page itself.
QLabel* LaterLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  return label;
}

// A page that needs more room than the window gives scrolls, rather than squeezing
// its controls; the pages that flow into one column scroll only downwards.
QWidget* Scrolled(QWidget* page, const char* name) {
  // setWidget hands the page over to the scroll area, and setWidgetResizable lets it grow with the
  // view instead of staying at its own size hint.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QString::fromLatin1(name));
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

}  // namespace

// The order matters. The menus come first because the tool bar hangs the recent-tasks menu on a
// button, the splitter comes before the panes that use it as parent, and Connect comes last
// because it searches the finished window for buttons and uses the panel pointers.
TBackupForm::TBackupForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BackupForm"));
  setWindowTitle(TEditorSession::WindowCaption());
  setSizeGripEnabled(true);
  setAcceptDrops(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, true);
  setContextMenuPolicy(Qt::CustomContextMenu);
  m_menus = new TEditorMenus(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  BuildToolBar(layout);
  m_dest = new TDestPanel(this);
  layout->addWidget(m_dest);
  m_split = new QSplitter(Qt::Horizontal, this);
  m_split->setObjectName(QStringLiteral("splitRight"));
  m_main = new QTabWidget(m_split);
  m_main->setObjectName(QStringLiteral("pcMain"));
  // The tab order is part of the logic: the index is cast to TEditorPage and compared with the
  // kPage constants. A page inserted in between would shift both.
  m_main->addTab(BuildDirectoriesPage(), Tr("Directories to be backed up"));
  m_main->addTab(BuildSettingsPage(), Tr("Task settings"));
  m_main->addTab(BuildOptionsPage(), Tr("Other options"));
  m_split->addWidget(m_main);
  m_split->addWidget(BuildRightPane());
  m_split->setStretchFactor(0, 3);
  m_split->setStretchFactor(1, 1);
  layout->addWidget(m_split, 1);
  resize(TEditorSettings::kDefWidth, TEditorSettings::kDefHeight);
  setMinimumSize(760, 520);
  // The design proportions, from the design size.
  m_pcw = 300;
  // Both values are shares in thousandths: 300 gives the right pane 300 of 1000 pixels, and 400
  // gives the selection tabs 400 of 1000 pixels in height.
  m_psh = 400;
  Connect();
  // A source on a stick or a share comes and goes with its mount: the availability of
  // the entries is checked again when the mount table changes.
  connect(new TMountChanges(this), &TMountChanges::Changed, this, [this] {
    // The mount watcher lives as long as the window, so its signal can also arrive between two
    // sessions, when there is no draft to check.
    if (!m_session) return;
    CheckDirsAvailable(m_session->Draft(), m_session->Services());
    ShowSession();
  });
}

// EndSession normally takes the filter off the application; this covers a window destroyed while a
// session is still bound.
TBackupForm::~TBackupForm() {
  if (m_keysWatched) qApp->removeEventFilter(this);
}

// Fills the upper rows from tables of command name, text and hint. Two buttons need more than
// their command: the Save button is kept in m_save because its enabled state follows the session,
// and the recent-tasks button opens a menu, which is why Connect leaves it out.
void TBackupForm::BuildToolBar(QVBoxLayout* layout) {
  auto* bar = new QHBoxLayout;
  const struct {
    const char* name;
    const char* text;
    const char* hint;
  } left[] = {{"NewTaskBtn", "&New", "New backup task"},
              {"sbSaveTask", "&Save", "Save current task"},
              {"LoadTaskBtn", "&Open ...", "Select backup task"},
              {"LoadListBtn", "&Recent", "Recently-opened tasks"},
              {"sbSaveTaskAs", "Sav&e as", "Save current task under a new name"}};
  for (const auto& b : left) {
    QPushButton* button = Button(this, Tr(b.text), b.name, Tr(b.hint));
    bar->addWidget(button);
    if (QLatin1String(b.name) == QLatin1String("sbSaveTask")) m_save = button;
    if (QLatin1String(b.name) == QLatin1String("LoadListBtn")) button->setMenu(m_menus->Recent());
  }
  bar->addStretch(1);
  const struct {
    const char* name;
    const char* text;
  } right[] = {{"bbShortcut", "Shortcut"},
               {"ProtBtn", "Show log"},
               {"sbScheduler", "Task Scheduler"},
               {"sbAuto", "Time schedule"}};
  for (const auto& b : right) bar->addWidget(Button(this, Tr(b.text), b.name, Tr(b.text)));
  layout->addLayout(bar);

  m_top = new QWidget(this);
  m_top->setObjectName(QStringLiteral("paTop"));
  auto* top = new QHBoxLayout(m_top);
  top->setContentsMargins(0, 0, 0, 0);
  // This is a QToolButton, so the search for QPushButton in Connect passes it by and it gets a
  // connection of its own there.
  m_menuButton = new QToolButton(m_top);
  m_menuButton->setObjectName(QStringLiteral("sbMenu"));
  m_menuButton->setText(Tr("&Menu"));
  m_menuButton->setToolTip(Tr("Menu"));
  m_menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_caption = new TElidedLabel(m_top);
  m_caption->setObjectName(QStringLiteral("laTaskName"));
  QFont bold = m_caption->font();
  bold.setBold(true);
  m_caption->setFont(bold);
  auto* info = Button(m_top, Tr("Info"), "btnInfo", Tr("Version"));
  top->addWidget(m_menuButton);
  top->addWidget(m_caption, 1);
  top->addWidget(info);
  layout->addWidget(m_top);
}

// Builds the source list with its buttons above the three selection tabs, and the totals below.
// The object names given here are looked up again by Connect, ShowSession and ShowSummary, so they
// have to change together.
QWidget* TBackupForm::BuildDirectoriesPage() {
  QWidget* page = Page("tsDirectories");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  m_selectionSplit = new QSplitter(Qt::Vertical, page);
  auto* listPanel = new QWidget(m_selectionSplit);
  auto* listRow = new QHBoxLayout(listPanel);
  listRow->setContentsMargins(0, 0, 0, 0);
  m_model = new TSourceListModel(this);
  m_list = new QListView(listPanel);
  m_list->setObjectName(QStringLiteral("SelectedDirBox"));
  m_list->setModel(m_model);
  m_list->setUniformItemSizes(true);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setDragEnabled(true);
  m_list->setDragDropMode(QAbstractItemView::DragOnly);
  // DragOnly leaves the view itself without drops. The viewport takes them nevertheless, and the
  // event filter installed on it passes them to dropEvent, so the list's own drop handling stays
  // out of it.
  m_list->viewport()->setAcceptDrops(true);
  m_list->viewport()->installEventFilter(this);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  m_list->setToolTip(Tr("List of directories to be backed up"));
  listRow->addWidget(m_list, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(Button(listPanel, Tr("Up"), "UpBtn", Tr("Move directory one up")));
  buttons->addWidget(Button(listPanel, Tr("Down"), "DownBtn", Tr("Move directory one down")));
  QPushButton* sort = Button(listPanel, Tr("Sort"), "SortBtn", Tr("Sort alphabetically"));
  // The checked state mirrors the draft's SortDirs. A click toggles the button by itself, but
  // ShowSession sets it again from the draft after the command has run.
  sort->setCheckable(true);
  buttons->addWidget(sort);
  buttons->addStretch(1);
  buttons->addWidget(
      Button(listPanel, Tr("Remove"), "RemBtn", Tr("Remove selected directory from task")));
  listRow->addLayout(buttons);

  m_selection = new QTabWidget(m_selectionSplit);
  m_selection->setObjectName(QStringLiteral("pcSelection"));
  const struct {
    const char* name;
    const char* title;
    const char* later;
  } tabs[] = {
      {"tsSubDir", "Subdirectories",
       "The subfolders of the selected directory with their tags and the directory filters."},
      {"tsFiles", "Files", "The file-name filter, the time slot, size limits and attributes."},
      {"tsTypes", "Types", "The file types found, to include or exclude."}};
  m_subDirs = new TSubDirPage;
  m_types = new TTypesPage;
  // The tabs are added in table order, which the indexes kSelSubdirs and kSelTypes depend on.
  for (const auto& tab : tabs) {
    QWidget* p = Page(tab.name);
    auto* v = new QVBoxLayout(p);
    const QLatin1String name(tab.name);
    if (name == QLatin1String("tsSubDir")) {
      v->addWidget(m_subDirs, 1);
    } else if (name == QLatin1String("tsTypes")) {
      v->addWidget(m_types, 1);
    } else if (name == QLatin1String("tsFiles")) {
      m_files = new TFileFilterPage;
      connect(m_files, &TFileFilterPage::Changed, this, [this] { ShowSession(); });
      v->addWidget(Scrolled(m_files, "scFiles"), 1);
    } else {
      v->addWidget(LaterLabel(p, Tr(tab.later)), 1);
    }
    auto* row = new QHBoxLayout;
    QLabel* sum = new QLabel(p);
    // Gives "tsSubDirSum" for the first tab; ShowSummary looks up that label and "tsFilesSum" by
    // these names.
    sum->setObjectName(QString::fromLatin1(tab.name) + QStringLiteral("Sum"));
    row->addWidget(sum, 1);
    QPushButton* update = Button(p, Tr("Update view"), "btnUpdate", Tr("Update view"));
    // The common name is replaced by one for each tab, such as "btnUpdate_tsFiles". Connect skips
    // that prefix, so the connection made here is not doubled, and ShowSummary uses the same
    // prefix to enable or disable the buttons together.
    update->setObjectName(QStringLiteral("btnUpdate_") + QString::fromLatin1(tab.name));
    connect(update, &QPushButton::clicked, this,
            [this] { RunCommand(QStringLiteral("btnUpdate")); });
    row->addWidget(update);
    v->addLayout(row);
    m_selection->addTab(p, Tr(tab.title));
  }
  auto* totals = new QHBoxLayout;
  m_included = new QLabel(page);
  m_included->setObjectName(QStringLiteral("IncludeSumme"));
  m_excluded = new QLabel(page);
  m_excluded->setObjectName(QStringLiteral("ExcludeSumme"));
  totals->addWidget(m_included, 1);
  totals->addWidget(m_excluded, 1);
  m_selectionSplit->addWidget(listPanel);
  m_selectionSplit->addWidget(m_selection);
  layout->addWidget(m_selectionSplit, 1);
  layout->addLayout(totals);
  return page;
}

// An edit on the page reaches the draft before this window hears of it; the Changed signal just
// asks for a redraw, so other controls that depend on the same task follow.
QWidget* TBackupForm::BuildSettingsPage() {
  m_settingsPage = new TSettingsPage;
  connect(m_settingsPage, &TSettingsPage::Changed, this, [this] { ShowSession(); });
  connect(m_settingsPage, &TSettingsPage::DriveIdClicked, this,
          [this] { RunCommand(QStringLiteral("paDriveId")); });
  return Scrolled(m_settingsPage, "scSettings");
}

// Puts the run options above the panel of option topics. Both report their edits by signal, and
// the window answers with a full redraw.
QWidget* TBackupForm::BuildOptionsPage() {
  QWidget* page = Page("paOptions");
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  m_runGroups = new TRunOptionsGroups(page);
  m_optionsPanel = new TOptionsPanel(page);
  layout->addWidget(m_runGroups);
  layout->addWidget(m_optionsPanel, 1);
  connect(m_runGroups, &TRunOptionsGroups::Changed, this, [this] { ShowSession(); });
  connect(m_optionsPanel, &TOptionsPanel::Applied, this, [this](int topic) {
    // The availability of the sources depends on whether volume names are checked.
    if (topic == static_cast<int>(TOptionTopic::otMedia) && m_session)
      CheckDirsAvailable(m_session->Draft(), m_session->Services());
    ShowSession();
  });
  // The groups above flow into one column in a narrow pane; the page scrolls downwards.
  return Scrolled(page, "tsOptions");
}

// Builds the tools beside the main pages. The folder tree has to stay at index kToolDirs, because
// the tree follows the selected source while that tab is in front.
QWidget* TBackupForm::BuildRightPane() {
  auto* pane = new QWidget(m_split);
  pane->setObjectName(QStringLiteral("paRight"));
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(0, 0, 0, 0);
  m_tools = new QTabWidget(pane);
  m_tools->setObjectName(QStringLiteral("pcTools"));
  m_tree = new TFolderTreePanel(m_tools);
  m_tools->addTab(m_tree, Tr("Directories"));
  m_typeLists = new TTypeListsPanel(m_tools);
  m_tools->addTab(m_typeLists, Tr("File types"));
  layout->addWidget(m_tools, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Button(pane, Tr("Info"), "bbtInfo", Tr("Version")));
  bottom->addStretch(1);
  bottom->addWidget(Button(pane, Tr("&Close"), "bbBack", Tr("Close")));
  layout->addLayout(bottom);
  return pane;
}

// Wires the finished window, so it must run after the panels and pages exist. Buttons get their
// connection from a search of the children made once; a button created later has to be connected
// where it is made.
void TBackupForm::Connect() {
  // Buttons named after a command run it.
  for (QPushButton* button : findChildren<QPushButton*>()) {
    const QString name = button->objectName();
    if (name.isEmpty() || name == QLatin1String("LoadListBtn") ||
        name.startsWith(QLatin1String("btn_")) || name.startsWith(QLatin1String("btnUpdate_")) ||
        name.startsWith(QLatin1String("gb")))
      continue;
    // The panels and pages connect their own buttons.
    if (m_dest->isAncestorOf(button) || m_tree->isAncestorOf(button) ||
        m_settingsPage->isAncestorOf(button) || m_runGroups->isAncestorOf(button) ||
        m_optionsPanel->isAncestorOf(button) || m_subDirs->isAncestorOf(button) ||
        m_files->isAncestorOf(button) || m_types->isAncestorOf(button) ||
        m_typeLists->isAncestorOf(button))
      continue;
    // The name is captured by value because the loop variable is gone when the click comes.
    connect(button, &QPushButton::clicked, this, [this, name] { RunCommand(name); });
  }
  connect(m_menuButton, &QToolButton::clicked, this,
          [this] { RunCommand(QStringLiteral("sbMenu")); });
  // The action travels along with its name: RunCommand reads the pages to show from it, and some
  // option commands read its data.
  connect(m_menus, &TEditorMenus::Command, this,
          [this](QAction* a) { RunCommand(a->objectName(), a); });
  // Carries a task name rather than a command, so it goes straight to the file flows and has to
  // ask for the redraw itself.
  connect(m_menus, &TEditorMenus::RecentChosen, this, [this](const QString& task) {
    if (!m_flows) return;
    m_flows->LoadFromListClick(task);
    ShowSession();
  });
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_menus->Navigation()->popup(mapToGlobal(at)); });
  connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    m_menus->SourceList()->popup(m_list->viewport()->mapToGlobal(at));
  });
  connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { FollowSelection(); });
  // Refreshes the texts that depend on the check marks without ShowSession, which would reset the
  // model from inside the model's own signal.
  connect(m_model, &TSourceListModel::CheckChanged, this, [this] {
    if (!m_session) return;
    m_session->SetChanged();
    ShowSummary();
    ShowCaption();
  });
  // The tree is brought to the selected source when its tab comes to the front; FollowSelection
  // skips it while another tab is shown.
  connect(m_tools, &QTabWidget::currentChanged, this, [this](int index) {
    if (index != kToolDirs || !m_session) return;
    const int row = SelectedEntry();
    m_tree->ShowPath(row >= 0 ? m_session->Draft().Dirs[static_cast<size_t>(row)]->SPath
                              : QString());
  });
  connect(m_main, &QTabWidget::currentChanged, this, [this](int index) {
    if (!m_session) return;
    m_session->Env().Page = static_cast<TEditorPage>(index);
  });
  // The destination panel.
  connect(m_dest, &TDestPanel::WinChosen, this, [this] { RunCommand(QStringLiteral("rbWin")); });
  connect(m_dest, &TDestPanel::FtpChosen, this, [this] { RunCommand(QStringLiteral("rbFtp")); });
  connect(m_dest, &TDestPanel::DirClicked, this, [this] { RunCommand(QStringLiteral("btnDir")); });
  connect(m_dest, &TDestPanel::VolumeClicked, this,
          [this] { RunCommand(QStringLiteral("btnVolume")); });
  connect(m_dest, &TDestPanel::AccountClicked, this,
          [this] { RunCommand(QStringLiteral("btnAccount")); });
  connect(m_dest, &TDestPanel::PlaceholderClicked, this,
          [this] { RunCommand(QStringLiteral("PhDirBtn")); });
  connect(m_dest, &TDestPanel::FtpSettingsClicked, this,
          [this] { RunCommand(QStringLiteral("btnFtp")); });
  connect(m_dest, &TDestPanel::TaskLogClicked, this,
          [this] { RunCommand(QStringLiteral("laTaskLog")); });
  connect(m_dest, &TDestPanel::StartClicked, this,
          [this] { RunCommand(QStringLiteral("StartBtn")); });
  connect(m_dest, &TDestPanel::EditListClicked, this,
          [this] { RunCommand(QStringLiteral("EditList")); });
  connect(m_dest, &TDestPanel::ClearListClicked, this,
          [this] { RunCommand(QStringLiteral("ClearList")); });
  // Runs while the user types, so the draft is updated and the field left alone: a full
  // ShowSession would write the text back into it. The busy test ignores changes that a redraw
  // itself makes to the field.
  connect(m_dest, &TDestPanel::FolderEdited, this, [this](const QString& text) {
    if (!m_session || m_session->UpdateBusy()) return;
    m_session->Draft().Destination = text;
    m_session->SetChanged();
    m_save->setEnabled(m_session->SaveEnabled());
  });
  // A pick from the list is complete at once, unlike typing, so the whole window is redrawn for
  // the new destination.
  connect(m_dest, &TDestPanel::FolderChosenFromList, this, [this] {
    if (!m_session) return;
    m_session->Draft().Destination = m_dest->FolderText();
    m_session->SetEditStatus(TEditStatus::esChanged);
    ShowSession();
  });
  connect(m_dest, &TDestPanel::FolderEntered, this, [this] {
    if (m_destination) m_destination->DestEnter();
  });
  connect(m_dest, &TDestPanel::FolderLeft, this, [this](int caret) {
    if (m_destination) m_destination->DestExit(caret);
  });
  connect(m_dest, &TDestPanel::FolderKeyUp, this, [this](int caret) {
    if (m_destination) m_destination->DestKeyUp(caret);
  });
  // The selection pages.
  connect(m_subDirs, &TSubDirPage::Changed, this, &TBackupForm::SelectionEdited);
  connect(m_types, &TTypesPage::Changed, this, [this] { SelectionEdited(false); });
  connect(m_types, &TTypesPage::Scanned, this, [this] { ShowSession(); });
  // The types page is given the entry again before SelectionEdited rescans, so it works on the
  // lists just applied.
  connect(m_typeLists, &TTypeListsPanel::Applied, this, [this] {
    const int row = SelectedEntry();
    if (row >= 0) m_types->ShowEntry(m_session->Draft().Dirs[static_cast<size_t>(row)].get());
    SelectionEdited(true);
  });
  // The folder tree.
  connect(m_tree, &TFolderTreePanel::AddRequested, this,
          [this] { RunCommand(QStringLiteral("AddBtn")); });
  connect(m_tree, &TFolderTreePanel::AddDirRequested, this,
          [this] { RunCommand(QStringLiteral("btFolder")); });
  connect(m_tree, &TFolderTreePanel::AddFilesRequested, this,
          [this] { RunCommand(QStringLiteral("btAddFile")); });
  connect(m_tree, &TFolderTreePanel::PlaceholderRequested, this,
          [this] { RunCommand(QStringLiteral("PhPathBtn")); });
  connect(m_tree, &TFolderTreePanel::RemoveRequested, this,
          [this] { RunCommand(QStringLiteral("RemBtn")); });
}

// Answers mrNo without flows or host. The callbacks hold copies of the two pointers instead of
// reading the members, which EndSession sets to null.
TWizardResult TBackupForm::RunWizard(TNewTaskAnswers& answers) {
  if (!m_flows || !m_host) return TWizardResult::mrNo;
  static const TXdgUserFolders kDesktopFolders;
  IEditorHost* host = m_host;
  TTaskFileFlows* flows = m_flows;
  return ShowWizardDialog(
      answers, flows->Session(), kDesktopFolders, [host] { return host->GetFreeAutoTask(); },
      [flows](QString& name) { return flows->SelectSaveName(name); }, this);
}

// Keeps plain pointers: the caller owns the three objects and must keep them alive until
// EndSession. Without a call here the window can still show a session, but task and link commands
// are not recognised and no placement or history is stored.
void TBackupForm::Attach(TTaskFileFlows& flows, IEditorHost& host, TEditorSettings& settings) {
  m_flows = &flows;
  m_host = &host;
  m_settings = &settings;
  m_ownSources.reset();
}

// exec() blocks until done() lets the window close. EndSession follows before control returns, so
// the caller may destroy the session afterwards.
void TBackupForm::ShowModal(TEditorSession& session) {
  BeginSession(session);
  exec();
  EndSession();
}

// Binds the session to the window. The pointers are set first, then the pages get the session, and
// the first redraw follows once each page has something to show.
void TBackupForm::BeginSession(TEditorSession& session) {
  m_session = &session;
  // The questions open over this window.
  if (auto* windowUi = dynamic_cast<TWindowEditorUi*>(&session.Ui())) windowUi->SetRoot(this);
  // The source commands are shared with the file flows. If the flows already have an object for
  // them it is used; otherwise the window makes one and lends it to the flows, so both work on the
  // same entries.
  m_sources = m_flows && m_flows->Sources ? m_flows->Sources : nullptr;
  if (!m_sources) {
    m_ownSources = std::make_unique<TSourceEntries>(session);
    m_sources = m_ownSources.get();
    if (m_flows) m_flows->Sources = m_sources;
  }
  m_destination = std::make_unique<TDestinationControls>(session, *m_sources);
  m_model->SetTask(&session.Draft());
  if (m_settings) {
    m_dest->SetHistory(m_settings->Destinations);
    m_tree->SetFolderText(m_settings->LastDir);
  }
  ApplyPlacement();
  // The requested page is limited to the three tabs, so 7 would open tab 2. It is then set back to
  // 0, which makes the request count for one opening.
  m_main->setCurrentIndex(qBound(0, session.ShowPageIndex, 2));
  session.ShowPageIndex = 0;
  m_selection->setCurrentIndex(kSelSubdirs);
  m_tools->setCurrentIndex(kToolDirs);
  // Written directly as well, because currentChanged is not emitted when the tab was already the
  // current one.
  session.Env().Page = static_cast<TEditorPage>(m_main->currentIndex());
  m_settingsPage->SetSession(&session);
  m_runGroups->SetSession(&session);
  m_files->Attach(&session);
  m_optionsPanel->SetSession(&session);
  m_optionsPanel->ShowTopic(static_cast<int>(TOptionTopic::otLogSettings));
  m_subDirs->SetSession(&session);
  m_types->SetSession(&session);
  m_typeLists->SetContext(&session, m_settings);
  session.LastIndex = -1;
  // An empty task has no row to select, which is -1 throughout this window; otherwise the choice
  // falls on a source that can be reached.
  session.ItemIndex = session.Draft().Dirs.empty() ? -1 : SelectFirstAvailableDir(session.Draft());
  ShowSession();
  // The redraw above selects the row while the session is busy, and in that state FollowSelection
  // stops after the summary. This second call records the entry in the session and loads its
  // pages.
  FollowSelection();
  // The window sees its keys before its controls do.
  if (!m_keysWatched) qApp->installEventFilter(this);
  m_keysWatched = true;
}

// Reads the settings out of the panels first, then takes the session away from each page, and
// clears the window's own pointers last. The session belongs to the caller, so a page that kept it
// could reach a destroyed draft.
void TBackupForm::EndSession() {
  if (m_keysWatched) qApp->removeEventFilter(this);
  m_keysWatched = false;
  if (m_settings) {
    m_settings->Destinations = m_dest->Combo()->HistoryList().Entries();
    m_settings->LastDest = m_dest->FolderText();
    // A typed path that is no folder is not remembered, so the previous LastDir stays in place for
    // the next start.
    if (QFileInfo(m_tree->FolderText()).isDir()) m_settings->LastDir = m_tree->FolderText();
    if (m_host)
      m_settings->RecentTasks = m_host->TaskHistory().mid(0, TEditorSettings::kMaxRecentTasks);
  }
  m_model->SetTask(nullptr);
  m_settingsPage->SetSession(nullptr);
  m_runGroups->SetSession(nullptr);
  m_files->Attach(nullptr);
  m_optionsPanel->SetSession(nullptr);
  m_subDirs->SetSession(nullptr);
  m_types->SetSession(nullptr);
  m_typeLists->SetContext(nullptr, nullptr);
  m_destination.reset();
  m_session = nullptr;
  m_flows = nullptr;
  m_host = nullptr;
  m_settings = nullptr;
}

// Redraws the window from the draft and does nothing without a session. It runs after each
// command, so what it calls must tolerate repetition and must not mark the task as changed.
void TBackupForm::ShowSession() {
  if (!m_session) return;
  TEditorSession& s = *m_session;
  // Keeps the session busy until the function returns. The control changes below emit the same
  // signals as a user's edits, and the handlers check UpdateBusy to ignore them.
  const TEditorSession::TBusyScope busy(s);
  setWindowTitle(TEditorSession::WindowCaption());
  ShowCaption();
  m_save->setEnabled(s.SaveEnabled());
  if (QAction* save = m_menus->Find(QStringLiteral("SaveTaskItem")))
    save->setEnabled(s.SaveEnabled());
  // A model reset drops the view's selection, so the reset comes before SelectEntry, which
  // restores the row from ItemIndex.
  m_model->Reset();
  UpdateTextContext();
  SelectEntry(s.ItemIndex);
  if (m_destination) {
    const TDestinationDisplay display = m_destination->ShowDestination();
    m_dest->Show(display, s.Draft().Destination);
    m_menus->ShowDestinationItems(display.FolderItemsVisible, display.FtpItemVisible);
  }
  if (auto* sort = findChild<QPushButton*>(QStringLiteral("SortBtn")))
    sort->setChecked(s.Draft().SortDirs);
  // What can be replaced or removed is worked out from the draft anew. The first item is also
  // offered for an empty list, where there is no entry to select.
  const TReplaceMenu replace = UpdateReplaceMenu(s.Draft());
  m_menus->Find(QStringLiteral("pmiReplace"))
      ->setEnabled(replace.ReplaceSelected || s.Draft().Dirs.empty());
  m_menus->Find(QStringLiteral("pmiReplDir"))->setEnabled(replace.ReplaceUnavailable);
  m_menus->Find(QStringLiteral("pmiRemove"))->setEnabled(replace.RemoveUnavailable);
  if (m_host) {
    m_menus->SetRecent(m_host->TaskHistory());
    if (m_settings)
      m_settings->RecentTasks = m_host->TaskHistory().mid(0, TEditorSettings::kMaxRecentTasks);
  }
  // Compared first, so the combo box is refilled just when the stored list differs. The settings
  // win here: a command that changes the combo's history must change them too, or its change is
  // undone at this point.
  if (m_settings && m_settings->Destinations != m_dest->Combo()->HistoryList().Entries())
    m_dest->SetHistory(m_settings->Destinations);
  m_dest->SetLastBackup(ShownDateTimeText(s.Draft().LastBackupText));
  m_dest->SetTaskLog(s.Controls().at(QStringLiteral("paTaskLog")).Value);
  m_settingsPage->Show();
  if (m_destination) {
    // The hint for the drive ID is built on the tooltip of the method group, so that widget is
    // looked up by name on the settings page.
    const auto* method = m_settingsPage->findChild<QWidget*>(QStringLiteral("gbMethod"));
    m_settingsPage->ShowDriveId(m_destination->DriveIdCaption(),
                                m_destination->DriveIdHint(method->toolTip()));
  }
  m_runGroups->Show();
  ShowSelectionPages(SelectedEntry());
  ShowSummary();
}

// Hands the pages the entry of a row, or null for row -1, which empties them. They hold a bare
// pointer into the draft, so a change to the list of sources has to be followed by this call;
// ShowSession sees to that.
void TBackupForm::ShowSelectionPages(int row) {
  TExtensionList* entry =
      row >= 0 && m_session ? m_session->Draft().Dirs[static_cast<size_t>(row)].get() : nullptr;
  m_subDirs->ShowEntry(entry);
  m_types->ShowEntry(entry);
  m_typeLists->SetEntry(entry);
}

// Marks the task as changed before redrawing, so the caption and the Save button show the new
// state. A rescan, where asked for, runs ahead of the redraw so that its results are included.
void TBackupForm::SelectionEdited(bool rescan) {
  if (!m_session) return;
  m_session->SetChanged();
  if (rescan) m_types->Rescan(false);
  ShowSession();
}

void TBackupForm::ShowCaption() {
  if (!m_session) return;
  const TTaskCaption caption = m_session->TaskCaption();
  m_caption->setFullText(caption.Label);
  // The hint comes with Windows line ends, which are reduced to plain line feeds for the tooltip.
  m_top->setToolTip(QString(caption.Hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Shows the counts of the whole task and of the selected entry. Without a selection, or while the
// entry's counts are unknown, the texts stay empty and the labels are cleared, so no figures of a
// previously selected entry remain.
void TBackupForm::ShowSummary() {
  if (!m_session) return;
  m_dest->SetSummary(DirSummaryText(m_session->Draft()));
  const int row = SelectedEntry();
  QString included, excluded;
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->objectName().startsWith(QLatin1String("btnUpdate_"))) b->setEnabled(false);
  if (row >= 0) {
    const TExtensionList& e = *m_session->Draft().Dirs[static_cast<size_t>(row)];
    if (!e.CountsUnknown()) {
      included = CountText(e.ICount, e.IBytes);
      excluded = CountText(e.ECount, e.EBytes);
    }
    // The update buttons are enabled for an entry that does not update by itself; for others, and
    // with nothing selected, they stay disabled as set above.
    const bool manual = NoAutoUpdate(e);
    for (QPushButton* b : findChildren<QPushButton*>())
      if (b->objectName().startsWith(QLatin1String("btnUpdate_"))) b->setEnabled(manual);
  }
  m_files->ShowFileFilters(row);
  m_included->setText(included.isEmpty() ? QString() : Tr("Included: ") + included);
  m_excluded->setText(excluded.isEmpty() ? QString() : Tr("Excluded: ") + excluded);
  for (const char* name : {"tsSubDirSum", "tsFilesSum"})
    if (auto* label = findChild<QLabel*>(QString::fromLatin1(name))) label->setText(included);
}

// Gives the model what it needs to shorten texts to the list's width. Called on each redraw and
// when the list's viewport is resized.
void TBackupForm::UpdateTextContext() {
  if (!m_session) return;
  TDirTextContext context;
  context.NoVolCheck = m_session->Draft().NoVolCheck;
  const QFontMetrics metrics(m_list->font());
  // Two font heights are kept free beside the text: a viewport of 400 pixels and a font height of
  // 16 leave 368.
  context.Width = m_list->viewport()->width() - metrics.height() * 2;
  // The metrics are captured by copy, since the model calls this function after the local variable
  // is gone.
  context.TextWidth = [metrics](const QString& text) { return metrics.horizontalAdvance(text); };
  m_model->SetTextContext(context);
}

// Qt keeps the current index apart from the selection, and clearing the selection leaves the
// current row in place. A row therefore counts when it is both; otherwise the result is -1.
// Callers use it as an index into Dirs, so they must test for -1 first.
int TBackupForm::SelectedEntry() const {
  const QModelIndex current = m_list->currentIndex();
  return current.isValid() && m_list->selectionModel()->isSelected(current) ? current.row() : -1;
}

// A row outside the list, such as -1 or an index left over from a longer list, clears the
// selection and the current row together. A valid row becomes current and selected in one step, as
// SelectedEntry requires both.
void TBackupForm::SelectEntry(int row) {
  if (row < 0 || row >= m_model->rowCount()) {
    m_list->clearSelection();
    m_list->setCurrentIndex(QModelIndex());
    return;
  }
  const QModelIndex index = m_model->index(row);
  m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  m_list->scrollTo(index);
}

// Answers a change of the current row by recording the entry in the session and loading its pages.
// During a redraw it stops after the summary, so ItemIndex is not overwritten by the passing
// states of a model reset.
void TBackupForm::FollowSelection() {
  if (!m_session || m_session->UpdateBusy()) {
    ShowSummary();
    return;
  }
  const int row = SelectedEntry();
  m_session->ItemIndex = row;
  if (row >= 0) {
    TExtensionList& entry = *m_session->Draft().Dirs[static_cast<size_t>(row)];
    // Set for a real row alone: when the selection goes away ItemIndex becomes -1, while LastIndex
    // still names the last selected entry, which MoveEntry passes on.
    m_session->LastIndex = row;
    m_session->Draft().ExtList = &entry;
    // "Types" is there only for a folder entry.
    m_selection->setTabVisible(kSelTypes, entry.SubDirMode == TSubDirMode::sdmNormal);
    if (m_tools->currentIndex() == kToolDirs) m_tree->ShowPath(entry.SPath);
  }
  ShowSelectionPages(row);
  ShowSummary();
}

// A value of -1 leaves that group of tabs as it is. A hidden selection tab is not opened, which
// matters for "Types" on an entry that is not a folder.
void TBackupForm::ShowPages(int main, int selection, int tool) {
  if (main >= 0) m_main->setCurrentIndex(main);
  if (selection >= 0 && m_selection->isTabVisible(selection))
    m_selection->setCurrentIndex(selection);
  if (tool >= 0) m_tools->setCurrentIndex(tool);
}

void TBackupForm::NotYet(const QString& what) {
  m_session->Ui().ShowMessage(TMessageKind::mkInformation,
                              SafeFormat(Tr("This would open: %s"), what), {});
}

// The central entry for commands from buttons, menus and keys. It shows the pages the menu item
// asks for, runs the command and redraws, even when no handler knew the name. The result tells
// whether one did; without a session it is false and nothing happens.
bool TBackupForm::RunCommand(const QString& command, QAction* item) {
  if (!m_session) return false;
  if (item) {
    // Three numbers in the order main page, selection tab, tool tab, as ShowPages takes them. A
    // property that is missing or has another length leaves the pages alone.
    const QVariantList pages = item->property("pages").toList();
    if (pages.size() == 3) ShowPages(pages[0].toInt(), pages[1].toInt(), pages[2].toInt());
  }
  const bool taskCommand = RunTaskCommand(command);
  // Another task in the draft: the option page shows it.
  if (taskCommand) m_optionsPanel->ShowTopic(m_optionsPanel->Topic());
  // The chain stops at the first handler that returns true, so a name used by two handlers goes to
  // the earlier one. The task commands ran above because their result is also needed by itself.
  const bool known = taskCommand || RunLinkCommand(command) || RunDestinationCommand(command) ||
                     RunSourceCommand(command) || RunOptionsCommand(command, item) ||
                     RunViewCommand(command);
  ShowSession();
  return known;
}

// Runs the commands that lead out of the editor, such as schedules and shortcuts. They need both
// flows and host; without them the name counts as unknown and the next handler is asked.
bool TBackupForm::RunLinkCommand(const QString& c) {
  if (!m_flows || !m_host) return false;
  TTaskLinkCommands links(*m_session, *m_flows, *m_host, m_commands);
  if (c == QLatin1String("sbAuto")) {
    // A schedule that was set up ends the editor through done(), which can still keep the window
    // open if the question about unsaved changes is answered that way.
    if (links.AutoSchedule(BottomRightPos(*findChild<QWidget*>(c)))) done(QDialog::Accepted);
  } else if (c == QLatin1String("sbScheduler") || c == QLatin1String("itmAddSched")) {
    links.AddScheduledTask();
  } else if (c == QLatin1String("itmEditSched")) {
    links.EditScheduledTask();
  } else if (c == QLatin1String("bbShortcut") || c == QLatin1String("DesktopItem")) {
    links.CreateShortcut(m_session->ActTaskName);
  } else if (c == QLatin1String("itmSeveralTasks")) {
    links.SeveralTasks();
  } else if (c == QLatin1String("itmVerifyBackup")) {
    links.VerifyBackup();
  } else {
    return false;
  }
  return true;
}

// Maps button and menu names to the file flows, with two names for many of the actions. Unknown
// names return before the selection below is touched.
bool TBackupForm::RunTaskCommand(const QString& c) {
  TTaskFileFlows* f = m_flows;
  if (!f) return false;
  if (c == QLatin1String("NewTaskBtn") || c == QLatin1String("NewTaskItem"))
    f->NewTaskItemClick();
  else if (c == QLatin1String("TbTaskItem"))
    f->TbTaskItemClick();
  else if (c == QLatin1String("LoadTaskBtn") || c == QLatin1String("OpenTaskItem"))
    f->OpenTaskItemClick();
  else if (c == QLatin1String("OpenDefaultItem"))
    f->OpenDefaultItemClick();
  else if (c == QLatin1String("sbSaveTask") || c == QLatin1String("SaveTaskItem"))
    f->SaveTaskItemClick();
  else if (c == QLatin1String("sbSaveTaskAs") || c == QLatin1String("SaveTaskAsItem"))
    f->SaveTaskAsItemClick();
  else if (c == QLatin1String("ImportItem"))
    f->ImportItemClick();
  else if (c == QLatin1String("ExportItem"))
    f->ExportItemClick();
  else if (c == QLatin1String("ResetCountItem"))
    f->ResetCountItemClick();
  else if (c == QLatin1String("StartBtn") || c == QLatin1String("itmStartBackup") ||
           c == QLatin1String("pmiStartItem"))
    StartBackup(true);
  else if (c == QLatin1String("itmSimBackup"))
    StartBackup(false);
  else
    return false;
  // Decided by parts of the name: "OpenTaskItem", "LoadTaskBtn" and "NewTaskBtn" match,
  // "sbSaveTask" does not. A new command containing one of these words would move the selection as
  // well.
  if (c.contains(QLatin1String("Open")) || c.contains(QLatin1String("LoadTask")) ||
      c.contains(QLatin1String("New")))
    m_session->ItemIndex = SelectFirstAvailableDir(m_session->Draft());
  return true;
}

// Uses m_destination without a test, which holds because BeginSession creates it and RunCommand
// returns early without a session.
bool TBackupForm::RunDestinationCommand(const QString& c) {
  TDestinationControls& d = *m_destination;
  if (c == QLatin1String("rbWin")) {
    d.SelectDestPage(false, false);
    ShowPages(kPageDirectories, -1, -1);
  } else if (c == QLatin1String("rbFtp")) {
    // Switching to FTP can fail. The window's page is then changed only after success; otherwise
    // the draft is set back to the folder destination, and the redraw returns the radio button to
    // it.
    if (d.SelectDestPage(true, !m_session->UpdateBusy()))
      ShowPages(kPageDirectories, -1, -1);
    else
      d.SelectDestPage(false, false);
  } else if (c == QLatin1String("btnDir")) {
    ShowPages(kPageDirectories, -1, -1);
    d.BtnDirClick();
  } else if (c == QLatin1String("btnVolume")) {
    d.BtnVolumeClick();
  } else if (c == QLatin1String("btnFtp") || c == QLatin1String("navFtpConnection")) {
    ShowPages(kPageDirectories, -1, -1);
    d.BtnFtpClick();
  } else if (c == QLatin1String("PhDirBtn")) {
    // The caret is stored before the placeholder menu opens, since the command object sees the
    // session and not the field.
    m_session->DestCaret = m_dest->Caret();
    if (d.PhDirBtnClick()) m_dest->Combo()->setFocus();
  } else if (c == QLatin1String("btnAccount")) {
    EditAccount(*m_session);
  } else if (c == QLatin1String("paDriveId")) {
    d.DriveIdClick();
  } else if (c == QLatin1String("BuZiel")) {
    m_dest->Combo()->setFocus();
  } else if (c == QLatin1String("EditList")) {
    // The dialog works on a copy, so cancelling leaves combo box and settings as they were.
    QStringList list = m_dest->Combo()->HistoryList().Entries();
    if (EditHistoryList(BottomLeftPos(*m_dest->Combo()), Tr("Edit list"),
                        Tr("Recent used directories"), list)) {
      m_dest->SetHistory(list);
      // Needed because the ShowSession after this command compares the two lists and would put the
      // old one back.
      if (m_settings) m_settings->Destinations = list;
    }
  } else if (c == QLatin1String("ClearList")) {
    if (m_session->Ui().Ask(Tr("Remove all items from list?"),
                            {QStringLiteral("BuZiel"), TAnchorCorner::BottomLeft})) {
      // Read before the history is replaced. The folder in the field survives as the single entry;
      // an empty field leaves an empty list.
      const QString text = m_dest->FolderText();
      m_dest->SetHistory(text.isEmpty() ? QStringList() : QStringList{text});
      if (m_settings) m_settings->Destinations = m_dest->Combo()->HistoryList().Entries();
    }
  } else {
    return false;
  }
  return true;
}

// Handles the list of sources and passes names it does not know to RunSelectionCommand, whose
// answer then becomes its own.
bool TBackupForm::RunSourceCommand(const QString& c) {
  TSourceEntries& s = *m_sources;
  if (c == QLatin1String("AddBtn")) {
    AddFromTree();
  } else if (c == QLatin1String("btFolder")) {
    // A negative result means that nothing was added. Otherwise it is the index of the entry,
    // whose path goes into the tree's field.
    const int added = s.AddDirBtnClick(m_tree->FolderText());
    if (added >= 0) {
      m_tree->SetFolderText(m_session->Draft().Dirs[static_cast<size_t>(added)]->SPath);
      ShowPages(kPageDirectories, kSelSubdirs, -1);
    }
  } else if (c == QLatin1String("btAddFile")) {
    s.AddFileBtnClick(m_tree->FolderText());
  } else if (c == QLatin1String("PhPathBtn")) {
    QLineEdit* edit = m_tree->FolderEdit();
    QString text = edit->text();
    // With a selection the placeholder replaces it, without one it goes in at the cursor. In
    // "/home/abc" with "abc" selected this gives start 6 and length 3; with the cursor at the end
    // it gives 9 and 0.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int length = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
    if (m_destination->PhPathBtnClick(text, start, length,
                                      static_cast<int>(m_tree->SelectedFolders().size()))) {
      m_tree->SetFolderText(text);
      // With no folder selected in the tree, the next Add works from the edited text alone.
      m_tree->ClearSelection();
    }
  } else if (c == QLatin1String("RemBtn")) {
    RemoveEntry();
  } else if (c == QLatin1String("UpBtn") || c == QLatin1String("DownBtn")) {
    MoveEntry(c == QLatin1String("UpBtn"));
  } else if (c == QLatin1String("SortBtn")) {
    SortEntries();
  } else if (c == QLatin1String("pmiReplace")) {
    s.ReplaceSelectedClick(m_tree->FolderText());
  } else if (c == QLatin1String("pmiReplDir")) {
    s.ReplaceUnavailableClick();
  } else if (c == QLatin1String("pmiRemove")) {
    s.RemoveUnavailableClick();
  } else if (c == QLatin1String("SelectedDirBox")) {
    m_list->setFocus();
  } else {
    return RunSelectionCommand(c);
  }
  return true;
}

// Previews are looked up in a table because they differ in their kind alone; two names stand for
// the preview of the selected files.
bool TBackupForm::RunSelectionCommand(const QString& c) {
  static const struct {
    const char* command;
    TPreviewKind kind;
  } kPreviews[] = {{"PreviewBtn", TPreviewKind::pvSelected},
                   {"pmiSelPreview", TPreviewKind::pvSelected},
                   {"pmiExludePreview", TPreviewKind::pvExcluded},
                   {"pmiBackupPreview", TPreviewKind::pvToBackup},
                   {"pmiNoBackupPreview", TPreviewKind::pvNotToBackup},
                   {"pmiBackupInfo", TPreviewKind::pvTask}};
  for (const auto& p : kPreviews) {
    if (c != QLatin1String(p.command)) continue;
    m_files->PreviewBtnClick(p.kind);
    return true;
  }
  if (c == QLatin1String("FilterBtn"))
    m_files->FilterBtnClick();
  else if (c == QLatin1String("cbTimeSlot"))
    m_files->FocusTimeSlot();
  else
    return false;
  return true;
}

// The last handler in the chain, for commands that change the view rather than the task. Names it
// does not know make RunCommand return false.
bool TBackupForm::RunViewCommand(const QString& c) {
  if (c == QLatin1String("btnUpdate") || c == QLatin1String("UpdateItem")) {
    if (c == QLatin1String("UpdateItem")) ShowPages(kPageDirectories, -1, -1);
    // The selected entry is rescanned whatever its size: large entries wait for this.
    const int row = SelectedEntry();
    if (row >= 0)
      TFileFilterEdits(*m_session).Rescan(*m_session->Draft().Dirs[static_cast<size_t>(row)]);
    if (CheckDirsAvailable(m_session->Draft(), m_session->Services())) m_model->Reset();
    m_tree->Refresh();
    // Asked again because the reset above may have dropped the selection; the row read earlier
    // must not be used for the steps below.
    const int shown = SelectedEntry();
    if (shown >= 0) {
      // The view is read anew: the subfolders and the counts of the entry.
      m_subDirs->ShowEntry(m_session->Draft().Dirs[static_cast<size_t>(shown)].get(), true);
      m_types->Rescan(true);
    }
  } else if (c == QLatin1String("sbMenu")) {
    m_menus->Main()->popup(BottomRightPos(*m_menuButton));
  } else if (c == QLatin1String("DefaultsizeItem")) {
    SetDefaultSize();
    ResetProgressWindow(2);
  } else if (c == QLatin1String("bbBack")) {
    // QDialog turns closing into reject(), which leads to done(), so unsaved changes are asked
    // about there.
    close();
  } else if (c == QLatin1String("btnInfo") || c == QLatin1String("bbtInfo") ||
             c == QLatin1String("InfoItem")) {
    m_session->Ui().ShowMessage(TMessageKind::mkInformation,
                                QStringLiteral("Korvane ") + ProgramVersionText(3), {});
  } else if (c == QLatin1String("HomepageItem")) {
    QDesktopServices::openUrl(QUrl(Tr("https://www.korvane.org/")));
  } else if (c.startsWith(QLatin1String("itmHelp")) || c == QLatin1String("itLicense")) {
    const QString topic = c == QLatin1String("itmHelpOverview") ? QStringLiteral("kv-task.html")
                          : c == QLatin1String("itLicense")
                              ? QStringLiteral("kv-info.html#license")
                              : EditorHelpTopic(m_main->currentIndex(), FocusedSelectionTab(),
                                                m_session->Draft().BuFtp);
    ShowHelp(topic, [this](const QString& text) {
      m_session->Ui().ShowMessage(TMessageKind::mkError, text, {});
    });
  } else if (c == QLatin1String("tsSubDir") || c == QLatin1String("tsFiles") ||
             c == QLatin1String("tsTypes") || c == QLatin1String("tsFTypes") ||
             c == QLatin1String("tsSettings")) {
    // Navigation to a page alone: the pages are already shown.
  } else if (c.startsWith(QLatin1String("click:"))) {
    // The prefix "click:" has six characters, so "click:SortBtn" passes on "SortBtn". The prefix
    // "focus:" in RunOptionsCommand has the same length.
    ClickControl(c.mid(6));
  } else if (c == QLatin1String("ProtBtn") || c == QLatin1String("pmiShowLog")) {
    ShowTaskLog();
  } else if (c == QLatin1String("ViewLogFileItem")) {
    LogViewing()->ShowOther();
  } else if (c == QLatin1String("ProtDelItem")) {
    LogViewing()->DeleteLog(pos());
  } else {
    return false;
  }
  return true;
}

// Opens an option topic, moves the focus to a group or changes the layout. The action supplies the
// number for "lbOptions" and "layout"; without an action the first falls back to topic 0 and the
// second does nothing.
bool TBackupForm::RunOptionsCommand(const QString& c, QAction* item) {
  if (c == QLatin1String("lbOptions") || c == QLatin1String("pmiLogfileItem") ||
      c == QLatin1String("laTaskLog") || c == QLatin1String("pmiTaskDesc")) {
    ShowPages(kPageOptions, -1, -1);
    const int topic = c == QLatin1String("lbOptions") ? (item ? item->data().toInt() : 0)
                      : c == QLatin1String("pmiTaskDesc")
                          ? static_cast<int>(TOptionTopic::otDescription)
                          : static_cast<int>(TOptionTopic::otLogSettings);
    m_optionsPanel->ShowTopic(topic);
    m_optionsPanel->List()->setFocus();
  } else if (c.startsWith(QLatin1String("focus:"))) {
    FocusGroup(c.mid(6));
  } else if (c == QLatin1String("layout")) {
    if (item) SetDestMode(*m_session, item->data().toInt());
  } else {
    return false;
  }
  return true;
}

// The focus moves before the click, as it would with the mouse, so a field that was being edited
// is left first.
void TBackupForm::ClickControl(const QString& name) {
  // Only a control the shown page offers: a hidden or disabled one is not the user's to use.
  auto* control = findChild<QAbstractButton*>(name);
  if (!control || !control->isVisible() || !control->isEnabled()) return;
  control->setFocus();
  control->click();
}

// The returned object refers to m_logViewHost, which is replaced at each call. It has to be used
// at once and not kept across another call; the callers here use it within one statement.
std::unique_ptr<TLogViewing> TBackupForm::LogViewing() {
  TLogViewer viewer;
  viewer.show = [](const TShowTextArgs& args) { return ShowTextFile(args); };
  viewer.close = [] {
    if (TShowTextDialog* open = TextViewer(); open && open->isVisible()) open->close();
  };
  viewer.ownerVisible = [this] { return isVisible(); };
  m_logViewHost = std::make_unique<TEditorLogViewHost>(m_session->Ui(), std::move(viewer),
                                                       TUiAnchor{QStringLiteral("ProtBtn")});
  const TProgramState& state = ProgramState();
  auto viewing =
      std::make_unique<TLogViewing>(*m_logViewHost, state.ProgramLogName, GetLogFolder(state),
                                    state.ProgramSettings.PrinterSettings);
  // The log in use is the task's as saved; a task without a file uses the program's.
  viewing->LastLogFile = GetTaskLogName(m_session->ActTaskName);
  return viewing;
}

// Offers to switch logging on when the draft has it off, then shows the log in either case.
// Declining the question or cancelling the dialog leaves the draft unchanged.
void TBackupForm::ShowTaskLog() {
  TBackupTask& task = m_session->Draft();
  if ((task.TaskProtMode & kLogLevelMask) == 0 &&
      m_session->Ui().Ask(Tr("Logging is disabled for opened task!\r\nChange settings?"),
                          TUiAnchor{QStringLiteral("ProtBtn")})) {
    // Switched on at the level "Short", the other settings as they were.
    int mode = (task.TaskProtMode & ~kLogLevelMask) | 1;
    QString name = task.TaskLogName;
    const QWidget* button = findChild<QWidget*>(QStringLiteral("ProtBtn"));
    // The dialog edits the local mode and name; they reach the draft when it returns true, and the
    // task is then marked as changed.
    if (ShowLogDialog(button ? BottomLeftPos(*button) : DefaultPos, TLogKind::lkBackup, mode,
                      name)) {
      task.TaskProtMode = mode;
      task.TaskLogName = name;
      // The option page shows these same values, so it is reloaded if it is in front.
      if (m_main->currentIndex() == kPageOptions)
        m_optionsPanel->ShowTopic(m_optionsPanel->Topic());
      m_session->SetChanged();
    }
  }
  LogViewing()->ProtView(false, true);
}

// A group on a page that is not shown is not visible, and the call then does nothing. Callers
// therefore switch to the right page first, as HandleKey does.
void TBackupForm::FocusGroup(const QString& name) {
  auto* group = findChild<QWidget*>(name);
  if (!group || !group->isVisible()) return;
  // The group's first control that takes the focus.
  for (QWidget* child : group->findChildren<QWidget*>())
    if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
      child->setFocus();
      return;
    }
}

// With several folders selected their list alone counts, and the text field is passed as empty.
// With one or none the field's text goes along, so a typed path can be added too.
void TBackupForm::AddFromTree() {
  const QStringList folders = m_tree->SelectedFolders();
  const int added =
      m_sources->AddBtnClick(folders, folders.size() > 1 ? QString() : m_tree->FolderText());
  if (folders.size() > 1 && added > 0) m_tree->ClearSelection();
  ShowPages(-1, kSelSubdirs, -1);
  // The focus goes back to the tree so that the next folder can be chosen from the keyboard.
  m_tree->Tree()->setFocus();
}

// MoveDirEntry returns the row the entry ends up in. The same row means that nothing moved, so the
// task is not marked as changed; the redraw then selects the entry by ItemIndex.
void TBackupForm::MoveEntry(bool up) {
  TBackupTask& t = m_session->Draft();
  const int selected = SelectedEntry();
  const int moved = MoveDirEntry(t, selected, up, m_session->LastIndex);
  if (moved != selected) m_session->SetEditStatus(TEditStatus::esChanged);
  m_session->ItemIndex = moved;
}

void TBackupForm::SortEntries() {
  // A default context, without the width and font of the list, so the order does not depend on how
  // far the visible texts are shortened.
  const TDirTextContext context;
  const int selected = ToggleSortDirs(
      m_session->Draft(), SelectedEntry(),
      [&context](const TExtensionList& e) { return DirEntryText(e, false, false, context); });
  m_session->ItemIndex = selected;
  m_session->SetEditStatus(TEditStatus::esChanged);
}

// RemBtnClick takes no row, so the session has to name the selected one first.
void TBackupForm::RemoveEntry() {
  m_session->ItemIndex = SelectedEntry();
  m_sources->RemBtnClick();
}

void TBackupForm::StartBackup(bool doBackup) {
  if (!m_session || !m_flows) return;
  if (!m_runs) {
    NotYet(doBackup ? Tr("Start backup") : Tr("Simulate backup ..."));
    return;
  }
  // Stores the selection first, because the run redraws the window through the callback and
  // ShowSession selects whatever ItemIndex holds.
  m_session->ItemIndex = SelectedEntry();
  TEditorDirectStart(
      *m_session, *m_flows, *m_runs, [this] { ShowSession(); },
      [] {
        if (TShowTextDialog* viewer = TextViewer()) viewer->ReloadText();
      })
      .Start(doBackup);
}

// For paths from outside, which do not pass through RunCommand; hence the session test and the
// redraw of its own.
void TBackupForm::DropPaths(const QStringList& paths) {
  if (!m_session) return;
  m_session->ItemIndex = SelectedEntry();
  m_sources->DropPaths(paths);
  ShowSession();
}

void TBackupForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Serves drops on the window and, through the event filter, on the source list. Addresses that are
// not local files are left out, and if none remain the drop is not accepted.
void TBackupForm::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  raise();
  activateWindow();
  // Folders dragged from the window's own tree are added as its "Add" button adds them.
  if (event->source() == m_tree->Tree())
    RunCommand(QStringLiteral("AddBtn"));
  else
    DropPaths(paths);
}

// Serves two filters: one on the list's viewport for resizing and drops, and one on the
// application for keys during a session. Returning true ends the event there, so the list does not
// handle a drop a second time.
bool TBackupForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport()) {
    // The item texts are shortened anew to the list's width.
    if (event->type() == QEvent::Resize) UpdateTextContext();
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // A drag from the window's own tree is refused while its Add button is disabled, because the
      // drop would run that button's command.
      if (drag->mimeData()->hasUrls() &&
          (drag->source() != m_tree->Tree() || m_tree->AddButton()->isEnabled()))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      dropEvent(static_cast<QDropEvent*>(event));
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && isActiveWindow()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Qt first sends a key to the native window object, which is no QWidget, so the cast keeps it
    // from being handled twice. The test of window() leaves keys in dialogs opened above this one
    // to those dialogs.
    if (widget && widget->window() == this && HandleKey(static_cast<QKeyEvent*>(event)))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Turns a key into pages to show and an action. Combinations with Alt are left to Qt for the
// underlined letters of buttons and menus. A known key is consumed even when it has no action
// beyond switching pages.
bool TBackupForm::HandleKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
  if (mods & Qt::AltModifier) return false;
  const bool typesShown = m_selection->isTabVisible(kSelTypes);
  const TEditorKeyTarget target = EditorKeyTarget(event->key(), ctrl, shift, typesShown);
  if (!target.Handled) return false;
  // Comes before the action, since FocusGroup and the focus calls below need their controls to be
  // on a visible page.
  ShowPages(target.MainPage, target.SelectionPage, target.ToolPage);
  using A = TEditorKeyAction;
  switch (target.Action) {
    case A::FocusSourceList:
      m_list->setFocus();
      break;
    case A::AddDirectory:
      RunCommand(QStringLiteral("btFolder"));
      break;
    case A::SelectDestination:
      RunCommand(QStringLiteral("btnDir"));
      break;
    case A::FocusSyncGroup:
      FocusGroup(QStringLiteral("gbSync"));
      break;
    case A::FocusMethodGroup:
      FocusGroup(QStringLiteral("gbMethod"));
      break;
    case A::HelpOverview:
      RunCommand(QStringLiteral("itmHelpOverview"));
      break;
    case A::UpdateView:
      RunCommand(QStringLiteral("UpdateItem"));
      break;
    case A::MainMenu:
      m_menus->Main()->popup(BottomRightPos(*m_menuButton));
      break;
    case A::NavigationMenu:
      m_menus->Navigation()->popup(TopRightPos(*this));
      break;
    case A::ShowHint:
      ShowHint();
      break;
    case A::ApplyFolderFilters:
      // click() has no effect on a disabled button, so the shortcut does not get past a filter
      // button that is switched off.
      findChild<QPushButton*>(QStringLiteral("ApplyDirFilterBtn"))->click();
      break;
    case A::ShowAllFiles:
      m_files->PreviewBtnClick(TPreviewKind::pvToBackup);
      break;
    case A::EditFolderFilters:
      findChild<QPushButton*>(QStringLiteral("EditDirFilterBtn"))->click();
      break;
    case A::FileNameFilter:
      m_files->FilterBtnClick();
      break;
    case A::TypeFilter:
      findChild<QPushButton*>(QStringLiteral("ExtFilterBtn"))->click();
      break;
    case A::ShowFileSelection:
      m_files->PreviewBtnClick(TPreviewKind::pvSelected);
      break;
    case A::FocusSubdirMode:
      FocusGroup(QStringLiteral("gbSubDirMode"));
      break;
    case A::ShowTypeList:
      m_typeLists->Choice()->setFocus();
      break;
    case A::None:
      break;
  }
  return true;
}

// Gives the selection tab while its tab bar itself has the focus, otherwise -1, so the help topic
// can depend on where the user is.
int TBackupForm::FocusedSelectionTab() const {
  return QApplication::focusWidget() == m_selection->tabBar() ? m_selection->currentIndex() : -1;
}

// Shows the hint of the focused control at its lower edge. The subfolder tree shows one for its
// node instead, and other tree views show none. For a selected source the text explains the
// entry's check state rather than the list.
void TBackupForm::ShowHint() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == m_subDirs->Tree()) m_subDirs->ShowNodeHint();
  if (!focus || focus->inherits("QTreeView")) return;
  QString text = focus->toolTip();
  if (focus == m_list && SelectedEntry() >= 0)
    text = EntryCheckHint(m_session->Draft().Dirs[static_cast<size_t>(SelectedEntry())]->Selected);
  if (text.isEmpty()) return;
  QToolTip::showText(BottomLeftPos(*focus), text, focus);
}

// Closing by Esc, by the window frame or by a command ends here, because QDialog routes them
// through reject(). A result of 2 or more from the question about unsaved changes keeps the window
// open, so that question comes before anything is closed or stored.
void TBackupForm::done(int result) {
  if (m_session && m_flows && m_flows->QuerySaveChanges() >= 2) return;
  // A log shown from the editor belongs to it: it does not outlive the editor.
  TWindowLogViewHost().CloseViewer();
  // The placement is taken while the window is still shown.
  StorePlacement();
  QDialog::done(result);
}

void TBackupForm::SetDefaultPos() {
  if (m_settings) ::SetDefaultPos(m_settings->UForm);
  // A maximised or minimised window is brought back first, so that the move applies to its normal
  // frame.
  if (isMinimized() || isMaximized()) showNormal();
  move(50, 50);
}

void TBackupForm::SetDefaultSize() {
  if (m_settings) ::SetDefaultSize(m_settings->UForm);
  if (isMinimized() || isMaximized()) showNormal();
  resize(TEditorSettings::kDefWidth, TEditorSettings::kDefHeight);
  const int width = m_split->width();
  // With a splitter 900 pixels wide and a share of 300 the right pane gets 270 and the main pages
  // 630.
  const int right = width * m_pcw / 1000;
  m_split->setSizes({width - right, right});
}

// Runs before the window is shown, with the stored placement or the default size. The splitters
// are set after the window size, because their shares are worked out from it.
void TBackupForm::ApplyPlacement() {
  if (!m_settings || m_settings->UForm.UseDefault) {
    resize(TEditorSettings::kDefWidth, TEditorSettings::kDefHeight);
  } else {
    // The window stores its size in device-independent pixels.
    m_settings->UForm.FormPos.dpi = kFormPosDpi;
    RestoreFormPos(m_settings->UForm.FormPos, *this);
    // The value 2 is what StorePlacement writes for a maximised window. A window that was
    // minimised, stored as 1, opens in its normal state.
    if (m_settings->UForm.ws == 2) setWindowState(Qt::WindowMaximized);
  }
  // Before the first layout the splitter may still have a small provisional width, so the window's
  // own width serves as the lower bound.
  const int across = std::max(m_split->width(), width());
  const int right =
      m_settings ? RightPaneWidth(m_settings->UForm.CWidth, across, m_pcw) : across * m_pcw / 1000;
  m_split->setSizes({across - right, right});
  // For the same reason the height is at least 300; with the default share of 400 the lower part
  // then gets 120.
  const int height = std::max(m_selectionSplit->height(), 300);
  const int lower = m_settings ? SelectionPanelHeight(m_settings->UForm.SHeight, height, m_psh)
                               : height * m_psh / 1000;
  m_selectionSplit->setSizes({height - lower, lower});
}

// Takes the state, the splitter shares and the position from the window, and so has to run while
// it is still shown; done() calls it before QDialog hides it.
void TBackupForm::StorePlacement() {
  if (!m_settings) return;
  TFormProps& form = m_settings->UForm;
  form.ws = isMaximized() ? 2 : isMinimized() ? 1 : 0;
  const QList<int> split = m_split->sizes();
  // Stored as a share in thousandths, not in pixels, so it fits a window of another width: 270 of
  // 900 pixels is 300.
  if (split.size() == 2) form.CWidth = PerMille(split[1], split[0] + split[1]);
  const QList<int> selection = m_selectionSplit->sizes();
  if (selection.size() == 2) form.SHeight = PerMille(selection[1], selection[0] + selection[1]);
  // Saved in the normal state alone, so a maximised window keeps the position it had before and
  // can return to it.
  if (form.ws == 0) SaveFormPos(form.FormPos, *this);
  // From now on ApplyPlacement restores the stored values instead of the default size.
  form.UseDefault = false;
}
