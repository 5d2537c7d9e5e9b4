#pragma once
// The list of what a restore, verify or clean-up run found and may act on: roots,
// zip archives, folders, files, archive members, links, headings and error lines, in
// the order in which a scan met them. Each line pairs a text (the name shown, or an
// error message) with an entry record.
//
// A scan may list millions of files, so the lines are stored compactly: the scalar
// fields as they are, texts and paths in one buffer with each folder kept once
// (tools/path_store.h). GetFileTransferInfo builds an entry with its strings on each
// call; Facts reads the other fields without building anything.
//
// Searches by path compare exact names (file names are case-sensitive here) and are
// answered from an index of each kind of path kept beside the lines, made on the first
// search, so that a scan that looks up each new file does not grow quadratic; the
// lowest index wins, as a search from the top would find it. Appending keeps an index;
// removing, sorting and path changes rebuild it on the next search.
//
// Out-of-range indexes are answered with NoItem(), ftNone or false, or ignored; no
// operation raises. One thread (the run's) uses a list; the list owns its entries.
#include <QString>
#include <cstdint>
#include <vector>

#include "tools/path_index.h"
#include "tools/path_store.h"

enum class TFileType : std::uint8_t {
  ftRoot = 0,     // a root of a listing; the entries that follow belong to it
  ftZipName = 1,  // a zip archive; its members follow it
  ftDir = 2,
  ftFile = 3,     // a file, also a zip member (FromZip set)
  ftZipFile = 4,  // only given to the constructors, for a zip member; never stored
  ftDirUp = 5,    // the end of a subfolder's entries in a server listing
  ftEmpty = 6,    // a folder in which the scan found nothing
  ftTarget = 7,   // a heading line without source or destination
  ftLink = 8,     // a link file
  ftSubRoot = 9,  // a subordinate root within a listing
  ftError = 10,   // an error line; its text is the message
  ftNone = 11,    // no entry: NoItem's kind and that of every index out of range
};

using TIndexArray = std::vector<std::int32_t>;

bool IsFileEntry(TFileType type);                 // ftFile and ftLink
bool IsDirEntry(TFileType type, bool withEmpty);  // ftDir; ftEmpty with withEmpty

// The fields of an entry other than its texts, kept as they are in the list's store
// and read from there without building an entry.
struct TEntryFacts {
  TFileType FType = TFileType::ftNone;
  bool IsSelected = false;
  bool Compressed = false;     // gzip, single-file zip, or a deflated zip member
  bool ZipCompressed = false;  // with Compressed: a single-file zip, not gzip
  bool Encrypted = false;
  bool FromZip = false;  // a zip member; DirIndex is its index in the directory
  std::int32_t DirIndex = 0;
  std::int32_t FAttr = 0;
  qint64 FTimeStamp = 0;
  qint64 USize = 0;  // unpacked size
  qint64 FSize = 0;  // stored size
};

// One entry. Times are instants in seconds since 1970-01-01 UTC.
struct TFileTransferInfo : TEntryFacts {
  // The full form; ftZipFile is stored as ftFile with FromZip set. FName is the part
  // of dest behind its last "/" (all of it when it has none).
  TFileTransferInfo(TFileType type, const QString& source, const QString& dest, qint64 timeStamp,
                    std::int32_t attr, std::int32_t index, qint64 uSize, qint64 fSize, bool comp,
                    bool zip, bool enc, bool sel);
  TFileTransferInfo() = default;

  QString FName;
  QString FSource;
  QString FDest;
};

class TFileTransferList final {
 public:
  // NoItem's time stamp is the moment of creation (seconds since the epoch).
  TFileTransferList();
  TFileTransferList(const TFileTransferList&) = delete;
  TFileTransferList& operator=(const TFileTransferList&) = delete;

  int Count() const { return static_cast<int>(m_lines.size()); }
  // The line's text; empty out of range. TextView is the same without a copy, valid
  // until the list changes.
  QString Text(int index) const;
  QStringView TextView(int index) const;
  void Clear();

  // Every adding operation appends one line and returns its index.
  int AddItem(const QString& name, TFileType type, const QString& source, const QString& dest,
              qint64 timeStamp, std::int32_t attr, std::int32_t index, qint64 uSize, qint64 fSize,
              bool comp, bool zip, bool enc, bool sel);
  // Not selected, sizes 0.
  int AddItem(const QString& name, TFileType type, const QString& source, const QString& dest,
              qint64 timeStamp, std::int32_t attr);
  // No destination (FDest and FName empty), stored size fSize, not selected.
  int AddItem(const QString& name, TFileType type, const QString& source, qint64 timeStamp,
              qint64 fSize, std::int32_t attr);
  // An ftError line: empty paths, time, sizes and attributes 0.
  int AddError(const QString& msg);
  // Selected, sizes 0, not compressed.
  int AddAndSelectItem(const QString& name, TFileType type, const QString& source,
                       const QString& dest, qint64 timeStamp, std::int32_t attr, bool comp = false);

  // Only when timeStamp is strictly later than the entry's: source, time, attributes,
  // index, sizes and the three storage flags are replaced; kind, name, destination,
  // selection and FromZip stay.
  void UpdateItem(int index, const QString& source, qint64 timeStamp, std::int32_t attr,
                  std::int32_t dirIndex, qint64 uSize, qint64 fSize, bool comp, bool zip, bool enc);
  // Turns the line into an error line with the text msg.
  void SetError(int index, const QString& msg);
  void UpdateIndex(int index, std::int32_t dirIndex);
  // Marks the line as an entry of a zip archive (a folder entry; members are marked by
  // their kind ftZipFile).
  void MarkFromZip(int index);
  // Replaces the whole entry of a valid index (kind ftZipFile as in the constructor;
  // FName is taken from the destination).
  void ReplaceEntry(int index, const TFileTransferInfo& info);

  // The lowest index whose destination (source) is exactly fileName, else -1;
  // IndexOfSourceFile looks only at the first maxCount entries (all when negative).
  int IndexOfDestFile(const QString& fileName) const;
  int IndexOfSourceFile(const QString& fileName, int maxCount) const;

  void SortByDate();  // oldest first
  void SortBySize();  // largest stored size first
  void RemoveEntry(int index);

  // The entry of a valid index, else a copy of NoItem().
  TFileTransferInfo GetFileTransferInfo(int index) const;
  // The fields of a valid index other than its texts, else NoItem()'s.
  const TEntryFacts& Facts(int index) const;
  TFileType GetFileType(int index) const;
  void SetFileType(int index, TFileType type);
  bool GetSelected(int index) const;
  void SetSelected(int index, bool selected);
  const TFileTransferInfo& NoItem() const { return m_noItem; }

 private:
  struct TLine {
    TEntryFacts facts;
    TPathRef source;
    TPathRef dest;
    TTextRef text;
  };
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  int Append(const QString& text, const TFileTransferInfo& info);
  // Stores text and info in line (its facts with ftZipFile resolved).
  void Store(TLine& line, const QString& text, const TFileTransferInfo& info);
  void PathsChanged();
  int IndexOf(TPathRef TLine::*path, TPathIndex& index, bool& indexed,
              const QString& fileName) const;
  void Note(TPathRef TLine::*path, TPathIndex& index, int line) const;

  std::vector<TLine> m_lines;
  TPathStore m_store;
  TFileTransferInfo m_noItem;
  // The lowest index of each destination and source; valid while its flag is set.
  mutable TPathIndex m_destIndex;
  mutable TPathIndex m_sourceIndex;
  mutable bool m_destIndexed = false;
  mutable bool m_sourceIndexed = false;
};
