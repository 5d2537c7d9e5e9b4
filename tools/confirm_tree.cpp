#include "tools/confirm_tree.h"

#include <QHash>
#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace {

QString TrimSlashes(QString path) {
  while (path.startsWith(u'/')) path.remove(0, 1);
  while (path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

TConfirmTree::TConfirmTree(TFileTransferList& list, bool emptyDirs)
    : m_list(list), m_emptyDirs(emptyDirs) {}

int TConfirmTree::AddNode(const QString& name, int parent, int entry) {
  TConfirmNode node;
  node.Name = name;
  node.Parent = parent;
  node.Entry = entry;
  m_nodes.push_back(std::move(node));
  const int index = NodeCount() - 1;
  if (parent >= 0)
    m_nodes[size_t(parent)].Children.push_back(index);
  else
    m_tops.push_back(index);
  return index;
}

QString TConfirmTree::RelativePath(const TFileTransferInfo& e, const QString& text,
                                   const QString& rootDir) const {
  // Scans give a folder line the folder's path as source; a listing without paths
  // (a server, one archive) names the folder in the line's text behind "./".
  if (!rootDir.isEmpty() && !e.FSource.isEmpty() && AddPathDelimiter(e.FSource).startsWith(rootDir))
    return TrimSlashes(e.FSource.mid(rootDir.size()));
  if (text.startsWith(QStringLiteral("./"))) return TrimSlashes(text.mid(2));
  return QString();
}

void TConfirmTree::Build() {
  m_nodes.clear();
  m_tops.clear();
  m_owner.assign(size_t(m_list.Count()), -1);
  int folders = 0;
  for (int i = 0; i < m_list.Count(); ++i)
    if (IsDirEntry(m_list.GetFileType(i), m_emptyDirs)) ++folders;
  m_showCounts = folders <= kMaxCountedFolders;
  // The node of each path below the current top, so that placing a folder costs one
  // look-up per new path component.
  QHash<QString, int> placed;
  QString rootDir;
  int top = -1;
  int owner = -1;
  for (int i = 0; i < m_list.Count(); ++i) {
    // Only roots and folders need their paths: files are counted by their kind alone.
    const TFileType type = m_list.GetFileType(i);
    if (type == TFileType::ftRoot) {
      const QString source = m_list.GetFileTransferInfo(i).FSource;
      rootDir = source.isEmpty() ? QString() : AddPathDelimiter(source);
      top = AddNode(m_list.Text(i), -1, i);
      placed.clear();
      placed.insert(QString(), top);
      owner = top;
    } else if (IsDirEntry(type, m_emptyDirs)) {
      if (top < 0) {
        top = AddNode(QStringLiteral("."), -1, -1);
        placed.insert(QString(), top);
      }
      const QString rel = RelativePath(m_list.GetFileTransferInfo(i), m_list.Text(i), rootDir);
      int node = placed.value(rel, -1);
      if (node < 0) {
        // Each missing component of the path becomes a node of its own.
        const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
        int parent = top;
        QString path;
        for (const QString& part : parts) {
          path = path.isEmpty() ? part : path + u'/' + part;
          int child = placed.value(path, -1);
          if (child < 0) {
            child = AddNode(part, parent, -1);
            placed.insert(path, child);
          }
          parent = child;
        }
        node = parent;
      }
      m_nodes[size_t(node)].Entry = i;
      owner = node;
    } else if (IsFileEntry(type) && owner >= 0) {
      ++m_nodes[size_t(owner)].Own;
    }
    m_owner[size_t(i)] = owner;
  }
  // Children come after their parents: summing from the back gives every node the
  // files below it.
  for (int n = NodeCount() - 1; n >= 0; --n) {
    const TConfirmNode& node = m_nodes[size_t(n)];
    if (node.Parent >= 0) m_nodes[size_t(node.Parent)].Below += node.Own + node.Below;
  }
}

QString TConfirmTree::Caption(int node) const {
  const TConfirmNode& n = Node(node);
  if (!m_showCounts) return n.Name;
  if (n.Children.empty()) return n.Name + QStringLiteral(" (") + QString::number(n.Own) + u')';
  return n.Name + QStringLiteral(" (") + QString::number(n.Own) + u'+' + QString::number(n.Below) +
         u')';
}

TIndexArray TConfirmTree::FolderEntries(int node) const {
  TIndexArray rows;
  const int entry = Node(node).Entry;
  if (entry < 0) return rows;
  const int start = entry + 1;
  if (start < m_list.Count() && m_list.GetFileType(start) == TFileType::ftError) return {start};
  for (int i = start; i < m_list.Count(); ++i) {
    const TFileType type = m_list.GetFileType(i);
    if (IsDirEntry(type, m_emptyDirs) || type == TFileType::ftRoot) break;
    if (IsFileEntry(type)) rows.push_back(i);
  }
  return rows;
}

int TConfirmTree::NodeOfEntry(int index) const {
  return index >= 0 && index < int(m_owner.size()) ? m_owner[size_t(index)] : -1;
}

TTickState TConfirmTree::OwnState(int node) const {
  int selected = 0;
  int files = 0;
  for (const int i : FolderEntries(node)) {
    if (!IsFileEntry(m_list.GetFileType(i))) continue;
    ++files;
    if (m_list.GetSelected(i)) ++selected;
  }
  if (selected == files) return TTickState::tsAll;
  return selected > 0 ? TTickState::tsSome : TTickState::tsNone;
}

void TConfirmTree::SelectFolderLine(int node, bool selected) {
  const int entry = Node(node).Entry;
  if (entry >= 0 && IsDirEntry(m_list.GetFileType(entry), true))
    m_list.SetSelected(entry, selected);
}

void TConfirmTree::Recompute(int node) {
  for (int n = node; n >= 0; n = Node(n).Parent) {
    TConfirmNode& current = m_nodes[size_t(n)];
    const TTickState own = OwnState(n);
    bool allTicked = own == TTickState::tsAll;
    bool noneTicked = own == TTickState::tsNone;
    for (const int child : current.Children) {
      allTicked = allTicked && Node(child).State == TTickState::tsAll;
      noneTicked = noneTicked && Node(child).State == TTickState::tsNone;
    }
    current.State = allTicked                    ? TTickState::tsAll
                    : noneTicked && !m_emptyDirs ? TTickState::tsNone
                                                 : TTickState::tsSome;
    SelectFolderLine(n, current.State != TTickState::tsNone);
  }
}

void TConfirmTree::ToggleEntry(int node, int index) {
  if (node < 0 || !IsFileEntry(m_list.GetFileType(index))) return;
  m_list.SetSelected(index, !m_list.GetSelected(index));
  TConfirmNode& n = m_nodes[size_t(node)];
  const TTickState own = OwnState(node);
  n.State =
      own == TTickState::tsNone && (m_emptyDirs || !n.Children.empty()) ? TTickState::tsSome : own;
  SelectFolderLine(node, n.State != TTickState::tsNone);
  if (n.Parent >= 0) Recompute(n.Parent);
}

void TConfirmTree::SetOwnFiles(int node, bool selected) {
  for (const int i : FolderEntries(node))
    if (IsFileEntry(m_list.GetFileType(i))) m_list.SetSelected(i, selected);
}

void TConfirmTree::SetBranch(int node, bool selected) {
  std::vector<int> pending{node};
  while (!pending.empty()) {
    const int n = pending.back();
    pending.pop_back();
    SetOwnFiles(n, selected);
    SelectFolderLine(n, selected);
    m_nodes[size_t(n)].State = selected ? TTickState::tsAll : TTickState::tsNone;
    for (const int child : Node(n).Children) pending.push_back(child);
  }
}

bool TConfirmTree::ToggleNode(int node) {
  if (node < 0) return false;
  const bool selected = Node(node).State != TTickState::tsAll;
  if (!m_showCounts && !Node(node).Children.empty()) {
    SelectFolderLine(node, selected);
    return false;
  }
  SetBranch(node, selected);
  if (Node(node).Parent >= 0) Recompute(Node(node).Parent);
  return true;
}

void TConfirmTree::SelectAll(bool selected) {
  for (int i = 0; i < m_list.Count(); ++i) {
    const TFileType type = m_list.GetFileType(i);
    if (IsFileEntry(type) || IsDirEntry(type, m_emptyDirs)) m_list.SetSelected(i, selected);
  }
  for (TConfirmNode& n : m_nodes) n.State = selected ? TTickState::tsAll : TTickState::tsNone;
}

int TConfirmTree::SelectedFiles() const {
  int count = 0;
  for (int i = 0; i < m_list.Count(); ++i) {
    const TEntryFacts& e = m_list.Facts(i);
    if (IsFileEntry(e.FType) && e.IsSelected) ++count;
  }
  return count;
}

qint64 TConfirmTree::SelectedSize(bool stored) const {
  qint64 total = 0;
  for (int i = 0; i < m_list.Count(); ++i) {
    const TEntryFacts& e = m_list.Facts(i);
    if (IsFileEntry(e.FType) && e.IsSelected) total += stored ? e.FSize : e.USize;
  }
  return total;
}

int TConfirmTree::FindFile(const QString& text, int& from) const {
  const QString mask = SearchMask(text);
  if (from < 0 || from >= m_list.Count()) from = 0;
  for (; from < m_list.Count();) {
    const int i = from++;
    if (IsFileEntry(m_list.GetFileType(i)) && MatchesFileMask(mask, m_list.Text(i))) return i;
  }
  return -1;
}

std::vector<int> TConfirmTree::TreeOrder() const {
  std::vector<int> order;
  order.reserve(m_nodes.size());
  std::vector<int> pending(m_tops.rbegin(), m_tops.rend());
  while (!pending.empty()) {
    const int n = pending.back();
    pending.pop_back();
    order.push_back(n);
    const std::vector<int>& children = Node(n).Children;
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return order;
}

int TConfirmTree::FindFolder(const QString& text, int& from) const {
  const QString mask = SearchMask(text);
  const std::vector<int> order = TreeOrder();
  if (from < 0 || from >= int(order.size())) from = 0;
  for (; from < int(order.size());) {
    const int n = order[size_t(from++)];
    if (MatchesFileMask(mask, Caption(n))) return n;
  }
  return -1;
}

QString SearchMask(const QString& text) {
  if (text.contains(u'*') || text.contains(u'?')) return text;
  return u'*' + text + u'*';
}

TIndexArray FolderRows(const TFileTransferList& list, bool emptyDirs) {
  TIndexArray rows;
  for (int i = 0; i < list.Count(); ++i)
    if (IsDirEntry(list.GetFileType(i), emptyDirs)) rows.push_back(i);
  return rows;
}

int SelectedFolders(const TFileTransferList& list, bool emptyDirs) {
  int count = 0;
  for (int i = 0; i < list.Count(); ++i)
    if (IsDirEntry(list.GetFileType(i), emptyDirs) && list.GetSelected(i)) ++count;
  return count;
}

void SortRows(TIndexArray& rows, const TFileTransferList& list, TConfirmColumn column,
              bool reverse) {
  const auto less = [&list, column](std::int32_t a, std::int32_t b) {
    const TEntryFacts& x = list.Facts(a);
    const TEntryFacts& y = list.Facts(b);
    switch (column) {
      case TConfirmColumn::ccDate:
        return x.FTimeStamp < y.FTimeStamp;
      case TConfirmColumn::ccSize:
        return x.USize < y.USize;
      case TConfirmColumn::ccName:
        break;
    }
    return list.TextView(a).compare(list.TextView(b), Qt::CaseInsensitive) < 0;
  };
  if (reverse)
    std::stable_sort(rows.begin(), rows.end(), [&less](auto a, auto b) { return less(b, a); });
  else
    std::stable_sort(rows.begin(), rows.end(), less);
}

int EntryIcon(const TEntryFacts& entry, bool isError) {
  int icon = 0;
  if (isError)
    icon = 12;
  else if (entry.FType == TFileType::ftLink)
    icon = 2;
  else if (IsDirEntry(entry.FType, true))
    icon = 10;
  else if (entry.Encrypted && entry.Compressed)
    icon = 8;
  else if (entry.Encrypted)
    icon = 6;
  else if (entry.Compressed)
    icon = 4;
  return icon + (entry.IsSelected ? 1 : 0);
}

QString SelectedCountText(int count, bool dirs) {
  if (count <= 0) return QString();
  if (count == 1) return dirs ? Tr("1 directory selected") : Tr("1 file selected");
  return QString::number(count) + u' ' + (dirs ? Tr("directories selected") : Tr("files selected"));
}
