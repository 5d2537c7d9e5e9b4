#pragma once
// The filter between the file-system model and the views of the folder selection
// dialog: for the network root it keeps only the folders that lead to a network mount
// or lie below one, and for the file list it can leave out zip archives. Main thread.
#include <QSortFilterProxyModel>
#include <QStringList>

class TFolderViewFilter final : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit TFolderViewFilter(QObject* parent = nullptr);

  // With restrict, only the ways to the mount points and what lies below them show.
  void SetNetworkMounts(const QStringList& mounts, bool restrict);
  void SetHideZips(bool hide);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QStringList m_mounts;
  bool m_restrict = false;
  bool m_hideZips = false;
};
