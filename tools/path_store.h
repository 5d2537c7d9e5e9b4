#pragma once
// Compact storage of the texts and paths of a large list. Every text lives in one
// growing buffer of UTF-16 units and is named by its place there; a path is kept as
// its folder (each folder once) and its last component, so that a million files in a
// thousand folders cost a few dozen bytes each instead of a string object per path.
// Texts come back as views into the buffer (valid until the next add) or as new
// strings. The hash of a stored path equals that of the same path given whole, so
// that an index can look a path up without building it. Not thread-safe.
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <vector>

// A text of the store: its place in the buffer.
struct TTextRef {
  std::uint32_t Offset = 0;
  std::uint32_t Size = 0;
};

// A path of the store: its folder (-1 for a path without "/") and the part behind the
// folder's "/". "/a" has the folder "" and the leaf "a"; "a/" the folder "a" and an
// empty leaf, so that every path comes back exactly as it was given.
struct TPathRef {
  std::int32_t Folder = -1;
  TTextRef Leaf;
};

class TPathStore final {
 public:
  // Stores text, or takes reuse (a text of this store) when it holds the same units.
  TTextRef AddText(QStringView text, TTextRef reuse = {});
  // Stores path; its leaf reuses reuse when the two are equal.
  TPathRef AddPath(QStringView path, TTextRef reuse = {});

  // The stored text; valid until the next add or Clear.
  QStringView Text(TTextRef ref) const;
  // The whole path; a null string for an empty one.
  QString Path(TPathRef ref) const;
  // Whether the stored path is path, without building it.
  bool Equals(TPathRef ref, QStringView path) const;

  // Hashes that agree between a stored path and the same path given whole.
  std::uint64_t Hash(TPathRef ref) const;
  static std::uint64_t Hash(QStringView path);

  // Forgets every text and folder.
  void Clear();

 private:
  std::int32_t FolderId(QStringView folder);

  std::vector<char16_t> m_chars;
  std::vector<QString> m_folders;
  // The hash state after each folder and its "/".
  std::vector<std::uint64_t> m_folderHash;
  QHash<QString, std::int32_t> m_folderIds;
  // The folders used last: a scan adds source and destination in turn, each in the same
  // folder as its predecessor.
  std::array<std::int32_t, 4> m_recent{-1, -1, -1, -1};
  std::size_t m_nextRecent = 0;
};
