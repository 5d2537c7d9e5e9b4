/*
 * Scans zip archives into List and builds a folder tree over it whose nodes refer to List entries
 * by index. PrepareArchive must run before ScanArchive, and after a wrong password AskAgain comes
 * before the next scan; LoadArchive runs this sequence in one call. Selection lives twice, as
 * flags in List and as a state in each node, so the toggling methods change the flags and then
 * bring the node states into line. If List changes its entries or their order, BuildDirTree must
 * run again.
 */
#include "restore-program/zip_listing.h"

#include <algorithm>
#include <atomic>

#include "engine/backup_file_info.h"
#include "foundation/count_texts.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "runkit/task_log.h"
#include "tools/zip_scan.h"

namespace {

// Both kinds start a folder's run of files, so NodeFiles stops at either.
bool IsFolderLine(TFileType type) { return type == TFileType::ftDir || type == TFileType::ftEmpty; }

// The folder path of a folder line ("./a/b" gives "a/b").
QString FolderPath(const QString& text) {
  // A bare "./" becomes empty, which NodeOfFolder maps to the root node.
  QString path = text.startsWith(QStringLiteral("./")) ? text.mid(2) : text;
  while (path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

bool TZipListing::LoadArchive(IFileSystem& disk, const QString& archive, bool perDir,
                              IRestoreView& view) {
  if (!PrepareArchive(disk, archive, view)) return false;
  // Only a wrong password repeats the scan; another failure, or a declined question, ends the loop
  // with false.
  while (!ScanArchive(disk, archive, perDir, {}, [&view] { view.ProcessMessages(); }))
    if (!WrongPassword() || !AskAgain(archive, view)) return false;
  return true;
}

bool TZipListing::AskPassword(const QString& prompt, IRestoreView& view) {
  QString password;
  const TPasswordAnswer answer = view.QueryPassword(prompt, false, password);
  Password = password;
  // QString shares its data on assignment, and fill detaches first, so the zeros go into this
  // local string and not into Password.
  password.fill(u'\0');
  if (answer == TPasswordAnswer::paOk) return true;
  // Without an accepted answer no password may remain for a later scan or restore.
  Password.fill(u'\0');
  Password.clear();
  return false;
}

bool TZipListing::AskAgain(const QString& archive, IRestoreView& view) {
  // The old verdict is dropped before asking; the next scan sets it anew.
  m_wrongPassword = false;
  return AskPassword(SafeFormat(Tr("The password entered for\n%s\nis invalid! Please try again!"),
                                archive.section(u'/', -1)),
                     view);
}

// Empties the results of the previous archive before the first check, so a missing archive or a
// declined question leaves an empty listing, not the old one.
bool TZipListing::PrepareArchive(IFileSystem& disk, const QString& archive, IRestoreView& view) {
  Password.fill(u'\0');
  Password.clear();
  KeyMode = 0;
  List.Clear();
  m_errors.clear();
  m_nodes.clear();
  const QString folder = GetParentDir(archive);
  const QString name = archive.section(u'/', -1);
  if (!ExtFileExists(disk, archive, true)) {
    view.ShowError(SafeFormat(Tr("No matching zip archive found in\n%s"), folder));
    return false;
  }
  m_wrongPassword = false;
  if (IsZipEncrypted(disk, archive, KeyMode))
    return AskPassword(SafeFormat(Tr("The zip archive \"%s\" \nhas encrypted filenames "
                                     "and\nrequires a password to read the directory!"),
                                  name),
                       view);
  return true;
}

bool TZipListing::ScanArchive(IFileSystem& disk, const QString& archive, bool perDir,
                              const std::function<bool()>& stopped,
                              const std::function<void()>& tick) {
  const QString folder = GetParentDir(archive);
  const QString name = archive.section(u'/', -1);
  TRestoreTask task;
  task.Overwrite = kOverwriteAll;  // the overwrite rule is the restore's, not the listing's
  TScanCounters counters;
  TQuietTaskLogHost host(QString(), true);
  TTaskLog log(ProgramState(), host);
  log.ErrorLineSink = [this](const QString& line) { m_errors.append(line.trimmed()); };
  const TAgeSelection allAges;  // the scan keeps a reference to it
  // Sealed names are read with the password asked before the scan. When they do not
  // open with it the scan would ask again: that question goes back to the window, and
  // the scan ends here.
  std::atomic<bool> wrong{false};
  bool offered = false;
  TZipScan scan(
      disk, task, allAges, List, counters, log,
      [&] { return wrong.load() || (stopped && stopped()); }, tick);
  scan.SetPasswordAsk([&](const QString&, QString& password) {
    // The first question of the scan is answered with the stored Password. A second one means it
    // did not fit: wrong is set, the answer is paStop, and the stop callback above now returns
    // true as well.
    if (offered) {
      wrong = true;
      return TPwdAnswer::paStop;
    }
    offered = true;
    password = Password;
    return TPwdAnswer::paGo;
  });
  if (perDir) {
    scan.ScanZipFolders(folder, name, QString());
    // Needed only here, where several archives can contribute versions of the same file to one
    // list.
    SelectNewestVersions(List);
  } else {
    scan.ScanZipArchive(folder, name, QString());
  }
  m_wrongPassword = wrong;
  if (wrong || (stopped && stopped())) {
    // A partial listing is never handed out. After a wrong password the errors go too, since the
    // repeated scan would collect them again; after a stop they are kept.
    List.Clear();
    if (wrong) m_errors.clear();
    return false;
  }
  // Must be set before the tree is built, because BuildDirTree gives ftEmpty lines a node only
  // when it is on.
  EmptyDirs = true;
  BuildDirTree();
  return true;
}

// Walks List once: a folder line makes its node current, and the file entries after it are counted
// there. Node 0 is the root and always exists, even for an empty list.
void TZipListing::BuildDirTree() {
  m_nodes.clear();
  int folders = 0;
  for (int i = 0; i < List.Count(); ++i) folders += IsFolderLine(List.GetFileType(i)) ? 1 : 0;
  // Folder lines are counted, not distinct folders, so a folder listed twice counts twice. At 5000
  // lines counts are still shown, at 5001 they are not.
  m_showCounts = folders <= kMaxCountedFolders;
  m_nodes.append(TZipNode{});
  // Files that come before any folder line belong to no node and are not counted.
  int current = -1;
  int previous = 0;
  for (int i = 0; i < List.Count(); ++i) {
    const TFileType type = List.GetFileType(i);
    if (type == TFileType::ftRoot) {
      m_nodes[0].Name = List.Text(i);
      // "/bk/" becomes "/bk", but a lone "/" keeps its slash.
      if (m_nodes[0].Name.size() > 1 && m_nodes[0].Name.endsWith(u'/')) m_nodes[0].Name.chop(1);
    } else if (type == TFileType::ftDir || (type == TFileType::ftEmpty && EmptyDirs)) {
      current = NodeOfFolder(i, previous);
    } else if (IsFileEntry(type) && current >= 0) {
      ++m_nodes[current].Own;
    }
  }
  CountTotals(0);
}

// Finds or creates the child. Case is ignored, so "Docs" and "docs" share one node that keeps the
// spelling met first.
int TZipListing::ChildNamed(int node, const QString& name) {
  for (int child : m_nodes[node].Children)
    if (m_nodes[child].Name.compare(name, Qt::CaseInsensitive) == 0) return child;
  TZipNode n;
  n.Name = name;
  n.Parent = node;
  // Appending may move the nodes in memory, so references to them do not survive this call;
  // indexes do.
  m_nodes.append(n);
  const int index = static_cast<int>(m_nodes.size()) - 1;
  m_nodes[node].Children.append(index);
  return index;
}

// Walks the path from the root and creates what is missing: for "./a/b" it makes a, then b. Node a
// keeps Entry -1 until a line of its own arrives.
int TZipListing::NodeOfFolder(int entry, int& previous) {
  int node = 0;
  const QString path = FolderPath(List.Text(entry));
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) node = ChildNamed(node, part);
  // An archive line that a per-folder scan marked empty shares its folder's node.
  if (m_nodes[node].Entry < 0 || List.GetFileType(entry) == TFileType::ftDir)
    m_nodes[node].Entry = entry;
  // Repeated lines of one folder gather here, and NodeFiles needs each of them to find all the
  // files.
  m_nodes[node].Lines.append(entry);
  previous = node;
  return node;
}

// Works from the leaves up: a folder with 2 files and one subfolder of 1 file gets Total 3. It
// needs the final Own counts, so it runs after the walk over List.
void TZipListing::CountTotals(int node) {
  TZipNode& n = m_nodes[node];
  n.Total = n.Own;
  for (int child : m_nodes[node].Children) {
    CountTotals(child);
    m_nodes[node].Total += m_nodes[child].Total;
  }
}

QString TZipListing::NodeText(int node) const {
  const TZipNode& n = m_nodes[node];
  if (!m_showCounts) return n.Name;
  if (n.Children.isEmpty()) return SafeFormat(QStringLiteral("%s (%d)"), n.Name, n.Own);
  // The second number already includes the first: 2 own files and 1 below show as "(2+3)".
  return SafeFormat(QStringLiteral("%s (%d+%d)"), n.Name, n.Own, n.Total);
}

TIndexArray TZipListing::NodeFiles(int node) const {
  TIndexArray files;
  for (const int line : m_nodes[node].Lines)
    for (int i = line + 1; i < List.Count() && !IsFolderLine(List.GetFileType(i)); ++i)
      if (IsFileEntry(List.GetFileType(i))) files.push_back(i);
  return files;
}

TIndexArray TZipListing::SortedFiles(int node, TZipColumn column, bool reverse) const {
  TIndexArray files = NodeFiles(node);
  const auto less = [this, column](int a, int b) {
    const TEntryFacts& x = List.Facts(a);
    const TEntryFacts& y = List.Facts(b);
    if (column == TZipColumn::zcDate) return x.FTimeStamp < y.FTimeStamp;
    if (column == TZipColumn::zcSize) return x.USize < y.USize;
    return List.TextView(a).compare(List.TextView(b), Qt::CaseInsensitive) < 0;
  };
  // Stable, so entries that compare equal keep their listing order; with reverse that order is
  // turned round too.
  std::stable_sort(files.begin(), files.end(), less);
  if (reverse) std::reverse(files.begin(), files.end());
  return files;
}

// Derives the state from the node's own files and the states of its direct children, so the
// children must be up to date first. A node with no files and no children counts as nsAll. While
// EmptyDirs is on, a node with nothing selected becomes nsPartly, not nsNone, which keeps its
// folder lines selected.
void TZipListing::UpdateNode(int node) {
  TZipNode& n = m_nodes[node];
  const TIndexArray files = NodeFiles(node);
  const auto selected =
      std::count_if(files.begin(), files.end(), [this](int i) { return List.GetSelected(i); });
  bool allChildren = true, anyChild = false;
  for (int child : n.Children) {
    allChildren = allChildren && m_nodes[child].State == TNodeState::nsAll;
    anyChild = anyChild || m_nodes[child].State != TNodeState::nsNone;
  }
  if (selected == qsizetype(files.size()) && allChildren)
    n.State = TNodeState::nsAll;
  else if (selected == 0 && !anyChild && !EmptyDirs)
    n.State = TNodeState::nsNone;
  else
    n.State = TNodeState::nsPartly;
  for (const int line : n.Lines) List.SetSelected(line, n.State != TNodeState::nsNone);
}

void TZipListing::UpdateParentNodes(int node) {
  // Goes from the nearest parent to the root, whose Parent of -1 ends the loop; each step reads
  // the state set by the one before.
  for (int p = m_nodes[node].Parent; p >= 0; p = m_nodes[p].Parent) UpdateNode(p);
}

void TZipListing::ToggleFileItem(int node, int entry) {
  List.SetSelected(entry, !List.GetSelected(entry));
  UpdateNode(node);
  UpdateParentNodes(node);
}

// Sets flags and states directly, without UpdateNode, so deselecting gives nsNone even while
// EmptyDirs is on. The nodes above are left to the caller.
void TZipListing::SetSubtree(int node, bool select) {
  for (int i : NodeFiles(node)) List.SetSelected(i, select);
  TZipNode& n = m_nodes[node];
  for (const int line : n.Lines) List.SetSelected(line, select);
  n.State = select ? TNodeState::nsAll : TNodeState::nsNone;
  for (int child : m_nodes[node].Children) SetSubtree(child, select);
}

bool TZipListing::ToggleDirNode(int node) {
  TZipNode& n = m_nodes[node];
  if (!m_showCounts && !n.Children.isEmpty()) {
    // All lines of the folder take the opposite of the flag on Entry, so that they stay equal. The
    // node's State and the files are not touched.
    const bool flipped = n.Entry >= 0 && !List.GetSelected(n.Entry);
    for (const int line : n.Lines) List.SetSelected(line, flipped);
    return false;
  }
  // A partly selected folder becomes fully selected first; only a full one is cleared.
  SetSubtree(node, n.State != TNodeState::nsAll);
  UpdateParentNodes(node);
  return true;
}

// Every node gets the same state at once, so no update from the leaves up is needed.
void TZipListing::SelectAll(bool select) {
  for (int i = 0; i < List.Count(); ++i)
    if (IsFileEntry(List.GetFileType(i)) || IsFolderLine(List.GetFileType(i)))
      List.SetSelected(i, select);
  for (TZipNode& n : m_nodes) n.State = select ? TNodeState::nsAll : TNodeState::nsNone;
}

QString TZipListing::SelectCountText() const {
  int count = 0;
  qint64 size = 0;
  for (int i = 0; i < List.Count(); ++i) {
    if (!IsFileEntry(List.GetFileType(i)) || !List.GetSelected(i)) continue;
    ++count;
    // Summed in 64 bits, since the total of many files can pass the range of an int.
    size += List.GetFileTransferInfo(i).USize;
  }
  if (count == 0) return Tr("No files selected!");
  const QString text = count == 1 ? Tr("1 file selected")
                                  : SafeFormat(QStringLiteral("%u "), count) + Tr("files selected");
  return text + QStringLiteral(" (") + SizeToText(true, size) + u')';
}

QString TZipListing::ErrorSummary() const {
  int files = 0;
  // Counts every listed file, whether it is selected or not.
  for (int i = 0; i < List.Count(); ++i) files += IsFileEntry(List.GetFileType(i)) ? 1 : 0;
  return Tr("Found: ") + FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, files) +
         QStringLiteral(" - ") +
         FormatCount(Tr("No errors"), Tr("1 error"), Tr("%u errors"), true, m_errors.size());
}
