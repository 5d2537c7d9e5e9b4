#pragma once
// The two listings behind the files of one folder of a backup: the source folder,
// read some way ahead of the file in work, and the destination folder, read on a
// thread of its own meanwhile. For a run that copies little, listing both folders is
// most of its work, and the two go on at once.
//
// Either may also begin before its folder is entered (BeginAhead), on one of a few
// threads that the process keeps for these listings (a run of many folders starts no
// thread for each), so that the walk does not wait for it there: the walk of a
// folder's subfolders begins the next one's listings while one is in work, and so
// holds them ahead for each folder on its way down. Only the thread of the walk
// begins, adopts and drops them; a listing's own thread only reads its folder (and
// the archive-attribute store's records of a source folder).
#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "foundation/file_find.h"
#include "foundation/file_info.h"

// The files of a source folder in listing order: every entry but folders and the
// task lock file ("Korvane.lock"), with the archive bits from the store. With
// leaveStatus the status of a regular file is left where the listing can leave it
// (FindFirstLeavingStatus, foundation/file_find.h), for the walk to read it from the
// file it opens.
class TSourceFiles final {
 public:
  static constexpr std::size_t kDefaultAhead = 4096;
  // Starts the listing of folder; up to ahead files are read before they are asked
  // for. Adopts the listing begun ahead for folder, which reads kDefaultAhead, when it
  // was begun with the same leaveStatus.
  explicit TSourceFiles(const QString& folder, std::size_t ahead = kDefaultAhead,
                        bool leaveStatus = false);
  ~TSourceFiles();
  TSourceFiles(const TSourceFiles&) = delete;
  TSourceFiles& operator=(const TSourceFiles&) = delete;

  // Reads files until ahead of them wait or the listing ends.
  void ReadAhead();
  // The next file (its listing state left out); false when the listing has ended.
  bool Next(TSearchRec& rec);
  // How the listing ended, once Next gave false: kErrorNoMoreFiles, 2 for a folder
  // without entries, else the Windows error code of the failure (FindFirst, FindNext).
  std::uint32_t EndCode() const { return m_code; }
  // Ends the listing; Next gives false from then on, and a listing still under way
  // counts as ended (kErrorNoMoreFiles).
  void Close();

  // Begins the listing of folder, which the walk enters soon, up to kDefaultAhead
  // files. Nothing happens when one is already begun for it.
  static void BeginAhead(const QString& folder, bool leaveStatus = false);
  // Drops the listing begun ahead for folder, when its folder was not entered after all.
  static void DropAhead(const QString& folder);

  // One listing begun ahead (opaque outside folder_listings.cpp).
  class TJob;

 private:
  TSearchRec m_rec;
  std::uint32_t m_code = kErrorNoMoreFiles;
  std::size_t m_ahead = kDefaultAhead;
  std::deque<TSearchRec> m_files;
};

// The files of a destination folder by name, as ReadFolderFiles gives them, read from
// construction on by a listing thread, or by Take when none has begun it.
class TDestListing final {
 public:
  // Adopts the listing begun ahead for folder, or begins one.
  explicit TDestListing(const QString& folder);
  // Waits for the listing if it runs.
  ~TDestListing();
  TDestListing(const TDestListing&) = delete;
  TDestListing& operator=(const TDestListing&) = delete;

  // Waits for the listing and hands its files over: false when the folder could not
  // be read to its end (ReadFolderFiles). Call once.
  bool Take(QHash<QString, TFileInfo>& files);

  // Begins the listing of folder, which the walk enters soon. Nothing happens when one
  // is already begun for it.
  static void BeginAhead(const QString& folder);
  // Drops the listing begun ahead for folder, when its folder was not entered after all.
  static void DropAhead(const QString& folder);

  // One listing on a listing thread (opaque outside folder_listings.cpp).
  class TJob;

 private:
  std::unique_ptr<TJob> m_job;
};
