#pragma once
// The "Subdirectories" page of the editor's selection pages: the subfolder tree of the
// selected source entry, whose node icons tag folders by click or Space (F11 tells a
// node's state), the tag mode ("All except tagged" / "Tagged only"), and the folder
// filters that tag folders by pattern. A level of the tree is read on a worker; while it
// is read a status line names the folder and Cancel gives it up. The page changes the
// entry and the task's pattern list and says so with Changed. UI thread only.
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeView;
class TEditorSession;
class TExtensionList;
class TSubDirModel;

class TSubDirPage final : public QWidget {
  Q_OBJECT
 public:
  explicit TSubDirPage(QWidget* parent = nullptr);

  void SetSession(TEditorSession* session);
  // Shows the entry's patterns, tag mode and tags (nullptr clears the page). The tree is
  // built again only when the entry, its folder, its mode or the task's link option
  // differ from what it shows, or with rebuild.
  void ShowEntry(TExtensionList* entry, bool rebuild = false);
  // The selected node's state as a hint beside it (F11).
  void ShowNodeHint();

  TSubDirModel* Model() const { return m_model; }
  QTreeView* Tree() const { return m_tree; }

 Q_SIGNALS:
  // The entry or the task changed; rescan asks for the entry to be counted again.
  void Changed(bool rescan);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void ShowPatterns();
  // Applies the entry's patterns (tags added or withdrawn) and names any that are not
  // valid patterns.
  void ApplyPatterns(bool add);
  void ToggleAt(const class QModelIndex& index);
  void ModeClicked();
  void EditPatterns();
  void EditPattern();
  void ApplyFilters();
  void RemoveFilters();
  QStringList SelectedPatterns() const;
  void ShowBusy();

  TEditorSession* m_session = nullptr;
  TExtensionList* m_entry = nullptr;
  QString m_shownRoot;
  bool m_shownLinks = false;
  bool m_shownTaggedOnly = false;
  TSubDirModel* m_model;
  QTreeView* m_tree;
  QRadioButton* m_exclude;
  QRadioButton* m_include;
  QListWidget* m_filters;
  QPushButton* m_edit;
  QPushButton* m_apply;
  QPushButton* m_remove;
  QLabel* m_status;
  QPushButton* m_cancel;
};
