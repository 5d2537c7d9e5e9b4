#pragma once
// Scans of the source folders of a task: the source scan, which counts per file type
// how many files and bytes a source folder includes and excludes, and the selection
// scan, which lists the files a task would back up (or leave out). Both walk the
// folders by the folder rule of the entry (listed subfolders included or excluded)
// and follow links only when the task allows it and the link leads outside the
// folders already on the way, so that a link pointing back into its tree is not
// walked again. A scanner, its task and its services are used on one thread at a time:
// the editor's UI thread (the event loop runs between entries) or a preview's worker.
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "task/backup_task.h"
#include "task/date_time_writer.h"
#include "task/listing_ahead.h"
#include "task/selection_rules.h"
#include "task/task_services.h"
#include "task/text_pool.h"

// One line of a selection list and the number of file lines that follow a folder
// line ("*" lines); 0 for other lines.
struct TSelectionLine {
  QString Text;
  int FileCount = 0;
  friend bool operator==(const TSelectionLine&, const TSelectionLine&) = default;
};
// A list of 10^5 lines grows by moving its lines' bytes.
Q_DECLARE_TYPEINFO(TSelectionLine, Q_RELOCATABLE_TYPE);

// For the lists of what a backup would copy now: whether the run would copy a file
// that the entry's rules take. Told each folder before its files, so that it can read
// what the destination holds once per folder. Used on the scan's thread.
class ICopyForecast {
 public:
  virtual ~ICopyForecast() = default;
  // relative: the folder below the entry's source folder, empty for the folder itself.
  virtual void EnterFolder(const TExtensionList& entry, const QString& relative) = 0;
  // type: the file's type (FileTypeOf).
  virtual bool Copies(const TFileInfo& file, const QString& type) = 0;
};

// The files and subfolders of one folder, as the scans read them.
struct TFolderEntries;

class TSourceScanner final {
 public:
  TSourceScanner(TBackupTask& task, ITaskServices& services);
  ~TSourceScanner();
  TSourceScanner(const TSourceScanner&) = delete;
  TSourceScanner& operator=(const TSourceScanner&) = delete;

  // Scans the entry's source folder and refreshes its type lists and counts. A scan
  // that fails (the folder is missing) or is stopped by the user leaves the entry as
  // it was and returns false.
  bool ScanDirEntry(TExtensionList& entry, bool showStatus);
  // Scans base + relative folder with its subfolders into the entry's counts; false
  // when the user stopped the scan. realPath names the real folder when it was reached
  // through a link (empty otherwise).
  bool ScanSourceDir(const QString& base, const QString& relative, TExtensionList& entry,
                     bool showStatus, bool inSelected, const QString& realPath);
  // Scans every entry that needs it (DoUpdate), and with all every checked entry;
  // stops at the first entry whose scan fails.
  void ScanDirEntries(bool all, bool showStatus);
  // Lists the files of base + relative folder (and below) that the entry selects, or
  // with excluded those it leaves out, into lines; size and count grow by the listed
  // files. With a forecast only the selected files that it says a backup copies are
  // listed, or with excluded those it says a backup does not copy. Lines name folders by full paths
  // when fullPaths is set, else relative to the entry. The scan reports each folder as its status
  // and ends early when the services say it is stopped.
  void ScanSelection(const QString& base, const QString& relative, const TExtensionList& entry,
                     QList<TSelectionLine>& lines, std::int64_t& totalSize, int& fileCount,
                     ICopyForecast* forecast, bool fullPaths, bool excluded, bool inSelected,
                     const QString& realPath);

  // For a run of ScanSelection calls over folders (the entries' folders, in order),
  // called before the call for folders[first]: begins reading the listings of the
  // next few of them, so that they are read while the scan works on the ones before.
  void BeginSelectionListings(const QStringList& folders, qsizetype first);

  // The date the time rules count days from; set by ScanDirEntry.
  void SetHeute(TDateTime today) { m_heute = today; }

 private:
  // The file loops of the two scans: the files of one folder counted into the
  // entry's type lists and counts (false when the user stopped the scan), and the
  // files taken (or with excluded left out) listed as lines, their size added to
  // totalSize; the number of files listed.
  bool CountFiles(const std::vector<TFileInfo>& files, TExtensionList& entry, bool showStatus);
  int ListFiles(const std::vector<TFileInfo>& files, const TExtensionList& entry,
                QList<TSelectionLine>& lines, std::int64_t& totalSize, ICopyForecast* forecast,
                bool excluded);
  // Room in lines for more lines. A long list is moved into one of twice its length (or
  // of what it needs) whose lines lie in whole huge pages: without that, each small page
  // a list of 10^5 lines fills costs a fault.
  void MakeRoomForLines(QList<TSelectionLine>& lines, qsizetype more);
  // The listings read ahead for the selection scan, made at its first use.
  TListingAhead<TFolderEntries>& Ahead();
  // Keeps the listings of the next few subfolders from next on begun, before the walk
  // enters subs[next].
  void BeginAhead(const QString& folder, const std::vector<TFileInfo>& subs, std::size_t next);
  bool FollowsLink(const QString& path, const QString& parentReal, QString& target) const;
  TFileSelector Selector() const;

  TBackupTask& m_task;
  ITaskServices& m_services;
  TDateTime m_heute;
  // The time texts of the listed files.
  TDateTimeWriter m_dateTexts;
  // The text of the file line being written, and where the texts of the lines are kept.
  QString m_lineText;
  TTextPool m_lineTexts;
  // The list of lines that MakeRoomForLines made last (its first line) and the length it
  // has room for: as long as the list is that one, it needs no room made up to there.
  const TSelectionLine* m_linesRoom = nullptr;
  qsizetype m_linesRoomEnd = 0;
  // Real paths of the folders on the current way down, to refuse links that lead
  // back into it.
  QStringList m_way;
  // The folders' listings read ahead of the selection scan; those begun for folders
  // the scan did not enter (it was stopped) are dropped with the scanner.
  std::unique_ptr<TListingAhead<TFolderEntries>> m_ahead;
};

// Applies the entry's subfolder masks to its folder tree: every subfolder below SPath
// that a mask matches is added to SubDirList, marked as found by a mask (add), or
// removed from it (not add), and the search does not go below it. A mask without "/"
// is tested against the folder's name, one with "/" against its full path with a
// trailing "/"; "#" + text is a regular expression, "##" + text the mask "#" + text.
// Links are not entered. Invalid masks are passed over and returned, so that the
// caller can name them. The subfolders come from lister (the file system's when
// empty), which may block as long as its file system does. Once cancel is set the walk
// ends early with the tags half applied: a caller that cancels works on a copy.
using TSubfolderLister = std::function<QStringList(const QString& folder)>;
QStringList SetDirFilter(TExtensionList& entry, bool add, const TSubfolderLister& lister = {},
                         const std::atomic<bool>* cancel = nullptr);
