/*
 * Shows a type list as a sorted table without changing or owning it. Rows hold positions in the
 * list, so sorting moves only these numbers. The list must outlive its use here, and Refresh must
 * follow any change to it.
 */
#include "editor/widgets/type_list_model.h"

#include <algorithm>

#include "editor/dir_entry_text.h"
#include "editor/type_moves.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

void TTypeListModel::SetList(const TTypeList* list) {
  m_list = list;
  Refresh();
}

void TTypeListModel::SetSortState(int state) {
  m_state = state;
  Refresh();
}

void TTypeListModel::Refresh() {
  beginResetModel();
  m_rows.clear();
  if (m_list) {
    for (int i = 0; i < m_list->size(); ++i) m_rows.push_back(i);
    // Stable, so types that compare equal keep their list order.
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](int a, int b) {
      return TypeRowLess(m_list->at(a), m_list->at(b), m_state);
    });
  }
  endResetModel();
}

// Maps a table row to its list position, or -1 if there is none: with rows 2, 0, 1, row 0 gives 2
// and row 3 gives -1.
int TTypeListModel::Position(int row) const {
  return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : -1;
}

int TTypeListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TTypeListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant TTypeListModel::data(const QModelIndex& index, int role) const {
  const int position = Position(index.row());
  if (position < 0) return {};
  const TTypeList::Item& item = m_list->at(position);
  if (role == Qt::UserRole) return position;
  // The size as a plain number, where column 2 has formatted text.
  if (role == Qt::UserRole + 1) return static_cast<qlonglong>(item.Data.SizeCount);
  if (role == Qt::TextAlignmentRole && index.column() == 1)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0:
      return TypeRowCaption(item.Name);
    case 1:
      return QString::number(item.Data.FileCount);
    default:
      return SizeToText(false, item.Data.SizeCount);
  }
}

QVariant TTypeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    // The section is limited to the three titles, so 5 would give "Size".
    const char* titles[] = {"Type", "Files", "Size"};
    return Tr(titles[std::clamp(section, 0, 2)]);
  }
  return {};
}
