#pragma once
// The "Types" page of the editor's selection pages: the file types found in the
// selected source entry, those backed up ("Back up only these file types") beside those
// left out ("Never back up these file types"), with buttons and double clicks that move
// types between them, the choice which side is the selection, and the extension filter.
// The entry is counted on a worker after each change; a status line names the folder
// being read and Cancel stops the count. UI thread only.
#include <QWidget>
#include <memory>

#include "editor/worker_inbox.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeView;
class TEditorSession;
class TEntryScanJob;
class TExtensionList;
class TTypeListModel;

class TTypesPage final : public QWidget {
  Q_OBJECT
 public:
  explicit TTypesPage(QWidget* parent = nullptr);
  ~TTypesPage() override;

  void SetSession(TEditorSession* session);
  // Shows the entry's types (nullptr: none) with the selection anchors of the last
  // move; a count under way for another entry stops.
  void ShowEntry(TExtensionList* entry);
  // Counts the entry again on a worker; an entry of more than 5000 files only with
  // force (its "Update view").
  void Rescan(bool force);
  bool ScanningForTests() const { return m_job != nullptr; }
  void CancelScan();

 Q_SIGNALS:
  // The entry's selection changed (the task is changed, the list text rewritten).
  void Changed();
  // A count arrived.
  void Scanned();

 private:
  QTreeView* BuildList(const char* name, TTypeListModel* model);
  void Move(bool toInclude);
  void MoveAll(bool toInclude);
  void ModeClicked();
  void EditFilter();
  void SortClicked(TTypeListModel* model, QTreeView* view, int column);
  void AfterMove();
  void ShowScanStatus();

  TEditorSession* m_session = nullptr;
  TExtensionList* m_entry = nullptr;
  TTypeListModel* m_includeModel;
  TTypeListModel* m_excludeModel;
  QTreeView* m_includeView;
  QTreeView* m_excludeView;
  QRadioButton* m_only;
  QRadioButton* m_allExcept;
  QPushButton* m_in;
  QPushButton* m_out;
  QPushButton* m_allIn;
  QPushButton* m_allOut;
  QPushButton* m_filter;
  QLabel* m_status;
  QPushButton* m_cancel;
  QTimer* m_statusTimer;
  // Selection anchors of both lists (see SelectTypeListItem).
  int m_includeAnchor = -1;
  int m_excludeAnchor = -1;
  TWorkerInboxPtr m_inbox;
  std::unique_ptr<TEntryScanJob> m_job;
};
