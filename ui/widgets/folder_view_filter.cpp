/*
 * Decides row by row what a file-system model shows through the proxy. Both setters store their
 * setting and invalidate the filter, so that rows already judged are judged again.
 */
#include "ui/widgets/folder_view_filter.h"

#include <QFileSystemModel>

#include "ui/folder_choice.h"

TFolderViewFilter::TFolderViewFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

void TFolderViewFilter::SetNetworkMounts(const QStringList& mounts, bool restrict) {
  m_mounts = mounts;
  m_restrict = restrict;
  invalidateFilter();
}

void TFolderViewFilter::SetHideZips(bool hide) {
  m_hideZips = hide;
  invalidateFilter();
}

bool TFolderViewFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
  // Any other source model, or none, passes unfiltered.
  if (!model) return true;
  const QModelIndex index = model->index(sourceRow, 0, sourceParent);
  // A folder whose name ends in .zip stays, since only files are left out.
  if (m_hideZips && !model->isDir(index) &&
      model->fileName(index).endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
    return false;
  return !m_restrict || OnNetworkTree(model->filePath(index), m_mounts);
}
