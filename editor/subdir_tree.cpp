/*
 * Keeps two things in step: the icons of a folder tree and the caller's list of tagged paths. The
 * nodes lie in one vector and refer to each other by index, the root being 0. Build makes the
 * root, SetChildren adds one level from a listing, and ToggleNode changes the tags, then carries
 * the new state down with SetIconBelow and up with UpdateAncestors. A tag covers its whole branch,
 * so releasing one folder inside it means replacing that tag with tags further down.
 */
#include "editor/subdir_tree.h"

#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/translate.h"

namespace {

// Rests on the numbering of TNodeIcon: a new icon must be odd if it means fully tagged and even if
// not.
bool IsTagged(int icon) { return icon % 2 == 1; }

}  // namespace

void TSubDirTree::Clear() {
  m_nodes.clear();
  // Only the pointer is dropped; the caller's tags stay untouched.
  m_tags = nullptr;
}

void TSubDirTree::Build(const QString& root, TSubDirList* tags, TSubDirMode mode, bool taggedOnly) {
  Clear();
  m_tags = tags;
  m_taggedOnly = taggedOnly;
  if (root.isEmpty()) return;
  TSubDirNode node;
  node.Text = root;
  node.Data = {root, root, mode != TSubDirMode::sdmNormal};
  const bool hasTags = tags && !tags->isEmpty();
  // Without tags the root is untagged in every mode. With tags, a mode other than sdmNormal shows
  // niIncluded whatever taggedOnly says.
  node.Icon = !hasTags ? niUntagged : mode != TSubDirMode::sdmNormal ? niIncluded : PartIcon();
  // Only a folder entry has subfolders to show.
  node.Listed = mode != TSubDirMode::sdmNormal;
  m_nodes.push_back(node);
}

bool TSubDirTree::NeedsListing(int node) const {
  return node >= 0 && node < Count() && !Node(node).Listed;
}

QString TSubDirTree::NodePath(int node) const {
  return node >= 0 && node < Count() ? Node(node).Data.Directory : QString();
}

std::vector<TListedFolder> TSubDirTree::ShownFolders(const std::vector<TListedFolder>& listing,
                                                     const QString& realFolder, bool useLinks) {
  std::vector<TListedFolder> shown;
  for (const TListedFolder& folder : listing) {
    if (!IsNotDotDir(folder.Name)) continue;
    // In /r/a a link to /r or to /r/a itself is dropped, as opening it would lead back here; a
    // link to /r/b stays.
    if (folder.IsLink &&
        (!useLinks || folder.Target.isEmpty() || IsInDir(folder.Target, realFolder)))
      continue;
    shown.push_back(folder);
  }
  return shown;
}

void TSubDirTree::SetChildren(int node, const std::vector<TListedFolder>& listing, bool useLinks) {
  if (node < 0 || node >= Count()) return;
  // LinkName is the place a link leads to, so the loop test works on the real folder even when the
  // node was reached through a link. Tags use the path in the tree instead.
  std::vector<TListedFolder> shown = ShownFolders(listing, Node(node).Data.LinkName, useLinks);
  std::sort(shown.begin(), shown.end(), [](const TListedFolder& a, const TListedFolder& b) {
    const int c = a.Name.compare(b.Name, Qt::CaseInsensitive);
    // Names that differ only in case, such as "Docs" and "docs", get a fixed order here, so the
    // rows do not depend on the listing's order.
    return c != 0 ? c < 0 : a.Name < b.Name;
  });
  const QString base = NodePath(node);
  const int parentIcon = Node(node).Icon;
  // Only the links to earlier children go; their nodes keep their places, so no index in the tree
  // shifts.
  m_nodes[static_cast<size_t>(node)].Children.clear();
  for (const TListedFolder& folder : shown) {
    TSubDirNode child;
    child.Text = folder.Name;
    const QString path = JoinPath(base, folder.Name);
    child.Data = {path, folder.IsLink ? folder.Target : path, false};
    child.Parent = node;
    child.Row = static_cast<int>(Node(node).Children.size());
    // A tagged parent passes its icon on, and no tag is stored for the child because the tag above
    // already covers it.
    if (IsTagged(parentIcon)) {
      child.Icon = parentIcon;
    } else if (m_tags && m_tags->Contains(path)) {
      child.Icon = TagIcon();
    } else if (m_tags) {
      child.Icon = m_tags->HasBelow(path) ? PartIcon() : niUntagged;
    }
    m_nodes.push_back(child);
    // push_back may move the vector, so the parent is looked up by index again instead of through
    // a kept reference.
    m_nodes[static_cast<size_t>(node)].Children.push_back(Count() - 1);
  }
  m_nodes[static_cast<size_t>(node)].Listed = true;
}

void TSubDirTree::SetIconBelow(int node, int icon) {
  for (int child : Node(node).Children) {
    m_nodes[static_cast<size_t>(child)].Icon = icon;
    SetIconBelow(child, icon);
  }
}

void TSubDirTree::RemoveTagsAtOrBelow(const QString& path) {
  for (const QString& tag : m_tags->Paths())
    if (IsInDir(path, tag)) m_tags->Remove(tag);
}

bool TSubDirTree::ToggleNode(int node) {
  if (node < 0 || node >= Count() || !m_tags) return false;
  const TSubDirNode& n = Node(node);
  if (n.Data.Locked) return false;
  int icon = niUntagged;
  // The root's own path is not tagged. Its children are tagged one by one, hence the partly tagged
  // icon on the root, and that requires them to be listed.
  if (node == Root() && n.Icon == niUntagged) {
    if (!n.Listed) return false;
    for (int child : n.Children) m_tags->Add(NodePath(child));
    m_nodes[0].Icon = PartIcon();
    SetIconBelow(node, TagIcon());
    return true;
  }
  if (n.Icon == niUntagged) {
    m_tags->Add(NodePath(node));
    icon = TagIcon();
  } else if (IsTagged(n.Icon)) {
    // A tagged node under a tagged folder: the folder's tag becomes its children's.
    const int parent = n.Parent;
    // With /s/a tagged and children x and y, a click on x removes /s/a, adds x and y, then removes
    // x, so only y stays tagged. A tag higher up is split later by UpdateAncestors.
    if (parent >= 0 && m_tags->Remove(NodePath(parent)))
      for (int sibling : Node(parent).Children) m_tags->Add(NodePath(sibling));
    m_tags->Remove(NodePath(node));
  } else {
    // A partly tagged node is cleared as a whole, which waits until its children are known.
    if (!n.Listed) return false;
    m_tags->Remove(NodePath(node));
  }
  // The icons must be set before UpdateAncestors runs, because it reads them to decide which paths
  // get tags.
  m_nodes[static_cast<size_t>(node)].Icon = icon;
  SetIconBelow(node, icon);
  // Tags can also lie in deeper folders that have no node yet, so the list itself is searched, not
  // just the nodes.
  if (icon == niUntagged) RemoveTagsAtOrBelow(NodePath(node));
  UpdateAncestors(node);
  return true;
}

void TSubDirTree::UpdateAncestors(int node) {
  int value = Node(node).Icon;
  for (int p = Node(node).Parent; p >= 0; p = Node(p).Parent) {
    // A tag above P covered P's whole branch: it is handed down to P's tagged children
    // and P's tagged siblings on the next level.
    if (Node(p).Parent >= 0) m_tags->Remove(NodePath(Node(p).Parent));
    bool anyShown = false;
    for (int child : Node(p).Children) {
      if (IsTagged(Node(child).Icon)) m_tags->Add(NodePath(child));
      anyShown = anyShown || Node(child).Icon != niUntagged;
    }
    // A parent is only ever partly tagged here, even when all its children are tagged. If no child
    // is marked, value is niUntagged, being the icon of one of those children.
    m_nodes[static_cast<size_t>(p)].Icon = anyShown ? PartIcon() : value;
    value = Node(p).Icon;
  }
}

QString TSubDirTree::StateText(int icon) {
  switch (icon) {
    case niExcluded:
      return Tr("excluded");
    case niPartExcluded:
      return Tr("partially excluded");
    case niIncluded:
      return Tr("included");
    case niPartIncluded:
      return Tr("partially included");
    default:
      // niUntagged has no state word and ends here with an empty text.
      return {};
  }
}

void DetachFilterMarks(TExtensionList& entry) {
  for (const QString& path : entry.SubDirList.Paths()) {
    entry.SubDirList.Remove(path);
    // Taking a path out and putting it back with a plain Add drops its mark, while the set of
    // tagged folders stays the same.
    entry.SubDirList.Add(path);
  }
  entry.DirMask.clear();
}
