/*
 * Maps the nodes of a TConfirmTree to Qt model indexes by storing the node number as the internal
 * id. The model shows only nodes below m_shown, so the tree may already hold more nodes than the
 * view has been told of. SetTree shows everything at once, while NodesAdded moves the limit
 * forward in announced blocks. Both keep m_rowInParent filled, from which IndexOf and parent build
 * indexes without searching the siblings. A tick goes through setData to the tree, after which all
 * states are announced.
 */
#include "tools/widgets/confirm_tree_model.h"

#include <algorithm>

#include "tools/list_scan_feed.h"

TConfirmTreeModel::TConfirmTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The row of each node is worked out once here: for children {4, 7, 9}, node 7 gets row 1. Top
// nodes have no parent list, so they take their place in TopNodes.
void TConfirmTreeModel::SetTree(TConfirmTree* tree) {
  beginResetModel();
  m_tree = tree;
  m_shown = 0;
  m_rowInParent.clear();
  if (m_tree) {
    m_shown = m_tree->NodeCount();
    m_rowInParent.assign(size_t(m_tree->NodeCount()), 0);
    for (int n = 0; n < m_tree->NodeCount(); ++n) {
      const std::vector<int>& children = m_tree->Node(n).Children;
      for (size_t i = 0; i < children.size(); ++i) m_rowInParent[size_t(children[i])] = int(i);
    }
    for (size_t i = 0; i < m_tree->TopNodes().size(); ++i)
      m_rowInParent[size_t(m_tree->TopNodes()[i])] = int(i);
  }
  endResetModel();
}

// The binary search needs nodes in ascending order. With nodes {2, 5, 9} and m_shown 6 the result
// is 2, so node 9 is not yet visible.
int TConfirmTreeModel::ShownOf(const std::vector<int>& nodes) const {
  return int(std::lower_bound(nodes.begin(), nodes.end(), m_shown) - nodes.begin());
}

// Relies on a parent having a lower number than its children, so that it is shown before them.
// Example: m_shown is 4, nodes 4 and 5 join node 2 under node 1, and node 6 lies under node 4. The
// first pass inserts rows 1 to 2 under node 1 and sets m_shown to 6; the second inserts row 0
// under node 4.
void TConfirmTreeModel::NodesAdded() {
  if (!m_tree) return;
  const int count = m_tree->NodeCount();
  m_rowInParent.resize(size_t(count), 0);
  // New siblings that follow each other go in as one block of rows.
  while (m_shown < count) {
    const int parent = m_tree->Node(m_shown).Parent;
    const std::vector<int>& siblings =
        parent >= 0 ? m_tree->Node(parent).Children : m_tree->TopNodes();
    const int first = ShownOf(siblings);
    int last = first;
    while (last + 1 < int(siblings.size()) &&
           siblings[size_t(last + 1)] == siblings[size_t(last)] + 1)
      ++last;
    beginInsertRows(IndexOf(parent), first, last);
    for (int row = first; row <= last; ++row) m_rowInParent[size_t(siblings[size_t(row)])] = row;
    // rowCount depends on m_shown, so it must keep the old value until beginInsertRows has run and
    // have the new one before endInsertRows.
    m_shown = siblings[size_t(last)] + 1;
    endInsertRows();
  }
}

void TConfirmTreeModel::StatesChanged() {
  if (!m_tree || m_tree->NodeCount() == 0) return;
  // A tick reaches up and down the tree: the view repaints what it shows.
  Q_EMIT layoutChanged();
}

QModelIndex TConfirmTreeModel::IndexOf(int node) const {
  // A top node's parent is -1 and gives the invalid index, which Qt takes as the root.
  if (!m_tree || node < 0 || node >= m_shown) return {};
  return createIndex(m_rowInParent[size_t(node)], 0, quintptr(node));
}

int TConfirmTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex TConfirmTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (!m_tree || column != 0 || row < 0) return {};
  const std::vector<int>& nodes =
      parent.isValid() ? m_tree->Node(NodeOf(parent)).Children : m_tree->TopNodes();
  if (row >= ShownOf(nodes)) return {};
  return createIndex(row, 0, quintptr(nodes[size_t(row)]));
}

QModelIndex TConfirmTreeModel::parent(const QModelIndex& child) const {
  if (!m_tree || !child.isValid()) return {};
  return IndexOf(m_tree->Node(NodeOf(child)).Parent);
}

int TConfirmTreeModel::rowCount(const QModelIndex& parent) const {
  if (!m_tree) return 0;
  return ShownOf(parent.isValid() ? m_tree->Node(NodeOf(parent)).Children : m_tree->TopNodes());
}

int TConfirmTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TConfirmTreeModel::data(const QModelIndex& index, int role) const {
  const int node = NodeOf(index);
  if (!m_tree || node < 0) return {};
  if (role == Qt::DisplayRole) return m_tree->Caption(node);
  if (role == Qt::CheckStateRole) {
    switch (m_tree->Node(node).State) {
      case TTickState::tsAll:
        return Qt::Checked;
      case TTickState::tsSome:
        return Qt::PartiallyChecked;
      case TTickState::tsNone:
        return Qt::Unchecked;
    }
  }
  return {};
}

// The value is ignored and the tree decides the new state. The guard ends before the signals, so a
// slot may take the same lock. After a refusal the states are announced as well, and the result is
// still true.
bool TConfirmTreeModel::setData(const QModelIndex& index, const QVariant&, int role) {
  const int node = NodeOf(index);
  if (!m_tree || node < 0 || role != Qt::CheckStateRole) return false;
  bool done = false;
  {
    const auto guard = GuardOf(m_lock);
    done = m_tree->ToggleNode(node);
  }
  if (!done) Q_EMIT refused();
  StatesChanged();
  Q_EMIT selectionChanged();
  return true;
}

Qt::ItemFlags TConfirmTreeModel::flags(const QModelIndex& index) const {
  return QAbstractItemModel::flags(index) | Qt::ItemIsUserCheckable;
}
