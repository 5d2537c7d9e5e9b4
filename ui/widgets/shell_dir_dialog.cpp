/*
 * Lets the user choose a folder from a tree, a history field or the root buttons, with an optional
 * list of the files in it. Two file system models feed the views through filters, and tree
 * selection and folder field are kept in step: a change in the tree fills the field, typing moves
 * the tree, and m_syncing stops the second from overwriting what is being typed. The field's text,
 * not the tree, decides whether OK is enabled and what Execute() returns. Callers go through the
 * free functions at the end, which load the saved layout before running the dialog; the destructor
 * saves it again.
 */
#include "ui/widgets/shell_dir_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "foundation/drives.h"
#include "foundation/file_tree.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/shell_folders.h"
#include "platform/file_system.h"
#include "ui/dialog_texts.h"
#include "ui/folder_removal.h"
#include "ui/widgets/file_list_model.h"
#include "ui/widgets/folder_view_filter.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/select_dialog.h"

namespace {

constexpr int kTreeWidth = 440;  // the window without the file list
constexpr int kFileWidth = 361;  // the file list's part of the 801 pixels with it
constexpr int kHeight = 406;

// The ready-made questions and messages of the dialog. They sit behind an interface passed to the
// constructor, so a caller can answer them without any box appearing.
class TKitShellDirPrompts final : public IShellDirPrompts {
 public:
  bool AskNewFolder(QWidget*, const QString& parentPath, QString& name) override {
    return ShowInputTextDialog(DefaultPos, parentPath, DlgTr("New subdirectory:"), false, name);
  }
  int AskDelete(QWidget*, const QString& path) override {
    const int answer =
        ShowSelectDialog(DlgTr("Delete directory"), SafeFormat(DlgTr("Delete \"%s\""), path),
                         TMsgDlgType::mtConfirmation, false,
                         {DlgTr("Definitely"), DlgTr("To the Trash")}, QString(), 0, 0, QString());
    // 0 stands for \"Definitely\" and 1 for the Trash; the mask drops the check box bit 256. A
    // cancel must be caught first, because -1 & 0xff would be 255 and look like an answer.
    return answer < 0 ? -1 : answer & 0xff;
  }
  void ShowError(QWidget*, const QString& text) override {
    ErrorDialog(text, TDefaultMonitor::dmActiveForm);
  }
  void ShowInfo(QWidget*, const QString& text) override {
    InfoDialog(text, TDefaultMonitor::dmActiveForm);
  }
};

// The roots' buttons from top to bottom.
struct TRootButton {
  const char* name;
  const char* text;
  TDirRoot root;
};
constexpr TRootButton kRootButtons[] = {
    {"spbDesktop", DlgText("Desktop"), TDirRoot::drDesktop},
    {"spbMyFiles", DlgText("Documents"), TDirRoot::drDocuments},
    {"spbComputer", DlgText("Computer"), TDirRoot::drComputer},
    {"spbNetwork", DlgText("Network"), TDirRoot::drNetwork},
};

// Computer and Network both start at \"/\". What sets them apart is the filter that SetRoot() puts
// on the tree.
QString RootPath(TDirRoot root) {
  switch (root) {
    case TDirRoot::drDesktop:
      return GetShellFolder(CSIDL_DESKTOPDIRECTORY);
    case TDirRoot::drDocuments:
      return GetShellFolder(CSIDL_PERSONAL);
    default:
      return QStringLiteral("/");
  }
}

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& hint,
                        QStyle::StandardPixmap icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setToolTip(hint);
  b->setIcon(parent->style()->standardIcon(icon));
  return b;
}

QStringList NetworkMounts(const IVolumeSystem& volumes) {
  QStringList mounts;
  for (const TMountEntry& m : volumes.Mounts())
    if (IsNetworkMount(m)) mounts.append(m.mountPoint);
  return mounts;
}

// Relative names are refused even where they exist, so the result never depends on the current
// directory. An empty text is no folder either.
bool IsFolder(const QString& path) { return path.startsWith(u'/') && QFileInfo(path).isDir(); }

// The folder a shortcut folder stands for; empty for any other folder.
QString ShortcutTarget(const QString& folder) {
  constexpr qint64 kMaxEntry = 64 * 1024;  // a link entry is a few lines
  QFile link(JoinPath(folder, QLatin1String(kFolderLinkName)));
  // A folder without a link entry fails at open() and gives an empty result, as does an oversized
  // file. The read is limited as well, so a file that grows after the size check still cannot fill
  // memory.
  if (link.size() > kMaxEntry || !link.open(QIODevice::ReadOnly)) return QString();
  return FolderLinkTarget(link.read(kMaxEntry));
}

QFileSystemModel* NewFileSystemModel(QObject* parent, QDir::Filters filters) {
  auto* model = new QFileSystemModel(parent);
  // Read-only keeps the views from renaming or moving anything on disk; folders change only
  // through NewFolder() and DeleteFolder().
  model->setReadOnly(true);
  model->setFilter(filters);
  return model;
}

}  // namespace

IShellDirPrompts& KitShellDirPrompts() {
  // Created on first use and shared by all dialogs that take the default prompts.
  static TKitShellDirPrompts prompts;
  return prompts;
}

TShellDirDialog::TShellDirDialog(QWidget* parent, IShellDirPrompts& prompts,
                                 const IVolumeSystem* volumes)
    : TKvDialog(parent), m_prompts(prompts), m_volumes(volumes ? *volumes : DefaultVolumeSystem()) {
  setObjectName(QStringLiteral("ShellDirDialog"));
  setWindowTitle(DlgTr("Select directory"));
  BuildControls();
  resize(kTreeWidth, kHeight);
  finishSetup();
}

// Runs on every way out, so position, sizes and history are stored after Cancel too. The child
// widgets still exist at this point; the base class deletes them later.
TShellDirDialog::~TShellDirDialog() { SaveToIni(); }

// Puts a fresh pair of models under the existing filters. BuildControls() uses it once and
// Refresh() again for re-reading the disk, while the proxies, views and their connections stay in
// place.
void TShellDirDialog::AttachModels(QDir::Filters dirFilters, QDir::Filters fileFilters) {
  m_dirs = NewFileSystemModel(this, dirFilters);
  m_dirs->setRootPath(QStringLiteral("/"));
  m_dirFilter->setSourceModel(m_dirs);
  // This has to follow setSourceModel(): a filter without a source has no columns that could be
  // hidden.
  for (int c = 1; c < 4; ++c) m_tree->hideColumn(c);  // the tree shows names only
  m_files = NewFileSystemModel(this, fileFilters);
  m_fileFilter->setSourceModel(m_files);
  // Folders are listed (and then sorted) as they are read: the selected one stays in
  // view meanwhile.
  connect(m_dirs, &QFileSystemModel::directoryLoaded, this, [this] { KeepSelectedInView(); });
}

void TShellDirDialog::KeepSelectedInView() {
  if (m_tree->currentIndex().isValid()) m_tree->scrollTo(m_tree->currentIndex());
}

void TShellDirDialog::BuildControls() {
  m_dirFilter = new TFolderViewFilter(this);
  m_fileFilter = new TFolderViewFilter(this);
  m_fileList = new TFileListModel(this);
  // The file list runs through three stages: m_files reads the folder, m_fileFilter drops entries
  // and m_fileList serves the view. An index must be mapped through each of them, as ListFilesOf()
  // does.
  m_fileList->setSourceModel(m_fileFilter);

  auto* rootColumn = new QVBoxLayout;
  m_roots = new QButtonGroup(this);
  for (const TRootButton& r : kRootButtons) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(r.name));
    b->setText(DlgTr(r.text));
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The button's id is the root's enum value, so the click handler can cast it straight back.
    // idClicked comes from clicks only, which lets SetRoot() check a button without calling itself
    // again.
    m_roots->addButton(b, static_cast<int>(r.root));
    rootColumn->addWidget(b);
  }
  rootColumn->addStretch();
  connect(m_roots, &QButtonGroup::idClicked, this,
          [this](int id) { SetRoot(static_cast<TDirRoot>(id)); });

  m_tree = new QTreeView(this);
  m_tree->setObjectName(QStringLiteral("ShellTreeView"));
  m_tree->setModel(m_dirFilter);
  m_tree->setHeaderHidden(true);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The tree must have its model by now, since AttachModels() hides the tree's columns.
  AttachModels(QDir::AllDirs | QDir::NoDotAndDotDot, QDir::Files);
  connect(m_dirFilter, &QAbstractItemModel::layoutChanged, this, [this] { KeepSelectedInView(); });
  // setModel() gives the view a new selection model, so this connection has to come after it.
  // Refresh() changes only the filter's source, which leaves the selection model and this
  // connection valid.
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { TreeSelectionChanged(); });

  m_menu = new QMenu(this);
  m_menu->addAction(DlgTr("Create folder"), this, [this] { NewFolder(); });
  m_menu->addAction(DlgTr("Delete folder"), this, [this] { DeleteFolder(); });
  m_menu->addSeparator();
  m_menu->addAction(DlgTr("Update"), QKeySequence(Qt::Key_F5), this, [this] { Refresh(); });
  m_menu->addAction(DlgTr("Cancel"));
  connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex index = m_tree->indexAt(pos);
    if (!index.isValid()) return;
    // The folder under the mouse is selected before the menu opens, because the menu's actions
    // work on SelectedFolder() and get no index of their own.
    m_tree->setCurrentIndex(index);
    m_menu->popup(m_tree->viewport()->mapToGlobal(pos));
  });

  m_treePanel = new QWidget(this);
  auto* treeRow = new QHBoxLayout;
  treeRow->addLayout(rootColumn);
  treeRow->addWidget(m_tree, 1);
  auto* treeLayout = new QVBoxLayout(m_treePanel);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->addLayout(treeRow, 1);
  treeLayout->addWidget(BuildBottomRow());

  m_filePanel = new QWidget(this);
  m_filePanel->setObjectName(QStringLiteral("PanelRight"));
  m_list = new QTreeView(m_filePanel);
  m_list->setObjectName(QStringLiteral("ShellListView"));
  m_list->setModel(m_fileList);
  m_list->setRootIsDecorated(false);
  m_list->setSortingEnabled(true);
  m_list->sortByColumn(0, Qt::AscendingOrder);
  auto* fileLayout = new QVBoxLayout(m_filePanel);
  fileLayout->setContentsMargins(0, 0, 0, 0);
  fileLayout->addWidget(m_list);
  m_filePanel->hide();

  m_splitter = new QSplitter(this);
  m_splitter->addWidget(m_treePanel);
  m_splitter->addWidget(m_filePanel);
  m_splitter->setChildrenCollapsible(false);
  // One pixel lets the user drag the file list almost shut, while the splitter may not collapse it
  // entirely.
  m_filePanel->setMinimumWidth(1);
  connect(m_splitter, &QSplitter::splitterMoved, this, [this] { SizeColumns(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_splitter);
}

QWidget* TShellDirDialog::BuildBottomRow() {
  auto* bottom = new QWidget(this);
  auto* grid = new QGridLayout(bottom);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(DlgTr("&Directory:"), bottom);
  m_showFiles = new QCheckBox(DlgTr("Show &files"), bottom);
  m_showFiles->setObjectName(QStringLiteral("cbxFiles"));
  // clicked() is sent for the user's clicks and not for setChecked(), so LoadFromIni() can restore
  // the tick without opening the file panel early.
  connect(m_showFiles, &QCheckBox::clicked, this, [this](bool on) { SetFileView(on); });
  m_home = ToolButton(bottom, "spbHome", DlgTr("Go to default folder"), QStyle::SP_DirHomeIcon);
  auto* up = ToolButton(bottom, "spbUp", DlgTr("One folder up"), QStyle::SP_FileDialogToParent);
  auto* create =
      ToolButton(bottom, "spbNew", DlgTr("Create new folder"), QStyle::SP_FileDialogNewFolder);
  connect(m_home, &QToolButton::clicked, this, [this] { GoHome(); });
  connect(up, &QToolButton::clicked, this, [this] { GoUp(); });
  connect(create, &QToolButton::clicked, this, [this] { NewFolder(); });
  m_combo = new THistoryCombo(bottom);
  m_combo->setObjectName(QStringLiteral("cbxSelectedDir"));
  m_combo->setToolTip(DlgTr("Directory"));
  m_combo->setMaxVisibleItems(15);
  m_combo->AutoUpdate = false;
  m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  label->setBuddy(m_combo);
  // textEdited() reports typing only. The many setEditText() calls of this class therefore do not
  // come back into ComboEdited().
  connect(m_combo->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { ComboEdited(text); });
  // Enter in the field is the dialog's Enter, whatever the field does with it.
  connect(m_combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { AcceptChoice(); });
  connect(m_combo, &QComboBox::textActivated, this,
          [this](const QString& text) { ComboEdited(text); });
  m_volHint = new QLabel(bottom);
  m_volHint->setObjectName(QStringLiteral("laVolHint"));
  m_ok = DialogButton(bottom, DlgTr("OK"), "btbOK", true);
  connect(m_ok, &QPushButton::clicked, this, [this] { AcceptChoice(); });
  auto* cancel = ResultButton(this, DlgTr("Cancel"), "btbCancel", false, QDialog::Rejected);

  auto* tools = new QHBoxLayout;
  tools->addWidget(label);
  tools->addStretch();
  tools->addWidget(m_showFiles);
  for (QWidget* w :
       {static_cast<QWidget*>(m_home), static_cast<QWidget*>(up), static_cast<QWidget*>(create)})
    tools->addWidget(w);
  grid->addLayout(tools, 0, 0, 1, 3);
  grid->addWidget(m_combo, 1, 0, 1, 3);
  grid->addWidget(m_volHint, 2, 0);
  grid->addWidget(m_ok, 2, 1);
  grid->addWidget(cancel, 2, 2);
  grid->setColumnStretch(0, 1);
  return bottom;
}

// The names are stored before the early return, so the destructor can write the section even when
// the file does not exist yet. Missing values fall back to the present geometry or the constants
// above.
void TShellDirDialog::LoadFromIni(const QString& iniName, const QString& section) {
  m_iniName = iniName;
  m_iniSection = section;
  if (section.isEmpty() || !QFileInfo::exists(iniName)) return;
  const TMemIniFile ini(iniName);
  m_combo->LoadFromIni(ini, section);
  const int top = ini.ReadInteger(section, QStringLiteral("Top"), 0);
  const int left = ini.ReadInteger(section, QStringLiteral("Left"), x());
  const int height = ini.ReadInteger(section, QStringLiteral("Height"), this->height());
  const int dirWidth = ini.ReadInteger(section, QStringLiteral("DirWidth"), kTreeWidth);
  const int fileWidth = ini.ReadInteger(section, QStringLiteral("FileWidth"), kFileWidth);
  m_showFiles->setChecked(ini.ReadBool(section, QStringLiteral("Fileview"), false));
  m_splitter->setSizes({dirWidth, fileWidth});
  // Only the tree's width is set, as the file panel is still hidden. SetFileView() adds the
  // panel's share later: 440 becomes 801 with the default 361.
  resize(dirWidth, height);
  // A Top of 0 counts as no stored position and leads to the default placing.
  if (top == 0)
    placeAt(DefaultPos);
  else
    move(left, top);
}

void TShellDirDialog::SaveToIni() {
  if (m_iniName.isEmpty() || m_iniSection.isEmpty()) return;
  TMemIniFile ini(m_iniName);
  // The section is emptied first and then written anew, so nothing of a longer old history stays
  // behind. Erasing later would remove the values written below.
  ini.EraseSection(m_iniSection);
  m_combo->SaveToIni(ini, m_iniSection, false);
  ini.WriteInteger(m_iniSection, QStringLiteral("Top"), y());
  ini.WriteInteger(m_iniSection, QStringLiteral("Left"), x());
  ini.WriteInteger(m_iniSection, QStringLiteral("Height"), height());
  ini.WriteInteger(m_iniSection, QStringLiteral("DirWidth"), m_treePanel->width());
  ini.WriteInteger(
      m_iniSection, QStringLiteral("FileWidth"),
      m_filePanel->isVisible() ? m_filePanel->width() : m_splitter->sizes().value(1, kFileWidth));
  ini.WriteBool(m_iniSection, QStringLiteral("Fileview"), m_showFiles->isChecked());
  ini.UpdateFile();
}

void TShellDirDialog::ResetPosition() { move(50, 50); }

// Sets up one run without showing the window. The filters come before ShowDir(), because a hidden
// folder can be selected only once the models admit it, and SetFileView() comes last because it
// lists the folder selected by then.
void TShellDirDialog::Prepare(const QString& title, bool hidden, bool fileView, bool zipAsFiles,
                              const QString& homeDir, const QString& dir) {
  setWindowTitle(title);
  m_defaultDir = homeDir;
  const QDir::Filters shown = hidden ? QDir::Hidden | QDir::System : QDir::Filters();
  m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | shown);
  m_files->setFilter(QDir::Files | shown);
  m_fileFilter->SetHideZips(!zipAsFiles);
  m_home->setVisible(!homeDir.isEmpty());
  m_home->setToolTip(DlgTr("Default: ") + homeDir);
  m_combo->UpdateList();
  ShowDir(dir);
  m_combo->setEditText(ChoiceOf(SelectedFolder()));
  m_showFiles->setVisible(fileView);
  // A stored tick counts only if the caller allows the file view at all; otherwise the check box
  // is hidden and the panel stays closed.
  SetFileView(fileView && m_showFiles->isChecked());
}

bool TShellDirDialog::Execute(const QString& title, bool hidden, bool fileView, bool zipAsFiles,
                              const QString& homeDir, QString& dir) {
  Prepare(title, hidden, fileView, zipAsFiles, homeDir, dir);
  if (exec() != QDialog::Accepted) return false;
  // The result is taken from the field, so a folder typed there or the target of a shortcut folder
  // wins over the tree's own path. On Cancel dir is not touched.
  dir = ChosenDir(m_combo->currentText());
  return true;
}

// Works out which root and folder suit a possibly incomplete path. StartOfDir() makes the decision
// from the facts passed in, which include callbacks for the questions that need the disk or the
// mount table.
void TShellDirDialog::ShowDir(const QString& adir) {
  const TDirFacts facts{IsFolder,
                        [this](const QString& path) {
                          const std::optional<TMountEntry> mount = MountOfPath(path, m_volumes);
                          return mount && IsNetworkMount(*mount);
                        },
                        GetShellFolder(CSIDL_PERSONAL), QDir::currentPath()};
  const TDirTarget target = StartOfDir(adir, m_defaultDir, facts);
  SetRoot(target.root);
  SelectFolder(target.select);
}

void TShellDirDialog::SetRoot(TDirRoot root) {
  m_root = root;
  m_roots->button(static_cast<int>(root))->setChecked(true);
  // The filter is set before the root index is mapped, since the mapping depends on which folders
  // the filter lets through.
  m_dirFilter->SetNetworkMounts(NetworkMounts(m_volumes), root == TDirRoot::drNetwork);
  m_tree->setRootIndex(m_dirFilter->mapFromSource(m_dirs->index(RootPath(root))));
}

void TShellDirDialog::SelectFolder(const QString& path) {
  const QModelIndex index = path.isEmpty()
                                ? QModelIndex()
                                : m_dirFilter->mapFromSource(m_dirs->index(QDir::cleanPath(path)));
  if (!index.isValid()) {
    // Clearing sends no signal when nothing was current before, so TreeSelectionChanged() is
    // called by hand to bring the field, OK and the free space up to date.
    m_tree->selectionModel()->clear();
    TreeSelectionChanged();
    return;
  }
  m_tree->setCurrentIndex(index);
  m_tree->scrollTo(index);
  m_tree->expand(index);
}

QString TShellDirDialog::SelectedFolder() const {
  const QModelIndex index = m_tree->selectionModel()->currentIndex();
  return index.isValid() ? m_dirs->filePath(m_dirFilter->mapToSource(index)) : QString();
}

// A shortcut folder is replaced by the folder it points to; any other path comes back unchanged,
// and empty stays empty.
QString TShellDirDialog::ChoiceOf(const QString& folder) {
  const QString target = folder.isEmpty() ? QString() : ShortcutTarget(folder);
  return target.isEmpty() ? folder : target;
}

QStringList TShellDirDialog::History() const { return m_combo->HistoryList().Entries(); }

void TShellDirDialog::TreeSelectionChanged() {
  const QString path = SelectedFolder();
  // The file list follows the tree even while m_syncing is set; only the field, OK and the free
  // space are held back, because the caller that set the flag looks after them.
  if (m_filePanel->isVisible() && !path.isEmpty()) ListFilesOf(path);
  if (m_syncing) return;
  m_combo->setEditText(ChoiceOf(path));
  UpdateOk();
  ShowFreeSpace(m_combo->currentText());
}

void TShellDirDialog::ListFilesOf(const QString& path) {
  // setRootPath() makes the model read the folder and returns its index, which is then carried
  // through the filter and the list model to the view.
  m_list->setRootIndex(
      m_fileList->mapFromSource(m_fileFilter->mapFromSource(m_files->setRootPath(path))));
}

// Re-reads everything by replacing both models. Filters and selected path are taken from the old
// models first, because indexes do not survive the exchange; only the path text can find the
// folder again.
void TShellDirDialog::Refresh() {
  QFileSystemModel* dirs = m_dirs;
  QFileSystemModel* files = m_files;
  const QString selected = SelectedFolder();
  m_syncing = true;  // the folder field keeps its text
  AttachModels(dirs->filter(), files->filter());
  // The old models go only after AttachModels() has moved the filters to the new ones, so no proxy
  // is left on a deleted source.
  delete dirs;
  delete files;
  SetRoot(m_root);
  SelectFolder(selected);
  m_syncing = false;
  SizeColumns();
}

// Moves the tree towards the typed path without letting the tree write into the field. A
// half-typed path may select some other folder or none, while the text stays exactly as typed.
void TShellDirDialog::ComboEdited(const QString& text) {
  m_syncing = true;
  ShowDir(text);
  m_syncing = false;
  // The text is set only if it differs, since setEditText() would throw the cursor to the end in
  // the middle of typing.
  if (m_combo->currentText() != text) m_combo->setEditText(text);
  UpdateOk();
  ShowFreeSpace(text);
}

void TShellDirDialog::UpdateOk() { m_ok->setEnabled(IsFolder(m_combo->currentText())); }

void TShellDirDialog::ShowFreeSpace(const QString& path) {
  const std::optional<TFsStats> stats =
      path.isEmpty() ? std::nullopt : m_volumes.StatFs(AddPathDelimiter(path));
  // An empty path or a failed query clears the hint, so no figures of an earlier folder remain.
  m_volHint->setText(stats ? FreeSpaceText(stats->bytesAvailable, stats->bytesTotal) : QString());
}

void TShellDirDialog::SetFileView(bool show) {
  if (show != m_filePanel->isVisible()) {
    // The width is read before the panel is hidden or shown. The window grows or shrinks by that
    // amount, which leaves the tree's part alone: 440 + 361 = 801, and back to 440. A width of 1
    // or less is replaced by kFileWidth.
    const int fileWidth = show ? m_splitter->sizes().value(1, kFileWidth) : m_filePanel->width();
    m_filePanel->setVisible(show);
    resize(width() + (show ? 1 : -1) * (fileWidth > 1 ? fileWidth : kFileWidth), height());
  }
  const QString path = SelectedFolder();
  // Folder changes are not listed while the panel is hidden, so it has to catch up with the
  // current folder here.
  if (show && !path.isEmpty()) ListFilesOf(path);
  m_combo->setEditText(ChoiceOf(path));
  ShowFreeSpace(m_combo->currentText());
  UpdateOk();
  SizeColumns();
}

void TShellDirDialog::SizeColumns() {
  if (!m_filePanel->isVisible()) return;
  const std::array<int, 4> widths =
      FileColumnWidths(m_list->viewport()->width(), fontMetrics().averageCharWidth());
  for (int c = 0; c < 4; ++c) m_list->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
}

void TShellDirDialog::showEvent(QShowEvent* event) {
  TKvDialog::showEvent(event);
  // The tree has its size only now: the selected folder comes into view.
  QTimer::singleShot(0, this, [this] { ScrollToSelected(); });
}

void TShellDirDialog::ScrollToSelected() {
  const QModelIndex index = m_tree->currentIndex();
  if (index.isValid()) m_tree->scrollTo(index);
  m_tree->setFocus();
}

void TShellDirDialog::resizeEvent(QResizeEvent* event) {
  TKvDialog::resizeEvent(event);
  SizeColumns();
}

void TShellDirDialog::GoUp() {
  // UpFrom() gets the root's path as well as the folder, and may name another root, so both are
  // applied in this order: root first, then the folder below it.
  const TDirTarget target = UpFrom(m_root, RootPath(m_root), SelectedFolder());
  SetRoot(target.root);
  SelectFolder(target.select);
  m_tree->setFocus();
}

void TShellDirDialog::GoHome() {
  if (!IsFolder(m_defaultDir)) {
    m_prompts.ShowError(this, SafeFormat(DlgTr("Directory not found:\n%s!"), m_defaultDir));
    // A default folder that no longer exists is also dropped from the history, so it is not
    // offered there again.
    RemoveFromDirHistory(m_defaultDir);
  } else {
    // Every absolute path lies below \"/\", so Computer can show the folder whatever root was
    // active. The Network view is kept if the user is in it.
    SetRoot(m_root == TDirRoot::drNetwork ? TDirRoot::drNetwork : TDirRoot::drComputer);
    SelectFolder(m_defaultDir);
  }
  m_tree->setFocus();
}

void TShellDirDialog::NewFolder() {
  const QString parentPath = SelectedFolder();
  QString name;
  // Nothing happens without a selected parent, on cancel, or for an empty name, which would only
  // stand for the parent itself.
  if (parentPath.isEmpty() || !m_prompts.AskNewFolder(this, parentPath, name) || name.isEmpty())
    return;
  const QString path = JoinPath(parentPath, name);
  if (CreateFolderPath(RealFileSystem(), path) != 0) {
    m_prompts.ShowError(this, SafeFormat(DlgTr("Could not create directory:\n%s!"), path));
    return;
  }
  // The new folder is shown under Computer, whose root \"/\" contains it wherever it was made.
  SetRoot(TDirRoot::drComputer);
  SelectFolder(path);
}

void TShellDirDialog::DeleteFolder() {
  const QString path = SelectedFolder();
  if (path.isEmpty()) return;
  const int choice = m_prompts.AskDelete(this, path);
  if (choice < 0) return;
  // The tree leaves the folder before it is removed, so the selection does not rest on a path that
  // is vanishing. The path was fetched above because GoUp() changes what SelectedFolder() returns.
  GoUp();
  const TFolderRemoval r = RemoveFolder(
      path, choice == 1 ? TFolderRemovalMode::frToTrash : TFolderRemovalMode::frDefinitely);
  if (r.ok)
    m_prompts.ShowInfo(this, r.message);
  else
    m_prompts.ShowError(this, r.message);
}

void TShellDirDialog::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier) {
    // Enter goes through AcceptChoice() instead of the base class, so it obeys the same check and
    // fills the history just as a click on OK does.
    AcceptChoice();
    return;
  }
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    Refresh();
    return;
  }
  TKvDialog::keyPressEvent(event);
}

void TShellDirDialog::AcceptChoice() {
  // The key handlers can get here while OK is disabled, so a field that names no existing folder
  // is stopped at this point.
  if (!m_ok->isEnabled()) return;
  AddToDirHistory(m_combo->currentText());
  accept();
}

void TShellDirDialog::AddToDirHistory(const QString& dir) {
  if (dir.isEmpty()) return;
  // The text is kept and put back, so the field, from which Execute() reads the result, does not
  // depend on what AddItem() does to it.
  const QString text = m_combo->currentText();
  m_combo->AddItem(dir);
  m_combo->setEditText(text);
}

void TShellDirDialog::RemoveFromDirHistory(const QString& dir) {
  m_combo->DeleteItem(dir);
  if (m_combo->count() > 0) m_combo->setCurrentIndex(0);
}

namespace {
// Shared by all later calls in the process. While either name is empty, SaveToIni() writes
// nothing.
QString g_iniName;
QString g_iniSection;
}  // namespace

void SetShellDirDialogIni(const QString& iniName, const QString& section) {
  g_iniName = iniName;
  g_iniSection = section;
}

bool ShowShellDirDialog(const QString& title, bool hidden, bool fileView, const QString& homeDir,
                        QString& dir) {
  // Passing true for zipAsFiles leaves zip files visible in the file list.
  return ShowShellDirDialogEx(title, hidden, fileView, true, homeDir, dir);
}

bool ShowShellDirDialogEx(const QString& title, bool hidden, bool fileView, bool zipAsFiles,
                          const QString& homeDir, QString& dir) {
  TShellDirDialog dialog;
  // The default place comes first, so a stored position can override it in LoadFromIni(). The
  // layout is written back when dialog goes out of scope, after the result is known.
  dialog.placeAt(DefaultPos);
  dialog.LoadFromIni(g_iniName, g_iniSection);
  return dialog.Execute(title, hidden, fileView, zipAsFiles, homeDir, dir);
}
