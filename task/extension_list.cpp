/*
 * Holds what one source folder of a task selects: lists of file types with counters, a sorted list
 * of subfolders, filters and limits. Type lists keep the order of entry and are searched one by
 * one, while subfolder lists stay sorted by path so that lookups can search by halves. An entry is
 * first given its defaults and its filter objects by Init; Assign, Clear, Reset and CopyFilter
 * then work on that prepared entry.
 */
#include "task/extension_list.h"

#include <algorithm>

// Packs four ordinals of two bits each: archive in bits 0 and 1, then read-only, hidden and
// system. Archive 1 and hidden 2 with the others 0 give 1 + (2 << 4) = 33.
int AttributesToInt(const TAttributes& a) {
  return static_cast<int>(a.Archive) | static_cast<int>(a.ReadOnly) << 2 |
         static_cast<int>(a.Hidden) << 4 | static_cast<int>(a.System) << 6;
}

TAttributes AttributesFromInt(int value) {
  auto mode = [value](int shift) {
    // Two bits that match no mode read as amIgnore, so an odd stored number still gives usable
    // attributes.
    return OrdinalToEnum<TAttrMode>((value >> shift) & 3).value_or(TAttrMode::amIgnore);
  };
  // The braces fill the members by position, so the shifts must follow their declared order.
  return TAttributes{mode(0), mode(2), mode(4), mode(6)};
}

qsizetype TTypeList::IndexOf(const QString& name) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].Name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<qsizetype>(i);
  return -1;
}

// A name that differs only in case counts as present: after "txt", adding "TXT" returns the index
// of "txt" and leaves its spelling and counters alone.
qsizetype TTypeList::Add(const QString& name) {
  if (const qsizetype i = IndexOf(name); i >= 0) return i;
  const int position = static_cast<int>(m_items.size());
  m_items.push_back(Item{name, TExtListData{position, 0, 0}});
  return position;
}

void TTypeList::Delete(qsizetype i) {
  m_items.erase(m_items.begin() + i);
  // Index must equal the position in the list, so each item behind the gap is renumbered.
  for (qsizetype k = i; k < size(); ++k)
    m_items[static_cast<size_t>(k)].Data.Index = static_cast<int>(k);
}

void TTypeList::ResetCounters() {
  for (Item& item : m_items) item.Data.Reset();
}

QStringList TTypeList::Names() const {
  QStringList names;
  for (const Item& item : m_items) names << item.Name;
  return names;
}

// Names go through Add, so duplicates collapse and the list can end up shorter than the input; all
// counters start at 0.
void TTypeList::SetNames(const QStringList& names) {
  m_items.clear();
  for (const QString& name : names) Add(name);
}

QStringList TSubDirList::Paths() const {
  QStringList paths;
  for (const Item& item : m_items) paths << item.Path;
  return paths;
}

// The search needs the items in ascending, case-sensitive path order, which Add keeps.
bool TSubDirList::Contains(const QString& path) const {
  return std::binary_search(m_items.begin(), m_items.end(), Item{path},
                            [](const Item& a, const Item& b) { return a.Path < b.Path; });
}

bool TSubDirList::HasBelow(const QString& folder) const {
  // The closing slash limits the match to real subfolders: for "a/b" the search starts at "a/b/",
  // so "a/b/c" counts, but "a/bc" and "a/b" itself do not.
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  auto at = std::lower_bound(m_items.begin(), m_items.end(), prefix,
                             [](const Item& item, const QString& p) { return item.Path < p; });
  return at != m_items.end() && at->Path.startsWith(prefix) && at->Path != prefix;
}

// Inserts at the sorted place. A path already listed keeps its byMask mark, and the result is
// false.
bool TSubDirList::Add(const QString& path, bool byMask) {
  auto at = std::lower_bound(m_items.begin(), m_items.end(), path,
                             [](const Item& item, const QString& p) { return item.Path < p; });
  if (at != m_items.end() && at->Path == path) return false;
  m_items.insert(at, Item{path, byMask});
  return true;
}

bool TSubDirList::Remove(const QString& path) {
  auto at = std::find_if(m_items.begin(), m_items.end(),
                         [&](const Item& item) { return item.Path == path; });
  if (at == m_items.end()) return false;
  m_items.erase(at);
  return true;
}

TExtensionList::TExtensionList(const TTimePeriod& newPeriod, TSubDirMode subDirMode) {
  // Init does not touch these two, so they are set here.
  Selected = true;
  IsAvailable = false;
  Init(newPeriod, subDirMode);
}

TExtensionList::TExtensionList(const TExtensionList& other) {
  // Init must come first: it creates the filter objects that Assign copies into.
  Init(other.TmPeriod, other.SubDirMode);
  Assign(other);
}

void TExtensionList::Init(const TTimePeriod& newPeriod, TSubDirMode subDirMode) {
  SubDirMode = subDirMode;
  Include.Clear();
  Exclude.Clear();
  InclMode = TIncludeMode::buExclude;
  SCount = TCount = ICount = ECount = 0;
  SBytes = IBytes = EBytes = 0;
  SSyncCount = SyncCount = 0;
  VName.clear();
  VPath.clear();
  SPath.clear();
  DoUpdate = false;
  FFilter = std::make_unique<TTextFilter>(subDirMode == TSubDirMode::sdmNormal, true);
  EFilter = std::make_unique<TTextFilter>(false, true);
  TmPeriod = newPeriod;
  // Of the given period only the other fields are kept as defaults; a new entry starts with all
  // files and one day.
  TmPeriod.Mode = TTimeMode::tmAll;
  TmPeriod.Days = 1;
  SizeLimits = TSizeLimits{};
  Attributes = TAttributes{};
  IncludeDirs = false;
  SubDirList.Clear();
  DirMask.clear();
}

void TExtensionList::Assign(const TExtensionList& other) {
  // Clear below would otherwise empty the very lists that are to be copied.
  if (&other == this) return;
  Clear();
  Include = other.Include;
  Exclude = other.Exclude;
  Selected = other.Selected;
  IsAvailable = other.IsAvailable;
  SubDirMode = other.SubDirMode;
  InclMode = other.InclMode;
  SCount = other.SCount;
  TCount = other.TCount;
  ICount = other.ICount;
  ECount = other.ECount;
  SBytes = other.SBytes;
  IBytes = other.IBytes;
  EBytes = other.EBytes;
  SSyncCount = other.SSyncCount;
  SyncCount = other.SyncCount;
  IncludeDirs = other.IncludeDirs;
  DoUpdate = other.DoUpdate;
  VName = other.VName;
  VPath = other.VPath;
  SPath = other.SPath;
  // The filters are copied by content, so each entry keeps its own objects. A field added to the
  // class needs a line in this method, or copies made by the constructor will hold only its
  // default.
  EFilter->Assign(*other.EFilter);
  FFilter->Assign(*other.FFilter);
  TmPeriod = other.TmPeriod;
  SizeLimits = other.SizeLimits;
  Attributes = other.Attributes;
  DirMask = other.DirMask;
  SubDirList = other.SubDirList;
}

// Leaves SCount, SBytes and both sync counts alone, so saved counts can still be restored.
void TExtensionList::Clear() {
  Include.Clear();
  Exclude.Clear();
  ICount = ECount = TCount = 0;
  IBytes = EBytes = 0;
}

// Unlike Clear, this keeps the type names and only zeroes their counters.
void TExtensionList::Reset() {
  Include.ResetCounters();
  Exclude.ResetCounters();
  ICount = ECount = TCount = 0;
  IBytes = EBytes = 0;
}

// Takes over only the list that the other entry's mode uses, and of it only the names. The list of
// the opposite mode stays empty after Clear.
void TExtensionList::CopyFilter(const TExtensionList& other) {
  Clear();
  InclMode = other.InclMode;
  const TTypeList& source =
      other.InclMode == TIncludeMode::buExclude ? other.Exclude : other.Include;
  // InclMode already has the new value here, so source and target are the same kind of list.
  TTypeList& target = InclMode == TIncludeMode::buExclude ? Exclude : Include;
  target.SetNames(source.Names());
  FFilter->SetMode(TFilterMode::fmOff);
}
