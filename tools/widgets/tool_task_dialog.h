#pragma once
// What the restore, verify and clean-up dialogs share: a task file edited in the
// window with its status (new, changed, saved), the buttons "Load", "Save", "Save as",
// "Scheduled tasks", "Version info", the start and "Close", the question about a
// changed task before another is loaded or the window closes, F1 for the dialog's help
// topic, and the caption with the task's name. A derived dialog fills its controls
// from its task, reads them back, writes the task file and runs it. Main thread.
#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

#include "foundation/program_state.h"
#include "foundation/settings_types.h"
#include "tools/tool_run_frame.h"
#include "ui/widgets/kv_dialog.h"

class THistoryCombo;
struct TToolHistories;

class QBoxLayout;
class TSourcePanel;
class TTargetPanel;
class TMemIniFile;
class QLabel;
class QPushButton;
class TWindowRunUi;
class TWindowTaskServices;
class TWindowToolRunUi;
class TWindowReportMailUi;
class TWindowTaskLogHost;

// The texts and file kind of one tool.
struct TToolTaskKind {
  QString Extension;   // "rsj"
  QString FilterText;  // "Restore tasks|*.%s"
  QString LoadTitle;   // "Load restore task"
  QString SaveTitle;   // "Save restore task"
  QString Caption;     // "Restore files from backup"
  QString HelpTopic;   // "kv-restore.html"
  QString StartCaption;
};

class TToolTaskDialog : public TKvDialog {
  Q_OBJECT
 public:
  // state: the program's settings and folders; must outlive the dialog.
  TToolTaskDialog(const TToolTaskKind& kind, TProgramState& state, QWidget* parent = nullptr);
  ~TToolTaskDialog() override;

  TEditStatus EditStatusForTests() const { return m_status; }
  // The task file shown; empty for an unsaved task.
  const QString& TaskFile() const { return m_taskFile; }
  // The folder the file dialogs start in.
  QString TaskFolder;

  // Load: asks about changes, then for a file; false when nothing was loaded.
  bool OpenTask();
  // Save: the named task, else Save as; false when nothing was written.
  bool SaveTask();
  bool SaveTaskAs();
  // "Scheduled tasks": asks whether the shown settings are to be used. Yes saves them
  // (an unsaved task through Save as), No loads a task file; the scheduled-task dialog
  // then opens for the task file that resulted.
  void ScheduleTask();
  // Writes the task into file and makes it the task shown; a failure says so.
  bool SaveTaskTo(const QString& file);
  // Loads file into the controls as the task shown (status saved).
  void LoadTaskFrom(const QString& file);
  // The question about a changed task: 0 go on, 1 go on without a task, 2 stop.
  int QuerySaveChanges();
  // Runs the start button's action.
  void Start();
  // The program settings file the dialog's own settings go to; empty: none.
  void ForgetIniName() { m_iniName.clear(); }
  void ResetPosition() { move(50, 50); }

  // The choice of a file (title, folder, preset name, save); empty: cancelled. Default:
  // the platform's file dialog.
  std::function<QString(const QString&, const QString&, const QString&, bool)> ChooseFile;
  // What the runs started here get; default: the windows of runs on a desktop (the
  // progress window, the status window, the confirmation list), made on first use.
  std::function<TRestoreServices()> RunServices;
  // Whether the server settings were confirmed; default: says that the FTP settings
  // dialog is not part of the program yet, and refuses.
  std::function<bool(TFtpParams&)> EditFtp;
  // Carries out the after-run action a run returned (the main window's part).
  std::function<void(TBuResult)> AfterRun;
  // A task file the user loaded or saved joins the main window's list of tasks of this
  // kind (the main window's part).
  std::function<void(const QString&)> TaskListed;
  // Whether scheduled tasks can be made, asked each time the window shows; without them
  // "Scheduled tasks" is off and says why. Default: the user's scheduled tasks answer.
  std::function<bool()> SchedulingAvailable;

 protected:
  // Puts the task file into the controls.
  virtual void ReadTask(const QString& file) = 0;
  // Writes the controls into file; false with the reason in error.
  virtual bool WriteTask(const QString& file, QString& error) = 0;
  // The run of the shown settings, or a refusal with its message.
  virtual TBuResult RunShown() = 0;
  // After the window closed: the settings from before a loaded task come back.
  virtual void Closed() {}

  // Marks the task changed (not while the controls are being filled).
  void MarkChanged();
  void SetEditStatus(TEditStatus status);
  void SetTaskFile(const QString& file);
  // The caption: the tool's, with the task's name when there is one.
  void UpdateCaption();
  // Reads the dialog's own settings once, from iniName or, when it does not exist, the
  // settings beside the program.
  void InitSettings(const QString& iniName, const std::function<void(const TMemIniFile&)>& read);
  // Writes them into the file Init named; a failure is said in an error message.
  void SaveSettings(const std::function<void(TMemIniFile&)>& write);
  // Shows the controls' task as a new one (no file) and returns nothing.
  void MarkNew();
  // Shows the dialog modally; the task file it holds at the end.
  QString ExecTask();
  // run with the dialog disabled, brought to the front afterwards.
  TBuResult RunDisabled(const std::function<TBuResult()>& run);
  // A folder field and the text that goes into its history; no field: none goes.
  struct TFolderText {
    THistoryCombo* field = nullptr;
    QString text;
  };
  // The start of the shown task with a run of kind TRun (its Task and job name set, its
  // RunShown called): a refusal is said and nothing runs (brOK); otherwise the folder
  // texts go to their histories without changing the task, and the run goes on with
  // the dialog disabled.
  template <class TRun, class TTask>
  TBuResult RunTaskShown(const TTask& task, QString TRun::*jobName, const QString& refusal,
                         std::initializer_list<TFolderText> folders) {
    if (!StartAllowed(refusal, folders)) return TBuResult::brOK;
    TRun run(RunServices());
    run.Task = task;
    run.*jobName = TaskFile();
    return RunDisabled([&] { return run.RunShown(AutoWaitTime()); });
  }
  // A new task shown by show, its folder texts added to their histories, marked new.
  void ShowAsNew(const std::function<void()>& show, std::initializer_list<TFolderText> folders);
  // After the window closed: the two folder fields' texts go to the histories, the
  // settings from before a loaded task come back (showKept), and no task file is shown.
  void CloseShown(THistoryCombo& first, THistoryCombo& second, TToolHistories& histories,
                  const std::function<void()>& showKept);
  // The account and server-settings buttons of panel on the task's account and server,
  // and the drive-identifier and browse buttons of target (browseTitle) on its
  // identifier and folder field. The values must live as long as the dialog.
  void ConnectSourceButtons(TSourcePanel* panel, const QString& accountTitle, QString& user,
                            QString& pwd, TFtpParams& ftp);
  void ConnectTargetButtons(TTargetPanel* target, const QString& browseTitle, QString& driveIdent);
  // A row with the button "Fixed password" on password and its picture (ShowPassword).
  void AddPasswordRow(QBoxLayout* layout, QString& password);
  void ShowPassword(const QString& password);
  // The two folder fields' histories into histories (Source from first, Dest from
  // second); with addTexts each field's text goes into its history first (on close).
  static void TakeHistories(THistoryCombo& first, THistoryCombo& second, TToolHistories& histories,
                            bool addTexts);
  // The caption of the mail settings: the tool's caption, with ": " and the task file
  // when there is one.
  QString MailCaption() const;
  // The body above the buttons.
  QBoxLayout* Body() const { return m_body; }
  QPushButton* StartButton() const { return m_start; }
  TProgramState& m_state;
  bool m_filling = false;
  bool m_loaded = false;  // a task file was loaded (or saved) since the window opened

  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  QString FileFilter() const;
  // False after saying the refusal; else the folder texts go to their histories.
  bool StartAllowed(const QString& refusal, std::initializer_list<TFolderText> folders);
  void AddFolderTexts(std::initializer_list<TFolderText> folders);
  int AutoWaitTime() const { return m_state.ProgramSettings.ViewSettings.AutoWaitTime; }
  TToolTaskKind m_kind;
  TEditStatus m_status = TEditStatus::esSaved;
  QString m_taskFile;
  QString m_iniName;
  QBoxLayout* m_body;
  QPushButton* m_save;
  QPushButton* m_schedule;
  QPushButton* m_start;
  QLabel* m_password = nullptr;
  std::unique_ptr<TWindowRunUi> m_runUi;
  std::unique_ptr<TWindowTaskServices> m_taskServices;
  std::unique_ptr<TWindowToolRunUi> m_toolUi;
  std::unique_ptr<TWindowReportMailUi> m_mailUi;
  std::unique_ptr<TWindowTaskLogHost> m_logHost;
};

// Where a kind's dialog was and how large, across its remaking after a change of
// language: kept when the dialog is freed, given to the next one of the kind.
class TToolDialogPlace {
 public:
  // Keeps the place of dialog (none: nothing) once it was placed.
  void Keep(const TToolTaskDialog* dialog);
  // Puts a dialog made anew where the one before it was; nothing when none was kept.
  void Give(TToolTaskDialog& dialog) const;
  // The kept place goes to the default position; its size stays.
  void Reset();

 private:
  std::optional<QPoint> m_pos;
  QSize m_size;
};
