#pragma once
// The zip page without its widgets: the listing of one archive or of an archive per
// folder of a backup tree (tools/zip_scan.h), the folder tree over it with its
// selection states and counts, the file list of a folder and its sort orders, and the
// count of what is selected. The restore of a listing is TRestoreController::RestoreZip.
//
// Members whose names would leave the destination, members sealed with the
// traditional zip encryption, and archives whose directory cannot be read are not
// listed; each gives one line in Errors(), which the window shows after the listing.
// UI thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "restore-program/restore_view.h"
#include "tools/file_transfer_list.h"

class IFileSystem;

// Above this many folders the tree shows no counts, and a folder with subfolders can
// only be selected as a whole from its lowest branches.
inline constexpr int kMaxCountedFolders = 5000;

// Selection state of a tree node.
enum class TNodeState : std::uint8_t { nsNone = 0, nsAll = 1, nsPartly = 2 };

enum class TZipColumn : std::uint8_t { zcName = 0, zcDate = 1, zcSize = 2 };

struct TZipNode {
  QString Name;
  int Entry = -1;  // the listing's folder entry, -1 for a node made for a path part
  // Every folder line of the listing that names this folder: an archive whose members
  // of a folder are not stored together lists the folder again after each subfolder.
  QList<int> Lines;
  int Parent = -1;  // -1 for the root
  QList<int> Children;
  int Own = 0;    // file entries of this folder
  int Total = 0;  // file entries of this folder and every folder below it
  TNodeState State = TNodeState::nsAll;
};

class TZipListing final {
 public:
  TFileTransferList List;
  QString Password;  // for the encrypted members; kept from the listing to the restore
  int KeyMode = 0;
  bool EmptyDirs = false;

  // Lists archive (per folder: the archives named like it in its folder and below,
  // newest versions selected). An encrypted first member asks view for the password.
  // False when there is nothing to list or the question was not answered. The archives
  // are read on disk.
  bool LoadArchive(IFileSystem& disk, const QString& archive, bool perDir, IRestoreView& view);
  // LoadArchive in two steps, so that the window can scan on a worker: PrepareArchive
  // empties the listing and asks the password (UI thread; false when the archive is
  // missing or the question was not answered); ScanArchive lists and builds the tree
  // (any one thread; it touches nothing but the listing and the disk). stopped is asked
  // between entries, tick after each archive; when stopped answers true the listing is
  // left empty and the result is false.
  // Names of an archive that the password asked for do not open: ScanArchive then
  // leaves the listing empty, answers false and WrongPassword tells why; AskAgain (UI
  // thread) asks view with "The password entered for ... is invalid! Please try
  // again!" and is true with the new password taken, so that the scan can run again.
  bool PrepareArchive(IFileSystem& disk, const QString& archive, IRestoreView& view);
  bool ScanArchive(IFileSystem& disk, const QString& archive, bool perDir,
                   const std::function<bool()>& stopped, const std::function<void()>& tick = {});
  bool WrongPassword() const { return m_wrongPassword; }
  bool AskAgain(const QString& archive, IRestoreView& view);
  // Makes the tree of List (also for a List filled by hand).
  void BuildDirTree();

  const QList<TZipNode>& Nodes() const { return m_nodes; }
  bool ShowCountsForTests() const { return m_showCounts; }
  // "name (own+total)", "name (own)" for a leaf, the name alone without counts.
  QString NodeText(int node) const;
  // The file entries of the node's folder, in listing order.
  TIndexArray NodeFiles(int node) const;
  // The same, sorted by column (names without case), descending with reverse.
  TIndexArray SortedFiles(int node, TZipColumn column, bool reverse) const;

  // Flips the selection of the file entry and updates the nodes above it.
  void ToggleFileItem(int node, int entry);
  // Selects or deselects everything below the node; false (and only the folder's own
  // flag flips) when the tree has no counts and the node has subfolders.
  bool ToggleDirNode(int node);
  void SelectAll(bool select);
  // "No files selected!", "1 file selected (...)" or "%u files selected (...)".
  QString SelectCountText() const;
  // What the last listing could not take, one line each (empty when it took all).
  const QStringList& Errors() const { return m_errors; }
  // The text above those lines: "Found: " + the files listed + " - " + the errors.
  QString ErrorSummary() const;

 private:
  int NodeOfFolder(int entry, int& previous);
  int ChildNamed(int node, const QString& name);
  void CountTotals(int node);
  void SetSubtree(int node, bool select);
  void UpdateNode(int node);
  void UpdateParentNodes(int node);

  // Asks with prompt; true with the password taken.
  bool AskPassword(const QString& prompt, IRestoreView& view);

  QList<TZipNode> m_nodes;
  bool m_showCounts = true;
  bool m_wrongPassword = false;
  QStringList m_errors;
};
