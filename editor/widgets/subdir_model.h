#pragma once
// The model of the subfolder tree on the "Subdirectories" page. It shows a TSubDirTree
// and reads each level on a worker when its node is expanded: until the listing
// arrives the node holds one busy row, and a cancelled listing leaves a row that says
// so (expanding the node again tries anew). Thousands of folders in one level are rows
// of the model, not items. UI thread only.
#include <QAbstractItemModel>
#include <QIcon>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "editor/subdir_listing.h"
#include "editor/subdir_tree.h"
#include "editor/worker_inbox.h"

class TSubDirModel final : public QAbstractItemModel {
  Q_OBJECT
 public:
  // Reads one level; runs on a worker and may block.
  using TLister = TLevelLister;
  // Whether the entry's folder is there; runs on a worker and may block.
  using TFolderCheck = std::function<bool(const QString& folder)>;
  // lister and check are the file system's when empty.
  explicit TSubDirModel(QObject* parent = nullptr, TLister lister = {}, TFolderCheck check = {});
  ~TSubDirModel() override;

  // Shows the tree of the entry's folder (see TSubDirTree::Build) and starts reading
  // its first level; an empty root empties the model. Whether the folder is there is
  // asked on a worker: a folder that is not empties the model when the answer comes.
  void Build(const QString& root, TSubDirList* tags, TSubDirMode mode, bool taggedOnly,
             bool useLinks);
  const TSubDirTree& Tree() const { return m_tree; }
  // The node of a row; -1 for a busy or placeholder row.
  int NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(int node) const;
  // Starts reading the node's level when it has not been read.
  void Expand(const QModelIndex& index);
  // Tags or untags the node (its icon clicked); true when the tags changed.
  bool Toggle(const QModelIndex& index);
  bool Busy() const { return !m_pending.empty(); }
  // The folder of a pending listing, empty when none.
  QString BusyFolder() const;
  // Stops waiting for every pending listing.
  void CancelListing();
  // The icon of a node state.
  static QIcon NodeIcon(int icon);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 Q_SIGNALS:
  // A listing started, arrived or was cancelled.
  void BusyChanged();

 private:
  void Listed(int node, int request, const std::vector<TListedFolder>& listing);
  void LookForRoot(const QString& root);
  void RootMissing(int request);
  void RefreshIcons(const std::vector<int>& before);

  TLister m_lister;
  TFolderCheck m_check;
  TWorkerInboxPtr m_inbox;
  TSubDirTree m_tree;
  bool m_useLinks = false;
  int m_nextRequest = 0;
  int m_rootRequest = 0;          // the question for the root's folder that counts
  std::map<int, int> m_pending;   // node -> request
  std::set<int> m_cancelled;      // nodes whose listing was given up
  std::set<int> m_noPlaceholder;  // nodes between removing the placeholder and listing
};
