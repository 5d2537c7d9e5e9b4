#pragma once
// The scan of a clean-up: lists what a clean-up task would delete from a backup folder
// into a file transfer list, in the order of the folders. Subject "Files": files that
// pass the name filter, the age, the types and, with synchronisation, that the
// counterpart folder no longer holds; security copies (by suffix, and the folders by
// prefix) are kept out. Subject "Only security backups": only security copies,
// optionally only those whose date lies before the security-copy age limit (a dated
// folder takes all files in and below it). Subject "Root directories": the folders of
// the backup folder's first level by age and name.
//
// Links are never entered; a link file is listed as a file (and deleted as a link).
// The timestamp file "$TimeStamp.kvu" is never listed: it is the backup's state. The
// scan stops between entries once stopped answers true. UI thread (tick lets the event
// loop run); on a disk, a helper thread lists subfolders ahead of it.
#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "foundation/text_filter.h"
#include "tools/age_selection.h"
#include "tools/backup_scan.h"
#include "tools/cleanup_task.h"
#include "tools/file_transfer_list.h"

class IFileSystem;

// Where a scan reads the folders it walks.
struct TCleanupSource {
  // The entries of folder (a path with a trailing "/"); false when it cannot be listed.
  std::function<bool(const QString& folder, QList<TFolderItem>& items)> List;
  // A backup on a server: compressed copies are known by their names alone (the files
  // are not read), security copies are told apart only for "Only security backups",
  // and a folder without selected files stays in the list as ftEmpty.
  bool Remote = false;
};
// The local disk.
TCleanupSource LocalCleanupSource();

class TCleanupScan final {
 public:
  // All references must outlive the scan. secLimit: the day before which dated
  // security copies are old (used with the age option of "Only security backups").
  TCleanupScan(IFileSystem& disk, const TCleanupTask& task, const TAgeSelection& age,
               const QDate& secLimit, TFileTransferList& list, std::function<bool()> stopped = {},
               std::function<void()> tick = {}, TCleanupSource source = LocalCleanupSource());

  // Scans folder (with a trailing "/"); counterpart: the folder whose files the
  // synchronisation looks for (empty: no synchronisation).
  void ScanFolder(const QString& folder, const QString& counterpart);
  // Told each folder the scan enters (the status window's line).
  void SetFolderHook(std::function<void(const QString&)> hook) { m_folderHook = std::move(hook); }

  int Found = 0;  // entries selected

 private:
  enum TKind { kOrdinary = 0, kBakFolder = 1, kSyncFolder = 2, kOldFolder = 3 };
  bool Stopped() const { return m_stopped && m_stopped(); }
  void ScanRootDirs(const QString& folder);
  // listed: the folder's entries when they were read ahead.
  void Scan(const QString& folder, const QString& counterpart, const QString& rel, int kind,
            std::optional<QList<TFolderItem>> listed = std::nullopt);
  // Scans each subfolder (relative path and kind) in order.
  void ScanSubfolders(const QString& folder, const QString& counterpart,
                      const QList<QPair<QString, int>>& subfolders);
  QString DisplayName(const QString& path, const QString& name) const;
  bool IsSecurityCopy(const QString& name, int kind) const;
  bool Selects(const QString& name, const QString& display, qint64 time, const QString& counterpart,
               const QString& rel, int kind) const;
  int SubKind(const QString& name, int kind) const;

  IFileSystem& m_disk;
  const TCleanupTask& m_task;
  const TAgeSelection& m_age;
  QDate m_secLimit;
  bool m_secAgeOn;
  TFileTransferList& m_list;
  std::function<bool()> m_stopped;
  std::function<void()> m_tick;
  std::function<void(const QString&)> m_folderHook;
  TTextFilter m_nameFilter{true, true};
  TTextFilter m_bakFilter{true, true};
  TTextFilter m_syncFilter{true, true};
  QString m_bakDirMask, m_syncDirMask;
  QStringList m_types;
  TCleanupSource m_source;
};
