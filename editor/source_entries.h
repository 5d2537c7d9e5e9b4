#pragma once
// The source folders of the task as the "Directories to be backed up" page changes
// them: adding a folder or single files (picked or dropped), replacing the folder of an
// entry, removing unavailable entries, and removing the selected entry with, where
// safe, the deletion of its backup. Every addition passes the layout rules and the
// overlap question; a folder that cannot be scanned is not added, one on a volume that
// is not there is added disabled. Paths keep "/"; their kind comes from the session's
// volume system. UI thread only.
#include <QString>
#include <QStringList>

#include "editor/editor_session.h"
#include "editor/task_checks.h"

class TSourceEntries final {
 public:
  explicit TSourceEntries(TEditorSession& session) : m_session(session), m_checks(session) {}

  // Adds a folder entry (filesMode: an entry of single files for that folder); the
  // index of the new entry, -1 when refused, declined or not found.
  int AddDirEntry(const QString& path, bool filesMode);
  // Adds the files: one entry of single files for the first file's folder, whose filter
  // takes exactly those names; when a file of another folder has a namesake in that
  // folder, the user is told and each folder gets an entry with its own names. A name the filter
  // cannot hold (one with "|", or beginning with "!") is refused with a message and nothing is
  // added. False when nothing was added.
  bool AddFilesEntry(const QStringList& files);
  // "Select and add directory ..." and "Select and add files ...": the dialogs, then
  // the additions. folderText is the folder edit's text.
  int AddDirBtnClick(const QString& folderText);
  bool AddFileBtnClick(const QString& folderText);
  // "Add directory to task": with at most one folder selected in the tree the folder
  // edit's text (which the user may have changed) is added; several folders are offered
  // in a list, all ticked, and each ticked one is added. The number of entries added.
  int AddBtnClick(const QStringList& treeFolders, const QString& folderText);
  // Paths dropped on the window: folders become folder entries, files single-file
  // entries.
  void DropPaths(const QStringList& paths);

  // Lets the user pick a new folder for the entry (title empty: "Replacement for
  // %s"). The entry keeps its old folder when the new one is refused or not found.
  bool ReplaceDirEntry(const QString& title, int index);
  // "Replace selected directory ...", "Replace directories no longer available ...",
  // "Remove all directories no longer available".
  void ReplaceSelectedClick(const QString& folderText);
  void ReplaceUnavailableClick();
  void RemoveUnavailableClick();

  // Removes the selected entry after its question; with "delete" its backup goes too
  // where BackupFolderDeletable allows (on an FTP server: where
  // RemoteRelativeBackupFolder names a folder). False when nothing was removed.
  bool RemBtnClick();

  // The label of the one volume that holds every entry (taken from VPath); empty when
  // there are none, they lie on several volumes, one begins with a placeholder or the
  // label cannot be read.
  QString GetCommonSourceVolume() const;

  // A file name as a filter item that matches only that name; empty when the filter
  // cannot hold it.
  static QString ExactNameMask(const QString& name, bool first);

 private:
  struct TProbe {
    QString Expanded;
    QString Label;
    bool Available = false;
  };
  TProbe Probe(const QString& path) const;
  bool AskOverlap(const QString& expanded, int index, const TUiAnchor& at);
  int InsertEntry(std::unique_ptr<TExtensionList> entry);
  void SetFileFilter(TExtensionList& entry, const QStringList& masks);
  void DeleteBackupOf(const QString& dest, const QString& folder);
  // Connects to the task's FTP server and deletes the backup folder of source below
  // the server's destination folder.
  void DeleteFtpBackupOf(const QString& source);
  void ShowDeleted(const QString& folder, int count);
  void RemoveEntry(int index);
  void AfterChange();

  TEditorSession& m_session;
  TTaskChecks m_checks;
};
