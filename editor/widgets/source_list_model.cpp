/*
 * Presents a task's source entries as checkable, draggable rows, reading them from the task on
 * every call and keeping no copy. A tick goes the other way: setData writes it into the entry,
 * then announces it.
 */
#include "editor/widgets/source_list_model.h"

#include <QMimeData>

#include "task/backup_task.h"

void TSourceListModel::SetTask(TBackupTask* task) {
  beginResetModel();
  m_task = task;
  endResetModel();
}

void TSourceListModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TSourceListModel::SetTextContext(const TDirTextContext& context) {
  m_context = context;
  // With no rows there is no valid first or last index to report.
  if (rowCount() > 0) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

int TSourceListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a row has no children. Zero rows without a task also keeps data and
  // setData from reaching a null m_task.
  if (parent.isValid() || !m_task) return 0;
  return static_cast<int>(m_task->Dirs.size());
}

QVariant TSourceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TExtensionList& entry = *m_task->Dirs[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return DirEntryText(entry, true, false, m_context);
    case Qt::ToolTipRole:
      return DirEntryText(entry, false, true, m_context);
    case Qt::CheckStateRole:
      return entry.Selected ? Qt::Checked : Qt::Unchecked;
    case Qt::UserRole:
      return entry.SPath;
    default:
      return {};
  }
}

bool TSourceListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount()) return false;
  TExtensionList& entry = *m_task->Dirs[static_cast<size_t>(index.row())];
  // Only a full check mark selects the entry; a partial one counts as unticked.
  entry.Selected = value.toInt() == Qt::Checked;
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  // Sent after the entry is written, so that a slot reads the new state.
  Q_EMIT CheckChanged(index.row());
  return true;
}

Qt::ItemFlags TSourceListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled;
  // Without the enabled flag an unavailable entry is greyed and cannot be ticked by the user.
  if (index.row() < rowCount() && m_task->Dirs[static_cast<size_t>(index.row())]->IsAvailable)
    flags |= Qt::ItemIsEnabled;
  return flags;
}

QStringList TSourceListModel::mimeTypes() const { return {RowMimeType()}; }

QMimeData* TSourceListModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  // Only the first index travels, as decimal text: row 12 becomes "12". It is a position, valid
  // only until the rows change.
  data->setData(RowMimeType(), QByteArray::number(indexes.constFirst().row()));
  return data;
}
