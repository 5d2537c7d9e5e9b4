#pragma once
// The folder selection dialog "Select directory": a folder tree on the file-system
// model under one of four roots (the desktop folder, the documents folder, the whole
// file system, the network mounts), an optional file list beside it, a combo box
// with the last 15 folders chosen, the free space of the folder's volume, and buttons
// to go to the caller's default folder, one folder up, and to create a folder. The
// tree's pop-up menu also deletes the folder, into the Trash or for good.
//
// Selecting a shortcut folder (one holding the link entry of ui/folder_choice.h)
// puts the folder it points to into the combo box. F5 and the menu's "Update" read
// the folders and files anew (the tree also follows changes the system reports).
//
// OK (and Enter) acts only while the combo box names an existing folder. Going to the
// default folder never changes the process's current folder. The history and the
// window's place are kept in a section of a settings file (LoadFromIni, written when
// the dialog is destroyed). Main thread.
#include <QDir>
#include <QString>
#include <QStringList>

#include "ui/folder_choice.h"
#include "ui/widgets/kv_dialog.h"

class IVolumeSystem;
class QButtonGroup;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeView;
class TFileListModel;
class TFolderViewFilter;
class THistoryCombo;

// The questions and messages of the dialog, so that tests can answer them.
class IShellDirPrompts {
 public:
  virtual ~IShellDirPrompts() = default;
  // The name of a new folder below parentPath; false when cancelled.
  virtual bool AskNewFolder(QWidget* parent, const QString& parentPath, QString& name) = 0;
  // How path is to be deleted: 0 definitely, 1 into the Trash, -1 not at all.
  virtual int AskDelete(QWidget* parent, const QString& path) = 0;
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  virtual void ShowInfo(QWidget* parent, const QString& text) = 0;
};

// The kit's dialogs (ui/widgets/input_text_dialog.h, select_dialog.h, message_box.h).
IShellDirPrompts& KitShellDirPrompts();

class TShellDirDialog final : public TKvDialog {
  Q_OBJECT
 public:
  // prompts and volumes are not owned and must outlive the dialog.
  explicit TShellDirDialog(QWidget* parent = nullptr,
                           IShellDirPrompts& prompts = KitShellDirPrompts(),
                           const IVolumeSystem* volumes = nullptr);
  // Writes the history and the place to the settings file given to LoadFromIni.
  ~TShellDirDialog() override;

  // Remembers the settings file and section; when the file exists and the section is
  // set, takes the history (History0 .. History14), the place and "Fileview" from it.
  void LoadFromIni(const QString& iniName, const QString& section);
  // Puts the window at 50, 50.
  void ResetPosition();

  // Sets the dialog up for a choice without showing it: title, hidden folders and
  // files shown, the "Show files" box offered, zip archives listed as files (else
  // left out), the default folder (empty: no home button) and the folder to show.
  void Prepare(const QString& title, bool hidden, bool fileView, bool zipAsFiles,
               const QString& homeDir, const QString& dir);
  // Prepare, then shows the dialog modally: true on OK with dir the chosen folder with
  // a trailing "/" (empty stays empty); false and dir unchanged otherwise.
  bool Execute(const QString& title, bool hidden, bool fileView, bool zipAsFiles,
               const QString& homeDir, QString& dir);

  // Shows adir (the default folder when empty) as the start rules say (StartOfDir).
  void ShowDir(const QString& adir);
  // The folder history, most recent first.
  QStringList History() const;
  TDirRoot Root() const { return m_root; }
  // The folder selected in the tree; empty when none.
  QString SelectedFolder() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  // Makes the file-system models of the tree and the file list, with these filters,
  // the sources of their filters.
  void AttachModels(QDir::Filters dirFilters, QDir::Filters fileFilters);
  void KeepSelectedInView();
  // Reads every folder and file anew, keeping the root, the selected folder and the
  // folder field's text.
  void Refresh();
  void ListFilesOf(const QString& path);
  // The folder the folder field offers for a folder of the tree: the target of a
  // shortcut folder, else the folder itself.
  static QString ChoiceOf(const QString& folder);
  QWidget* BuildBottomRow();
  void SetRoot(TDirRoot root);
  void SelectFolder(const QString& path);
  void TreeSelectionChanged();
  void ComboEdited(const QString& text);
  void SetFileView(bool show);
  void UpdateOk();
  void ShowFreeSpace(const QString& path);
  void GoUp();
  void GoHome();
  void NewFolder();
  void DeleteFolder();
  void AcceptChoice();
  void AddToDirHistory(const QString& dir);
  void RemoveFromDirHistory(const QString& dir);
  void SizeColumns();
  void ScrollToSelected();
  void SaveToIni();

  IShellDirPrompts& m_prompts;
  const IVolumeSystem& m_volumes;
  QString m_defaultDir;
  QString m_iniName;
  QString m_iniSection;
  TDirRoot m_root = TDirRoot::drComputer;
  bool m_syncing = false;  // the combo box drives the tree: its selection writes nothing back

  QFileSystemModel* m_dirs;
  QFileSystemModel* m_files;
  TFolderViewFilter* m_dirFilter;
  TFolderViewFilter* m_fileFilter;
  TFileListModel* m_fileList;
  QButtonGroup* m_roots;
  QTreeView* m_tree;
  QTreeView* m_list;
  QWidget* m_treePanel;
  QWidget* m_filePanel;
  QSplitter* m_splitter;
  QCheckBox* m_showFiles;
  QToolButton* m_home;
  THistoryCombo* m_combo;
  QLabel* m_volHint;
  QPushButton* m_ok;
  QMenu* m_menu;
};

// Where later folder dialogs keep their history, place and file view (a section of the
// program's settings file, named once the settings are read; empty: nothing is kept).
void SetShellDirDialogIni(const QString& iniName, const QString& section);
// A choice of folder (TShellDirDialog::Execute) on a dialog made for this call, which
// reads what the last one kept and keeps it again when it goes. Zip archives are files.
bool ShowShellDirDialog(const QString& title, bool hidden, bool fileView, const QString& homeDir,
                        QString& dir);
bool ShowShellDirDialogEx(const QString& title, bool hidden, bool fileView, bool zipAsFiles,
                          const QString& homeDir, QString& dir);
