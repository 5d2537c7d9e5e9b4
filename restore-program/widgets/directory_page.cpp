/*
 * Couples an editable folder box, a folder tree and a sorted file list. The tree's current item
 * leads: when it changes, by the user or through ShowFolder, ChooseItem writes its path into the
 * box, lists its files and emits FolderChanged. The tree is read lazily, each item holding its
 * full path and a mark that its children have been read. m_zipAsFolders governs both the tree and
 * the list, so ShowFolder rebuilds the tree when it changes.
 */
#include "restore-program/widgets/directory_page.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSplitter>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/translate.h"
#include "restore-program/page_folder.h"
#include "restore-program/widgets/list_columns.h"
#include "restore-program/widgets/page_file_model.h"

namespace {

constexpr int kPathRole = Qt::UserRole;
// Set once the children have been asked for, even if there were none, so that an empty folder is
// not listed again.
constexpr int kFilledRole = Qt::UserRole + 1;

// Avoids a doubled slash below the root: "/" and "home" give "/home", "/home" and "docs" give
// "/home/docs".
QString JoinFolder(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace

TDirectoryPage::TDirectoryPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(Tr("F&older:"), this);
  m_folderBox = new QComboBox(this);
  m_folderBox->setObjectName(QStringLiteral("edFolder"));
  m_folderBox->setEditable(true);
  // Without this, Return in the box would add the typed text to its drop-down list.
  m_folderBox->setInsertPolicy(QComboBox::NoInsert);
  label->setBuddy(m_folderBox);
  auto* split = new QSplitter(Qt::Horizontal, this);
  m_tree = new QTreeWidget(split);
  m_tree->setObjectName(QStringLiteral("tvFolders"));
  m_tree->setHeaderHidden(true);
  m_files = new QTreeView(split);
  m_files->setObjectName(QStringLiteral("lvFiles"));
  m_files->setRootIsDecorated(false);
  m_files->setUniformRowHeights(true);
  m_files->setAllColumnsShowFocus(true);
  m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_files->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_files->setAccessibleName(Tr("Files"));
  m_model = new TPageFileModel(m_files);
  m_files->setModel(m_model);
  m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_files->header()->setStretchLastSection(false);
  FitSizeAndDateColumns(*m_files, 1, 2);
  // Set before sorting is switched on, because setSortingEnabled sorts at once by the column and
  // order the header shows.
  m_files->header()->setSortIndicator(0, Qt::AscendingOrder);
  m_files->setSortingEnabled(true);
  split->setStretchFactor(1, 1);
  split->setSizes({240, 300});  // the list's three columns need more room than the tree
  layout->addWidget(label);
  layout->addWidget(m_folderBox);
  layout->addWidget(split, 1);
  connect(m_tree, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { FillChildren(item); });
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) ChooseItem(item);
  });
  // Typed text takes the same way through the tree as any other folder, so the box ends up with
  // the path of the item really reached.
  connect(m_folderBox->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { ShowFolder(m_folderBox->currentText(), m_zipAsFolders, false); });
  AddRootItem();
}

// Dropping the items also drops their filled marks, so folders are read afresh. Nothing is chosen
// here; the box and the file list keep their contents until an item becomes current.
void TDirectoryPage::SetRoot(const QString& root) {
  m_root = root;
  m_tree->clear();
  AddRootItem();
}

QTreeWidgetItem* TDirectoryPage::AddRootItem() {
  auto* item = new QTreeWidgetItem(m_tree, QStringList{m_root});
  item->setData(0, kPathRole, m_root);
  // The children are not known yet, so the expand arrow is shown on trust; FillChildren takes it
  // away if no subfolder turns up.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

void TDirectoryPage::FillChildren(QTreeWidgetItem* item) {
  if (item->data(0, kFilledRole).toBool()) return;
  // Marked before the listing, so a folder whose listing failed is not tried again until the tree
  // is rebuilt.
  item->setData(0, kFilledRole, true);
  const QString folder = item->data(0, kPathRole).toString();
  QList<TPageEntry> entries;
  QString error;
  ListPageFolder(folder, m_zipAsFolders, entries, error);
  for (const TPageEntry& e : entries) {
    if (!e.Folder) continue;
    auto* child = new QTreeWidgetItem(item, QStringList{e.Name});
    child->setData(0, kPathRole, JoinFolder(folder, e.Name));
    child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  }
  if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

QTreeWidgetItem* TDirectoryPage::ChildNamed(QTreeWidgetItem* item, const QString& name) {
  // The item may never have been expanded, in which case its children do not exist yet.
  FillChildren(item);
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->text(0) == name) return item->child(i);
  return nullptr;
}

void TDirectoryPage::ShowFolder(const QString& folder, bool zipAsFolders, bool reset) {
  // The trailing slash keeps siblings out: with the root "/backup", the folder "/backup2" is not
  // below it.
  const QString root = m_root.endsWith(u'/') ? m_root : m_root + u'/';
  const bool below = folder == m_root || folder.startsWith(root);
  if (reset || zipAsFolders != m_zipAsFolders || !below) {
    m_zipAsFolders = zipAsFolders;
    SetRoot(m_root);
  }
  QTreeWidgetItem* item = m_tree->topLevelItem(0);
  // For the root "/" and the folder "/home/docs" the parts are "home" and "docs". The root itself
  // gives no parts and stays the item; a part that is not found ends the walk at the last folder
  // found.
  if (below)
    for (const QString& part : folder.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
      QTreeWidgetItem* child = ChildNamed(item, part);
      if (!child) break;
      item->setExpanded(true);
      item = child;
    }
  item->setExpanded(true);
  // setCurrentItem emits nothing for the item that is already current, so ChooseItem is called
  // directly to refresh the list. Otherwise the currentItemChanged handler calls it.
  if (m_tree->currentItem() == item)
    ChooseItem(item);
  else
    m_tree->setCurrentItem(item);
  m_tree->scrollToItem(item);
}

void TDirectoryPage::ChooseItem(QTreeWidgetItem* item) {
  const QString folder = item->data(0, kPathRole).toString();
  m_folderBox->setEditText(folder);
  ListFiles(folder);
  Q_EMIT FolderChanged(folder);
}

void TDirectoryPage::ListFiles(const QString& folder) {
  QList<TPageEntry> entries;
  QString error;
  ListPageFolder(folder, m_zipAsFolders, entries, error);
  entries.removeIf([](const TPageEntry& e) { return e.Folder; });
  m_model->SetFiles(std::move(entries));
}

QString TDirectoryPage::Folder() const { return m_folderBox->currentText(); }

QStringList TDirectoryPage::SelectedFiles() const {
  // The selection's ranges, not one index per row: a folder may hold 10^5 files.
  QList<QItemSelectionRange> ranges = m_files->selectionModel()->selection();
  std::sort(
      ranges.begin(), ranges.end(),
      [](const QItemSelectionRange& a, const QItemSelectionRange& b) { return a.top() < b.top(); });
  QStringList names;
  int next = 0;  // ranges of several columns may overlap in rows
  for (const QItemSelectionRange& r : ranges) {
    for (int row = std::max(r.top(), next); row <= r.bottom(); ++row) names << m_model->NameOf(row);
    // Rows 0 to 4 followed by 3 to 6 set next to 5, so the second range adds only 5 and 6. The
    // maximum matters for a range inside an earlier one: after 0 to 9, the range 2 to 3 must leave
    // next at 10.
    next = std::max(next, r.bottom() + 1);
  }
  return names;
}

QString TDirectoryPage::CurrentFile() const {
  // Without a current index the row is -1, so NameOf has to accept that.
  return m_model->NameOf(m_files->currentIndex().row());
}

void TDirectoryPage::SelectAll(bool select) {
  if (select)
    m_files->selectAll();
  else
    m_files->clearSelection();
}

void TDirectoryPage::SelectFiles(const QStringList& names) {
  // A set makes each row a single lookup, however many names are given. Names that are not in the
  // list are ignored.
  const QSet<QString> wanted(names.cbegin(), names.cend());
  QItemSelection selection;
  int last = -1;
  for (int row = 0; row < m_model->rowCount(); ++row) {
    if (!wanted.contains(m_model->NameOf(row))) continue;
    selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    last = row;
  }
  // With no match, the selection and the focus stay as they were.
  if (last < 0) return;
  // Select adds these rows to what is already selected; it does not clear the earlier selection.
  m_files->selectionModel()->select(selection,
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // NoUpdate moves only the focus, leaving the selection just made intact. The row is the last
  // match in list order, not in the order of names.
  m_files->selectionModel()->setCurrentIndex(m_model->index(last, 0),
                                             QItemSelectionModel::NoUpdate);
  m_files->scrollTo(m_model->index(last, 0));
}
