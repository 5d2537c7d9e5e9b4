#include "task/source_scan.h"

#include <optional>
#include <utility>
#include <vector>

#include "foundation/count_texts.h"
#include "foundation/file_find.h"
#include "foundation/file_info.h"
#include "foundation/file_links.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "foundation/size_text.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "task/folder_depth.h"
#include "task/huge_page_array.h"

struct TFolderEntries {
  std::vector<TFileInfo> folders;
  std::vector<TFileInfo> files;
};

namespace {

using TListed = TFolderEntries;

const QString kLockFileName = QStringLiteral("Korvane.lock");
// Subfolders whose listings a selection scan begins ahead at a time, and the threads
// that read them.
constexpr std::size_t kFoldersAhead = 8;
constexpr int kListingThreads = 2;

// The entries of a folder, links not followed; a folder that cannot be listed gives
// nothing. A link to a file carries the size and times of that file, as the run's copy
// of it does, so that the size and time rules judge it as the run does.
TListed ListFolder(const QString& folder) {
  TListed listed;
  TSearchRec rec;
  if (FindFirst(JoinPath(folder, QStringLiteral("*")), kFaAnyFile, rec) != 0) return listed;
  do {
    TFileInfo info;
    SearchRecToFileInfo(rec, info);
    if ((info.Attr & kFileAttributeDirectory) != 0) {
      listed.folders.push_back(std::move(info));
    } else {
      if ((info.Attr & kFileAttributeReparsePoint) != 0)
        TakeLinkTargetData(JoinPath(folder, info.Name), info);
      listed.files.push_back(std::move(info));
    }
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return listed;
}

// The extension of a listed name, which holds no "/", as GetExtNoDot finds it: a view
// into the name (null when it has none).
QStringView ListedExt(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QStringView() : QStringView(name).mid(dot + 1);
}

bool IsLinkEntry(const TFileInfo& info) { return (info.Attr & kFileAttributeReparsePoint) != 0; }

// The canonical path of a folder, links resolved (the archive store keys on exactly
// that); empty when it cannot be resolved.
QString RealPath(const QString& path) { return DecodeFileName(ArchiveKey(path, true)); }

QString FolderOf(const QString& base, const QString& relative) {
  return relative.isEmpty() ? base : JoinPath(base, relative);
}

// Whether a folder is selected. Where the entry's folder list names the folders to
// take (listNamesTaken), a folder is selected when it or a folder above it
// (inSelected, which then carries the answer down) is listed; otherwise when it is
// not listed.
bool FolderSelected(const TExtensionList& entry, const QString& folder, bool listNamesTaken,
                    bool& inSelected) {
  if (!listNamesTaken) return !entry.SubDirList.Contains(folder);
  inSelected = inSelected || entry.SubDirList.Contains(folder);
  return inSelected;
}

// Whether the entry's type rules take files of this type: its type filter when it
// has one, else its list of excluded or of included types.
bool TypeIncluded(const TExtensionList& entry, const QString& type) {
  if (entry.EFilter->Mode() != TFilterMode::fmOff) return entry.EFilter->MatchesFilter(type);
  if (entry.InclMode == TIncludeMode::buExclude) return entry.Exclude.IndexOf(type) < 0;
  return entry.Include.IndexOf(type) >= 0;
}

void CountFile(TTypeList& list, const QString& type, bool counted, std::int64_t size) {
  const qsizetype i = list.Add(type);
  if (!counted) return;
  list[i].Data.FileCount += 1;
  list[i].Data.SizeCount += size;
}

// Lists of lines up to this long grow as any list does; longer ones in whole huge pages
// (MakeRoomForLines), as the lines of 10^5 files take megabytes.
constexpr qsizetype kLongListLines = 16 * 1024;

}  // namespace

TSourceScanner::TSourceScanner(TBackupTask& task, ITaskServices& services)
    : m_task(task), m_services(services), m_heute(services.Today()) {}

TSourceScanner::~TSourceScanner() = default;

TFileSelector TSourceScanner::Selector() const {
  return TFileSelector(m_task.CmdTmPeriod, m_task.LastBackupTime, m_heute);
}

bool TSourceScanner::FollowsLink(const QString& path, const QString& parentReal,
                                 QString& target) const {
  if (!m_task.UseJunctions) return false;
  if (!GetLinkTarget(path, target) || IsInDir(parentReal, target)) return false;
  // A link to a folder on the way down (or above it) would walk the same tree again.
  for (const QString& folder : m_way)
    if (IsInDir(target, folder)) return false;
  return true;
}

bool TSourceScanner::ScanDirEntry(TExtensionList& entry, bool showStatus) {
  const TExtensionList saved(entry);
  m_heute = m_services.Today();
  if (showStatus)
    m_services.ShowScanStatus(QStringLiteral("Korvane - ") + Tr("Scanning directories"), QString());
  m_services.ProcessMessages();
  if (entry.EFilter->Mode() != TFilterMode::fmOff)
    entry.Clear();
  else
    entry.Reset();
  bool result = false;
  if (IsDirectory(entry.SPath)) {
    m_way.clear();
    result = ScanSourceDir(entry.SPath, QString(), entry, showStatus, false, QString());
  }
  if (!result) entry.Assign(saved);
  if (showStatus) m_services.CloseScanStatus();
  return result;
}

bool TSourceScanner::ScanSourceDir(const QString& base, const QString& relative,
                                   TExtensionList& entry, bool showStatus, bool inSelected,
                                   const QString& realPath) {
  const QString folder = FolderOf(base, relative);
  if (!IsDirectory(folder)) return true;
  QString real = realPath.isEmpty() ? RealPath(folder) : realPath;
  if (real.isEmpty()) real = folder;
  if (showStatus) m_services.SetScanStatus(AddPathDelimiter(folder));
  m_services.ProcessMessages();

  const bool selected = FolderSelected(entry, folder, entry.IncludeDirs, inSelected);

  const TListed listed = ListFolder(folder);
  bool result = true;
  // Folders past the depth limit are left to the backup, which reports them.
  if (entry.SubDirMode == TSubDirMode::sdmNormal && (selected || entry.IncludeDirs) &&
      FolderDepth(relative) < kMaxFolderDepth) {
    m_way.push_back(real);
    for (const TFileInfo& sub : listed.folders) {
      QString subReal = JoinPath(real, sub.Name);
      if (IsLinkEntry(sub) && !FollowsLink(JoinPath(folder, sub.Name), real, subReal)) continue;
      result = ScanSourceDir(base, relative.isEmpty() ? sub.Name : JoinPath(relative, sub.Name),
                             entry, showStatus, inSelected, subReal);
      m_services.ProcessMessages();
      if (!result) break;
    }
    m_way.pop_back();
  }

  if (selected && result) result = CountFiles(listed.files, entry, showStatus);
  if (showStatus)
    m_services.SetScanInfo(Tr("Found: ") + FormatCountStr(Tr("No files"), Tr("1 file totaling %s"),
                                                          Tr("%u files totaling %s"), true,
                                                          SizeToText(false, entry.IBytes),
                                                          entry.ICount));
  return result;
}

bool TSourceScanner::CountFiles(const std::vector<TFileInfo>& files, TExtensionList& entry,
                                bool showStatus) {
  const TFileSelector selector = Selector();
  for (const TFileInfo& file : files) {
    if (showStatus && m_services.ScanStopped()) return false;
    entry.TCount += 1;
    const bool ok = selector.FileInfoMatches(file, entry);
    const QString type = FileTypeOf(file.Name);
    const bool included = TypeIncluded(entry, type);
    TTypeList& list = included ? entry.Include : entry.Exclude;
    CountFile(list, type, ok, file.Size);
    if (!ok) continue;
    if (included) {
      entry.ICount += 1;
      entry.IBytes += file.Size;
    } else {
      entry.ECount += 1;
      entry.EBytes += file.Size;
    }
  }
  return true;
}

void TSourceScanner::ScanDirEntries(bool all, bool showStatus) {
  for (auto& entry : m_task.Dirs) {
    if (!entry->DoUpdate && !(all && entry->Selected)) continue;
    if (!ScanDirEntry(*entry, showStatus)) return;
    entry->SyncCount = 0;
    entry->DoUpdate = false;
  }
}

void TSourceScanner::BeginAhead(const QString& folder, const std::vector<TFileInfo>& subs,
                                std::size_t next) {
  if (next == 0) {
    // Begun last, read first: the first few go ahead of the listings begun further up
    // the tree, in the walk's order.
    for (std::size_t j = qMin(subs.size(), kFoldersAhead); j-- > 0;)
      if (!IsLinkEntry(subs[j])) Ahead().Begin(JoinPath(folder, subs[j].Name));
    return;
  }
  // Then one more for each one entered, queued behind the one before it, so that the
  // readers never run out of folders while the walk works through the ones they read.
  const std::size_t last = next + kFoldersAhead - 1;
  if (last >= subs.size() || IsLinkEntry(subs[last])) return;
  QString after;
  for (std::size_t j = last; j-- > next && after.isNull();)
    if (!IsLinkEntry(subs[j])) after = JoinPath(folder, subs[j].Name);
  Ahead().Begin(JoinPath(folder, subs[last].Name), after);
}

TListingAhead<TFolderEntries>& TSourceScanner::Ahead() {
  if (!m_ahead)
    m_ahead = std::make_unique<TListingAhead<TFolderEntries>>(ListFolder, kListingThreads);
  return *m_ahead;
}

void TSourceScanner::BeginSelectionListings(const QStringList& folders, qsizetype first) {
  const auto ahead = static_cast<qsizetype>(kFoldersAhead);
  if (first == 0) {
    for (qsizetype j = qMin(folders.size(), ahead); j-- > 0;) Ahead().Begin(folders[j]);
  } else if (first + ahead - 1 < folders.size()) {
    // One more for each folder scanned, behind the one before it (as BeginAhead).
    Ahead().Begin(folders[first + ahead - 1], folders[first + ahead - 2]);
  }
}

void TSourceScanner::ScanSelection(const QString& base, const QString& relative,
                                   const TExtensionList& entry, QList<TSelectionLine>& lines,
                                   std::int64_t& totalSize, int& fileCount, ICopyForecast* forecast,
                                   bool fullPaths, bool excluded, bool inSelected,
                                   const QString& realPath) {
  const QString folder = FolderOf(base, relative);
  if (m_services.ScanStopped() || !IsDirectory(folder)) return;
  QString real = realPath.isEmpty() ? RealPath(folder) : realPath;
  if (real.isEmpty()) real = folder;
  if (relative.isEmpty() && realPath.isEmpty()) m_way.clear();
  m_services.SetScanStatus(AddPathDelimiter(folder));

  const bool selected = FolderSelected(entry, folder, entry.IncludeDirs || excluded, inSelected);
  const QString shown =
      fullPaths
          ? AddPathDelimiter(folder)
          : QStringLiteral("./") + (relative.isEmpty() ? QString() : AddPathDelimiter(relative));
  const TListed listed = Ahead().Take(folder);
  const bool listFiles = selected != excluded;
  MakeRoomForLines(lines, listFiles ? static_cast<qsizetype>(listed.files.size()) + 1 : 1);
  if (!listFiles) {
    lines.append({u'#' + shown, 0});
  } else {
    const qsizetype head = lines.size();
    lines.append({u'*' + shown, 0});
    if (forecast) forecast->EnterFolder(entry, relative);
    const int listedCount = ListFiles(listed.files, entry, lines, totalSize, forecast, excluded);
    lines[head].FileCount += listedCount;
    fileCount += listedCount;
  }
  if ((listFiles || excluded != entry.IncludeDirs) && FolderDepth(relative) < kMaxFolderDepth) {
    m_way.push_back(real);
    const std::vector<TFileInfo>& subs = listed.folders;
    for (std::size_t i = 0; i < subs.size(); ++i) {
      // The next few subfolders are read while this one is worked through; links are
      // left to the walk, which decides whether it follows them.
      BeginAhead(folder, subs, i);
      const TFileInfo& sub = subs[i];
      QString subReal = JoinPath(real, sub.Name);
      if (IsLinkEntry(sub) && !FollowsLink(JoinPath(folder, sub.Name), real, subReal)) continue;
      ScanSelection(base, relative.isEmpty() ? sub.Name : JoinPath(relative, sub.Name), entry,
                    lines, totalSize, fileCount, forecast, fullPaths, excluded, inSelected,
                    subReal);
    }
    m_way.pop_back();
  }
}

void TSourceScanner::MakeRoomForLines(QList<TSelectionLine>& lines, qsizetype more) {
  const qsizetype needed = lines.size() + more;
  if (needed <= kLongListLines) return;
  if (std::as_const(lines).constData() == m_linesRoom && needed <= m_linesRoomEnd) return;
  // Twice as long as the list, or longer when that is short of what is needed.
  const qsizetype room = std::max(needed, 2 * lines.size());
  QList<TSelectionLine> grown(HugePageArray<TSelectionLine>(room));
  for (TSelectionLine& line : lines) grown.append(std::move(line));
  lines.swap(grown);
  m_linesRoom = std::as_const(lines).constData();
  m_linesRoomEnd = room;
}

int TSourceScanner::ListFiles(const std::vector<TFileInfo>& files, const TExtensionList& entry,
                              QList<TSelectionLine>& lines, std::int64_t& totalSize,
                              ICopyForecast* forecast, bool excluded) {
  const TFileSelector selector = Selector();
  int count = 0;
  // The files of a folder share a few types: the type of the last extension met, and
  // whether the entry takes it, serve the next file of exactly that extension (a view
  // into the name of the file it was found for) without a string made and looked up.
  QString type;
  bool typeTaken = false;
  std::optional<QStringView> typeExt;
  for (const TFileInfo& file : files) {
    if (m_services.ScanStopped()) break;
    if (file.Name.compare(kLockFileName, Qt::CaseInsensitive) == 0) continue;
    const QStringView ext = ListedExt(file.Name);
    if (!typeExt || *typeExt != ext) {
      typeTaken = ExtensionMatches(file.Name, entry, type);
      typeExt = ext;
    }
    const bool matches = typeTaken && selector.FileInfoMatches(file, entry);
    const bool take =
        forecast ? matches && forecast->Copies(file, type) != excluded : matches != excluded;
    if (take) {
      const TDateTime time =
          entry.TmPeriod.TmRef == TTimeRef::trCreate ? file.CreationTime : file.DateTime;
      // " name|time|size", written into one buffer for all lines and kept in the pool's
      // blocks: a list holds a line for every file.
      QString& text = m_lineText;
      text.resize(0);
      text += u' ';
      text += file.Name;
      text += u'|';
      m_dateTexts.Append(time, text);
      text += u'|';
      AppendSizeText(false, file.Size, text);
      lines.append({m_lineTexts.Make(text), 0});
      count += 1;
      totalSize += file.Size;
    }
    m_services.ProcessMessages();
  }
  return count;
}

namespace {

// The folder-filter walk of SetDirFilter, which stays below folders a mask matched.
struct TMaskWalk {
  const std::vector<std::unique_ptr<TTextFilter>>& filters;
  const QStringList& masks;
  const TSubfolderLister& lister;
  const std::atomic<bool>* cancel;
  TExtensionList& entry;
  bool add;

  void Apply(const QString& folder) const {
    if (cancel && *cancel) return;
    for (const QString& name : lister(folder)) {
      if (cancel && *cancel) return;
      const QString path = JoinPath(folder, name);
      bool matched = false;
      for (size_t i = 0; i < filters.size() && !matched; ++i)
        matched = filters[i]->MatchesFilter(
            masks[static_cast<qsizetype>(i)].contains(u'/') ? AddPathDelimiter(path) : name);
      if (!matched) {
        Apply(path);
      } else if (add) {
        entry.SubDirList.Add(path, true);
      } else {
        entry.SubDirList.Remove(path);
      }
    }
  }
};

// The subfolders of a folder that are no links.
QStringList RealSubfolders(const QString& folder) {
  QStringList names;
  for (const TFileInfo& sub : ListFolder(folder).folders)
    if (!IsLinkEntry(sub)) names << sub.Name;
  return names;
}

}  // namespace

QStringList SetDirFilter(TExtensionList& entry, bool add, const TSubfolderLister& lister,
                         const std::atomic<bool>* cancel) {
  std::vector<std::unique_ptr<TTextFilter>> filters;
  QStringList illegal;
  QStringList masks;
  for (const QString& mask : entry.DirMask) {
    if (mask.isEmpty()) continue;
    auto filter = std::make_unique<TTextFilter>(false, true);
    filter->SetMode(TFilterMode::fmInclude);
    QString text = mask;
    if (mask.startsWith(QStringLiteral("##"))) {
      text = mask.mid(1);
    } else if (mask.startsWith(u'#')) {
      filter->SetRegular(true);
      text = mask.mid(1);
    }
    try {
      filter->SetFilter(text);
    } catch (const EFilterError&) {
      // An invalid mask would fall back to selecting every folder: it is left out.
      illegal << mask;
      continue;
    }
    filters.push_back(std::move(filter));
    masks << mask;
  }
  const TSubfolderLister list = lister ? lister : TSubfolderLister(RealSubfolders);
  if (!filters.empty()) TMaskWalk{filters, masks, list, cancel, entry, add}.Apply(entry.SPath);
  return illegal;
}
