#pragma once
// The decisions of the folder selection dialog (ui/widgets/shell_dir_dialog.h) as pure
// functions: where the tree starts for a folder, where "One folder up" goes, which
// paths the network root shows, the folder handed back, the free-space text, the
// widths and texts of the file list's columns and the target of a shortcut folder.
// Any thread.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The roots of the folder tree: the desktop folder, the documents folder, the whole
// file system ("/") and the mounts of network file systems (shown under "/").
enum class TDirRoot { drDesktop, drDocuments, drComputer, drNetwork };

// Where the tree goes: its root and the folder to select (empty: none).
struct TDirTarget {
  TDirRoot root = TDirRoot::drComputer;
  QString select;
  bool operator==(const TDirTarget&) const = default;
};

// What the decisions need to know of the file system.
struct TDirFacts {
  std::function<bool(const QString&)> isFolder;   // an existing folder (links followed)
  std::function<bool(const QString&)> onNetwork;  // lies on a network mount
  QString documents;                              // the documents folder; may be empty
  QString current;                                // the process's current folder
};

// The start for dir (or defaultDir when dir is empty): nothing at all gives the desktop
// with nothing selected; a folder that does not exist gives the documents folder (else
// the current folder) under the whole file system; a folder on a network mount gives
// the network root; any other folder the whole file system.
TDirTarget StartOfDir(const QString& dir, const QString& defaultDir, const TDirFacts& facts);

// "One folder up" from current in the tree whose root folder is rootPath: at the root
// itself (or with nothing selected) the tree changes to the whole file system, keeping
// the folder; under the documents root it leaves that tree for the parent folder;
// under any other root it goes to the parent unless that is the root itself.
TDirTarget UpFrom(TDirRoot root, const QString& rootPath, const QString& current);

// True when path belongs to the network tree: it leads to one of the network mount
// points or lies below one of them.
bool OnNetworkTree(const QString& path, const QStringList& networkMounts);

// The folder handed back on OK: text with a trailing "/"; empty stays empty.
QString ChosenDir(const QString& text);

// "<free> free of <total>" in binary units; empty when the volume could not be asked.
QString FreeSpaceText(std::optional<std::uint64_t> freeBytes, std::uint64_t totalBytes);

// Widths of the file list's four columns (name, size, type, date) for a list
// listWidth pixels wide and characters charWidth pixels wide on average: the other
// three get 12, 15 and 17 characters and the name the rest, at least 16.
std::array<int, 4> FileColumnWidths(int listWidth, int charWidth);

// The file list's type text of a file: its extension in capitals and " file"
// ("ZIP file"), or "File" for a name without one. A leading dot marks a hidden
// file, not an extension, and a trailing dot gives none.
QString FileTypeText(const QString& fileName);

// The name of the link entry that makes a folder a shortcut folder: selecting such a
// folder chooses the folder its link entry points to.
inline constexpr const char* kFolderLinkName = "target.desktop";

// The local folder a link entry points to: a desktop entry (its "[Desktop Entry]"
// group) of type Link whose URL is a "file:" URL or an absolute path. Empty for any
// other text.
QString FolderLinkTarget(const QByteArray& desktopEntry);
