/*
 * Serves a file list to a Qt table view, keeping m_files itself in display order so that a row
 * number is directly an index into it. SetFiles and sort both go through Reorder, the one place
 * that permutes the list; SetFiles wraps it in a model reset, while sort announces a layout change
 * and carries persistent indexes to their new rows. data gives formatted text for display and the
 * raw values under Qt::UserRole.
 */
#include "restore-program/widgets/page_file_model.h"

#include <QDateTime>
#include <QLocale>

#include "foundation/size_text.h"
#include "foundation/translate.h"

TPageFileModel::TPageFileModel(QObject* parent) : QAbstractTableModel(parent) {}

void TPageFileModel::SetFiles(QList<TPageEntry> files) {
  beginResetModel();
  m_files = std::move(files);
  // The row map is dropped here: a model reset already invalidates the persistent indexes, so
  // there are none to move.
  Reorder();
  endResetModel();
}

QString TPageFileModel::NameOf(int row) const {
  return row >= 0 && row < m_files.size() ? m_files[row].Name : QString();
}

int TPageFileModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_files.size());
}

int TPageFileModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant TPageFileModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_files.size()) return {};
  const TPageEntry& e = m_files[index.row()];
  const auto column = static_cast<TPageColumn>(index.column());
  if (role == Qt::TextAlignmentRole && column == TPageColumn::pcSize)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role == Qt::UserRole) {
    if (column == TPageColumn::pcSize) return e.Size;
    if (column == TPageColumn::pcDate) return e.Time;
    return e.Name;
  }
  if (role != Qt::DisplayRole) return {};
  switch (column) {
    case TPageColumn::pcName:
      return e.Name;
    case TPageColumn::pcSize:
      return SizeToText(true, e.Size);
    case TPageColumn::pcDate:
      // Members of an archive without a time of their own show none.
      return e.Time > 0
                 ? QLocale().toString(QDateTime::fromSecsSinceEpoch(e.Time), QLocale::ShortFormat)
                 : QString();
  }
  return {};
}

QVariant TPageFileModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (static_cast<TPageColumn>(section)) {
    case TPageColumn::pcName:
      return Tr("Name");
    case TPageColumn::pcSize:
      return Tr("Size");
    case TPageColumn::pcDate:
      return Tr("Date");
  }
  return {};
}

void TPageFileModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column > 2) return;
  // Must come before Reorder: views may save their state as persistent indexes on this signal, and
  // those have to be made while the old rows still hold.
  Q_EMIT layoutAboutToBeChanged();
  m_column = static_cast<TPageColumn>(column);
  m_descending = order == Qt::DescendingOrder;
  const QList<int> moved = Reorder();
  // The selection and the current row stay with their files.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& i : before) after << index(moved[i.row()], i.column());
  changePersistentIndexList(before, after);
  Q_EMIT layoutChanged();
}

// order lists old rows by new position and moved is its inverse: order {2, 0, 1} gives moved {1,
// 2, 0}, so old row 2 is now row 0. Entries are moved out of m_files, which is why the order is
// computed first and has to name each row once.
QList<int> TPageFileModel::Reorder() {
  const QList<int> order = PageFilesOrder(m_files, m_column, m_descending);
  QList<TPageEntry> sorted;
  sorted.reserve(m_files.size());
  QList<int> moved(m_files.size());
  for (int row = 0; row < order.size(); ++row) {
    sorted << std::move(m_files[order[row]]);
    moved[order[row]] = row;
  }
  m_files = std::move(sorted);
  return moved;
}
