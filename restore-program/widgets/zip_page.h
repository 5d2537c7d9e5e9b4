#pragma once
// kvrestore's zip page: one archive ("Single zip archive") or an archive per folder of
// a backup tree ("Zip archives per directory") listed as a folder tree whose check
// marks show what is selected (all, some, none) and a virtual, sortable file list with
// check boxes. The listing runs on a worker thread while a status window with Cancel
// shows it; the window is disabled meanwhile (Busy). The listing itself is TZipListing; the
// restore of it the controller's RestoreZip. Main thread.
#include <QWidget>
#include <memory>

#include "restore-program/zip_listing.h"

class IFileSystem;
class IRestoreView;
class QLabel;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class THistoryCombo;
class TZipFileModel;

class TZipPage final : public QWidget {
  Q_OBJECT

 public:
  // view asks for passwords and shows errors; both must outlive the page.
  TZipPage(IRestoreView& view, IFileSystem& disk, QWidget* parent = nullptr);
  ~TZipPage() override;

  TZipListing& Listing() { return *m_listing; }
  // Lists archive (per folder or alone); false when nothing was listed (missing, no
  // password, cancelled: "Canceled by user").
  bool LoadArchive(const QString& archive, bool perDir);
  // The open dialog for an archive, then LoadArchive; perDir becomes the mode on OK.
  bool SelectArchive(bool perDir);
  // Lists the archive box's text in the current mode: the box's list, "Reload", F5.
  bool Reload();
  // Selects or deselects every file and folder of every archive (Ctrl+A, Ctrl+N).
  void SelectAll(bool select);
  bool PerDir() const;
  void SetPerDir(bool perDir);
  // The folder the open dialog starts in when the box is empty.
  void SetStartFolder(const QString& folder) { m_startFolder = folder; }
  // Where the hover hint says a file goes: the destination box's text.
  void SetTargetText(std::function<QString()> target) { m_target = std::move(target); }
  // The listing entry of the focused file (-1: none): "Open selected file".
  int FocusedEntry() const;
  // The text F11 shows for the tree or the list; empty for other controls.
  QString FocusHint(QWidget* focused) const;
  // The zip list's width in the page's centre, and setting it (the key Split).
  int ListWidth() const;
  int CentreWidth() const;
  void SetListWidth(int width);

  THistoryCombo* ArchiveBox() const { return m_archive; }
  TZipFileModel* FileModel() const { return m_model; }

 Q_SIGNALS:
  // The listing runs (the window disables what could start another).
  void Busy(bool busy);
  // "Open selected file".
  void OpenClicked();

 private:
  void BuildTree();
  void AddNodes(QTreeWidgetItem* parent, int node);
  void RefreshStates();
  void ShowNodeFiles(QTreeWidgetItem* item);
  void ToggleNode(QTreeWidgetItem* item);
  void ShowCount();
  bool RunScan(const QString& archive, bool perDir);

  IRestoreView& m_view;
  IFileSystem& m_disk;
  std::unique_ptr<TZipListing> m_listing;
  QRadioButton* m_single;
  QRadioButton* m_perDir;
  THistoryCombo* m_archive;
  QSplitter* m_split;
  QTreeWidget* m_tree;
  QTreeView* m_files;
  TZipFileModel* m_model;
  QLabel* m_count;
  QPushButton* m_open;
  QString m_startFolder;
  std::function<QString()> m_target;
  bool m_updating = false;  // states are being shown, not changed by the user
};
