/*
 * Serves the confirmation list's rows from a vector of list indexes, so that sorting and switching
 * folders move integers and leave the list's entries where they are. SetList comes first and
 * empties the rows, then SetRows fills them for one folder, and AppendRows extends them while a
 * scan goes on. Drawing goes through data, which looks the entry up afresh on each call and keeps
 * no copy of its state. A click goes through setData to the tree or the list and comes back as
 * signals. Reads and changes of entries take m_lock, which is held only for the access itself.
 */
#include "tools/widgets/confirm_list_model.h"

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QStyle>

#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "tools/list_scan_feed.h"
#include "tools/widgets/row_hint.h"
#include "ui/widgets/message_icons.h"

TConfirmListModel::TConfirmListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The old rows are indexes into the previous list, so they are dropped within the same reset that
// swaps the pointers. The model then stays empty until SetRows or AppendRows is called.
void TConfirmListModel::SetList(TFileTransferList* list, TConfirmTree* tree, bool dirMode,
                                bool stored) {
  beginResetModel();
  m_list = list;
  m_tree = tree;
  m_dirMode = dirMode;
  m_stored = stored;
  m_rows.clear();
  m_node = -1;
  endResetModel();
}

void TConfirmListModel::SetRows(TIndexArray rows, int node) {
  beginResetModel();
  m_rows = std::move(rows);
  m_node = node;
  endResetModel();
}

// An empty batch has to return early, because the last row announced would lie before the first.
// With 5 rows shown and 3 to add, rows 5 to 7 are announced before the vector grows, as Qt
// requires.
void TConfirmListModel::AppendRows(const TIndexArray& rows) {
  if (rows.empty()) return;
  beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
  m_rows.insert(m_rows.end(), rows.begin(), rows.end());
  endInsertRows();
}

void TConfirmListModel::Clear() { SetList(nullptr, nullptr, false, false); }

int TConfirmListModel::EntryOf(int row) const {
  return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

int TConfirmListModel::RowOf(int entry) const {
  const auto it = std::find(m_rows.begin(), m_rows.end(), entry);
  return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int TConfirmListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

int TConfirmListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QString TConfirmListModel::DateText(qint64 seconds) const {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds);
  if (seconds <= 0 || !t.isValid()) return QStringLiteral("???");
  const QLocale locale;
  return locale.toString(t.date(), QLocale::ShortFormat) + u' ' +
         t.time().toString(QStringLiteral("HH:mm:ss"));
}

QIcon TConfirmListModel::IconOf(int icon) const {
  QStyle* style = QApplication::style();
  // Two neighbouring icon numbers share one picture: 12 and 13 both give 6, the warning, and 2 and
  // 3 both give 1, the link.
  switch (icon / 2) {
    case 6:
      return MessageIcon(TMsgIcon::Warning);
    case 5:
      return style->standardIcon(QStyle::SP_DirIcon);
    case 1:
      return style->standardIcon(QStyle::SP_FileLinkIcon);
    default:
      return style->standardIcon(QStyle::SP_FileIcon);
  }
}

// An error entry shows its text and icon but no date, size or check box. Qt::UserRole still
// returns its raw numbers.
QVariant TConfirmListModel::data(const QModelIndex& index, int role) const {
  const int entry = EntryOf(index.row());
  if (!m_list || entry < 0) return {};
  const auto guard = GuardOf(m_lock);
  // The texts are built only for the roles that show them.
  const TEntryFacts& e = m_list->Facts(entry);
  const bool error = e.FType == TFileType::ftError;
  const qint64 size = m_stored ? e.FSize : e.USize;
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == 0) return m_list->Text(entry);
      if (error) return {};
      if (index.column() == 1) return DateText(e.FTimeStamp);
      return m_dirMode ? QString() : SizeToText(false, size);
    case Qt::UserRole:
      if (index.column() == 1) return e.FTimeStamp;
      if (index.column() == 2) return size;
      return m_list->Text(entry);
    case Qt::CheckStateRole:
      if (index.column() != 0 || error) return {};
      return e.IsSelected ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      return index.column() == 0 ? IconOf(EntryIcon(e, error)) : QVariant();
    case kRowHintRole:
      // Over a file of a restore: where it goes.
      if (m_stored || m_dirMode || e.FType != TFileType::ftFile) return {};
      return Tr("Restore to: ") + m_list->GetFileTransferInfo(entry).FDest;
    case Qt::TextAlignmentRole:
      return index.column() == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
      return {};
  }
}

// The value passed in is ignored: every accepted call flips the entry's present state. The inner
// block ends the guard before the signals go out, because a view answering dataChanged calls data,
// which takes the same non-recursive mutex and would block on itself.
bool TConfirmListModel::setData(const QModelIndex& index, const QVariant&, int role) {
  const int entry = EntryOf(index.row());
  if (role != Qt::CheckStateRole || index.column() != 0 || entry < 0) return false;
  {
    const auto guard = GuardOf(m_lock);
    if (m_list->GetFileType(entry) == TFileType::ftError) return false;
    // Rows that are folders, or a list without a tree, have no node to go through, so the flag is
    // flipped directly in the list.
    if (m_dirMode || !m_tree)
      m_list->SetSelected(entry, !m_list->GetSelected(entry));
    else
      m_tree->ToggleEntry(m_node, entry);
  }
  Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
  Q_EMIT selectionChanged();
  return true;
}

Qt::ItemFlags TConfirmListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  const int entry = EntryOf(index.row());
  if (index.column() != 0 || entry < 0) return f;
  const auto guard = GuardOf(m_lock);
  if (m_list->GetFileType(entry) != TFileType::ftError) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TConfirmListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return Tr("Name");
    case 1:
      return Tr("Date");
    default:
      return m_dirMode ? QString() : Tr("Size");
  }
}

// Only m_rows is reordered, so list indexes held elsewhere stay valid. The guard ends before
// layoutChanged, since the view then reads through data, which locks again.
void TConfirmListModel::sort(int column, Qt::SortOrder order) {
  if (!m_list) return;
  Q_EMIT layoutAboutToBeChanged();
  {
    const auto guard = GuardOf(m_lock);
    SortRows(m_rows, *m_list, static_cast<TConfirmColumn>(column), order == Qt::DescendingOrder);
  }
  Q_EMIT layoutChanged();
}
