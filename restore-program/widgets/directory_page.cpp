#include "restore-program/widgets/directory_page.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "restore-program/page_folder.h"

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

QString JoinFolder(const QString& folder, const QString& name) {
  return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

}  // namespace

TDirectoryPage::TDirectoryPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(Tr("Folder:"), this);
  m_folderBox = new QComboBox(this);
  m_folderBox->setObjectName(QStringLiteral("edFolder"));
  m_folderBox->setEditable(true);
  m_folderBox->setInsertPolicy(QComboBox::NoInsert);
  label->setBuddy(m_folderBox);
  auto* split = new QSplitter(Qt::Horizontal, this);
  m_tree = new QTreeWidget(split);
  m_tree->setObjectName(QStringLiteral("tvFolders"));
  m_tree->setHeaderHidden(true);
  m_files = new QTreeWidget(split);
  m_files->setObjectName(QStringLiteral("lvFiles"));
  m_files->setRootIsDecorated(false);
  m_files->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_files->setHeaderLabels({Tr("Name"), Tr("Size"), Tr("Date")});
  m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  split->setStretchFactor(1, 1);
  layout->addWidget(label);
  layout->addWidget(m_folderBox);
  layout->addWidget(split, 1);
  connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillChildren(item); });
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) ChooseItem(item);
  });
  connect(m_folderBox->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { ShowFolder(m_folderBox->currentText(), m_zipAsFolders, false); });
  AddRootItem();
}

void TDirectoryPage::SetRoot(const QString& root) {
  m_root = root;
  m_tree->clear();
  AddRootItem();
}

QTreeWidgetItem* TDirectoryPage::AddRootItem() {
  auto* item = new QTreeWidgetItem(m_tree, QStringList{m_root});
  item->setData(0, kPathRole, m_root);
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

void TDirectoryPage::FillChildren(QTreeWidgetItem* item) {
  if (item->data(0, kFilledRole).toBool()) return;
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
  FillChildren(item);
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->text(0) == name) return item->child(i);
  return nullptr;
}

void TDirectoryPage::ShowFolder(const QString& folder, bool zipAsFolders, bool reset) {
  const QString root = m_root.endsWith(u'/') ? m_root : m_root + u'/';
  const bool below = folder == m_root || folder.startsWith(root);
  if (reset || zipAsFolders != m_zipAsFolders || !below) {
    m_zipAsFolders = zipAsFolders;
    SetRoot(m_root);
  }
  QTreeWidgetItem* item = m_tree->topLevelItem(0);
  if (below)
    for (const QString& part : folder.mid(root.size()).split(u'/', Qt::SkipEmptyParts)) {
      QTreeWidgetItem* child = ChildNamed(item, part);
      if (!child) break;
      item->setExpanded(true);
      item = child;
    }
  item->setExpanded(true);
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
  m_files->clear();
  QList<TPageEntry> entries;
  QString error;
  ListPageFolder(folder, m_zipAsFolders, entries, error);
  for (const TPageEntry& e : entries) {
    if (e.Folder) continue;
    const QString date = e.Time > 0 ? QLocale().toString(QDateTime::fromSecsSinceEpoch(e.Time), QLocale::ShortFormat)
                                    : QString();
    auto* row = new QTreeWidgetItem(m_files, QStringList{e.Name, SizeToText(true, e.Size), date});
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
}

QString TDirectoryPage::Folder() const { return m_folderBox->currentText(); }

QStringList TDirectoryPage::SelectedFiles() const {
  QStringList names;
  for (int i = 0; i < m_files->topLevelItemCount(); ++i)
    if (m_files->topLevelItem(i)->isSelected()) names << m_files->topLevelItem(i)->text(0);
  return names;
}

void TDirectoryPage::SelectAll(bool select) {
  if (select)
    m_files->selectAll();
  else
    m_files->clearSelection();
}

void TDirectoryPage::SelectFiles(const QStringList& names) {
  QTreeWidgetItem* last = nullptr;
  for (int i = 0; i < m_files->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = m_files->topLevelItem(i);
    if (names.contains(item->text(0))) {
      item->setSelected(true);
      last = item;
    }
  }
  if (last) {
    m_files->setCurrentItem(last, 0, QItemSelectionModel::NoUpdate);
    m_files->scrollToItem(last);
  }
}
