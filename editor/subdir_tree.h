#pragma once
// The subfolder tree of the selected source entry: which folders are shown, the icon of
// each node and how clicking a node's icon tags and untags folders. Tags are the full
// paths of folders in the entry's SubDirList; in "All except tagged" mode they are left
// out of the backup, in "Tagged only" mode they are the only ones backed up. The tree is
// filled one level at a time: a node's children come from a listing of its folder that
// the caller makes (on a worker) and hands in. Pure logic on QtCore; UI thread only.
#include <QString>
#include <vector>

#include "task/extension_list.h"

// Node icons; the tagged ones are odd, the partly tagged ones even.
enum TNodeIcon : int {
  niUntagged = 0,
  niExcluded = 1,
  niPartExcluded = 2,
  niIncluded = 3,
  niPartIncluded = 4
};

// One folder of a listing: its name (lossless form of the bytes), and for a link the
// folder it leads to (empty when it leads nowhere).
struct TListedFolder {
  QString Name = {};
  bool IsLink = false;
  QString Target = {};
};

struct TSubDirNode {
  QString Text;  // the folder's name; the root's is the entry's folder
  TNodeData Data;
  int Icon = niUntagged;
  int Parent = -1;
  int Row = 0;  // position among its parent's children
  std::vector<int> Children;
  bool Listed = false;  // the children are known
};

class TSubDirTree final {
 public:
  // Clears the tree and, with a non-empty root, makes the root node for the entry's
  // folder: locked (and shown as tagged) for an entry of single files, partly tagged
  // when there are tags. The tags stay owned by the caller and must outlive the tree's
  // use of them. The root's children are not listed yet.
  void Build(const QString& root, TSubDirList* tags, TSubDirMode mode, bool taggedOnly);
  void Clear();

  int Root() const { return m_nodes.empty() ? -1 : 0; }
  int Count() const { return static_cast<int>(m_nodes.size()); }
  const TSubDirNode& Node(int node) const { return m_nodes[static_cast<size_t>(node)]; }
  // A node wants a listing: a folder entry's node whose children are not known yet.
  bool NeedsListing(int node) const;
  // The node's folder path; empty for no node.
  QString NodePath(int node) const;

  // The folders of a listing that become children of a node whose real folder is
  // realFolder: every folder that is not a link, and with useLinks each link that leads
  // somewhere outside realFolder and its parents (a link back to them would loop).
  static std::vector<TListedFolder> ShownFolders(const std::vector<TListedFolder>& listing,
                                                 const QString& realFolder, bool useLinks);
  // Makes the shown folders of the listing the node's children, sorted by name, each
  // with the icon its tags give; below a tagged node every child takes its icon.
  void SetChildren(int node, const std::vector<TListedFolder>& listing, bool useLinks);

  // A click on the node's icon: tags or untags it and updates the icons of the nodes
  // below and above. False when nothing changed: a locked node, or a node whose change
  // needs children that are not listed yet.
  bool ToggleNode(int node);

  // The state word of an icon as the node's hint says it.
  static QString StateText(int icon);

 private:
  int TagIcon() const { return m_taggedOnly ? niIncluded : niExcluded; }
  int PartIcon() const { return m_taggedOnly ? niPartIncluded : niPartExcluded; }
  void SetIconBelow(int node, int icon);
  void RemoveTagsAtOrBelow(const QString& path);
  void UpdateAncestors(int node);

  std::vector<TSubDirNode> m_nodes;
  TSubDirList* m_tags = nullptr;
  bool m_taggedOnly = false;
};

// After a manual change of the tags: every tag loses its folder-filter mark (so that the
// task stores it) and the entry's folder patterns are emptied.
void DetachFilterMarks(TExtensionList& entry);
