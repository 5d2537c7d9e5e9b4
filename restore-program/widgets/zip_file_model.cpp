/*
 * Shows one folder of the zip listing as a flat table of three columns. The model keeps just the
 * listing's entry numbers in display order and reads texts, sizes and selection from the listing
 * on demand, so there is no second copy of the selection to keep in step. A click on a check box
 * arrives in setData, goes through ToggleRow into the listing and is announced to the page by
 * SelectionToggled.
 */
#include "restore-program/widgets/zip_file_model.h"

#include <QDateTime>
#include <QLocale>

#include "foundation/path_utils.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

TZipFileModel::TZipFileModel(TZipListing& listing, QObject* parent)
    : QAbstractTableModel(parent), m_listing(listing) {}

// A node outside the listing gives an empty table. The rows are numbers into the listing, so they
// must be dropped by ShowNode(-1) before the listing is filled anew.
void TZipFileModel::ShowNode(int node) {
  beginResetModel();
  m_node = node;
  m_rows = node >= 0 && node < m_listing.Nodes().size() ? m_listing.NodeFiles(node) : TIndexArray();
  endResetModel();
}

// An invalid index has row -1 and gets -1 here, so callers may pass its row unchecked.
int TZipFileModel::EntryOf(int row) const {
  return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : -1;
}

void TZipFileModel::ToggleRow(int row) {
  const int entry = EntryOf(row);
  if (entry < 0) return;
  m_listing.ToggleFileItem(m_node, entry);
  Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::CheckStateRole});
  // Sent after the listing has changed, because the receiver reads the new folder states from it.
  Q_EMIT SelectionToggled();
}

void TZipFileModel::Refresh() {
  // With no rows the last index would be row -1, which is no valid range.
  if (!m_rows.empty()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TZipFileModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

// Valid parents have no children or columns: the table is flat, though a tree view shows it.
int TZipFileModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TZipFileModel::data(const QModelIndex& index, int role) const {
  const int entry = EntryOf(index.row());
  if (entry < 0) return {};
  const TFileTransferInfo& info = m_listing.List.GetFileTransferInfo(entry);
  const auto column = static_cast<TZipColumn>(index.column());
  if (role == Qt::CheckStateRole && column == TZipColumn::zcName)
    return info.IsSelected ? Qt::Checked : Qt::Unchecked;
  // The entry number, the same from each column and independent of the sort order.
  if (role == Qt::UserRole) return entry;
  if (role == Qt::TextAlignmentRole && column == TZipColumn::zcSize)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::ToolTipRole) {
    const QString target = Target ? Target() : QString();
    // Without a destination text the hint shows the entry's own destination alone.
    return Tr("Restore to: ") + (target.isEmpty() ? info.FDest : JoinPath(target, info.FDest));
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case TZipColumn::zcName:
      return m_listing.List.Text(entry);
    case TZipColumn::zcDate: {
      const QDateTime time = QDateTime::fromSecsSinceEpoch(info.FTimeStamp);
      return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat)
                            : QStringLiteral("???");
    }
    case TZipColumn::zcSize:
      return SizeToText(true, info.USize);
  }
  return {};
}

bool TZipFileModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const int entry = EntryOf(index.row());
  if (role != Qt::CheckStateRole || entry < 0) return false;
  const bool wanted = value.toInt() == Qt::Checked;
  // ToggleRow flips, so it is called only if the state differs; setting a checked row to checked
  // leaves it checked and still returns true.
  if (m_listing.List.GetFileTransferInfo(entry).IsSelected != wanted) ToggleRow(index.row());
  return true;
}

Qt::ItemFlags TZipFileModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TZipFileModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (static_cast<TZipColumn>(section)) {
    case TZipColumn::zcName:
      return Tr("Name");
    case TZipColumn::zcDate:
      return Tr("Date");
    case TZipColumn::zcSize:
      return Tr("Size");
  }
  return {};
}

void TZipFileModel::sort(int column, Qt::SortOrder order) {
  if (m_node < 0 || column < 0 || column > 2) return;
  Q_EMIT layoutAboutToBeChanged();
  // Only the order of the entry numbers changes; the selection belongs to the listing's entries
  // and moves with them.
  m_rows =
      m_listing.SortedFiles(m_node, static_cast<TZipColumn>(column), order == Qt::DescendingOrder);
  Q_EMIT layoutChanged();
}
