/*
 * Asks the user to confirm which files or folders of a transfer list are restored or deleted, and
 * lets them search, view and compare entries first. Execute shows a finished list, while
 * ExecuteWhileScanning opens the window at once and a timer takes over what the scan has published
 * so far. Both go through SetUp, run the dialog modally and end in Release, which lets go of the
 * borrowed list. The folder tree and the file list are two views of the same entries, so a change
 * in one refreshes the other. While a scan feed exists, its mutex guards the list, and ListGuard
 * hands it out.
 */
#include "tools/widgets/confirm_files.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "platform/file_system.h"
#include "tools/view_copy.h"
#include "tools/widgets/confirm_list_model.h"
#include "tools/widgets/confirm_tree_model.h"
#include "tools/widgets/external_viewer_dialog.h"
#include "tools/widgets/row_hint.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/password_dialog.h"

namespace {

const QString kUtilities = QStringLiteral("Utilities");
// The result of a window that closed by itself: the scan found nothing to show.
constexpr int kNothingFound = 2;

QLabel* NamedLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// Push buttons in a QDialog are auto-default unless told otherwise, and an auto-default button can
// take the Enter key. Switching that off keeps Enter away from the tool buttons.
QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// BuildPanels has to run before the connections and the splitter sizes below, because it creates
// the views and the splitter they use. A tick in the list changes the totals of the folders above
// it, so the tree is told to refresh. A tick in the tree can change the rows on show, so the list
// is filled again for the current folder.
TConfirmFiles::TConfirmFiles(QWidget* parent)
    : TKvDialog(parent),
      m_listModel(new TConfirmListModel(this)),
      m_treeModel(new TConfirmTreeModel(this)),
      m_scanTimer(new QTimer(this)) {
  setObjectName(QStringLiteral("ConfirmFiles"));
  BuildPanels();
  m_scanTimer->setInterval(100);
  connect(m_scanTimer, &QTimer::timeout, this, [this] { TakeScanned(); });
  connect(m_listModel, &TConfirmListModel::selectionChanged, this, [this] {
    m_treeModel->StatesChanged();
    UpdateCounters();
  });
  connect(m_treeModel, &TConfirmTreeModel::selectionChanged, this, [this] {
    FillList(m_treeModel->NodeOf(m_tvFiles->currentIndex()));
    UpdateCounters();
  });
  connect(m_treeModel, &TConfirmTreeModel::refused, this, [] {
    InfoMsg(
        Tr("Since there are too many subdirectories\nonly selection of the lowest branch is "
           "possible!"));
  });
  resize(980, 520);
  m_splitter->setSizes({280, 520});
}

// Without a successful naming through Init there is no file to write to. The catch matters here
// because an exception leaving a destructor ends the program.
TConfirmFiles::~TConfirmFiles() {
  if (m_iniName.isEmpty()) return;
  // The viewer settings go back to the settings file they came from.
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(m_iniName, false);
    ini.WriteString(kUtilities, QStringLiteral("Viewer"), ViewProg);
    ini.WriteString(kUtilities, QStringLiteral("CompareProg"), CompProg);
    ini.WriteString(kUtilities, QStringLiteral("CompareOptions"), CompOpt);
    ini.Destroy();
  } catch (const std::exception&) {
    // A settings file that cannot be written keeps its old viewer settings.
  }
}

// Only the first non-empty name counts: later calls return at once, so viewer settings edited in
// the meantime are not overwritten by a second read. The name is kept because the destructor
// writes to the same file.
void TConfirmFiles::Init(const QString& iniName) {
  if (!m_iniName.isEmpty() || iniName.isEmpty()) return;
  m_iniName = iniName;
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
    ViewProg = ini.ReadString(kUtilities, QStringLiteral("Viewer"), QString());
    CompProg = ini.ReadString(kUtilities, QStringLiteral("CompareProg"), QString());
    CompOpt = ini.ReadString(kUtilities, QStringLiteral("CompareOptions"), QString());
  } catch (const std::exception&) {
    // An unreadable file leaves the viewer settings empty.
  }
}

QWidget* TConfirmFiles::BuildSearchPanel() {
  auto* box = new QGroupBox(Tr("Search"), this);
  box->setObjectName(QStringLiteral("gbSearch"));
  auto* grid = new QGridLayout(box);
  m_edSearch = new QLineEdit(box);
  m_edSearch->setObjectName(QStringLiteral("edSearch"));
  m_edSearch->setToolTip(Tr("Name or mask of the directory or file to find"));
  QPushButton* find = Button(box, Tr("&Find"), "btFind");
  QPushButton* next = Button(box, Tr("Find ne&xt"), "btFindNext");
  m_searchDirs = new QRadioButton(Tr("Di&rectory"), box);
  m_searchDirs->setObjectName(QStringLiteral("rbDirectory"));
  m_searchFiles = new QRadioButton(Tr("Fi&le"), box);
  m_searchFiles->setObjectName(QStringLiteral("rbFile"));
  m_searchFiles->setChecked(true);
  grid->addWidget(m_edSearch, 0, 0, 1, 2);
  grid->addWidget(m_searchDirs, 1, 0);
  grid->addWidget(m_searchFiles, 1, 1);
  grid->addWidget(find, 2, 0);
  grid->addWidget(next, 2, 1);
  m_scanControls.insert({{TConfirmControl::ctFind, find}, {TConfirmControl::ctFind, next}});
  connect(find, &QPushButton::clicked, this, [this] { Find(true); });
  connect(next, &QPushButton::clicked, this, [this] { Find(false); });
  connect(m_edSearch, &QLineEdit::returnPressed, this, [this] { Find(true); });
  // Switching between the two radio buttons fires toggled twice, once for the button going off and
  // once for the one going on. Only the second is acted on. The search position starts again at
  // zero because a position among folders means nothing among files.
  for (QRadioButton* r : {m_searchDirs, m_searchFiles})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (!on) return;
      m_findIndex = 0;
      m_edSearch->setFocus();
    });
  return box;
}

// The expand button is connected straight to m_tvFiles, so BuildPanels must create the tree view
// before it calls this. Buttons entered in m_scanControls are switched by ApplyScanState according
// to whether a scan is running; those in m_treeButtons are also hidden by SetUp in folder mode.
QWidget* TConfirmFiles::BuildButtonPanel() {
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("pnButtons"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  QPushButton* all = Button(panel, Tr("Select &all"), "btSelectAll");
  QPushButton* none = Button(panel, Tr("D&eselect all"), "btDeselectAll");
  QPushButton* expand = Button(panel, Tr("Show all director&ies"), "btExpand");
  QPushButton* collapse = Button(panel, Tr("Show only r&oot directories"), "btCollapse");
  m_treeButtons = {expand, collapse};
  m_scanControls.insert({{TConfirmControl::ctSelectAll, all},
                         {TConfirmControl::ctSelectAll, none},
                         {TConfirmControl::ctTreeButtons, expand},
                         {TConfirmControl::ctTreeButtons, collapse}});
  QPushButton* settings =
      Button(panel, Tr("Se&ttings for file preview and comparison"), "btSettings");
  m_scanControls.insert({TConfirmControl::ctSettings, settings});
  // The buttons share the column's width, which is the widest text's with room on both
  // sides: the style's own size leaves a text like the German settings button's touching
  // its edges.
  int widest = 0;
  for (QPushButton* b : {all, none, expand, collapse, settings}) {
    column->addWidget(b);
    widest = std::max(widest, b->sizeHint().width());
  }
  // With a widest button of 210 pixels and an average character of 7, the panel is at least 210 +
  // 2 * 7 = 224 pixels wide.
  panel->setMinimumWidth(widest + 2 * panel->fontMetrics().averageCharWidth());
  column->addStretch();
  m_lbCount = NamedLabel(panel, "lbCount");
  m_lbSize = NamedLabel(panel, "lbSize");
  column->addWidget(m_lbCount);
  column->addWidget(m_lbSize);
  connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
  connect(expand, &QPushButton::clicked, m_tvFiles, &QTreeView::expandAll);
  // Collapsing everything would also close the first top node, so that one is opened again and the
  // folders directly below it stay visible.
  connect(collapse, &QPushButton::clicked, this, [this] {
    m_tvFiles->collapseAll();
    m_tvFiles->expand(m_treeModel->index(0, 0));
  });
  connect(settings, &QPushButton::clicked, this, [this] { EditSettings(); });
  return panel;
}

void TConfirmFiles::BuildPanels() {
  auto* main = new QVBoxLayout(this);
  auto* head = new QGridLayout;
  m_lblDir = NamedLabel(this, "lblDir");
  m_lblBase = NamedLabel(this, "lblBase");
  m_lblBase->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_lblDest = NamedLabel(this, "lblDest");
  m_lblHinweis = NamedLabel(this, "lblHinweis");
  m_lblHinweis->setWordWrap(true);
  head->addWidget(m_lblDir, 0, 0);
  head->addWidget(m_lblBase, 0, 1);
  head->addWidget(m_lblDest, 1, 0, 1, 2);
  head->addWidget(m_lblHinweis, 2, 0, 1, 2);
  head->setColumnStretch(1, 1);
  main->addLayout(head);

  m_tvFiles = new QTreeView(this);
  m_tvFiles->setObjectName(QStringLiteral("tvFiles"));
  m_tvFiles->setHeaderHidden(true);
  m_tvFiles->setModel(m_treeModel);
  m_lvFiles = new QTreeView(this);
  m_lvFiles->setObjectName(QStringLiteral("lvFiles"));
  m_lvFiles->setRootIsDecorated(false);
  m_lvFiles->setUniformRowHeights(true);
  m_lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_lvFiles->setModel(m_listModel);
  m_lvFiles->setSortingEnabled(true);
  m_lvFiles->header()->setSortIndicator(0, Qt::AscendingOrder);
  m_lvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  new TRowHint(m_lvFiles);

  m_leftPanel = new QWidget(this);
  auto* left = new QVBoxLayout(m_leftPanel);
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(BuildSearchPanel());
  left->addWidget(m_tvFiles, 1);
  m_splitter = new QSplitter(this);
  m_splitter->addWidget(m_leftPanel);
  m_splitter->addWidget(m_lvFiles);
  m_splitter->setStretchFactor(1, 1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(m_splitter, 1);
  middle->addWidget(BuildButtonPanel());
  main->addLayout(middle, 1);
  // What a scan still filling the list has found so far.
  m_lblScan = NamedLabel(this, "lblScan");
  m_lblScan->hide();
  main->addWidget(m_lblScan);

  auto* foot = new QHBoxLayout;
  m_lblConfirm = NamedLabel(this, "lblConfirm");
  m_ok = ResultButton(this, Tr("&Yes"), "OKBtn", true, QDialog::Accepted);
  m_cancel = ResultButton(this, Tr("&No"), "CancelBtn", false, QDialog::Rejected);
  foot->addWidget(m_lblConfirm, 1);
  foot->addWidget(m_ok);
  foot->addWidget(m_cancel);
  main->addLayout(foot);

  m_menu = new QMenu(this);
  m_showAction = m_menu->addAction(Tr("&Show file"), this, [this] { ShowFile(); });
  m_compareAction = m_menu->addAction(Tr("&Compare file"), this, [this] { CompareFile(); });
  connect(m_lvFiles, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowContextMenu(pos); });
  // A view gets its selection model for the current model in setModel, so this connection must
  // come after it. It lasts across runs because SetTree changes what the same model shows, whereas
  // another setModel call would bring a new selection model without this connection.
  connect(m_tvFiles->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { FillList(m_treeModel->NodeOf(current)); });
  setTabOrder(m_edSearch, m_searchDirs);
  setTabOrder(m_searchDirs, m_searchFiles);
  setTabOrder(m_searchFiles, m_tvFiles);
  setTabOrder(m_tvFiles, m_lvFiles);
}

void TConfirmFiles::SetTexts(const TConfirmRequest& request) {
  QString caption;
  if (m_cleanMode) {
    const QString what = m_dirMode ? Tr("directories") : Tr("files");
    m_lblDir->setText(Tr("Root directory:"));
    caption = SafeFormat(Tr("Delete %s"), what);
    m_lblDest->setText(m_dirMode                       ? Tr("Select directories:")
                       : request.Destination.isEmpty() ? Tr("Select files:")
                                                       : request.Destination);
    m_lblConfirm->setText(SafeFormat(Tr("Should all selected %s be deleted?"), what));
  } else {
    caption = Tr("Restore files");
    m_lblDir->setText(m_mode == TConfMode::cmRestoreZip ? Tr("From zip archive:")
                                                        : Tr("From directory:"));
    m_lblDest->setText(request.Destination);
    m_lblConfirm->setText(Tr("Should all selected files be restored?"));
  }
  if (!request.Task.isEmpty())
    caption += QStringLiteral(" [") + request.Task + QStringLiteral(" ]");
  setWindowTitle(caption);
  QStringList notes;
  // Empty notes are dropped, so a request with nothing but empty ones hides the label instead of
  // leaving blank lines.
  for (const QString& note : request.Notes)
    if (!note.isEmpty()) notes << note;
  m_lblHinweis->setText(notes.join(u'\n'));
  m_lblHinweis->setVisible(!notes.isEmpty());
  // Trailing slashes are cut for display, but the last character is kept: "/data/backup//" becomes
  // "/data/backup", while the root "/" stays "/".
  QString base = request.Source;
  while (base.size() > 1 && base.endsWith(u'/')) base.chop(1);
  m_lblBase->setText(base);
}

// The part shared by Prepare and PrepareScan. The list is borrowed, not copied, so the caller must
// keep it alive until Release. The mode flags are set first because the tree, the list model, the
// visible panels and the texts all depend on them. Folder deletion uses the list alone, so the
// left panel with search and tree is hidden and the size column goes with it.
void TConfirmFiles::SetUp(const TConfirmRequest& request, TFileTransferList& list) {
  m_list = &list;
  m_mode = request.Mode;
  m_context = request.Context;
  m_dirMode = m_mode == TConfMode::cmCleanUpDirs;
  m_cleanMode = m_dirMode || m_mode == TConfMode::cmCleanupFiles;
  m_emptyDirs = request.ShowEmpty;
  m_password = request.Password;
  m_keyMode = request.KeyMode;
  m_findIndex = 0;
  m_tree = std::make_unique<TConfirmTree>(list, m_emptyDirs);
  m_listModel->SetList(&list, m_tree.get(), m_dirMode, m_cleanMode);
  m_leftPanel->setVisible(!m_dirMode);
  // The folder mode has no tree to open or close, and a narrower window.
  for (QPushButton* b : m_treeButtons) b->setVisible(!m_dirMode);
  resize(m_dirMode ? 620 : 980, height());
  SetTexts(request);
  // "Date" and "Size" keep their widths; "Name" takes the rest of the list.
  QHeaderView* header = m_lvFiles->header();
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(40);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->resizeSection(1, 130);
  header->resizeSection(2, m_dirMode ? 0 : 80);
  header->setSectionHidden(2, m_dirMode);
  UpdateMenuState();
}

// Only top nodes numbered firstNew or higher are opened. Prepare passes 0 and opens them all.
// TakeScanned passes the node count from before its update: with 12 nodes known, only top nodes
// from 12 on are opened, so a folder the user has closed since is not opened again at every tick.
void TConfirmFiles::ShowFirstTop(int firstNew) {
  // Top nodes open as they come; the first one is the folder shown at the start.
  for (const int top : m_tree->TopNodes())
    if (top >= firstNew) m_tvFiles->expand(m_treeModel->IndexOf(top));
  // The current folder is set only while there is none, so folders arriving later do not pull the
  // user away from the one being looked at. Setting it also fills the list through the
  // currentChanged connection.
  if (!m_tree->TopNodes().empty() && !m_tvFiles->currentIndex().isValid())
    m_tvFiles->setCurrentIndex(m_treeModel->IndexOf(m_tree->TopNodes()[0]));
}

// For a list that is already complete: the tree is built in one go under a wait cursor, and no
// feed or lock is involved. The row set gets -1 as its node in folder mode because it belongs to
// no tree node. Focus starts on the "No" button.
void TConfirmFiles::Prepare(const TConfirmRequest& request, TFileTransferList& list) {
  SetUp(request, list);
  if (m_dirMode) {
    m_treeModel->SetTree(nullptr);
    m_listModel->SetRows(FolderRows(list, m_emptyDirs), -1);
  } else {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_tree->Build();
    m_treeModel->SetTree(m_tree.get());
    QApplication::restoreOverrideCursor();
    ShowFirstTop(0);
  }
  ApplyScanState();
  UpdateCounters();
  m_cancel->setFocus();
}

// The order matters. The feed must exist before the models get its lock, and they need the lock
// before the scan starts adding to the list they read. m_scanning is set before ApplyScanState,
// which switches the controls by it. The scan and the timer start last, when the window is ready
// to take lines.
void TConfirmFiles::PrepareScan(const TConfirmRequest& request, TFileTransferList& list,
                                const TListScanFeed::TScan& scan) {
  SetUp(request, list);
  m_tree->Begin();
  m_treeModel->SetTree(m_dirMode ? nullptr : m_tree.get());
  m_listModel->SetRows({}, -1);
  m_feed = std::make_unique<TListScanFeed>(list);
  m_listModel->SetLock(&m_feed->Lock());
  m_treeModel->SetLock(&m_feed->Lock());
  m_scanning = true;
  m_acceptWhenDone = false;
  ShowScanned();
  ApplyScanState();
  UpdateCounters();
  m_cancel->setFocus();
  m_feed->Start(scan);
  m_scanTimer->start();
}

// Three endings are told apart. QDialog::Accepted is 1 and QDialog::Rejected is 0, so the 2 of
// kNothingFound clashes with neither and becomes caNoAnswer: the window closed without the user
// having decided. The result is read from exec before Release clears the run's state.
TConfirmAnswer TConfirmFiles::ExecuteWhileScanning(const TConfirmRequest& request,
                                                   TFileTransferList& list,
                                                   const TListScanFeed::TScan& scan) {
  PrepareScan(request, list, scan);
  const int result = exec();
  Release();
  if (result == QDialog::Accepted) return TConfirmAnswer::caConfirmed;
  return result == kNothingFound ? TConfirmAnswer::caNoAnswer : TConfirmAnswer::caCancelled;
}

// The caller must keep the returned lock in a named variable, since a temporary would be released
// at the end of the statement. The feed stays until Release, so its mutex is still the one used
// after the scan has ended. A run started by Execute has no feed and passes null.
std::unique_lock<std::mutex> TConfirmFiles::ListGuard() {
  return GuardOf(m_feed ? &m_feed->Lock() : nullptr);
}

void TConfirmFiles::TakeScanned() {
  if (!m_feed || !m_tree) return;
  // Asked before the lines are taken: a scan that has ended has published them all.
  const bool finished = m_feed->Finished();
  // The line and node counts from before the update mark where the new part begins. If the tree
  // knew 200 lines and now knows 260, FolderRows gets 200 and 260 as its bounds, and only rows
  // from the new lines are appended.
  const int firstLine = m_tree->Lines();
  const int firstNode = m_tree->NodeCount();
  TIndexArray folders;
  {
    const auto guard = ListGuard();
    if (finished)
      m_tree->Finish();
    else
      m_tree->Extend(m_feed->Published());
    if (m_dirMode) folders = FolderRows(*m_list, m_emptyDirs, firstLine, m_tree->Lines());
  }
  // The models are told only after the guard's block has closed. They hold the same mutex, which
  // is not recursive, so a model locking it while this thread still held it would block forever.
  if (m_dirMode) {
    m_listModel->AppendRows(folders);
  } else {
    m_treeModel->NodesAdded();
    ShowFirstTop(firstNode);
  }
  if (finished) {
    // StopScan clears m_scanning, which the call of done further down relies on: with the flag
    // still set, done would merely note the "Yes" again and return.
    StopScan();
    // The counts of every folder are final now.
    m_treeModel->StatesChanged();
    const bool nothing = m_dirMode ? m_listModel->rowCount() == 0 : m_tree->Files() == 0;
    if (nothing) {
      TKvDialog::done(kNothingFound);
      return;
    }
    UpdateCounters();
    if (m_acceptWhenDone) done(QDialog::Accepted);
    return;
  }
  ShowScanned();
  UpdateCounters();
}

void TConfirmFiles::ShowScanned() {
  QString text = Tr("Scanning directories") + QStringLiteral(" ... ") +
                 FoundText(m_tree ? m_tree->Files() : 0);
  if (m_acceptWhenDone)
    text += u'\n' + Tr("Confirmed: the selected files are processed when the scan has ended.");
  m_lblScan->setText(text);
}

// Stop asks the scan to end and Wait blocks until it has, so the list no longer grows once this
// returns. It is used both for a scan that has finished and for one being abandoned. The feed
// itself is kept, because the models still point to its mutex until Release.
void TConfirmFiles::StopScan() {
  m_scanTimer->stop();
  if (m_feed) {
    m_feed->Stop();
    m_feed->Wait();
  }
  m_scanning = false;
  ApplyScanState();
}

void TConfirmFiles::ApplyScanState() {
  for (const auto& [control, widget] : m_scanControls)
    widget->setEnabled(ConfirmControlEnabled(control, m_scanning));
  // A "Yes" given during the scan stands; "No" still stops it.
  m_ok->setEnabled(!m_scanning || !m_acceptWhenDone);
  m_lblScan->setVisible(m_scanning);
}

// A request with a count of 0 is answered with a message and false, without opening the window.
bool TConfirmFiles::Execute(const TConfirmRequest& request, TFileTransferList& list) {
  if (request.Count == 0) {
    InfoMsg(request.Mode == TConfMode::cmCleanUpDirs ? Tr("No matching directories found!")
                                                     : Tr("No matching files found!"));
    return false;
  }
  Prepare(request, list);
  const bool confirmed = exec() == QDialog::Accepted;
  Release();
  return confirmed;
}

// Ends a run and returns the dialog to its idle state, ready for the next SetUp. The models are
// emptied before the tree is destroyed because they hold plain pointers to it. The password is
// forgotten here, so it lasts for one run of the window.
void TConfirmFiles::Release() {
  // The scan ends before the list and tree it fills are let go.
  m_scanTimer->stop();
  m_feed.reset();
  m_scanning = false;
  m_acceptWhenDone = false;
  m_listModel->SetLock(nullptr);
  m_treeModel->SetLock(nullptr);
  m_listModel->Clear();
  m_treeModel->SetTree(nullptr);
  m_tree.reset();
  m_list = nullptr;
  m_password.clear();
  // The copies made for viewing go with the window.
  m_copies.clear();
}

// A "Yes" during a scan passes through here twice. The first time it is only noted and the window
// stays open with its "Yes" button disabled. When the scan has ended, TakeScanned calls again, and
// now the selection is counted. Counting earlier could reject a "Yes" merely because matching
// entries had not arrived yet.
void TConfirmFiles::done(int result) {
  if (m_scanning) {
    // "Yes" is carried out when the scan has ended; any other answer stops it first.
    if (result == QDialog::Accepted) {
      m_acceptWhenDone = true;
      ApplyScanState();
      ShowScanned();
      return;
    }
    StopScan();
  }
  int selected = 0;
  if (m_list && result == QDialog::Accepted) {
    const auto guard = ListGuard();
    selected = m_dirMode ? SelectedFolders(*m_list, m_emptyDirs) : m_tree->SelectedFiles();
  }
  // A "Yes" with nothing selected is refused and the window stays open, so an accepted result
  // means that at least one entry is selected.
  if (result == QDialog::Accepted && selected == 0) {
    ErrorMsg(SafeFormat(Tr("No %s selected!"), m_dirMode ? Tr("directories") : Tr("files")));
    return;
  }
  TKvDialog::done(result);
}

// Fills the list with the entries of one tree node. A node that stands for a file is replaced by
// its parent, so the list shows the folder holding that file. A negative node gives an empty list.
// The rows are collected under the guard and handed to the model after it is released.
void TConfirmFiles::FillList(int node) {
  if (!m_tree || m_dirMode) return;
  TIndexArray rows;
  {
    const auto guard = ListGuard();
    if (node >= 0 && m_tree->Node(node).Entry >= 0 &&
        IsFileEntry(m_list->GetFileType(m_tree->Node(node).Entry)))
      node = m_tree->Node(node).Parent;
    if (node >= 0) rows = m_tree->FolderEntries(node);
  }
  m_listModel->SetRows(std::move(rows), node);
  m_lvFiles->header()->setSortIndicator(0, Qt::AscendingOrder);
}

// Called after each change of the selection and at each tick of a scan. The numbers are read under
// the guard and the labels set outside it, which keeps the time the scan may have to wait short.
// Folder mode shows no total size.
void TConfirmFiles::UpdateCounters() {
  if (!m_list) return;
  int count = 0;
  qint64 size = 0;
  {
    const auto guard = ListGuard();
    count = m_dirMode ? SelectedFolders(*m_list, m_emptyDirs) : m_tree->SelectedFiles();
    if (!m_dirMode) size = m_tree->SelectedSize(m_cleanMode);
  }
  m_lbCount->setText(SelectedCountText(count, m_dirMode));
  if (m_dirMode)
    m_lbSize->clear();
  else
    m_lbSize->setText(Tr("Total: ") + SizeToText(false, size));
}

// Folder mode has no tree in use, so each shown entry is marked in the list itself and the rows
// are set again to show it. Otherwise the tree does the marking, and then both views are
// refreshed, with the list staying on the node it was showing.
void TConfirmFiles::SelectAll(bool selected) {
  if (!m_list || !ConfirmControlEnabled(TConfirmControl::ctSelectAll, m_scanning)) return;
  if (m_dirMode) {
    const TIndexArray rows = FolderRows(*m_list, m_emptyDirs);
    for (const int i : rows) m_list->SetSelected(i, selected);
    m_listModel->SetRows(rows, -1);
  } else {
    m_tree->SelectAll(selected);
    m_treeModel->StatesChanged();
    FillList(m_listModel->Node());
  }
  UpdateCounters();
}

void TConfirmFiles::ShowNode(int node) {
  const QModelIndex index = m_treeModel->IndexOf(node);
  m_tvFiles->setCurrentIndex(index);
  m_tvFiles->scrollTo(index);
  // Setting the current index fills the list only when the index changes. When a match lies in the
  // folder that is already current no signal comes, so the list is filled here explicitly.
  FillList(node);
}

// m_findIndex holds the search position between calls: "Find" resets it to zero and "Find next"
// leaves it as it is.
void TConfirmFiles::Find(bool fromStart) {
  if (!m_tree || m_dirMode || !ConfirmControlEnabled(TConfirmControl::ctFind, m_scanning)) return;
  if (fromStart) m_findIndex = 0;
  const QString text = m_edSearch->text();
  if (m_searchDirs->isChecked()) {
    const int node = m_tree->FindFolder(text, m_findIndex);
    if (node < 0) {
      ErrorMsg(Tr("No matching directories found!"));
      return;
    }
    ShowNode(node);
    return;
  }
  const int entry = m_tree->FindFile(text, m_findIndex);
  if (entry < 0) {
    ErrorMsg(Tr("No matching files for Cleanup found!"));
    return;
  }
  // The folder must be shown first, because RowOf looks the entry up among the rows the list holds
  // at that moment.
  ShowNode(m_tree->NodeOfEntry(entry));
  const QModelIndex row = m_listModel->index(m_listModel->RowOf(entry), 0);
  m_lvFiles->setCurrentIndex(row);
  m_lvFiles->scrollTo(row);
}

// An empty viewer setting still leaves "Show file" enabled, since ShowFile then falls back to
// xdg-open. A viewer that is named must exist as a file. Comparison has no fallback, so an empty
// or missing program disables it, and in contexts other than cmAll the action is not shown.
void TConfirmFiles::UpdateMenuState() {
  m_showAction->setEnabled(ViewProg.isEmpty() || QFileInfo(ViewProg).isFile());
  m_compareAction->setVisible(m_context == TContextMode::cmAll);
  m_compareAction->setEnabled(m_context == TContextMode::cmAll && QFileInfo(CompProg).isFile());
}

void TConfirmFiles::ShowContextMenu(const QPoint& pos) {
  if (m_context == TContextMode::cmNone || !m_lvFiles->indexAt(pos).isValid() ||
      !ConfirmControlEnabled(TConfirmControl::ctViewMenu, m_scanning))
    return;
  UpdateMenuState();
  m_menu->popup(m_lvFiles->viewport()->mapToGlobal(pos));
}

void TConfirmFiles::EditSettings() {
  if (ShowExternalViewerDialog(ViewProg, CompProg, CompOpt)) UpdateMenuState();
}

// Makes a temporary copy of the current list entry for viewing and returns its path, or an empty
// string when there is none. Wrong passwords and failed copies are reported here, so callers
// simply stop on an empty path. The entry number goes back through the parameter, which is set
// before the first return. A password entered once is kept for further files until it proves
// wrong, an unencrypted archive entry is viewed, or the run ends.
QString TConfirmFiles::ViewCopy(int& entry) {
  entry = m_listModel->EntryOf(m_lvFiles->currentIndex().row());
  if (entry < 0 || !IsFileEntry(m_list->GetFileType(entry))) return QString();
  const TFileTransferInfo& e = m_list->GetFileTransferInfo(entry);
  if (e.FromZip && !e.Encrypted) m_password.clear();
  if (ViewNeedsPassword(e, m_password)) {
    QString password;
    int encMode = 0;
    const QString prompt = SafeFormat(Tr("To view encrypted file:\n%s\nrequires a password!"),
                                      ShortenPath(e.FSource, 50));
    if (ShowPasswordDialog(DefaultPos, windowTitle(), prompt, false, false, password, encMode) !=
        mrOk)
      return QString();
    m_password = password;
  }
  const QString temp =
      ProgramState().TempFolder.isEmpty() ? QDir::tempPath() : ProgramState().TempFolder;
  // QTemporaryDir deletes its folder when it is destroyed. On each failing path the pointer goes
  // out of scope and the folder with it. Only a successful copy moves the pointer into m_copies,
  // which keeps the file for the separately running viewer until Release.
  auto folder =
      std::make_unique<QTemporaryDir>(AddPathDelimiter(temp) + QStringLiteral("view-XXXXXX"));
  if (!folder->isValid()) return QString();
  QString path, error;
  switch (MakeViewCopy(RealFileSystem(), *m_list, entry, m_password, m_keyMode, folder->path(),
                       path, error)) {
    case TViewCopyResult::vcDone:
      m_copies.push_back(std::move(folder));
      return path;
    case TViewCopyResult::vcWrongPassword:
      // Forgetting the rejected password makes the next attempt ask again instead of failing with
      // the same one.
      m_password.clear();
      ErrorMsg(SafeFormat(Tr("The password entered for file:\n%s\nis invalid!"), e.FSource));
      return QString();
    case TViewCopyResult::vcFailed:
      ErrorMsg(error + QStringLiteral(":\n") + e.FSource);
      return QString();
    case TViewCopyResult::vcNoArchive:
      return QString();
  }
  return QString();
}

bool TConfirmFiles::StartProgram(const QString& program, const QStringList& args,
                                 const QString& folder) {
  // One argument per path, no shell: a file name cannot change the command.
  return QProcess::startDetached(program, args, folder);
}

void TConfirmFiles::ShowFile() {
  int entry = -1;
  const QString copy = ViewCopy(entry);
  if (copy.isEmpty()) return;
  const QString folder = QFileInfo(copy).absolutePath();
  StartProgram(ViewProg.isEmpty() ? QStringLiteral("xdg-open") : ViewProg, {copy}, folder);
}

void TConfirmFiles::CompareFile() {
  const int entry = m_listModel->EntryOf(m_lvFiles->currentIndex().row());
  if (entry < 0) return;
  const QString current = m_list->GetFileTransferInfo(entry).FDest;
  // The existing file is checked before ViewCopy runs, so no password is asked for and no copy is
  // made when there is nothing to compare with.
  if (!QFileInfo(current).isFile()) {
    ErrorMsg(SafeFormat(Tr("Original file not found: \"%s\""), current));
    return;
  }
  int shown = -1;
  const QString copy = ViewCopy(shown);
  if (copy.isEmpty()) return;
  // The file in place comes first, then the copy, then the user's options. Options of "-a 3" give
  // the arguments current, copy, "-a" and "3"; splitCommand keeps a part in double quotes together
  // as one argument.
  StartProgram(CompProg, QStringList{current, copy} + QProcess::splitCommand(CompOpt),
               QFileInfo(copy).absolutePath());
}
