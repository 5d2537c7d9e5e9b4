#pragma once
// The restore window's state and its restores without widgets: the controls as plain
// values, the Restore button (selected files, whole folders), the overwrite rule, the
// restore of one backup file with its password loop, the removal of empty folders, the
// counts, the run log and the summary. Everything it asks or shows goes through
// IRestoreView. The source kinds: selected files, whole folders, and the newest files of
// a schedule's step folders. UI thread; the event loop runs (IRestoreView::ProcessMessages) while a
// worker copies, so that Stop reaches the run.
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "engine/encryption.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "restore-program/byte_progress.h"
#include "restore-program/restore_command_line.h"
#include "restore-program/restore_log.h"
#include "restore-program/restore_preview.h"
#include "restore-program/restore_settings.h"
#include "restore-program/restore_view.h"
#include "restore-program/schedule_scan.h"
#include "restore-program/zip_listing.h"
#include "restore-program/zip_path.h"
#include "tools/restore_selection.h"
#include "tools/restore_task.h"
#include "tools/restore_worker.h"
#include "tools/zip_clearings.h"

class TCopyThread;
class TZipRead;

// The hooks of a preview's scan: Stopped is asked between entries (the status window's
// Cancel); Status gets each folder scanned and the number of files found so far.
struct TPreviewHooks {
  std::function<bool()> Stopped;
  std::function<void(const QString& folder, int found)> Status;
};

// Results of RestoreFile beside 0 (restored) and a file error code (> 0).
inline constexpr int kRestoreCancelled = -2;  // the password query was cancelled
inline constexpr int kRestoreNotWritten =
    -3;                                     // the destination may not be overwritten, or no source
inline constexpr int kRestoreSkipped = -4;  // the user chose "Skip" in the password query

// The window's controls as values.
struct TRestoreControls {
  QString Folder;  // the folder box of the directory page
  QString Target;  // the destination box
  int SourceKind = kSourceWholeDir;
  QStringList Selected;  // the selected names of the file list ("selected files")
  int Overwrite = kOverwriteNone;
  bool Protected = true;  // "Overwrite write-protected files"
  bool ResetArchive = false;
  bool CreationTime = false;
  bool UnpackGz = false;
  bool UnpackZip = false;
  int DeltaTime = 2;
  bool DstIgnore = false;
  bool SubDirs = true;
  bool EmptyDirs = false;
  int BakMode = kBakIgnore;
  QString BakSuffix = QStringLiteral("bak-#");
  QDate BakDate;
  int FilterMode = 0;  // bits 0-2 the mode, kFilterRegularBit for an expression
  QString Filter;
  // "files from schedule"
  QDate RestoreDate;
  QString StepMask = QStringLiteral("*.*");  // "Scan only matching subdirectories"
  QString DriveMask;                         // "Only for this drive identifier"
};

// The controls as a start finds them: the settings, then the command line.
TRestoreControls ControlsFromStart(const TRestoreSettings& settings,
                                   const TRestoreCommandLine& cmd);
// The controls written back into the settings at close (the reverse of
// ControlsFromStart; the window's place, split and histories are the window's).
void StoreControls(const TRestoreControls& controls, TRestoreSettings& settings);

class TRestoreController final {
 public:
  // logName: the log file written at the end of each run. view must outlive the object.
  // tempDir: the private folder of files opened for viewing (empty: none); open hands
  // a file to the desktop (true when that could be started). disk: where backups are read
  // and restored to; it must outlive the object.
  TRestoreController(
      IRestoreView& view, QString logName, QString tempDir = QString(),
      std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); },
      std::function<bool(const QString&)> open = {}, IFileSystem& disk = RealFileSystem());
  ~TRestoreController();
  TRestoreController(const TRestoreController&) = delete;
  TRestoreController& operator=(const TRestoreController&) = delete;

  TRestoreControls Controls;

  // The Restore button: runs the source kind of the controls, then writes the log.
  void Restore();
  // "Preview" of the whole-folder and schedule pages: the files that Restore of the same
  // controls chooses, listed without writing anything, in the order of their folders.
  // Errors (a missing folder, an archive that cannot be read) go to the view and give
  // an empty list. Cancelled is set when hooks.Stopped ended the scan.
  TRestorePreview Preview(const TPreviewHooks& hooks);
  // The Restore button on the zip page: the selected entries of the listing into the
  // destination, with the listing's password; the log is written at the end.
  void RestoreZip(TZipListing& listing);
  // The Stop button: the run ends after the current buffer; the file in progress
  // leaves its destination as it was.
  void Stop();
  // The pause button: the file being copied waits before its next buffer, or goes on.
  // The run itself waits in the view's ProcessMessages while the window is paused.
  void Pause(bool paused);

  // "Open selected file": restores the file name of the folder box's folder, without
  // the overwrite rule, into the private temporary folder (mode 0600 there) and hands
  // it to the desktop's application. In a folder inside a zip archive the member of
  // that name is extracted; the archive itself gives its one member, or an information
  // with its number of members. Errors go to the view; false when nothing was opened.
  bool OpenSelected(const QString& name);
  // "Open selected file" on the zip page: extracts the listing's member entry from the
  // archive listed above it into the private temporary folder (mode 0600 there, the
  // archive bit untouched) and hands it to the desktop's application. An encrypted
  // member asks for the listing's password when it has none; a wrong one is cleared. A
  // member that is not encrypted clears the password. Errors go to the view; false when
  // nothing was opened.
  bool ExtractForView(TZipListing& listing, int entry);

  // Whether a backup file of time sourceTime (seconds UTC) may be written to dest.
  bool CanOverwrite(const QString& dest, qint64 sourceTime) const;
  // Removes the empty folders below base + sub, and base + sub itself when empty;
  // false when the run was stopped or the folder stays.
  bool DeleteEmptyDirs(const QString& base, const QString& sub);

  int Restored() const { return m_restored; }
  int Considered() const { return m_considered; }
  int Failures() const { return m_failures; }
  const QStringList& ErrorListForTests() const { return m_errors; }

 private:
  struct TDirRules;
  // The start of every run: the log's first lines, counts and errors cleared.
  void StartRun();
  // One file a folder scan chose: its restored name, its name in the backup folder and
  // how it is stored.
  struct TChosen {
    QString Name;
    QString Source;
    TStoredForm Form;
    qint64 SourceSize = -1;  // the backup file's, as its folder listed it
  };
  void SetupDirRules(TDirRules& rules) const;
  // The files of folder chosen for restore; subfolders (when given) gets the names of
  // its subfolders that are not links, so that a walk lists each folder once.
  QList<TChosen> ScanDir(const TDirRules& rules, const QString& folder,
                         QStringList* subfolders = nullptr);
  // Scans the folders a whole-folder restore of base + rel walks, as RestoreDir does,
  // into m_planned; gives the bytes of the backup files chosen (the progress bar's
  // total).
  qint64 PlanDir(const TDirRules& rules, const QString& base, const QString& rel);
  // The progress bar: a run of total bytes, a file of bytes begun, the bar shown where it
  // moved; BarEvent feeds a worker's or reader's reports to it.
  void StartBar(qint64 total);
  void BeginBarFile(qint64 bytes);
  void EndBarFile();
  void ShowBar();
  TFileProgressEvent BarEvent();
  // Restores the backup file source into destDir (force: without the overwrite rule);
  // destName receives the destination, message the error text. 0, a file error code,
  // or kRestore*.
  int RestoreFile(const QString& source, const QString& destDir, bool force, QString& destName,
                  bool offerSkip, QString& message);
  void RestoreFiles();
  // False, with its error shown, when the folder box's folder or archive is missing.
  bool CheckSource(const TZipPath& zip);
  // The result of one selected file; false when the run ends there.
  bool HandleSelected(int code, const QString& name, const QString& message, int total);
  void RestoreFilesFromZip(const TZipPath& zip);
  void RestoreDirs();
  // The directory page's archive: m_zip reads it without a password, or with the run's
  // password when one was given. False, with the error shown, when it cannot be read.
  bool OpenPageZip(const QString& archive);
  // The folder zip.Inner of the archive (all of it when empty) into the destination:
  // the files the filter takes, then the folders' times and attributes.
  void RestoreZipDir(const TZipPath& zip);
  void RestoreZipDirFolders(const TZipPath& zip);
  // m_zip's member index to dest with password, asked for (and kept there) when the
  // member is encrypted and password is empty; a wrong one is cleared and asked again.
  // name: the member's path for the question. 0, a file error code, or kRestoreSkipped
  // (also for an empty answer) / kRestoreCancelled.
  int ExtractZipEntry(int index, const QString& name, const QString& dest, bool offerSkip,
                      QString& password, int keyMode, QString& message);
  int FindZipEntry(const QString& name) const;
  bool OpenZipMember(const TZipPath& zip, const QString& name);
  bool CheckTarget(bool askWhenNotEmpty);
  void RestoreDir(const TDirRules& rules, const QString& sourceBase, const QString& destBase,
                  const QString& rel);
  void RestoreSched();
  void PreviewDir(const TDirRules& rules, const QString& base, const QString& rel,
                  TRestorePreview& preview, const TPreviewHooks& hooks);
  void PreviewZipDir(const TDirRules& rules, const TZipPath& zip, TRestorePreview& preview);
  void PreviewSched(TRestorePreview& preview, const TPreviewHooks& hooks);
  void RestoreSchedFile(const TSchedFile& file, int total, qint64& totalBytes,
                        qint64& restoredBytes);
  void SchedSummary(int total, qint64 totalBytes, qint64 restoredBytes);
  void RestoreSubDirs(const TDirRules& rules, const QString& sourceBase, const QString& destBase,
                      const QString& rel);
  void HandleResult(int code, const QString& name, const QString& message, int total);
  void Summary();
  // sourceSize: the backup file's size when the caller's listing has it; -1: asked of
  // the disk. listed: the source was listed in its folder as a file (no link), so the
  // run's answer for that folder tells whether reading it may stall.
  int RestoreWithPassword(const QString& source, const QString& dest, bool compressed, bool zip,
                          bool encrypted, bool offerSkip, QString& message, qint64 sourceSize = -1,
                          bool listed = false);
  void NewDecryption();
  void OpenZip(const TFileTransferInfo& entry, const TZipListing& listing);
  void RestoreZipEntry(const TFileTransferInfo& entry, TZipListing& listing);
  int ExtractIndex(int index, const QString& dest, QString& message);
  // The folder folder as reached from the target without following a link on the way,
  // made where it is missing, and held for the files written in it next. In a run the
  // files of a folder follow each other and share the walk; outside one, each action
  // walks again (the folders may have changed since the last). 0 or the error code.
  std::uint32_t HoldFolder(const QString& folder);
  // The restored folder folder below the target, opened for its times by its name in its
  // parent, which is held (HoldFolder): a folder on the way, or folder itself, that is a
  // link is refused, so that times and attributes set there never change a folder
  // outside. Its attributes are then set by its name in m_held's folder. 0 or the error
  // code.
  std::uint32_t OpenRestoredFolder(const QString& folder, TFileDescriptor& fd);
  void ClearPassword();
  // Hands a file extracted into the private temporary folder to the desktop's
  // application; errors go to the view.
  bool OpenExtracted(const QString& file);

  IRestoreView& m_view;
  IFileSystem& m_disk;  // where backups are read and restored to
  QString m_logName;
  QString m_tempDir;
  std::function<QDateTime()> m_clock;
  std::function<bool(const QString&)> m_open;
  TRestoreLog m_log;
  QStringList m_errors;
  QString m_cryptPwd;
  bool m_havePwd = false;
  std::unique_ptr<TEncryption> m_decryption;
  TCopyThread* m_worker = nullptr;
  TRestoreStalls m_stalls;  // of the run's folders, asked once per folder
  // The archive-attribute records of the members the zip page's restores and the
  // directory page's archive restore extract, written folder by folder.
  TZipClearings m_clearings;
  // The folder below the target the current files are written in (HoldFolder).
  THeldFolder m_held;
  std::unique_ptr<TZipRead> m_zip;
  TByteProgress m_bar;
  int m_barShown = -1;  // the percent the view shows
  // The chosen files of the folders a whole-folder run scanned before it restores, by
  // folder; each is taken when its folder is restored.
  QHash<QString, QList<TChosen>> m_planned;
  bool m_restoring = false;
  std::function<bool()> m_scanStopped;  // a preview's Cancel, asked by the folder scans
  bool m_cancelled = false;             // a password query was cancelled
  int m_restored = 0;
  int m_considered = 0;
  int m_failures = 0;
};
