/*
 * Keeps each path as a folder number and a leaf in one shared character buffer, and compares and
 * hashes it without joining the two. The hash takes one unit after another from the left, so the
 * state saved behind a folder's slash can be carried on over any leaf and equals the hash of the
 * whole path.
 */
#include "tools/path_store.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kHashStart = 14695981039346656037ULL;
constexpr std::uint64_t kHashFactor = 1099511628211ULL;

std::uint64_t HashOn(std::uint64_t h, QStringView text) {
  for (const QChar c : text) h = (h ^ c.unicode()) * kHashFactor;
  return h;
}

}  // namespace

TTextRef TPathStore::AddText(QStringView text, TTextRef reuse) {
  if (text.isEmpty()) return {};
  // The default reuse reads as empty and text is not empty here, so a call without reuse goes on
  // to store.
  if (Text(reuse) == text) return reuse;
  const TTextRef ref{static_cast<std::uint32_t>(m_chars.size()),
                     static_cast<std::uint32_t>(text.size())};
  m_chars.insert(m_chars.end(), text.utf16(), text.utf16() + text.size());
  return ref;
}

std::int32_t TPathStore::FolderId(QStringView folder) {
  // A hit here saves building a string and the hash lookup.
  for (const std::int32_t id : m_recent)
    if (id >= 0 && m_folders[size_t(id)] == folder) return id;
  const QString key = folder.toString();
  std::int32_t id = m_folderIds.value(key, -1);
  if (id < 0) {
    id = static_cast<std::int32_t>(m_folders.size());
    m_folders.push_back(key);
    m_folderHash.push_back(HashOn(HashOn(kHashStart, folder), u"/"));
    m_folderIds.insert(key, id);
  }
  // The new id takes the oldest of the four places in turn.
  m_recent[m_nextRecent] = id;
  m_nextRecent = (m_nextRecent + 1) % m_recent.size();
  return id;
}

TPathRef TPathStore::AddPath(QStringView path, TTextRef reuse) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash < 0) return {-1, AddText(path, reuse)};
  return {FolderId(path.left(slash)), AddText(path.mid(slash + 1), reuse)};
}

QStringView TPathStore::Text(TTextRef ref) const {
  if (ref.Size == 0) return {};
  return QStringView(m_chars.data() + ref.Offset, qsizetype(ref.Size));
}

QString TPathStore::Path(TPathRef ref) const {
  const QStringView leaf = Text(ref.Leaf);
  if (ref.Folder < 0) return leaf.isEmpty() ? QString() : leaf.toString();
  const QString& folder = m_folders[size_t(ref.Folder)];
  QString path;
  path.reserve(folder.size() + 1 + leaf.size());
  path.append(folder).append(u'/').append(leaf);
  return path;
}

bool TPathStore::Equals(TPathRef ref, QStringView path) const {
  const QStringView leaf = Text(ref.Leaf);
  if (ref.Folder < 0) return leaf == path;
  const QString& folder = m_folders[size_t(ref.Folder)];
  // The size is compared first, which keeps at() within the path: "a/b" has 3 units, 1 + 1 + 1.
  return path.size() == folder.size() + 1 + leaf.size() && path.endsWith(leaf) &&
         path.at(folder.size()) == u'/' && path.startsWith(folder);
}

std::uint64_t TPathStore::Hash(TPathRef ref) const {
  const std::uint64_t start = ref.Folder < 0 ? kHashStart : m_folderHash[size_t(ref.Folder)];
  return HashOn(start, Text(ref.Leaf));
}

std::uint64_t TPathStore::Hash(QStringView path) { return HashOn(kHashStart, path); }

void TPathStore::Clear() {
  m_chars.clear();
  m_chars.shrink_to_fit();
  m_folders.clear();
  m_folderHash.clear();
  m_folderIds.clear();
  // Ids left here would point into the emptied m_folders.
  m_recent.fill(-1);
  m_nextRecent = 0;
}
