/*
 * Lets the user pick a zip archive, scans it on a worker thread and shows the result as a folder
 * tree beside a file list. TZipListing holds the folders, files and selection; the tree and the
 * list are views of it. A load empties both views, prepares and scans the archive, then rebuilds
 * the tree, whose current item decides which files the list shows. Each change of selection goes
 * to the listing first, after which the tree's marks, the list and the count are read back from
 * it. m_updating keeps the page's own writes to the tree from being taken for clicks.
 */
#include "restore-program/widgets/zip_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>

#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "restore-program/restore_view.h"
#include "restore-program/widgets/list_columns.h"
#include "restore-program/widgets/zip_file_model.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/status_window.h"

namespace {

// Where a tree item keeps the index of its folder in m_listing->Nodes().
constexpr int kNodeRole = Qt::UserRole;

Qt::CheckState CheckOf(TNodeState state) {
  switch (state) {
    case TNodeState::nsAll:
      return Qt::Checked;
    case TNodeState::nsPartly:
      return Qt::PartiallyChecked;
    case TNodeState::nsNone:
      break;
  }
  return Qt::Unchecked;
}

}  // namespace

TZipPage::TZipPage(IRestoreView& view, IFileSystem& disk, QWidget* parent)
    : QWidget(parent), m_view(view), m_disk(disk), m_listing(std::make_unique<TZipListing>()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* kinds = new QHBoxLayout;
  m_single = new QRadioButton(Tr("Single &zip archive"), this);
  m_single->setObjectName(QStringLiteral("rbZipFile"));
  m_single->setChecked(true);
  m_perDir = new QRadioButton(Tr("Zip archives &per directory"), this);
  m_perDir->setObjectName(QStringLiteral("rbZipDir"));
  kinds->addWidget(m_single);
  kinds->addWidget(m_perDir);
  kinds->addStretch(1);
  layout->addLayout(kinds);

  auto* archiveRow = new QHBoxLayout;
  auto* archiveLabel = new QLabel(Tr("Ar&chive:"), this);
  m_archive = new THistoryCombo(this);
  m_archive->setObjectName(QStringLiteral("edZipArchive"));
  m_archive->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  archiveLabel->setBuddy(m_archive);
  auto* pick = new QToolButton(this);
  pick->setObjectName(QStringLiteral("btZipArchive"));
  pick->setText(QStringLiteral("..."));
  pick->setToolTip(Tr("Select zip archive for restore"));
  pick->setAccessibleName(pick->toolTip());
  archiveRow->addWidget(archiveLabel);
  archiveRow->addWidget(m_archive, 1);
  archiveRow->addWidget(pick);
  layout->addLayout(archiveRow);

  m_split = new QSplitter(Qt::Horizontal, this);
  auto* treeSide = new QWidget(m_split);
  auto* treeLayout = new QVBoxLayout(treeSide);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  m_tree = new QTreeWidget(treeSide);
  m_tree->setObjectName(QStringLiteral("tvZipDirs"));
  m_tree->setHeaderHidden(true);
  m_tree->setAccessibleName(Tr("Folders"));
  auto* treeButtons = new QHBoxLayout;
  QPushButton* expand = DialogButton(treeSide, Tr("&Show all directories"), "btExpand", false);
  QPushButton* collapse =
      DialogButton(treeSide, Tr("Show only root dir&ectories"), "btCollapse", false);
  treeButtons->addWidget(expand);
  treeButtons->addWidget(collapse);
  treeLayout->addWidget(m_tree, 1);
  treeLayout->addLayout(treeButtons);
  m_files = new QTreeView(m_split);
  m_files->setObjectName(QStringLiteral("lvZipFiles"));
  m_files->setRootIsDecorated(false);
  m_files->setUniformRowHeights(true);
  m_files->setSortingEnabled(true);
  m_files->setAllColumnsShowFocus(true);
  m_files->setAccessibleName(Tr("Files"));
  m_model = new TZipFileModel(*m_listing, this);
  // Looks up m_target at each call, so SetTargetText may come after the constructor.
  m_model->Target = [this] { return m_target ? m_target() : QString(); };
  m_files->setModel(m_model);
  m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_files->header()->setStretchLastSection(false);
  FitSizeAndDateColumns(*m_files, 2, 1);
  m_files->header()->setSortIndicator(0, Qt::AscendingOrder);
  m_split->setStretchFactor(1, 1);
  layout->addWidget(m_split, 1);

  auto* bottom = new QHBoxLayout;
  QPushButton* none = DialogButton(this, Tr("Deselect all"), "btZipNone", false);
  QPushButton* all = DialogButton(this, Tr("Select all"), "btZipAll", false);
  QPushButton* reload = DialogButton(this, Tr("Reloa&d zip archive(s)"), "btZipReload", false);
  m_open = DialogButton(this, Tr("Open selected file"), "btZipOpen", false);
  m_count = new QLabel(Tr("No files selected!"), this);
  m_count->setObjectName(QStringLiteral("laSelCount"));
  for (QPushButton* b : {none, all, reload, m_open}) bottom->addWidget(b);
  bottom->addWidget(m_count, 1);
  layout->addLayout(bottom);

  // clicked comes from a click, not from setChecked, so SetPerDir opens no dialog. The button is
  // already checked when the slot runs; if the dialog is cancelled, the other one is checked again
  // to restore the mode.
  connect(m_single, &QRadioButton::clicked, this, [this] {
    if (isVisible() && !SelectArchive(false)) m_perDir->setChecked(true);
  });
  connect(m_perDir, &QRadioButton::clicked, this, [this] {
    if (isVisible() && !SelectArchive(true)) m_single->setChecked(true);
  });
  connect(pick, &QToolButton::clicked, this, [this] { SelectArchive(PerDir()); });
  // activated is sent for the user's choice only, so the setCurrentText calls in SelectArchive
  // don't start a second load.
  connect(m_archive, &QComboBox::activated, this, [this] { Reload(); });
  connect(m_archive->lineEdit(), &QLineEdit::returnPressed, this, [this] { Reload(); });
  connect(reload, &QPushButton::clicked, this, [this] { Reload(); });
  connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
  connect(m_open, &QPushButton::clicked, this, &TZipPage::OpenClicked);
  connect(m_files, &QTreeView::doubleClicked, this, &TZipPage::OpenClicked);
  connect(expand, &QPushButton::clicked, m_tree, &QTreeWidget::expandAll);
  connect(collapse, &QPushButton::clicked, this, [this] {
    m_tree->collapseAll();
    // The root stays open, otherwise its direct subfolders would vanish as well.
    if (m_tree->topLevelItemCount() > 0) m_tree->topLevelItem(0)->setExpanded(true);
  });
  // item is the new current item, and null when the tree has none.
  connect(m_tree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ShowNodeFiles(item); });
  // Qt sends itemChanged for texts, flags and data as well as for check marks, whoever sets them.
  // Without the flag, filling the tree would toggle folders in the listing.
  connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
    if (!m_updating) ToggleNode(item);
  });
  connect(m_model, &TZipFileModel::SelectionToggled, this, [this] {
    RefreshStates();
    ShowCount();
  });
}

TZipPage::~TZipPage() = default;

bool TZipPage::PerDir() const { return m_perDir->isChecked(); }

// The two buttons share a parent and so exclude each other: checking one unchecks the other.
// Unchecking the checked one directly would have no effect.
void TZipPage::SetPerDir(bool perDir) { (perDir ? m_perDir : m_single)->setChecked(true); }

bool TZipPage::Reload() { return LoadArchive(m_archive->currentText(), PerDir()); }

bool TZipPage::LoadArchive(const QString& archive, bool perDir) {
  // Both views hold numbers into the old listing, so they are emptied before PrepareArchive
  // replaces it.
  m_model->ShowNode(-1);
  m_tree->clear();
  bool listed = m_listing->PrepareArchive(m_disk, archive, m_view);
  // Names that the password does not open: asked again, and listed anew.
  while (listed && !RunScan(archive, perDir))
    listed = m_listing->WrongPassword() && m_listing->AskAgain(archive, m_view);
  if (listed) BuildTree();
  ShowCount();
  // What could not be listed (an archive that does not open, a member refused) would
  // otherwise just be missing from the tree.
  if (listed && !m_listing->Errors().isEmpty())
    m_view.ShowDetails(m_listing->ErrorSummary(), m_listing->Errors());
  return listed;
}

// Scans on a worker while a local event loop keeps the windows alive, and returns only when the
// worker has ended. The worker can therefore use this function's locals by reference.
bool TZipPage::RunScan(const QString& archive, bool perDir) {
  TStatusWindow status;
  status.ShowStatus(QPoint(-1, -1), Tr("Scanning zip archive"),
                    Tr("File") + QStringLiteral(": ") + archive, true, 1);
  // Sent before the local loop starts: that loop delivers clicks too, and one of them could
  // otherwise start a second scan on the same listing.
  Q_EMIT Busy(true);
  // Written by the main thread and read by the worker, hence atomic.
  std::atomic<bool> stop{false};
  bool listed = false;
  // The worker touches only the listing and the disk; the page is disabled meanwhile.
  std::unique_ptr<QThread> worker(QThread::create([&] {
    listed = m_listing->ScanArchive(m_disk, archive, perDir, [&stop] { return stop.load(); });
  }));
  QEventLoop loop;
  // The signal comes from the worker's thread and is queued to this one, so the loop also ends if
  // the scan is over before exec is reached.
  connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  QTimer poll;
  connect(&poll, &QTimer::timeout, &loop, [&] {
    // The status window is a widget and may be asked on the main thread only, so a timer carries
    // its state to the worker's flag every 50 ms.
    if (status.Stopped()) stop = true;
  });
  poll.start(50);
  worker->start();
  loop.exec();
  // finished is sent shortly before the thread really ends, and destroying a QThread that still
  // runs aborts the program. After the wait, listed can be read as well.
  worker->wait();
  poll.stop();
  status.close();
  Q_EMIT Busy(false);
  // Cancel wins even if the scan got through before it noticed: listed may be true here and the
  // result is still false.
  if (stop) {
    m_view.ShowError(Tr("Canceled by user"));
    return false;
  }
  return listed;
}

bool TZipPage::SelectArchive(bool perDir) {
  const QString text = m_archive->currentText();
  // The dialog starts at the box's text, else at the start folder, else at the home folder.
  QString start = text.isEmpty() ? m_startFolder : text;
  if (start.isEmpty()) start = QDir::homePath();
  const QString title = perDir ? Tr("Select zip archive in root folder for restore")
                               : Tr("Select zip archive for restore");
  QFileDialog dialog(
      this, title, start,
      Tr("Zip archives") + QStringLiteral(" (*.zip);;") + Tr("all") + QStringLiteral(" (*)"));
  dialog.setObjectName(QStringLiteral("SelectArchiveDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("zip"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    // After Cancel the box holds a folder, not an archive: a start that is a file is replaced by
    // its parent folder. The next dialog then opens there.
    m_archive->setCurrentText(QFileInfo(start).isDir() ? start : GetParentDir(start));
    return false;
  }
  const QString file = dialog.selectedFiles().constFirst();
  m_archive->AddItem(file);
  m_archive->setCurrentText(file);
  // Sets the mode that a later Reload will use, as that reads it from the buttons.
  SetPerDir(perDir);
  LoadArchive(file, perDir);
  // True means that an archive was chosen, even if loading it failed; the mode buttons go back
  // only when the dialog is cancelled.
  return true;
}

// Node 0 is the root, and the other items follow from the Children lists. The root and its direct
// subfolders start open. Texts and check marks are left to RefreshStates.
void TZipPage::BuildTree() {
  m_updating = true;
  m_tree->clear();
  if (!m_listing->Nodes().isEmpty()) {
    auto* root = new QTreeWidgetItem(m_tree);
    root->setData(0, kNodeRole, 0);
    AddNodes(root, 0);
    root->setExpanded(true);
    for (int i = 0; i < root->childCount(); ++i) root->child(i)->setExpanded(true);
  }
  m_updating = false;
  RefreshStates();
  // Making the root current sends currentItemChanged, which fills the file list through
  // ShowNodeFiles.
  if (m_tree->topLevelItemCount() > 0) m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

// Calls itself for each subfolder, so the depth of the calls is that of the folder tree. Setting
// flags and data sends itemChanged, so m_updating must be set around it.
void TZipPage::AddNodes(QTreeWidgetItem* parent, int node) {
  parent->setFlags(parent->flags() | Qt::ItemIsUserCheckable);
  for (int child : m_listing->Nodes()[node].Children) {
    auto* item = new QTreeWidgetItem(parent);
    item->setData(0, kNodeRole, child);
    AddNodes(item, child);
  }
}

// Rewrites each item, since one toggle can change folders above and below it. The flag is cleared
// at the end, not put back to its former value, so a caller that still needs it set must not call
// this in between; BuildTree clears it first.
void TZipPage::RefreshStates() {
  m_updating = true;
  QList<QTreeWidgetItem*> pending;
  for (int i = 0; i < m_tree->topLevelItemCount(); ++i) pending << m_tree->topLevelItem(i);
  // A list of items still to do replaces recursion. Their order doesn't matter, because each state
  // comes ready from the listing and not from the children's marks.
  while (!pending.isEmpty()) {
    QTreeWidgetItem* item = pending.takeLast();
    const int node = item->data(0, kNodeRole).toInt();
    item->setText(0, m_listing->NodeText(node));
    item->setCheckState(0, CheckOf(m_listing->Nodes()[node].State));
    for (int i = 0; i < item->childCount(); ++i) pending << item->child(i);
  }
  m_updating = false;
}

void TZipPage::ShowNodeFiles(QTreeWidgetItem* item) {
  // The new folder is set first, so that a sort started by the indicator below works on its files
  // and not on those of the old one.
  m_model->ShowNode(item ? item->data(0, kNodeRole).toInt() : -1);
  // Another folder starts sorted by name, ascending.
  m_files->header()->setSortIndicator(0, Qt::AscendingOrder);
  ShowCount();
}

// Qt has already changed the clicked mark. The listing decides what the click really does, and
// RefreshStates then overwrites the mark with its state, which also takes back a click that was
// refused.
void TZipPage::ToggleNode(QTreeWidgetItem* item) {
  const int node = item->data(0, kNodeRole).toInt();
  if (!m_listing->ToggleDirNode(node))
    m_view.ShowInfo(
        Tr("Since there are too many subdirectories\nonly selection of the lowest branch is "
           "possible!"));
  RefreshStates();
  m_model->Refresh();
  ShowCount();
}

// Works on the whole listing, not just the folder shown, so the tree, the visible rows and the
// count are all brought up to date.
void TZipPage::SelectAll(bool select) {
  m_listing->SelectAll(select);
  RefreshStates();
  m_model->Refresh();
  ShowCount();
}

void TZipPage::ShowCount() { m_count->setText(m_listing->SelectCountText()); }

int TZipPage::FocusedEntry() const { return m_model->EntryOf(m_files->currentIndex().row()); }

QString TZipPage::FocusHint(QWidget* focused) const {
  if (focused == m_files) {
    const int entry = FocusedEntry();
    if (entry < 0) return {};
    return Tr("File") + QStringLiteral(": ") + m_listing->List.Text(entry) + QStringLiteral(" - ") +
           (m_listing->List.GetFileTransferInfo(entry).IsSelected ? Tr("Selected!")
                                                                  : Tr("Not selected!"));
  }
  if (focused == m_tree && m_tree->currentItem()) {
    const QTreeWidgetItem* item = m_tree->currentItem();
    return Tr("Subdirectory") + QStringLiteral(": ") + item->text(0) + QStringLiteral(" - ") +
           (item->checkState(0) != Qt::Unchecked ? Tr("All files selected!")
                                                 : Tr("No files selected!"));
  }
  return {};
}

int TZipPage::ListWidth() const { return m_files->width(); }

int TZipPage::CentreWidth() const { return m_split->width(); }

void TZipPage::SetListWidth(int width) {
  // In a page 800 wide, a width of 300 asks for 500 and 300. A width of 900 asks for 0 for the
  // tree, not -100, and the splitter fits the sizes to the space it has.
  m_split->setSizes({std::max(0, m_split->width() - width), width});
}
