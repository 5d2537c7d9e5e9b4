/*
 * Turns the flat list of a transfer into a folder tree and keeps tick marks consistent between the
 * two. Extend reads lines in order, gives each an owning node and creates nodes for folder lines;
 * Begin must come first, and Finish takes the rest and recounts. Nodes refer to each other and to
 * list lines by index, and a parent's index is lower than its children's. Toggles write the
 * selection flags into the shared list, then carry the resulting states up through the parents.
 * Counters and searches stop at m_built, so lines not yet taken stay out of them.
 */
#include "tools/confirm_tree.h"

#include <QHash>
#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace {

// Strips every slash at both ends, so "sub/" and "sub" give the same key, and "/" gives the empty
// key under which the top node is filed.
QString TrimSlashes(QString path) {
  while (path.startsWith(u'/')) path.remove(0, 1);
  while (path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

TConfirmTree::TConfirmTree(TFileTransferList& list, bool emptyDirs)
    : m_list(list), m_emptyDirs(emptyDirs) {}

// The parent must already exist, which is what puts parents before children in m_nodes; SumBelow
// relies on that order. Links are indexes because push_back may move the nodes, so no reference to
// a node may be held across this call.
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

// Both sides of the prefix test end in a delimiter, so with root "/b/" the source "/b" matches and
// gives an empty path, "/b/sub/" gives "sub", and "/bc" does not match.
QString TConfirmTree::RelativePath(const TFileTransferInfo& e, const QString& text,
                                   const QString& rootDir) const {
  // Scans give a folder line the folder's path as source; a listing without paths
  // (a server, one archive) names the folder in the line's text behind "./".
  if (!rootDir.isEmpty() && !e.FSource.isEmpty() && AddPathDelimiter(e.FSource).startsWith(rootDir))
    return TrimSlashes(e.FSource.mid(rootDir.size()));
  // A text of "./" alone gives the empty path too, meaning the top node itself.
  if (text.startsWith(QStringLiteral("./"))) return TrimSlashes(text.mid(2));
  return QString();
}

void TConfirmTree::Build() {
  Begin();
  Finish();
}

void TConfirmTree::Begin() {
  m_nodes.clear();
  m_tops.clear();
  m_owner.clear();
  m_placed.clear();
  m_rootDir.clear();
  // -1 makes PlaceFolder create a "." node if a folder line arrives before any root line.
  m_top = -1;
  m_built = 0;
  m_files = 0;
  m_folders = 0;
  m_showCounts = true;
}

int TConfirmTree::PlaceFolder(int line) {
  if (m_top < 0) {
    m_top = AddNode(QStringLiteral("."), -1, -1);
    m_placed.insert(QString(), m_top);
  }
  const QString rel = RelativePath(m_list.GetFileTransferInfo(line), m_list.Text(line), m_rootDir);
  // The path may be known already: the root's own folder line finds the top node, and a folder
  // created earlier as a missing parent gets its line now.
  int node = m_placed.value(rel, -1);
  if (node >= 0) return node;
  // Each missing component of the path becomes a node of its own.
  const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
  int parent = m_top;
  QString path;
  // With only the top node present, "x/y" creates "x" without a line and then "y" below it; a
  // later "x/z" reuses "x".
  for (const QString& part : parts) {
    path = path.isEmpty() ? part : path + u'/' + part;
    int child = m_placed.value(path, -1);
    if (child < 0) {
      child = AddNode(part, parent, -1);
      m_placed.insert(path, child);
    }
    parent = child;
  }
  return parent;
}

int TConfirmTree::Extend(int end) {
  const int firstNew = NodeCount();
  end = std::min(end, m_list.Count());
  // Taking the maximum keeps the recorded owners when end lies below m_built; the loop then has
  // nothing to do.
  m_owner.resize(size_t(std::max(end, m_built)), -1);
  // A batch starts in the folder where the last one stopped, so lines ahead of its first folder
  // line still get an owner.
  int owner = m_built > 0 ? m_owner[size_t(m_built - 1)] : -1;
  for (int i = m_built; i < end; ++i) {
    // Only roots and folders need their paths: files are counted by their kind alone.
    const TFileType type = m_list.GetFileType(i);
    if (type == TFileType::ftRoot) {
      const QString source = m_list.GetFileTransferInfo(i).FSource;
      m_rootDir = source.isEmpty() ? QString() : AddPathDelimiter(source);
      m_top = AddNode(m_list.Text(i), -1, i);
      // Paths are relative to one root, so the keys are dropped here; otherwise "sub" under a
      // second root would land in the first root's node.
      m_placed.clear();
      m_placed.insert(QString(), m_top);
      owner = m_top;
    } else if (IsDirEntry(type, m_emptyDirs)) {
      owner = PlaceFolder(i);
      // For a top node this moves Entry from the root line to the root's own folder line, so
      // FolderEntries starts reading after the latter.
      m_nodes[size_t(owner)].Entry = i;
      if (++m_folders > kMaxCountedFolders) m_showCounts = false;
    } else if (IsFileEntry(type)) {
      ++m_files;
      if (owner >= 0) ++m_nodes[size_t(owner)].Own;
    }
    m_owner[size_t(i)] = owner;
  }
  m_built = std::max(m_built, end);
  SumBelow();
  // Parents come before their children: a folder below one the user cleared stays out
  // too, with its files; a ticked one changes the state of a folder above it that is
  // not fully ticked.
  for (int n = firstNew; n < NodeCount(); ++n) {
    const int parent = Node(n).Parent;
    if (parent < 0) continue;
    // SetBranch marks n as Cleared as well, so new folders further down meet the same test when
    // their turn comes. A new parent that is not cleared is still fully ticked, hence only older
    // parents need Recompute.
    if (Node(parent).Cleared)
      SetBranch(n, false);
    else if (parent < firstNew && Node(parent).State != TTickState::tsAll)
      Recompute(parent);
  }
  return firstNew;
}

void TConfirmTree::Finish() {
  Extend(m_list.Count());
  // Paths are needed only while folders are being placed; another build has to start with Begin.
  m_placed.clear();
  m_files = 0;
  // Own is rebuilt from zero because Extend has already counted these lines; adding to it would
  // count files twice. The owners recorded by line index remain in use.
  for (TConfirmNode& node : m_nodes) node.Own = 0;
  for (int i = 0; i < m_built; ++i) {
    if (!IsFileEntry(m_list.GetFileType(i))) continue;
    ++m_files;
    if (m_owner[size_t(i)] >= 0) ++m_nodes[size_t(m_owner[size_t(i)])].Own;
  }
  SumBelow();
}

void TConfirmTree::SumBelow() {
  // Children come after their parents: summing from the back gives every node the
  // files below it.
  for (TConfirmNode& node : m_nodes) node.Below = 0;
  // In the tests "deep" holds 2 files and "sub" 1: "deep" adds 2 to "sub", then "sub" adds 1+2 to
  // the root, which shows (2+3).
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
  // The line returned here is no file entry, so callers that count or select must check the kind
  // again.
  if (start < m_built && m_list.GetFileType(start) == TFileType::ftError) return {start};
  for (int i = start; i < m_built; ++i) {
    const TFileType type = m_list.GetFileType(i);
    // The scan ends at the next folder line even if that is a subfolder, whose files belong to its
    // own node. Other kinds of line are skipped without ending it.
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
  // A folder without files compares 0 with 0 and counts as fully ticked, so it does not keep the
  // folders above it from tsAll.
  if (selected == files) return TTickState::tsAll;
  return selected > 0 ? TTickState::tsSome : TTickState::tsNone;
}

void TConfirmTree::SelectFolderLine(int node, bool selected) {
  const int entry = Node(node).Entry;
  // Entry may be -1 or point to a root line, and neither is to be selected. Passing true accepts
  // ftEmpty lines whatever m_emptyDirs says.
  if (entry >= 0 && IsDirEntry(m_list.GetFileType(entry), true))
    m_list.SetSelected(entry, selected);
}

// Works from the node up to its top node, reading only the stored states of direct children, so
// these must be up to date before the call. Cleared is left alone: it records clicks on boxes, not
// computed states.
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
    // When empty folders count, tsNone is not given here; a folder with nothing ticked becomes
    // tsSome and its line stays selected.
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
  // Unticking the last file of a folder that has subfolders gives tsSome, not tsNone, so the
  // folder's line stays selected.
  n.State =
      own == TTickState::tsNone && (m_emptyDirs || !n.Children.empty()) ? TTickState::tsSome : own;
  SelectFolderLine(node, n.State != TTickState::tsNone);
  if (n.Parent >= 0) Recompute(n.Parent);
}

void TConfirmTree::SetOwnFiles(int node, bool selected) {
  for (const int i : FolderEntries(node))
    if (IsFileEntry(m_list.GetFileType(i))) m_list.SetSelected(i, selected);
}

// Works downwards only, with its own stack instead of recursion, so depth costs no call stack. A
// caller that changes an existing branch must recompute the parent afterwards.
void TConfirmTree::SetBranch(int node, bool selected) {
  std::vector<int> pending{node};
  while (!pending.empty()) {
    const int n = pending.back();
    pending.pop_back();
    SetOwnFiles(n, selected);
    SelectFolderLine(n, selected);
    m_nodes[size_t(n)].State = selected ? TTickState::tsAll : TTickState::tsNone;
    m_nodes[size_t(n)].Cleared = !selected;
    for (const int child : Node(n).Children) pending.push_back(child);
  }
}

bool TConfirmTree::ToggleNode(int node) {
  if (node < 0) return false;
  // A partly ticked folder is ticked first; only a full one is cleared.
  const bool selected = Node(node).State != TTickState::tsAll;
  // Only the line's flag changes here; State stays as it was, for this node and those above.
  if (!m_showCounts && !Node(node).Children.empty()) {
    SelectFolderLine(node, selected);
    return false;
  }
  SetBranch(node, selected);
  if (Node(node).Parent >= 0) Recompute(Node(node).Parent);
  return true;
}

void TConfirmTree::SelectAll(bool selected) {
  for (int i = 0; i < m_built; ++i) {
    const TFileType type = m_list.GetFileType(i);
    if (IsFileEntry(type) || IsDirEntry(type, m_emptyDirs)) m_list.SetSelected(i, selected);
  }
  for (TConfirmNode& n : m_nodes) {
    n.State = selected ? TTickState::tsAll : TTickState::tsNone;
    // After deselecting all during a scan, folders arriving below existing nodes come cleared,
    // while a new root, having no parent, arrives ticked.
    n.Cleared = !selected;
  }
}

int TConfirmTree::SelectedFiles() const {
  int count = 0;
  for (int i = 0; i < m_built; ++i) {
    const TEntryFacts& e = m_list.Facts(i);
    if (IsFileEntry(e.FType) && e.IsSelected) ++count;
  }
  return count;
}

qint64 TConfirmTree::SelectedSize(bool stored) const {
  qint64 total = 0;
  for (int i = 0; i < m_built; ++i) {
    const TEntryFacts& e = m_list.Facts(i);
    if (IsFileEntry(e.FType) && e.IsSelected) total += stored ? e.FSize : e.USize;
  }
  return total;
}

int TConfirmTree::FindFile(const QString& text, int& from) const {
  const QString mask = SearchMask(text);
  // A failed search leaves from at m_built, so the next call starts again at the first line.
  if (from < 0 || from >= m_built) from = 0;
  for (; from < m_built;) {
    const int i = from++;
    if (IsFileEntry(m_list.GetFileType(i)) && MatchesFileMask(mask, m_list.Text(i))) return i;
  }
  return -1;
}

std::vector<int> TConfirmTree::TreeOrder() const {
  std::vector<int> order;
  order.reserve(m_nodes.size());
  // The stack hands out its last element first, so tops and children are pushed in reverse to come
  // out in their stored order. Node indexes alone would not do: a folder added late can belong
  // under an early branch.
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
  // Here from is a position in tree order, not a node index, so it may point to a different folder
  // after Extend has added nodes.
  if (from < 0 || from >= int(order.size())) from = 0;
  for (; from < int(order.size());) {
    const int n = order[size_t(from++)];
    if (MatchesFileMask(mask, Caption(n))) return n;
  }
  return -1;
}

QString SearchMask(const QString& text) {
  // A text with a wildcard must match as typed; an empty text becomes "**".
  if (text.contains(u'*') || text.contains(u'?')) return text;
  return u'*' + text + u'*';
}

TIndexArray FolderRows(const TFileTransferList& list, bool emptyDirs, int from, int end) {
  TIndexArray rows;
  // Only end is limited to the list; from must not be negative, and a from at or past end gives no
  // rows.
  if (end < 0 || end > list.Count()) end = list.Count();
  for (int i = from; i < end; ++i)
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
  // A column value outside the switch, like ccName, falls through to the name comparison.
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
  // Descending order swaps the arguments instead of reversing the result, so rows with equal keys
  // keep their previous order in both directions.
  if (reverse)
    std::stable_sort(rows.begin(), rows.end(), [&less](auto a, auto b) { return less(b, a); });
  else
    std::stable_sort(rows.begin(), rows.end(), less);
}

// The first match wins, so the combined test must precede the single ones. Icons come in pairs
// with the selected one second: a selected compressed file gives 4+1=5.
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

bool ConfirmControlEnabled(TConfirmControl control, bool scanning) {
  switch (control) {
    case TConfirmControl::ctTreeButtons:
    case TConfirmControl::ctSettings:
      return true;
    case TConfirmControl::ctSelectAll:
    case TConfirmControl::ctFind:
    case TConfirmControl::ctViewMenu:
      break;
  }
  return !scanning;
}

QString SelectedCountText(int count, bool dirs) {
  // The number 1 is part of the translated singular text; larger counts are put in front of the
  // plural words.
  if (count <= 0) return QString();
  if (count == 1) return dirs ? Tr("1 directory selected") : Tr("1 file selected");
  return QString::number(count) + u' ' + (dirs ? Tr("directories selected") : Tr("files selected"));
}
