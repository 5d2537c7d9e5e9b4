#pragma once
// The task editor window: the tool bar of task commands, the task caption, the
// destination panel, the three main pages (the source list with its selection pages,
// the task settings, the other options) beside the tool pages (the folder tree, the
// file types), the menus and the keys. The editing session of the editor drives it:
// every control calls the session's transitions and the window then shows the session
// again. Modal while a task is edited; UI thread only.
#include <QDialog>
#include <memory>

#include "editor/editor_entry.h"
#include "editor/editor_settings.h"

class QAction;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class TDestinationControls;
class TDestPanel;
class TEditorLogViewHost;
class TLogViewing;
class TEditorMenus;
class TElidedLabel;
class TFileFilterPage;
class TFolderTreePanel;
class TOptionsPanel;
class TRunOptionsGroups;
class TSettingsPage;
class TSourceEntries;
class TSourceListModel;
class TSubDirPage;
class TTypeListsPanel;
class TTypesPage;
class TWindowEditorUi;
class IEditorCommands;
class IEditorHost;

class TBackupForm : public QDialog, public IEditorWindow {
  Q_OBJECT
 public:
  // The session's user interface asks the window's questions; a TWindowEditorUi opens
  // them over this window.
  explicit TBackupForm(QWidget* parent = nullptr);
  ~TBackupForm() override;

  void Attach(TTaskFileFlows& flows, IEditorHost& host, TEditorSettings& settings) override;
  void AttachRuns(IEditorRunHost& runs) override { m_runs = &runs; }
  // The new-task wizard over this window, on the attached commands and host.
  TWizardResult RunWizard(TNewTaskAnswers& answers) override;
  void AttachCommands(IEditorCommands& commands) override { m_commands = &commands; }
  void ShowModal(TEditorSession& session) override;
  // ShowModal in two halves, for a window shown without its own loop (tests, the
  // gallery): the session's state into the controls, and the settings back out.
  void BeginSession(TEditorSession& session);
  void EndSession();

  // Shows the session's state in every control (after a command changed it).
  void ShowSession();
  // Carries out the command of a menu item, a button or a key (the objectName of the
  // menu item); false for a name the window does not know.
  bool RunCommand(const QString& command, QAction* item = nullptr);
  // The entry shown in the source list as selected, -1 none.
  int SelectedEntry() const;
  void SelectEntry(int row);
  // Adds the local paths as if they were dropped on the window.
  void DropPaths(const QStringList& paths);
  // The window and its stored placement at the default position (50, 50), resp. at the
  // design size with the panels in their design proportions; the window state normal.
  void SetDefaultPos();
  void SetDefaultSize();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildToolBar(class QVBoxLayout* layout);
  QWidget* BuildDirectoriesPage();
  QWidget* BuildSettingsPage();
  QWidget* BuildOptionsPage();
  QWidget* BuildRightPane();
  void Connect();
  bool HandleKey(class QKeyEvent* event);
  void ShowPages(int main, int selection, int tool);
  void FollowSelection();
  // The selection pages changed the selected entry; rescan counts it again.
  void SelectionEdited(bool rescan);
  // The selection pages show the entry of the row (-1: none).
  void ShowSelectionPages(int row);
  void ShowSummary();
  void ShowCaption();
  void MoveEntry(bool up);
  void SortEntries();
  void RemoveEntry();
  void AddFromTree();
  void StartBackup(bool doBackup);
  void ApplyPlacement();
  void StorePlacement();
  // The selection page whose tab has the keyboard focus; -1 when no tab has it.
  int FocusedSelectionTab() const;
  void ShowHint();
  // Focuses the first control of the named group that takes the focus.
  void FocusGroup(const QString& name);
  void NotYet(const QString& what);
  // Clicks the named button of the shown page, as the navigation menu's items do.
  void ClickControl(const QString& name);
  // "Show log" and "Show ...": with the task's logging off, the offer to switch it on
  // in the log settings dialog; then the task's log, or another when it is missing.
  void ShowTaskLog();
  // The log viewing of the window's log commands, its log in use the task's log.
  std::unique_ptr<TLogViewing> LogViewing();
  void UpdateTextContext();
  bool RunTaskCommand(const QString& command);
  // Schedules, scheduled tasks, desktop shortcuts and verify of the task.
  bool RunLinkCommand(const QString& command);
  bool RunDestinationCommand(const QString& command);
  bool RunSourceCommand(const QString& command);
  // The commands of the "Files" page and the previews.
  bool RunSelectionCommand(const QString& command);
  bool RunOptionsCommand(const QString& command, QAction* item);
  bool RunViewCommand(const QString& command);

  TEditorSession* m_session = nullptr;
  TTaskFileFlows* m_flows = nullptr;
  IEditorHost* m_host = nullptr;
  IEditorRunHost* m_runs = nullptr;
  IEditorCommands* m_commands = nullptr;
  TEditorSettings* m_settings = nullptr;
  std::unique_ptr<TSourceEntries> m_ownSources;
  TSourceEntries* m_sources = nullptr;
  std::unique_ptr<TDestinationControls> m_destination;
  // The host of the last LogViewing, kept while the viewing it made is in use.
  std::unique_ptr<TEditorLogViewHost> m_logViewHost;
  TEditorMenus* m_menus;
  QPushButton* m_save = nullptr;
  QToolButton* m_menuButton = nullptr;
  TElidedLabel* m_caption = nullptr;
  QWidget* m_top = nullptr;
  TDestPanel* m_dest = nullptr;
  QSplitter* m_split = nullptr;
  QSplitter* m_selectionSplit = nullptr;
  TSubDirPage* m_subDirs = nullptr;
  TTypesPage* m_types = nullptr;
  TTypeListsPanel* m_typeLists = nullptr;
  QTabWidget* m_main = nullptr;
  QTabWidget* m_selection = nullptr;
  QTabWidget* m_tools = nullptr;
  QListView* m_list = nullptr;
  TSourceListModel* m_model = nullptr;
  TSettingsPage* m_settingsPage = nullptr;
  TRunOptionsGroups* m_runGroups = nullptr;
  TOptionsPanel* m_optionsPanel = nullptr;
  QLabel* m_included = nullptr;
  QLabel* m_excluded = nullptr;
  TFolderTreePanel* m_tree = nullptr;
  TFileFilterPage* m_files = nullptr;
  int m_pcw = 0;  // the design proportions of the right pane and the selection pages
  int m_psh = 0;
  bool m_keysWatched = false;
};
