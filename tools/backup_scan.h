#pragma once
// The scans of a backup of separate files: ScanBackupDir lists what a restore brings
// back into a file transfer list, under the task's name filter, age selection,
// overwrite rule and security-copy rules; ScanSyncFiles lists the files of a
// destination that the backup holds in no form, for a synchronisation to delete.
//
// Entries are listed without following links; a folder that is a link is not entered.
// The scans stop between entries once Stopped answers true. They run on the UI thread
// (letting the event loop run through the hook given) or on a worker that fills a list
// shown meanwhile: then every change of the list is made under the list lock given.
#include <QString>
#include <functional>
#include <mutex>

#include "foundation/text_filter.h"
#include "tools/age_selection.h"
#include "tools/dest_times.h"
#include "tools/file_transfer_list.h"
#include "tools/list_scan_feed.h"
#include "tools/restore_selection.h"
#include "tools/restore_task.h"

class IFileSystem;

struct TScanCounters {
  int Skipped = 0;   // passed the filters, left out by the overwrite rule
  int Matched = 0;   // passed the name and age filters
  int Selected = 0;  // entries added for restoring
  int Refused = 0;   // entries that may not be restored (each with its error line)
};

// One entry of a folder listing.
struct TFolderItem {
  QString Name;
  std::uint32_t Attr = 0;
  qint64 Time = 0;  // last write, seconds UTC
  qint64 Size = 0;
  bool IsDir() const;
  bool IsLink() const;
};
// The entries of folder (without "." and ".."); false when it cannot be listed.
bool ListFolder(const QString& folder, QList<TFolderItem>& items);

// The user's name filter of a task (file filter, case-insensitive); a text it cannot
// take leaves its fallback in force.
void SetupNameFilter(const TRestoreTask& task, TTextFilter& filter);

class TBackupScan final {
 public:
  // All references must outlive the scan. stopped: the cancel test; tick: called after
  // each folder (to let the event loop run); both may be empty.
  TBackupScan(IFileSystem& disk, const TRestoreTask& task, const TAgeSelection& age,
              TFileTransferList& list, TScanCounters& counters, std::function<bool()> stopped = {},
              std::function<void()> tick = {});

  // Lists the backup folder backupBase + relPath (backupBase with a trailing "/")
  // into destBase + relPath; link files only with linksAllowed.
  void ScanBackupDir(const QString& backupBase, const QString& destBase, bool linksAllowed,
                     const QString& relPath = QString());
  // Lists the files below destBase + relPath that backupBase + relPath holds in no form.
  void ScanSyncFiles(const QString& backupBase, const QString& destBase,
                     const QString& relPath = QString());
  // Told the backup folder each ScanBackupDir enters (the status window's line).
  void SetFolderHook(std::function<void(const QString&)> hook) { m_folderHook = std::move(hook); }
  // The lock held while the scan changes or reads the list (none: the list is the
  // scan's own); it is never held while the disk is read.
  void SetListLock(std::mutex* lock) { m_listLock = lock; }

 private:
  bool Stopped() const { return m_stopped && m_stopped(); }
  std::unique_lock<std::mutex> ListGuard() const { return GuardOf(m_listLock); }
  void AddFile(const QString& backupFolder, const QString& destFolder, const TFolderItem& item);
  bool BackupHolds(const QString& backupFolder, const QString& name) const;

  IFileSystem& m_disk;
  const TRestoreTask& m_task;
  const TAgeSelection& m_age;
  TFileTransferList& m_list;
  TScanCounters& m_counters;
  TDestTimes m_destTimes;
  std::function<bool()> m_stopped;
  std::function<void()> m_tick;
  std::function<void(const QString&)> m_folderHook;
  std::mutex* m_listLock = nullptr;
  TTextFilter m_nameFilter{true, true};
  TTextFilter m_secFilter{true, true};
  TSecMasks m_masks;
};
