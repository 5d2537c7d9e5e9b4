#pragma once
// The "Subdirectories" page of the editor's selection pages: the subfolder tree of the
// selected source entry, whose node icons tag folders by click or Space (F11 tells a
// node's state), the tag mode ("All except tagged" / "Tagged only"), and the folder
// filters that tag folders by pattern. A level of the tree is read, and the patterns
// are applied, on a worker; meanwhile a status line names the folder read and Cancel
// gives it up, so that a slow mount never blocks the window. The page changes the entry
// and the task's pattern list and says so with Changed. UI thread only.
#include <QStringList>
#include <QWidget>
#include <memory>

#include "editor/widgets/subdir_model.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeView;
class QTimer;
class TDirFilterJob;
class TEditorSession;
class TExtensionList;

class TSubDirPage final : public QWidget {
  Q_OBJECT
 public:
  // lister reads a level of folders for the tree and the patterns, check tells whether
  // the entry's folder is there (the file system's when empty); both run on a worker and
  // may block.
  explicit TSubDirPage(QWidget* parent = nullptr, TSubDirModel::TLister lister = {},
                       TSubDirModel::TFolderCheck check = {});
  ~TSubDirPage() override;

  void SetSession(TEditorSession* session);
  // Shows the entry's patterns, tag mode and tags (nullptr clears the page). The tree is
  // built again only when the entry, its folder, its mode or the task's link option
  // differ from what it shows, or with rebuild.
  void ShowEntry(TExtensionList* entry, bool rebuild = false);
  // The selected node's state as a hint beside it (F11).
  void ShowNodeHint();

  // The patterns are being applied.
  bool ApplyingForTests() const { return m_filterJob != nullptr; }
  QTreeView* Tree() const { return m_tree; }

 Q_SIGNALS:
  // The entry or the task changed; rescan asks for the entry to be counted again.
  void Changed(bool rescan);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  void BuildTree();
  void ShowPatterns();
  // Withdraws the tags of the patterns withdraw (none when empty), then applies the
  // entry's patterns, on the worker; the tags arrive later and rebuild the tree, patterns
  // that are not valid are named, and with changed the page says Changed(true) then.
  void StartFilters(const QStringList& withdraw, bool changed);
  // Gives the running walk up; the entry keeps the patterns it had before.
  void CancelFilters();
  // Forgets the running walk.
  void DropFilters();
  void ReportIllegal(const QStringList& illegal);
  void ToggleAt(const class QModelIndex& index);
  void ModeClicked();
  void EditPatterns();
  void EditPattern();
  void ApplyFilters();
  void RemoveFilters();
  QStringList SelectedPatterns() const;
  void ShowBusy();

  TSubDirModel::TLister m_lister;
  TWorkerInboxPtr m_inbox;
  std::unique_ptr<TDirFilterJob> m_filterJob;
  QTimer* m_filterTimer;
  QStringList m_withdrawn;       // the patterns the running walk withdraws
  bool m_filterChanged = false;  // the running walk ends with Changed(true)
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
