#pragma once
// The browsing part of kvrestore's directory page: the folder box, a folder tree and the
// file list of the folder chosen in it. The tree can show zip archives as folders; such
// a folder is entered like any other and lists the archive's own folders and members
// (restore-program/page_folder.h), and the folder box then holds a path through the
// archive ("/backup/set.zip/docs") that the controller's restores take. UI thread.
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TPageFileModel;

class TDirectoryPage final : public QWidget {
  Q_OBJECT

 public:
  explicit TDirectoryPage(QWidget* parent = nullptr);

  // The top folder of the tree (its root node); "/" by default.
  void SetRoot(const QString& root);
  // Shows folder (below the root) with zip archives as folders when zipAsFolders: the
  // tree opens down to it and selects it, and the file list shows its files (archives
  // among them when the tree does not show them as folders). With reset, or for a
  // folder that can be neither found nor read, the tree is built anew from its root;
  // a folder that cannot be read leaves its nearest readable parent chosen.
  void ShowFolder(const QString& folder, bool zipAsFolders, bool reset);
  // The folder box's text: the folder chosen in the tree.
  QString Folder() const;
  // The names of the selected files, in list order.
  QStringList SelectedFiles() const;
  // The name of the file the list's focus is on; empty when none.
  QString CurrentFile() const;
  void SelectAll(bool select);
  // Selects the files of the list named in names (the command line's), the last one
  // scrolled into view.
  void SelectFiles(const QStringList& names);

  QComboBox* FolderBox() const { return m_folderBox; }

  // The file list: a virtual list over the folder's entries, sorted by a click on a
  // column's header.
  QTreeView* FileList() const { return m_files; }

 Q_SIGNALS:
  // The chosen folder changed (by the tree or by ShowFolder).
  void FolderChanged(const QString& folder);

 private:
  QTreeWidgetItem* AddRootItem();
  // Fills item's children from its folder once (the tree is filled as it is opened).
  void FillChildren(QTreeWidgetItem* item);
  QTreeWidgetItem* ChildNamed(QTreeWidgetItem* item, const QString& name);
  void ChooseItem(QTreeWidgetItem* item);
  void ListFiles(const QString& folder);

  QComboBox* m_folderBox;
  QTreeWidget* m_tree;
  QTreeView* m_files;
  TPageFileModel* m_model;
  QString m_root = QStringLiteral("/");
  bool m_zipAsFolders = true;
};
