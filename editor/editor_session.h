#pragma once
// One editing session of the task editor without its window: the draft task, the
// editor's state (file name, caption kind, edit status, page to show, last shown entry,
// busy and shown flags), the captions, and the environment and user interface the
// transitions use. The transitions of the settings pages are free functions over a
// session (method_handlers.h, sync_handlers.h, option_pages.h). UI thread only.
#include <QString>

#include "editor/control_states.h"
#include "editor/editor_env.h"
#include "editor/editor_ui.h"
#include "foundation/program_state.h"
#include "task/backup_task.h"
#include "task/task_file.h"
#include "task/task_services.h"

// The label and hint of the task caption above the pages.
struct TTaskCaption {
  QString Label;
  QString Hint;  // shown only when not empty
  friend bool operator==(const TTaskCaption&, const TTaskCaption&) = default;
};

class TEditorSession final {
 public:
  // The session edits draft and asks through ui; neither is owned and both must outlive
  // the session. services load the task.
  TEditorSession(TBackupTask& draft, IEditorUi& ui, ITaskServices& services,
                 const TProgramState& state = ProgramState());
  TEditorSession(const TEditorSession&) = delete;
  TEditorSession& operator=(const TEditorSession&) = delete;

  TBackupTask& Draft() { return m_task; }
  IEditorUi& Ui() { return m_ui; }
  ITaskServices& Services() { return m_services; }
  const TProgramState& State() const { return m_state; }
  TEditorEnv& Env() { return m_env; }

  // Stores the status; saving is offered exactly when it is not esSaved.
  void SetEditStatus(TEditStatus status) { m_task.EditStatus = status; }
  TEditStatus EditStatus() const { return m_task.EditStatus; }
  bool SaveEnabled() const { return m_task.EditStatus != TEditStatus::esSaved; }
  // The change handler of every editing control: esChanged, except while the window is
  // hidden or the editor fills its controls itself.
  void SetChanged();

  // While a scope lives the editor fills its controls and change events are ignored.
  // Scopes nest.
  class TBusyScope final {
   public:
    explicit TBusyScope(TEditorSession& session) : m_session(session) { ++m_session.m_busy; }
    ~TBusyScope() { --m_session.m_busy; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

   private:
    TEditorSession& m_session;
  };
  bool UpdateBusy() const { return m_busy > 0; }

  // The environment's volume system and medium prompts, or the real ones.
  const IVolumeSystem& Volumes() const;
  IDrivePrompts& Prompts() const;
  // The destination as a run would use it: its placeholders expanded (the volume name
  // of the first source, the run number) and a volume-label form resolved without
  // asking.
  QString ExpandedDestination() const;
  // The destination was used: it goes to the top of the destination history.
  void AddDestinationHistory(const QString& destination) {
    m_services.AddDestinationHistory(destination);
  }

  // The task file of the draft, which applies the folder patterns of what it loads
  // through the editor's user interface (on the window's worker).
  TTaskFile TaskFile();

  // Loads ActTaskName when it names an existing file (caption kind ctBuTask), else sets
  // the defaults of a new task (ctNewTask with a name, ctNew without); the source list is
  // emptied first and the draft normalised after. True when a file was loaded.
  bool InitTask();
  // Puts the draft into the form its controls show (NormalizeDraft), after asking
  // whether the destination keeps alternate streams where the environment can tell.
  void Normalize();
  // The controls as the rules derive them from the draft and the environment.
  TControlStates Controls() const;

  // The program title, " - " and "Configure backup task".
  static QString WindowCaption();
  // The caption by ACaptType; " (S)" while synchronisation is on; for a loaded task the
  // hint lists the description's comma-separated parts as lines.
  TTaskCaption TaskCaption() const;

  QString ActTaskName;  // the task file being edited; empty for a task without file
  TACaptionType ACaptType = TACaptionType::ctNew;
  int ShowPageIndex = 0;       // page of the main pages at the next showing
  int LastIndex = -1;          // source entry shown last; -1 none
  int ItemIndex = -1;          // the selected entry of the source list; -1 none
  bool FtpPageActive = false;  // the destination panel shows the FTP page
  int DestCaret = 0;           // where a placeholder goes into the destination; 0 at the end
  bool Shown = false;          // the window is visible
  // The layout last chosen on each method page, which a page button selects again.
  int SeparateLayout = 0;
  int ZipLayout = kFirstZipDestMode;

 private:
  TBackupTask& m_task;
  IEditorUi& m_ui;
  ITaskServices& m_services;
  const TProgramState& m_state;
  TEditorEnv m_env;
  mutable TEditorDrivePrompts m_prompts{m_ui};  // asked from const lookups of volumes
  int m_busy = 0;
};
