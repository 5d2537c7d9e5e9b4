#pragma once
// Items of a remote folder listing, the lists that own them, and the reader of the
// listing formats servers send (MLSD facts, the Unix "ls -l" form and the DOS form).
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/date_time.h"

// One listed item: its name as the server lists it, size and modification time.
class TFtpFileInfo final {
 public:
  TFtpFileInfo(const QString& fileName, std::int64_t size, TDateTime modifiedLocal,
               TDateTime modifiedGmt)
      : FFileName(fileName),
        FSize(size),
        FModifiedDate(modifiedLocal),
        FModifiedDateGMT(modifiedGmt) {}

  QString FFileName;
  std::int64_t FSize;
  TDateTime FModifiedDate;     // local
  TDateTime FModifiedDateGMT;  // UTC
};

// Names (in local form, escapes decoded) with their items; case-sensitive; the list
// owns the items. TFileList holds files, TDirectoryList folders other than "." and "..".
class TFtpItemList {
 public:
  TFtpItemList() = default;
  TFtpItemList(const TFtpItemList&) = delete;
  TFtpItemList& operator=(const TFtpItemList&) = delete;
  virtual ~TFtpItemList() = default;

  void Clear() {
    m_items.clear();
    m_index.clear();
  }
  void Add(const QString& name, std::unique_ptr<TFtpFileInfo> info) {
    if (!m_index.contains(name)) m_index.insert(name, Count());
    m_items.emplace_back(name, std::move(info));
  }
  qsizetype Count() const { return static_cast<qsizetype>(m_items.size()); }
  const QString& Name(qsizetype i) const { return m_items[static_cast<size_t>(i)].first; }
  const TFtpFileInfo* Info(qsizetype i) const {
    return m_items[static_cast<size_t>(i)].second.get();
  }
  // Index of the first item of the name compared exactly; -1 when absent.
  qsizetype IndexOf(const QString& name) const { return m_index.value(name, -1); }
  // The item of the name; null when absent.
  const TFtpFileInfo* Find(const QString& name) const;

 private:
  std::vector<std::pair<QString, std::unique_ptr<TFtpFileInfo>>> m_items;
  // Where each name is first, because a run looks up every file of a folder in the
  // folder's listing.
  QHash<QString, qsizetype> m_index;
};

class TFileList final : public TFtpItemList {};
class TDirectoryList final : public TFtpItemList {};

// One entry as read from a listing.
struct TFtpListEntry {
  QString name;
  bool isDir = false;
  std::int64_t size = 0;
  QDateTime modified;  // invalid when the listing gave no time; UTC when it is valid
};

// Reads a listing, its lines ended by LF or CRLF. mlsd: the lines are MLSD facts; otherwise the
// Unix and DOS forms are recognised line by line and other lines (such as "total 12") skipped.
// decode turns a name's bytes into text. now (UTC) decides the year of Unix lines
// that give a time instead of a year; times without a zone (Unix and DOS forms) are
// read as the local time of this machine. Entries "." and ".." and names that could
// leave a folder (holding "/", a line break or a null character) are dropped.
std::vector<TFtpListEntry> ParseFtpListing(const QByteArray& listing, bool mlsd,
                                           const std::function<QString(const QByteArray&)>& decode,
                                           const QDateTime& now);
// A date-time of the settings kind from a UTC time: its local and its UTC reading;
// 0 for an invalid time.
TDateTime FtpLocalDateTime(const QDateTime& utc);
TDateTime FtpGmtDateTime(const QDateTime& utc);
