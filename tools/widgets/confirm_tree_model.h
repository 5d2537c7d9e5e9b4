#pragma once
// The folder tree of the confirmation list as a model over TConfirmTree: one item per
// node, its caption with the counts, and its tick state as a check box (partly ticked
// shown as such). Setting the check box asks the tree (a refusal is reported by the
// signal refused); every change may touch other folders, so all states are
// announced anew. Main thread; the tree outlives the model.
#include <QAbstractItemModel>

#include "tools/confirm_tree.h"

class TConfirmTreeModel final : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TConfirmTreeModel(QObject* parent = nullptr);

  // Shows tree (rebuilt already); nullptr empties the model.
  void SetTree(TConfirmTree* tree);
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
  TConfirmTree* m_tree = nullptr;
  std::vector<int> m_rowInParent;  // of each node
};
