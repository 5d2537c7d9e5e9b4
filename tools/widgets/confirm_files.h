#pragma once
// The confirmation list (TConfirmFiles): before a restore or a clean-up writes or
// deletes anything, the user sees the folders found as a tree and the entries of the
// chosen folder as a list, ticks or clears them, searches, sorts, views a backed-up
// file or compares it with its current version, and answers "Yes" (go on with the
// ticked entries) or "No". The window changes only the IsSelected flags of the run's
// list; the decisions are TConfirmTree's (tools/confirm_tree.h).
//
// A file shown or compared is handed to the external program as a private copy (mode
// 0600, in a private folder) in one argument, without a shell; the copies are removed
// when the window closes. One window serves a program; it keeps the viewer settings
// (section "Utilities" of the global settings file) and its size between calls.
//
// The window may also show a list that a scan on a worker thread is still filling: the
// folders found appear as the scan lists them, with the counts and a status line;
// "Yes" is carried out when the scan has ended, whatever acts on the whole list waits
// for that end, and "No" stops the scan. Main thread.
#include <QPointer>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>

#include "tools/confirm_tree.h"
#include "tools/list_scan_feed.h"
#include "tools/tool_run_ui.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTimer;
class QTreeView;
class QWidget;
class TConfirmListModel;
class TConfirmTreeModel;

class TConfirmFiles final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TConfirmFiles(QWidget* parent = nullptr);
  ~TConfirmFiles() override;

  // Reads the viewer settings of iniName once (the first call with a name); they are
  // written back there when the window goes.
  void Init(const QString& iniName);
  // Sets the window up for request on list without showing it (Execute and the gallery).
  void Prepare(const TConfirmRequest& request, TFileTransferList& list);
  // Shows the window modally: true when the user confirmed with "Yes". A request
  // without entries shows only the message "No matching files found!" (or
  // directories). The list and tree are let go and the copies made for viewing
  // removed in every case.
  bool Execute(const TConfirmRequest& request, TFileTransferList& list);
  // Sets the window up for request and starts scan on a worker thread into list (see
  // TListScanFeed); request.Count is not used. The window takes what the scan has found
  // every tenth of a second.
  void PrepareScan(const TConfirmRequest& request, TFileTransferList& list,
                   const TListScanFeed::TScan& scan);
  // PrepareScan, then shown modally: caConfirmed for "Yes" (at the scan's end),
  // caCancelled for "No" (the scan stopped first), caNoAnswer when the scan found no
  // file (the window closes by itself). The list is let go as by Execute.
  TConfirmAnswer ExecuteWhileScanning(const TConfirmRequest& request, TFileTransferList& list,
                                      const TListScanFeed::TScan& scan);
  // Whether a scan is still filling the list.
  bool Scanning() const { return m_scanning; }

  // The viewer settings.
  QString ViewProg;
  QString CompProg;
  QString CompOpt;

  // The search of the search field: from the start, or on from the last match.
  void Find(bool fromStart);
  // "Show file" and "Compare file" of the list's current row.
  void ShowFile();
  void CompareFile();

 protected:
  void done(int result) override;

 private:
  void SetUp(const TConfirmRequest& request, TFileTransferList& list);
  // Opens the top nodes from firstNew on, and shows the first one when none is shown.
  void ShowFirstTop(int firstNew);
  void TakeScanned();
  void StopScan();
  // The status line of the scan.
  void ShowScanned();
  void ApplyScanState();
  // Held while the UI reads or changes the list that a scan may still be filling.
  std::unique_lock<std::mutex> ListGuard();
  void BuildPanels();
  QWidget* BuildButtonPanel();
  QWidget* BuildSearchPanel();
  void SetTexts(const TConfirmRequest& request);
  void FillList(int node);
  void UpdateCounters();
  void SelectAll(bool selected);
  void ShowNode(int node);
  void ShowContextMenu(const QPoint& pos);
  void UpdateMenuState();
  void EditSettings();
  void Release();
  // The private copy of the current row's entry for an external program; empty when
  // there is none (a message was shown).
  QString ViewCopy(int& entry);
  bool StartProgram(const QString& program, const QStringList& args, const QString& folder);

  TConfirmListModel* m_listModel;
  TConfirmTreeModel* m_treeModel;
  QTreeView* m_tvFiles;
  QTreeView* m_lvFiles;
  QWidget* m_leftPanel;
  QSplitter* m_splitter;
  QLineEdit* m_edSearch;
  QRadioButton* m_searchDirs;
  QRadioButton* m_searchFiles;
  QLabel* m_lblDir;
  QLabel* m_lblBase;
  QLabel* m_lblDest;
  QLabel* m_lblHinweis;
  QLabel* m_lblConfirm;
  QLabel* m_lbCount;
  QLabel* m_lbSize;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  std::vector<QPushButton*> m_treeButtons;  // "Show all directories", "Show only root directories"
  QLabel* m_lblScan;
  // The controls that depend on a scan still running.
  std::multimap<TConfirmControl, QWidget*> m_scanControls;
  QMenu* m_menu;
  QAction* m_showAction;
  QAction* m_compareAction;

  QString m_iniName;
  TFileTransferList* m_list = nullptr;
  std::unique_ptr<TConfirmTree> m_tree;
  TConfMode m_mode = TConfMode::cmRestore;
  TContextMode m_context = TContextMode::cmNone;
  bool m_dirMode = false;
  bool m_cleanMode = false;
  bool m_emptyDirs = false;
  QString m_password;
  int m_keyMode = 0;
  int m_findIndex = 0;
  // The scan filling the list, and the timer that takes what it found.
  std::unique_ptr<TListScanFeed> m_feed;
  QTimer* m_scanTimer;
  bool m_scanning = false;
  bool m_acceptWhenDone = false;  // "Yes" was given during the scan
  // The private folders of the copies made for viewing.
  std::vector<std::unique_ptr<QTemporaryDir>> m_copies;
};
