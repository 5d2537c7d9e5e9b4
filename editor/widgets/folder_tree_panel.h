#pragma once
// The "Directories" tool page of the task editor: the folder tree of the machine
// (read folder by folder on a worker as it is opened, so that a large level never
// blocks the window), the folder edit with its placeholder button, and the buttons that
// add the selected folders, a folder from the folder dialog or single files. A source
// entry dropped on the tree asks to leave the task. UI thread only.
#include <QStringList>
#include <QWidget>

class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;

class TFolderTreePanel final : public QWidget {
  Q_OBJECT
 public:
  explicit TFolderTreePanel(QWidget* parent = nullptr);

  // The folders selected in the tree, in the order shown.
  QStringList SelectedFolders() const;
  QString FolderText() const;
  void SetFolderText(const QString& text);
  // The tree goes to path (the root when empty or not readable) and the folder edit
  // shows it.
  void ShowPath(const QString& path);
  // Reads the selected folder again ("Update").
  void Refresh();
  void ClearSelection();
  // The tree shows only what lies below folder, not the whole machine, and goes to it: a
  // sample window shows a small tree of its own there, not the machine's folders.
  void SetTopForTests(const QString& folder);

  QTreeView* Tree() const { return m_tree; }
  QLineEdit* FolderEdit() const { return m_folder; }
  QPushButton* AddButton() const { return m_add; }

 Q_SIGNALS:
  void AddRequested();       // "Add directory to task" (also a drop of tree folders on the list)
  void AddDirRequested();    // "Select and add directory ..."
  void AddFilesRequested();  // "Select and add files ..."
  void PlaceholderRequested();
  void RemoveRequested();  // a source entry was dropped on the tree

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SelectionChanged();
  // Selects path and shows it; again when the folders on its way have been read.
  void GoTo(const QString& path);
  QFileSystemModel* m_model;
  QTreeView* m_tree;
  QLineEdit* m_folder;
  QToolButton* m_placeholder;
  QPushButton* m_add;
  QPushButton* m_addDir;
  QPushButton* m_addFiles;
  QString m_pending;  // the folder to show once the tree has read its way there
  QString m_top;      // the folder whose subfolders the tree shows: the root of the machine
};
