#pragma once
// The folder tree of the confirmation list as a model over TConfirmTree: one item per
// node, its caption with the counts, and its tick state as a check box (partly ticked
// shown as such). Setting the check box asks the tree (a refusal is reported by the
// signal refused); every change may touch other folders, so all states are
// announced anew. A tree that grows with a scan shows its new folders as inserted rows.
// Main thread; the tree outlives the model.
#include <QAbstractItemModel>
#include <mutex>

#include "tools/confirm_tree.h"

class TConfirmTreeModel final : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TConfirmTreeModel(QObject* parent = nullptr);

  // Shows tree (rebuilt already); nullptr empties the model.
  void SetTree(TConfirmTree* tree);
  // The lock a scan holds while it changes the tree's list (none: the list is the UI's).
  void SetLock(std::mutex* lock) { m_lock = lock; }
  // Shows the nodes the tree has gained since it was set or last told.
  void NodesAdded();
  // The states changed outside (a row's tick, "Select all").
  void StatesChanged();
  QModelIndex IndexOf(int node) const;
  int NodeOf(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 Q_SIGNALS:
  // A folder's tick changed the list's selection.
  void selectionChanged();
  // A branch could not be ticked whole (too many folders).
  void refused();

 private:
  // The nodes shown: the first m_shown of the tree; children come in node order, so
  // the shown children of a node are the first of its list.
  int ShownOf(const std::vector<int>& nodes) const;

  TConfirmTree* m_tree = nullptr;
  std::mutex* m_lock = nullptr;
  int m_shown = 0;
  std::vector<int> m_rowInParent;  // of each node
};
