#pragma once
// The scans of zip backups: one archive that holds the whole backup (ScanZipArchive),
// or an archive of the same name in every folder of a backup tree (ScanZipFolders),
// whose members are then narrowed to the newest version of each name per folder
// (SelectNewestVersions). Members are listed as ftZipFile entries under an ftZipName
// line; the restore opens each archive again at that line and extracts by index. The
// folder entries of a whole-backup archive become folder lines marked FromZip that
// carry the entry's time and mode, so that empty folders come back and every folder
// gets its time and mode.
//
// A member whose name would leave the destination (absolute, "..", a drive) is not
// listed: it gives an error line (group "R") and counts as refused, and so does a
// member of the same name as one listed before it from the same archive. A member sealed
// with the traditional zip encryption is refused as "not supported". Directories that
// cannot be read give an error line (single archive) or turn the archive's line into
// an error line (per folder). UI thread.
#include <QSet>
#include <QString>
#include <functional>

#include "runkit/task_log.h"
#include "tools/age_selection.h"
#include "tools/backup_scan.h"
#include "tools/dest_times.h"
#include "tools/file_transfer_list.h"
#include "tools/password_answer.h"
#include "tools/restore_task.h"

class IFileSystem;

class TZipRead;

class TZipScan final {
 public:
  // All references must outlive the scan.
  TZipScan(IFileSystem& disk, const TRestoreTask& task, const TAgeSelection& age,
           TFileTransferList& list, TScanCounters& counters, TTaskLog& log,
           std::function<bool()> stopped = {}, std::function<void()> tick = {});
  ~TZipScan();

  // Asks the password of an archive whose names are encrypted, with the question
  // prompt; the answer as PasswordAnswer gives it (tools/password_answer.h). Without it
  // such an archive is read with the task's fixed password only.
  using TPasswordAsk = std::function<TPwdAnswer(const QString& prompt, QString& password)>;
  void SetPasswordAsk(TPasswordAsk ask) { m_ask = std::move(ask); }
  // Told the status line of each folder ScanZipFolders enters.
  void SetFolderHook(std::function<void(const QString&)> hook) { m_folderHook = std::move(hook); }
  // The password the archives' names were read with (the fixed one or the one asked),
  // and its key mode: the restore of their members goes on with them.
  const QString& Password() const { return m_password; }
  int KeyMode() const { return m_keyMode; }
  // True when the user stopped the run at a password question.
  bool PasswordStopped() const { return m_passwordStopped; }

  // The archive folder + name, restored into dest.
  void ScanZipArchive(const QString& folder, const QString& name, const QString& dest);
  // The archive the last ScanZipArchive read, open with its directory, for the restore
  // to go on with (TRestoreFiles::AdoptArchive); nullptr when there is none.
  std::unique_ptr<TZipRead> TakeArchive();
  // True when the archive chosen as the source (name, or a mask) is in backupBase: the
  // file of that name, or a file that the mask matches.
  bool RootArchiveExists(const QString& backupBase, const QString& name) const;
  // The archives in backupBase + relPath and below that are versions of the archive
  // name (ArchiveVersionMask), into dest + relPath.
  void ScanZipFolders(const QString& backupBase, const QString& name, const QString& dest,
                      const QString& relPath = QString());

 private:
  bool Stopped() const { return m_stopped && m_stopped(); }
  // Opens and reads the directory; nullptr with the error text in error.
  std::unique_ptr<TZipRead> ReadArchive(const QString& path, QString& error);
  // Asks with prompt; true with the password taken.
  bool AskPassword(const QString& prompt);
  // Lists member index of the archive into destPrefix (the destination folder with its
  // "/"); flat: only members without a folder part.
  bool AddMember(const TZipRead& zip, int index, const QString& destPrefix, bool flat,
                 QString& lastFolder);
  // Lists the folder entry index of a whole-backup archive: a selected folder line from
  // the archive (its time, and its Unix mode in the upper half of the attributes), which
  // stays ftEmpty unless members inside it follow it.
  void AddFolderEntry(const TZipRead& zip, int index, const QString& destPrefix,
                      QString& lastFolder);
  // The time of a member's DOS time stamp; the members of an archive mostly share a few,
  // so the last one is converted once.
  qint64 UnixTimeOf(std::uint32_t dosTime);

  IFileSystem& m_disk;
  const TRestoreTask& m_task;
  const TAgeSelection& m_age;
  TFileTransferList& m_list;
  TScanCounters& m_counters;
  TDestTimes m_destTimes;
  TTaskLog& m_log;
  std::function<bool()> m_stopped;
  std::function<void()> m_tick;
  std::function<void(const QString&)> m_folderHook;
  TPasswordAsk m_ask;
  QString m_password;
  int m_keyMode = 0;
  bool m_passwordStopped = false;
  TTextFilter m_nameFilter{true, true};
  // The names of the members of the archive being scanned that were listed.
  QSet<QString> m_memberNames;
  int m_folderEntryLine = -1;  // the line of the folder entry listed last, until a member follows
  std::unique_ptr<TZipRead> m_archive;  // TakeArchive's
  std::uint32_t m_lastDosTime = 0;      // UnixTimeOf's last stamp and its time
  qint64 m_lastUnixTime = 0;
  bool m_lastTimeKnown = false;
};

// Whether the archive name chosen as a restore's source is a file mask ("KV-Zip-*.zip").
bool IsArchiveMask(const QString& name);

// The file mask of the archives in each folder of a per-folder backup that are versions
// of the archive chosen: a mask as it is; a name with any text in place of each run of
// digits (the names one dated or numbered pattern gives on other days, as
// "KV-Zip-2024-05-18.zip" for "KV-Zip-2024-05-17.zip") and any text before ".zip"
// (the versions "Set.01.zip" or "Set-2.zip" of "Set.zip"). Pure.
QString ArchiveVersionMask(const QString& name);

// In each block of entries between two ftDir lines, only the newest entry of each
// name stays selected (the first on equal times).
void SelectNewestVersions(TFileTransferList& list);
