/*
 * Keeps each line as scalar facts plus references into a text store. The adding calls all end in
 * Append and Store, and GetFileTransferInfo turns the references back into strings. Path searches
 * pass through IndexOf, which fills a table of line numbers on first use; Append extends a table
 * that is in use. Code that moves lines or changes a path has to drop the matching flag, or a
 * search would answer with outdated line numbers.
 */
#include "tools/file_transfer_list.h"

#include <QDateTime>
#include <algorithm>

bool IsFileEntry(TFileType type) { return type == TFileType::ftFile || type == TFileType::ftLink; }

bool IsDirEntry(TFileType type, bool withEmpty) {
  return type == TFileType::ftDir || (withEmpty && type == TFileType::ftEmpty);
}

namespace {

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text: "a" stays "a", "/d/x/a"
// gives "a" and "/d/" gives an empty name.
QString NamePart(const QString& dest) { return dest.mid(dest.lastIndexOf(u'/') + 1); }

}  // namespace

// The braces fill TEntryFacts in the order of its declaration. Neighbouring fields share types, so
// a field moved there without moving its value here would still compile and swap the two.
TFileTransferInfo::TFileTransferInfo(TFileType type, const QString& source, const QString& dest,
                                     qint64 timeStamp, std::int32_t attr, std::int32_t index,
                                     qint64 uSize, qint64 fSize, bool comp, bool zip, bool enc,
                                     bool sel)
    : TEntryFacts{type == TFileType::ftZipFile ? TFileType::ftFile : type,
                  sel,
                  comp,
                  zip,
                  enc,
                  type == TFileType::ftZipFile,
                  index,
                  attr,
                  timeStamp,
                  uSize,
                  fSize},
      FName(NamePart(dest)),
      FSource(source),
      FDest(dest) {}

TFileTransferList::TFileTransferList() { m_noItem.FTimeStamp = QDateTime::currentSecsSinceEpoch(); }

QString TFileTransferList::Text(int index) const { return TextView(index).toString(); }

QStringView TFileTransferList::TextView(int index) const {
  return Valid(index) ? m_store.Text(m_lines[size_t(index)].text) : QStringView();
}

void TFileTransferList::Clear() {
  m_lines.clear();
  // clear() alone keeps the capacity, which after a large scan would stay allocated.
  m_lines.shrink_to_fit();
  m_store.Clear();
  m_destIndex.Clear();
  m_sourceIndex.Clear();
  m_destIndexed = false;
  m_sourceIndexed = false;
}

void TFileTransferList::Store(TLine& line, const QString& text, const TFileTransferInfo& info) {
  // The assignment copies only the TEntryFacts part of info; its strings go into the store below.
  line.facts = info;
  // The full constructor has already resolved ftZipFile, but FType is a public field and may have
  // been set to it afterwards.
  if (line.facts.FType == TFileType::ftZipFile) {
    line.facts.FType = TFileType::ftFile;
    line.facts.FromZip = true;
  }
  // A file's name, the last part of its source and that of its destination are mostly
  // one text: each is stored once.
  line.source = m_store.AddPath(info.FSource);
  line.dest = m_store.AddPath(info.FDest, line.source.Leaf);
  line.text = m_store.AddText(text, line.dest.Leaf);
}

int TFileTransferList::Append(const QString& text, const TFileTransferInfo& info) {
  m_lines.emplace_back();
  Store(m_lines.back(), text, info);
  const int index = Count() - 1;
  // Note reads the path back through the line number, so the line must already be filled. An index
  // not in use is left alone, as the next search builds it from all lines.
  if (m_destIndexed) Note(&TLine::dest, m_destIndex, index);
  if (m_sourceIndexed) Note(&TLine::source, m_sourceIndex, index);
  return index;
}

int TFileTransferList::AddItem(const QString& name, TFileType type, const QString& source,
                               const QString& dest, qint64 timeStamp, std::int32_t attr,
                               std::int32_t index, qint64 uSize, qint64 fSize, bool comp, bool zip,
                               bool enc, bool sel) {
  return Append(name, TFileTransferInfo(type, source, dest, timeStamp, attr, index, uSize, fSize,
                                        comp, zip, enc, sel));
}

int TFileTransferList::AddItem(const QString& name, TFileType type, const QString& source,
                               const QString& dest, qint64 timeStamp, std::int32_t attr) {
  return AddItem(name, type, source, dest, timeStamp, attr, 0, 0, 0, false, false, false, false);
}

// The two six-argument forms differ in the fourth argument: a string is a destination, a number is
// the time stamp. Here the size also comes before the attributes.
int TFileTransferList::AddItem(const QString& name, TFileType type, const QString& source,
                               qint64 timeStamp, qint64 fSize, std::int32_t attr) {
  return AddItem(name, type, source, QString(), timeStamp, attr, 0, 0, fSize, false, false, false,
                 false);
}

int TFileTransferList::AddError(const QString& msg) {
  return AddItem(msg, TFileType::ftError, QString(), QString(), 0, 0);
}

int TFileTransferList::AddAndSelectItem(const QString& name, TFileType type, const QString& source,
                                        const QString& dest, qint64 timeStamp, std::int32_t attr,
                                        bool comp) {
  return AddItem(name, type, source, dest, timeStamp, attr, 0, 0, 0, comp, false, false, true);
}

void TFileTransferList::PathsChanged() {
  m_destIndexed = false;
  m_sourceIndexed = false;
}

void TFileTransferList::UpdateItem(int index, const QString& source, qint64 timeStamp,
                                   std::int32_t attr, std::int32_t dirIndex, qint64 uSize,
                                   qint64 fSize, bool comp, bool zip, bool enc) {
  if (!Valid(index)) return;
  TLine& line = m_lines[size_t(index)];
  TEntryFacts& e = line.facts;
  // An equal time counts as not newer, so of two copies with the same time the one entered first
  // stays.
  if (timeStamp <= e.FTimeStamp) return;
  // The destination is untouched here, so its index stays in use. The source index is dropped only
  // when the path really differs.
  if (!m_store.Equals(line.source, source)) {
    line.source = m_store.AddPath(source, line.source.Leaf);
    m_sourceIndexed = false;
  }
  e.FTimeStamp = timeStamp;
  e.FAttr = attr;
  e.DirIndex = dirIndex;
  e.USize = uSize;
  e.FSize = fSize;
  e.Compressed = comp;
  e.ZipCompressed = zip;
  e.Encrypted = enc;
}

// Both paths stay with the line, so path searches still find it and no index has to be dropped.
void TFileTransferList::SetError(int index, const QString& msg) {
  if (!Valid(index)) return;
  m_lines[size_t(index)].text = m_store.AddText(msg);
  m_lines[size_t(index)].facts.FType = TFileType::ftError;
}

void TFileTransferList::UpdateIndex(int index, std::int32_t dirIndex) {
  if (Valid(index)) m_lines[size_t(index)].facts.DirIndex = dirIndex;
}

void TFileTransferList::MarkFromZip(int index) {
  if (Valid(index)) m_lines[size_t(index)].facts.FromZip = true;
}

void TFileTransferList::ReplaceEntry(int index, const TFileTransferInfo& info) {
  if (!Valid(index)) return;
  TLine& line = m_lines[size_t(index)];
  // This has to be a copy and not a TextView, because Store adds to the buffer into which the view
  // would point.
  const QString text = Text(index);
  Store(line, text, info);
  PathsChanged();
}

// Enters a line number under the hash of its path; the callback settles whether another line with
// that hash has the same path. Callers note lines in rising order, which goes with keeping the
// lowest index.
void TFileTransferList::Note(TPathRef TLine::*path, TPathIndex& index, int line) const {
  const TPathRef ref = m_lines[size_t(line)].*path;
  // Each folder is stored once: two paths are equal when folder and leaf are.
  index.Insert(line, m_store.Hash(ref), [this, path, ref](int other) {
    const TPathRef o = m_lines[size_t(other)].*path;
    return o.Folder == ref.Folder && m_store.Text(o.Leaf) == m_store.Text(ref.Leaf);
  });
}

// Although const, this writes the mutable index and its flag, so even two plain searches must not
// run at the same time.
int TFileTransferList::IndexOf(TPathRef TLine::*path, TPathIndex& index, bool& indexed,
                               const QString& fileName) const {
  if (!indexed) {
    // Dropping the flag leaves the old line numbers in the table, so they must go before the
    // refill.
    index.Clear();
    for (int i = 0; i < Count(); ++i) Note(path, index, i);
    indexed = true;
  }
  // The hash of a plain string must equal the hash Note takes of the same stored path, or existing
  // entries would be missed.
  return index.Find(TPathStore::Hash(fileName), [this, path, &fileName](int line) {
    return m_store.Equals(m_lines[size_t(line)].*path, fileName);
  });
}

int TFileTransferList::IndexOfDestFile(const QString& fileName) const {
  return IndexOf(&TLine::dest, m_destIndex, m_destIndexed, fileName);
}

int TFileTransferList::IndexOfSourceFile(const QString& fileName, int maxCount) const {
  const int index = IndexOf(&TLine::source, m_sourceIndex, m_sourceIndexed, fileName);
  // The index found is the lowest of the whole list, so when it lies beyond maxCount no earlier
  // match exists. A match at 2 gives -1 for maxCount 2, but 2 for maxCount 3 or -1.
  return maxCount < 0 || index < maxCount ? index : -1;
}

void TFileTransferList::SortByDate() {
  // The stable sort keeps lines of equal time in their previous order. The references move with
  // their lines, so the store needs no change.
  std::stable_sort(m_lines.begin(), m_lines.end(), [](const TLine& a, const TLine& b) {
    return a.facts.FTimeStamp < b.facts.FTimeStamp;
  });
  PathsChanged();
}

void TFileTransferList::SortBySize() {
  std::stable_sort(m_lines.begin(), m_lines.end(),
                   [](const TLine& a, const TLine& b) { return a.facts.FSize > b.facts.FSize; });
  PathsChanged();
}

void TFileTransferList::RemoveEntry(int index) {
  if (!Valid(index)) return;
  // Each later line moves down by one, so indexes a caller holds beyond this one no longer fit.
  m_lines.erase(m_lines.begin() + index);
  PathsChanged();
}

TFileTransferInfo TFileTransferList::GetFileTransferInfo(int index) const {
  if (!Valid(index)) return m_noItem;
  const TLine& line = m_lines[size_t(index)];
  TFileTransferInfo info;
  // Copies the scalar part in one step; the strings are rebuilt from the store. FName is no field
  // of the line but the leaf of the destination.
  static_cast<TEntryFacts&>(info) = line.facts;
  info.FSource = m_store.Path(line.source);
  info.FDest = m_store.Path(line.dest);
  info.FName = m_store.Text(line.dest.Leaf).toString();
  return info;
}

// The reference may point into m_lines, so it must not be kept across an append, sort, removal or
// Clear.
const TEntryFacts& TFileTransferList::Facts(int index) const {
  return Valid(index) ? m_lines[size_t(index)].facts : m_noItem;
}

TFileType TFileTransferList::GetFileType(int index) const { return Facts(index).FType; }

void TFileTransferList::SetFileType(int index, TFileType type) {
  if (Valid(index)) m_lines[size_t(index)].facts.FType = type;
}

bool TFileTransferList::GetSelected(int index) const { return Facts(index).IsSelected; }

void TFileTransferList::SetSelected(int index, bool selected) {
  if (Valid(index)) m_lines[size_t(index)].facts.IsSelected = selected;
}
