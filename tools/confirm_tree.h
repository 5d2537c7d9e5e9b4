#pragma once
// The decisions of the confirmation list over a run's file transfer list: the folder
// tree with its tick states and counts, the entries each folder shows, what a tick on a
// row or a folder changes, the counters, the search and the sort order. The window only
// draws what this answers; the list's IsSelected flags are the one state, so that the
// run acts on exactly what the user left ticked.
//
// Folder entries are ftDir lines (and ftEmpty ones when empty folders count); file
// entries are ftFile and ftLink lines; a folder's entries are the file entries that
// follow its line up to the next folder line. Each ftRoot line begins a top node.
// Building and every operation are linear in the list at most, so that a list of a
// million entries stays usable.
//
// The tree may also grow with a scan that is still filling the list: Begin, then Extend
// with each batch of complete folders, then Finish. Every operation looks only at the
// lines taken so far. A folder that arrives below a folder whose box the user has
// cleared comes cleared too; everything else arrives ticked, as the scan lists it, and
// the folders above it take their states anew. UI thread; the list must outlive the
// tree.
#include <QHash>
#include <QString>
#include <vector>

#include "tools/file_transfer_list.h"

// Tick states of a folder node, as its state image shows them.
enum class TTickState : std::uint8_t { tsNone = 0, tsAll = 1, tsSome = 2 };

// More folders than this show no counts, and only a folder without subfolders can be
// ticked as a whole.
inline constexpr int kMaxCountedFolders = 5000;

struct TConfirmNode {
  QString Name;     // the path component (a top node: the root line's text)
  int Entry = -1;   // list index of its folder line (a top node: its root line), -1: none
  int Parent = -1;  // -1 for a top node
  std::vector<int> Children;
  int Own = 0;    // file entries of its folder
  int Below = 0;  // file entries of the folders below it
  TTickState State = TTickState::tsAll;
  // The user cleared this folder's box, or that of a folder above it, and has not
  // ticked it since: folders a scan finds below it arrive cleared.
  bool Cleared = false;
};

class TConfirmTree final {
 public:
  // emptyDirs: ftEmpty lines count as folders (and a folder without ticked files may
  // stay partly ticked).
  TConfirmTree(TFileTransferList& list, bool emptyDirs);

  // Builds the nodes from the whole list; every node starts ticked.
  void Build();
  // Building with a growing list: Begin empties the tree; Extend takes the lines up to
  // end (complete folders: a folder's line with all its files) and returns the first new
  // node; Finish takes the rest and counts the files of every folder anew (a later
  // version may have replaced an earlier line).
  void Begin();
  int Extend(int end);
  void Finish();
  // The lines taken so far, and the file entries among them.
  int Lines() const { return m_built; }
  int Files() const { return m_files; }
  int NodeCount() const { return static_cast<int>(m_nodes.size()); }
  const TConfirmNode& Node(int node) const { return m_nodes[size_t(node)]; }
  // The top nodes in list order.
  const std::vector<int>& TopNodes() const { return m_tops; }
  // "name (own+below)", "name (own)" for a node without children, or the name alone
  // without counts: counts are shown, and branches ticked whole, while the list holds at
  // most kMaxCountedFolders folders.
  QString Caption(int node) const;

  // The list indexes a folder shows: its error line alone when one follows its folder
  // line, else its file entries; nothing for a node without folder line.
  TIndexArray FolderEntries(int node) const;
  // The node whose folder holds the list index (the nearest folder line before it);
  // -1 when there is none.
  int NodeOfEntry(int index) const;

  // A click on a row: toggles the entry (not an error line), then sets the folder's
  // state from its rows and recomputes the folders above it.
  void ToggleEntry(int node, int index);
  // A click on a folder's state image: ticks it unless it is fully ticked, then clears
  // it. Returns false, changing only the folder's own line, when the folder has
  // subfolders and counts are off (too many folders to tick a branch).
  bool ToggleNode(int node);
  // "Select all" and "Deselect all": every file and folder entry and every node.
  void SelectAll(bool selected);

  // The selected file entries and the total of their sizes (stored sizes when
  // stored, else unpacked).
  int SelectedFiles() const;
  qint64 SelectedSize(bool stored) const;

  // The file search: the first file entry from from on (from the start when from is
  // past the end) whose name matches text (see SearchMask), -1 when none; from
  // becomes one past the last entry tested.
  int FindFile(const QString& text, int& from) const;
  // The folder search: the first node from from on in tree order whose caption
  // matches; -1 when none; from becomes one past it.
  int FindFolder(const QString& text, int& from) const;
  // The nodes in tree order (each node before its children).
  std::vector<int> TreeOrder() const;

 private:
  int AddNode(const QString& name, int parent, int entry);
  // The node of a folder line, made with the nodes of its path that are missing.
  int PlaceFolder(int line);
  void SumBelow();
  QString RelativePath(const TFileTransferInfo& e, const QString& text,
                       const QString& rootDir) const;
  TTickState OwnState(int node) const;
  void Recompute(int node);
  void SetBranch(int node, bool selected);
  void SetOwnFiles(int node, bool selected);
  void SelectFolderLine(int node, bool selected);

  TFileTransferList& m_list;
  bool m_emptyDirs;
  bool m_showCounts = true;
  std::vector<TConfirmNode> m_nodes;
  std::vector<int> m_tops;
  // The node whose folder holds each list index, -1 for lines before any folder.
  std::vector<std::int32_t> m_owner;
  // The building state: lines taken, file entries among them, folder lines seen, the
  // current root's folder and top node, and the node of each path below that top, so
  // that placing a folder costs one look-up per new path component.
  int m_built = 0;
  int m_files = 0;
  int m_folders = 0;
  QString m_rootDir;
  int m_top = -1;
  QHash<QString, int> m_placed;
};

// The mask of a search text: "*" + text + "*" unless it holds "*" or "?" already.
QString SearchMask(const QString& text);

// The folder entries of a list in list order (the rows of the folder mode), of the
// lines from from up to end (-1: all).
TIndexArray FolderRows(const TFileTransferList& list, bool emptyDirs, int from = 0, int end = -1);
// The selected folder entries (the count of the folder mode).
int SelectedFolders(const TFileTransferList& list, bool emptyDirs);

// Sort columns of the list.
enum class TConfirmColumn : std::uint8_t { ccName = 0, ccDate = 1, ccSize = 2 };
// Sorts rows (list indexes) by the column: name without case, time, or unpacked size;
// reverse sorts descending.
void SortRows(TIndexArray& rows, const TFileTransferList& list, TConfirmColumn column,
              bool reverse);

// The icon of an entry: 12 error, 2 link, 10 folder, 8 encrypted and compressed, 6
// encrypted, 4 compressed, 0 other; one more when it is selected.
int EntryIcon(const TEntryFacts& entry, bool isError);

// The controls of the confirmation list that a scan still running may hold back.
enum class TConfirmControl : std::uint8_t {
  ctSelectAll = 0,  // "Select all" and "Deselect all"
  ctFind = 1,       // "Find" and "Find next"
  ctTreeButtons = 2,
  ctSettings = 3,
  ctViewMenu = 4,  // "Show file" and "Compare file"
};
// Whether a control can be used. While the scan runs, whatever acts on the whole list
// or would answer from a part of it (select all, the search) and whatever reads a found
// file (the view menu) waits for its end; opening folders and the settings work at
// once, and so do the ticks of rows and folders, "No" (which stops the scan) and "Yes"
// (which is carried out when the scan has ended).
bool ConfirmControlEnabled(TConfirmControl control, bool scanning);

// "1 file selected", "n files selected", or the same of directories; empty for 0.
QString SelectedCountText(int count, bool dirs);
