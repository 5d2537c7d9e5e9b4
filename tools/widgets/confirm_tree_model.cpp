#include "tools/widgets/confirm_tree_model.h"

TConfirmTreeModel::TConfirmTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TConfirmTreeModel::SetTree(TConfirmTree* tree) {
  beginResetModel();
  m_tree = tree;
  m_rowInParent.clear();
  if (m_tree) {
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

void TConfirmTreeModel::StatesChanged() {
  if (!m_tree || m_tree->NodeCount() == 0) return;
  // A tick reaches up and down the tree: the view repaints what it shows.
  Q_EMIT layoutChanged();
}

QModelIndex TConfirmTreeModel::IndexOf(int node) const {
  if (!m_tree || node < 0 || node >= m_tree->NodeCount()) return {};
  return createIndex(m_rowInParent[size_t(node)], 0, quintptr(node));
}

int TConfirmTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex TConfirmTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (!m_tree || column != 0 || row < 0) return {};
  const std::vector<int>& nodes =
      parent.isValid() ? m_tree->Node(NodeOf(parent)).Children : m_tree->TopNodes();
  if (row >= int(nodes.size())) return {};
  return createIndex(row, 0, quintptr(nodes[size_t(row)]));
}

QModelIndex TConfirmTreeModel::parent(const QModelIndex& child) const {
  if (!m_tree || !child.isValid()) return {};
  return IndexOf(m_tree->Node(NodeOf(child)).Parent);
}

int TConfirmTreeModel::rowCount(const QModelIndex& parent) const {
  if (!m_tree) return 0;
  if (!parent.isValid()) return int(m_tree->TopNodes().size());
  return int(m_tree->Node(NodeOf(parent)).Children.size());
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

bool TConfirmTreeModel::setData(const QModelIndex& index, const QVariant&, int role) {
  const int node = NodeOf(index);
  if (!m_tree || node < 0 || role != Qt::CheckStateRole) return false;
  if (!m_tree->ToggleNode(node)) Q_EMIT refused();
  StatesChanged();
  Q_EMIT selectionChanged();
  return true;
}

Qt::ItemFlags TConfirmTreeModel::flags(const QModelIndex& index) const {
  return QAbstractItemModel::flags(index) | Qt::ItemIsUserCheckable;
}
