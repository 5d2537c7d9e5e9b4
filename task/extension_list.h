#pragma once
// One source folder of a backup task with its selection rules and the counts of its
// last scan.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/settings_types.h"
#include "foundation/text_filter.h"
#include "task/time_period.h"

enum class TAttrMode : std::uint8_t { amIgnore = 0, amInclude = 1, amExclude = 2 };

// sdmNormal: the folder and its subfolders; sdmFiles: single files of the folder,
// named in the file-name filter; sdmPortable: a portable-device folder. The last two
// take only the folder's own files.
enum class TSubDirMode : std::uint8_t { sdmNormal = 0, sdmFiles = 1, sdmPortable = 2 };

struct TSizeLimits {
  TSizeMode Mode = TSizeMode::szAll;
  std::int64_t MinSize = 0;
  std::int64_t MaxSize = std::int64_t{16} << 30;  // 16 GiB

  friend bool operator==(const TSizeLimits&, const TSizeLimits&) = default;
};

struct TAttributes {
  TAttrMode Archive = TAttrMode::amIgnore;
  TAttrMode ReadOnly = TAttrMode::amIgnore;
  TAttrMode Hidden = TAttrMode::amIgnore;
  TAttrMode System = TAttrMode::amIgnore;

  friend bool operator==(const TAttributes&, const TAttributes&) = default;
};

// The stored form of TAttributes: two bits each, archive in bits 0-1, read-only in
// 2-3, hidden in 4-5, system in 6-7. Values out of range read as amIgnore.
int AttributesToInt(const TAttributes& attributes);
TAttributes AttributesFromInt(int value);

// Counters of one file type.
struct TExtListData {
  int Index = 0;  // position of the type in its list when it was added
  int FileCount = 0;
  std::int64_t SizeCount = 0;

  void Reset() {
    FileCount = 0;
    SizeCount = 0;
  }
  friend bool operator==(const TExtListData&, const TExtListData&) = default;
};

// An unsorted list of file types (extensions without dot in upper case, "<ohne>" for
// files without extension), each with its counters. Names are unique, compared
// without regard to case.
class TTypeList final {
 public:
  struct Item {
    QString Name;
    TExtListData Data;
    friend bool operator==(const Item&, const Item&) = default;
  };

  qsizetype size() const { return static_cast<qsizetype>(m_items.size()); }
  bool isEmpty() const { return m_items.empty(); }
  const Item& at(qsizetype i) const { return m_items[static_cast<size_t>(i)]; }
  Item& operator[](qsizetype i) { return m_items[static_cast<size_t>(i)]; }
  // Position of the type, or -1.
  qsizetype IndexOf(const QString& name) const;
  // Appends the type with zeroed counters whose Index is its position; a type that
  // is already listed is not added again. Returns the type's position.
  qsizetype Add(const QString& name);
  // Deletes the type at position i; every following type's Index becomes its new
  // position.
  void Delete(qsizetype i);
  void Clear() { m_items.clear(); }
  // Sets every counter to zero; the names stay.
  void ResetCounters();
  QStringList Names() const;
  // Replaces the list by the names, each with zeroed counters.
  void SetNames(const QStringList& names);

  friend bool operator==(const TTypeList&, const TTypeList&) = default;

 private:
  std::vector<Item> m_items;
};

// Full paths of subfolders, sorted, without duplicates. Paths are file identities
// and compare exactly. Each path remembers whether a subfolder mask added it: such
// paths are found again by the masks and are not stored with the task.
class TSubDirList final {
 public:
  struct Item {
    QString Path;
    bool ByMask = false;
    friend bool operator==(const Item&, const Item&) = default;
  };

  qsizetype size() const { return static_cast<qsizetype>(m_items.size()); }
  bool isEmpty() const { return m_items.empty(); }
  const Item& at(qsizetype i) const { return m_items[static_cast<size_t>(i)]; }
  QStringList Paths() const;
  bool Contains(const QString& path) const;
  // Whether a listed path lies below the folder path (not the folder itself).
  bool HasBelow(const QString& folder) const;
  // Adds the path at its sorted place; false (and no change) when already listed.
  bool Add(const QString& path, bool byMask = false);
  bool Remove(const QString& path);
  void Clear() { m_items.clear(); }

  friend bool operator==(const TSubDirList&, const TSubDirList&) = default;

 private:
  std::vector<Item> m_items;
};

// Type text of files without extension.
inline constexpr char16_t kNoExtType[] = u"<ohne>";

class TExtensionList final {
 public:
  // A new entry: Selected, not available, with the defaults of Init.
  TExtensionList(const TTimePeriod& newPeriod, TSubDirMode subDirMode);
  // A deep copy of another entry.
  explicit TExtensionList(const TExtensionList& other);
  TExtensionList& operator=(const TExtensionList&) = delete;

  // The defaults of an entry: exclude mode, no counts, empty paths, filters off,
  // the time filter from newPeriod in mode tmAll, sizes up to 16 GiB, attributes ignored.
  void Init(const TTimePeriod& newPeriod, TSubDirMode subDirMode);
  // Deep copy of another entry (every field but the file-filter flag of FFilter).
  void Assign(const TExtensionList& other);
  // Empties both type lists and zeroes the counts of the scan; the saved counts and
  // the synchronisation counts stay.
  void Clear();
  // Keeps the type names and zeroes every counter and the counts of the scan.
  void Reset();
  // Clear, then take the other entry's include mode and the names of its active
  // type list with zeroed counters; the file-name filter is switched off.
  void CopyFilter(const TExtensionList& other);
  // True when the counts of the last scan are unknown.
  bool CountsUnknown() const { return ICount < 0 || IBytes < 0; }

  TTypeList Include;
  TTypeList Exclude;
  TIncludeMode InclMode = TIncludeMode::buExclude;
  TSubDirMode SubDirMode = TSubDirMode::sdmNormal;
  int SCount = 0;
  int TCount = 0;
  int ICount = 0;
  int ECount = 0;
  std::int64_t SBytes = 0;
  std::int64_t IBytes = 0;
  std::int64_t EBytes = 0;
  std::uint32_t SSyncCount = 0;
  std::uint32_t SyncCount = 0;
  bool IsAvailable = false;
  bool Selected = true;
  bool IncludeDirs = false;
  bool DoUpdate = false;
  QString VName;                         // volume name of the source drive; empty when not used
  QString VPath;                         // source folder as stored (may hold placeholders)
  QString SPath;                         // source folder with placeholders expanded
  std::unique_ptr<TTextFilter> EFilter;  // file-type filter, never a file filter
  std::unique_ptr<TTextFilter> FFilter;  // file-name filter; a file filter in sdmNormal
  TTimePeriod TmPeriod;
  TSizeLimits SizeLimits;
  TAttributes Attributes;
  QStringList DirMask;
  TSubDirList SubDirList;
};

// The data of one node of the editor's subfolder tree.
struct TNodeData {
  QString Directory;
  QString LinkName;  // the target of a link, else the folder itself
  bool Locked = false;
};
