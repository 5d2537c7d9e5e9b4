/*
 * Presents the folder tree to Qt's views and fills it level by level from worker threads. Build
 * resets the model, has the root folder checked and expands the root; Expand starts a listing, and
 * the worker posts its result to the inbox, from where Listed swaps the busy row for the folders
 * found. Root checks and listings draw their numbers from one counter, and an answer whose number
 * is no longer the awaited one is dropped. Tree and bookkeeping are changed by the model's own
 * functions, while the workers use copies.
 */
#include "editor/widgets/subdir_model.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <thread>

#include "editor/subdir_listing.h"
#include "foundation/file_tree.h"
#include "foundation/translate.h"

namespace {

// A placeholder row carries its node with this bit set.
constexpr quintptr kPlaceholder = quintptr{1} << (sizeof(quintptr) * 8 - 1);

QIcon Overlay(const QColor& colour, bool whole) {
  // Painted with as many pixels as the sharpest screen shows: a picture of 16 pixels
  // would be blown up and blurred on a screen at 200 %.
  const qreal ratio = qApp->devicePixelRatio();
  QPixmap pixmap(QSize(16, 16) * ratio);
  // With the ratio set, painting goes on in 16 by 16 units: at 200 % the pixmap has 32 pixels a
  // side, but the coordinates below stay the same.
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QApplication::style()->standardIcon(QStyle::SP_DirIcon).paint(&painter, 0, 0, 16, 16);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(colour);
  // A tagged folder shows a full mark, a partly tagged one a small mark.
  if (whole)
    painter.drawEllipse(QRectF(6.5, 6.5, 9, 9));
  else
    painter.drawRect(QRectF(10.5, 10.5, 5, 5));
  return QIcon(pixmap);
}

}  // namespace

TSubDirModel::TSubDirModel(QObject* parent, TLister lister, TFolderCheck check)
    : QAbstractItemModel(parent),
      m_lister(lister ? std::move(lister) : TLister(ListSubfolders)),
      m_check(check ? std::move(check) : TFolderCheck(IsDirectory)),
      m_inbox(std::make_shared<TWorkerInbox>(this)) {}

// The workers are detached and may outlast the model. They share ownership of the inbox, so it
// still exists when they post, but what they post uses the model, so the inbox is closed before
// the model goes.
TSubDirModel::~TSubDirModel() { m_inbox->Close(); }

QIcon TSubDirModel::NodeIcon(int icon) {
  switch (icon) {
    case niExcluded:
      return Overlay(QColor(220, 40, 40), true);
    case niPartExcluded:
      return Overlay(QColor(220, 40, 40), false);
    case niIncluded:
      return Overlay(QColor(40, 170, 40), true);
    case niPartIncluded:
      return Overlay(QColor(40, 170, 40), false);
    default:
      return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  }
}

void TSubDirModel::Build(const QString& root, TSubDirList* tags, TSubDirMode mode, bool taggedOnly,
                         bool useLinks) {
  beginResetModel();
  // Node numbers start again with the new tree, but m_nextRequest goes on counting. If node 0
  // awaited request 2 and awaits request 4 after the rebuild, the late answer 2 does not match and
  // is dropped.
  m_pending.clear();
  m_cancelled.clear();
  m_noPlaceholder.clear();
  m_useLinks = useLinks;
  m_tree.Build(root, tags, mode, taggedOnly);
  // Request numbers start at 1, so 0 matches no question. This matters for an empty root, where no
  // new question follows to replace the old one.
  m_rootRequest = 0;
  endResetModel();
  Q_EMIT BusyChanged();
  if (m_tree.Root() < 0) return;
  // The check and the first listing run side by side; neither waits for the other.
  LookForRoot(root);
  Expand(IndexOf(m_tree.Root()));
}

void TSubDirModel::LookForRoot(const QString& root) {
  const int request = m_rootRequest = ++m_nextRequest;
  // The worker calls its own copy of the check and reads no member; the model's pointer is merely
  // handed on to the posted function. A folder that is there posts nothing.
  std::thread([check = m_check, inbox = m_inbox, root, request, this] {
    if (check(root)) return;
    inbox->Post([this, request] { RootMissing(request); });
  }).detach();
}

void TSubDirModel::RootMissing(int request) {
  // The answer for a tree built anew since does not count.
  if (request != m_rootRequest) return;
  // The rebuild also clears the pending listings, so a late listing of the missing root is
  // ignored.
  Build(QString(), nullptr, TSubDirMode::sdmNormal, false, false);
}

int TSubDirModel::NodeOf(const QModelIndex& index) const {
  if (!index.isValid() || (index.internalId() & kPlaceholder)) return -1;
  return static_cast<int>(index.internalId());
}

QModelIndex TSubDirModel::IndexOf(int node) const {
  if (node < 0 || node >= m_tree.Count()) return {};
  const int parent = m_tree.Node(node).Parent;
  // The root is the single top row and has the internal id 0.
  if (parent < 0) return createIndex(0, 0, quintptr(0));
  return createIndex(m_tree.Node(node).Row, 0, static_cast<quintptr>(node));
}

QModelIndex TSubDirModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  if (!parent.isValid())
    return row == 0 && m_tree.Root() >= 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
  const int node = NodeOf(parent);
  // A placeholder row has no node of its own and therefore no children.
  if (node < 0) return {};
  // A level not yet read has one row whose id is the parent's node with the top bit set. For node
  // 5 the id is 5 plus that bit, and parent() clears the bit to get back to 5.
  const TSubDirNode& n = m_tree.Node(node);
  if (!n.Listed)
    return row == 0 ? createIndex(0, 0, static_cast<quintptr>(node) | kPlaceholder) : QModelIndex();
  if (row >= static_cast<int>(n.Children.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(n.Children[static_cast<size_t>(row)]));
}

QModelIndex TSubDirModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  if (child.internalId() & kPlaceholder)
    return IndexOf(static_cast<int>(child.internalId() & ~kPlaceholder));
  return IndexOf(m_tree.Node(NodeOf(child)).Parent);
}

int TSubDirModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return m_tree.Root() >= 0 ? 1 : 0;
  const int node = NodeOf(parent);
  if (node < 0) return 0;
  const TSubDirNode& n = m_tree.Node(node);
  if (n.Listed) return static_cast<int>(n.Children.size());
  // An unread node reports one row, which also lets a view offer to expand it. Listed uses
  // m_noPlaceholder to make this 0 for a moment.
  return m_noPlaceholder.count(node) ? 0 : 1;
}

int TSubDirModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TSubDirModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.internalId() & kPlaceholder) {
    const int node = static_cast<int>(index.internalId() & ~kPlaceholder);
    if (role != Qt::DisplayRole) return {};
    if (m_pending.count(node)) return Tr("Reading ...");
    if (m_cancelled.count(node)) return Tr("Not read (cancelled)");
    // Neither pending nor cancelled: the level has not been asked for yet, and the row stays
    // blank.
    return QString();
  }
  const TSubDirNode& n = m_tree.Node(NodeOf(index));
  switch (role) {
    case Qt::DisplayRole:
      return n.Text;
    case Qt::DecorationRole:
      return NodeIcon(n.Icon);
    case Qt::UserRole:
      return n.Icon;
    case Qt::ToolTipRole:
      // The tooltip appears just where the two paths differ.
      return n.Data.LinkName != n.Data.Directory ? n.Data.LinkName : QVariant();
    default:
      return {};
  }
}

void TSubDirModel::Expand(const QModelIndex& index) {
  const int node = NodeOf(index);
  // A node already being read is not asked for twice. A cancelled one has left m_pending and can
  // be read again.
  if (!m_tree.NeedsListing(node) || m_pending.count(node)) return;
  m_cancelled.erase(node);
  const int request = ++m_nextRequest;
  // Entered before the signals below, because data() and Busy() look at m_pending to answer for
  // the new state.
  m_pending[node] = request;
  const QModelIndex busy = this->index(0, 0, index);
  Q_EMIT dataChanged(busy, busy);
  Q_EMIT BusyChanged();
  // The folder's path is copied here on the UI thread, so the worker does not touch the tree,
  // which may be rebuilt while it reads.
  std::thread([lister = m_lister, inbox = m_inbox, folder = m_tree.Node(node).Data.LinkName, node,
               request, this] {
    std::vector<TListedFolder> listing = lister(folder);
    inbox->Post(
        [this, node, request, listing = std::move(listing)] { Listed(node, request, listing); });
  }).detach();
}

QString TSubDirModel::BusyFolder() const {
  // With several listings pending, the folder of the lowest node number is given, as the map is
  // ordered by node.
  return m_pending.empty() ? QString() : m_tree.Node(m_pending.begin()->first).Data.Directory;
}

void TSubDirModel::CancelListing() {
  for (const auto& [node, request] : m_pending) {
    m_cancelled.insert(node);
    const QModelIndex row = index(0, 0, IndexOf(node));
    Q_EMIT dataChanged(row, row);
  }
  // The workers are not stopped. Once their entries are gone, Listed drops what they deliver.
  m_pending.clear();
  Q_EMIT BusyChanged();
}

void TSubDirModel::Listed(int node, int request, const std::vector<TListedFolder>& listing) {
  const auto at = m_pending.find(node);
  // A listing given up, or one of a tree built anew.
  if (at == m_pending.end() || at->second != request) return;
  m_pending.erase(at);
  const QModelIndex parent = IndexOf(node);
  // The change is told to the views in two steps, with the row count right after each: for three
  // folders it goes from 1 to 0 and then to 3. The tree still counts the node as unread after the
  // first step, so m_noPlaceholder has to hide the busy row until the children are set.
  beginRemoveRows(parent, 0, 0);
  m_noPlaceholder.insert(node);
  endRemoveRows();
  // beginInsertRows needs the number of rows before the tree changes, so the folders to show are
  // worked out first, from the same listing and link setting that SetChildren gets. The two must
  // agree, or the views would lose track of the rows.
  const std::vector<TListedFolder> shown =
      TSubDirTree::ShownFolders(listing, m_tree.Node(node).Data.LinkName, m_useLinks);
  // An empty folder inserts nothing, and its range would be 0 to -1, so both insert calls are left
  // out.
  if (!shown.empty()) beginInsertRows(parent, 0, static_cast<int>(shown.size()) - 1);
  m_tree.SetChildren(node, listing, m_useLinks);
  m_noPlaceholder.erase(node);
  if (!shown.empty()) endInsertRows();
  Q_EMIT BusyChanged();
}

bool TSubDirModel::Toggle(const QModelIndex& index) {
  // Tagging one folder can change the icons of others, such as a parent that becomes partly
  // tagged, so the icons of the whole tree are noted first and compared afterwards.
  std::vector<int> before;
  before.reserve(static_cast<size_t>(m_tree.Count()));
  for (int i = 0; i < m_tree.Count(); ++i) before.push_back(m_tree.Node(i).Icon);
  if (!m_tree.ToggleNode(NodeOf(index))) return false;
  RefreshIcons(before);
  return true;
}

// before holds one icon per node in node order, so the tree must not gain nodes between taking it
// and this call.
void TSubDirModel::RefreshIcons(const std::vector<int>& before) {
  for (int i = 0; i < m_tree.Count(); ++i)
    if (before[static_cast<size_t>(i)] != m_tree.Node(i).Icon) {
      const QModelIndex changed = IndexOf(i);
      // Both roles named here come from the node's icon; the text and tooltip are unaffected.
      Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole, Qt::UserRole});
    }
}
