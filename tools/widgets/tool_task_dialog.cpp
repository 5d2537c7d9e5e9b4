/*
 * Gives the tool dialogs a shared frame: a body for the task's own fields, a button bar, and the
 * handling of task files, edit status, settings and histories. Edits reach MarkChanged, which
 * raises the status to esChanged unless m_filling says that the code itself is filling the fields.
 * Loading, saving and closing pass through QuerySaveChanges or SaveTaskTo, which keep m_taskFile,
 * m_loaded, the caption and the Save button in step. Reading, writing and running a task are left
 * to ReadTask, WriteTask and RunShown. The services for a run are built on first use and then kept
 * by the dialog.
 */
#include "tools/widgets/tool_task_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/widgets/ftp_dialog.h"
#include "foundation/help_file.h"
#include "foundation/mem_ini_file.h"
#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "task/ftp_params.h"
#include "tools/task_file_rules.h"
#include "tools/tool_dialog_rules.h"
#include "tools/widgets/tool_dialog_panels.h"
#include "tools/widgets/window_tool_run_ui.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/status_window.h"
#include "ui/widgets/window_report_mail_ui.h"
#include "ui/widgets/window_run_ui.h"
#include "ui/widgets/window_task_log_host.h"
#include "ui/widgets/window_task_services.h"
#include "winsched/user_task_scheduler.h"
#include "winsched/widgets/task_schedule_dialog.h"

namespace {

QPushButton* BarButton(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Qt makes push buttons in a dialog auto-default, so a focused one would take over Enter.
  // Switching that off leaves Enter to the Start button, which is set as default.
  b->setAutoDefault(false);
  return b;
}

QString PlatformFileChoice(QWidget* parent, const QString& filter, const QString& title,
                           const QString& folder, const QString& preset, bool save) {
  // An absolute preset passes through absoluteFilePath unchanged, and a relative one is placed
  // under folder. So OpenTask can hand over m_taskFile as it is, while SaveTaskAs hands over a
  // path relative to TaskFolder.
  const QString start = preset.isEmpty() ? folder : QDir(folder).absoluteFilePath(preset);
  const auto options = QFileDialog::DontUseNativeDialog;
  return save ? QFileDialog::getSaveFileName(parent, title, start, filter, nullptr, options)
              : QFileDialog::getOpenFileName(parent, title, start, filter, nullptr, options);
}

}  // namespace

TToolTaskDialog::TToolTaskDialog(const TToolTaskKind& kind, TProgramState& state, QWidget* parent)
    : TKvDialog(parent), m_state(state), m_kind(kind) {
  auto* outer = new QVBoxLayout(this);
  // Stays empty here. Its stretch of 1 gives it the spare height, while the button bar keeps its
  // natural height.
  m_body = new QVBoxLayout;
  outer->addLayout(m_body, 1);
  auto* bar = new QHBoxLayout;
  QPushButton* load = BarButton(Tr("L&oad..."), "bbLoad", this);
  m_save = BarButton(Tr("&Save"), "bbSave", this);
  QPushButton* saveAs = BarButton(Tr("Save &as..."), "bbSaveAs", this);
  m_schedule = BarButton(Tr("Sche&duled tasks"), "bbSchedule", this);
  QPushButton* info = BarButton(Tr("&Version info"), "bbInfo", this);
  QPushButton* help = BarButton(Tr("Help"), "bbHelp", this);
  m_start = BarButton(QString(kind.StartCaption).remove(u'\r'), "bbtStart", this);
  m_start->setDefault(true);
  QPushButton* close = BarButton(Tr("Close"), "bbClose", this);
  for (QPushButton* b : {load, m_save, saveAs, m_schedule, info, help}) bar->addWidget(b);
  bar->addStretch(1);
  bar->addWidget(m_start);
  bar->addWidget(close);
  outer->addLayout(bar);
  ChooseFile = [this](const QString& title, const QString& folder, const QString& preset,
                      bool save) {
    return PlatformFileChoice(this, FileFilter(), title, folder, preset, save);
  };
  EditFtp = [](TFtpParams& params) { return ShowFtpDialog(params, false, 0); };
  // The returned structure holds plain pointers to objects that this dialog owns, so it must not
  // be used after the dialog is gone.
  RunServices = [this] {
    // m_runUi stands for the whole group: the five objects are created together once, and later
    // runs use the same windows again.
    if (!m_runUi) {
      m_runUi = std::make_unique<TWindowRunUi>(m_state);
      m_taskServices = std::make_unique<TWindowTaskServices>(m_state);
      // Built from the task services and the run window, so both must exist before this line.
      m_toolUi = std::make_unique<TWindowToolRunUi>(*m_taskServices, &m_runUi->Window());
      m_mailUi = std::make_unique<TWindowReportMailUi>();
      m_logHost = std::make_unique<TWindowTaskLogHost>(GetLogFolder(m_state), false, m_state);
    }
    // The dialog waits modally while its run goes on: the run's own windows go above it,
    // or its modality would keep every click and key from them (Pause, Cancel, "Done").
    const Qt::WindowModality above = isVisible() && isModal() ? Qt::ApplicationModal : Qt::NonModal;
    m_runUi->Window().setWindowModality(above);
    m_taskServices->Window().setWindowModality(above);
    TRestoreServices services;
    services.state = &m_state;
    services.ui = m_runUi.get();
    services.toolUi = m_toolUi.get();
    services.mailUi = m_mailUi.get();
    services.logHost = m_logHost.get();
    return services;
  };
  connect(load, &QPushButton::clicked, this, [this] { OpenTask(); });
  connect(m_save, &QPushButton::clicked, this, [this] { SaveTask(); });
  connect(saveAs, &QPushButton::clicked, this, [this] { SaveTaskAs(); });
  connect(m_schedule, &QPushButton::clicked, this, [this] { ScheduleTask(); });
  // Either scheduler is enough: the user's own one is asked for only when the first reports that
  // it is not available.
  SchedulingAvailable = [] {
    return TaskScheduleDialog().IsAvailable() || UserTaskScheduler() != nullptr;
  };
  connect(info, &QPushButton::clicked, this, [] {
    InfoDialog(QString::fromLatin1(kv::kProductName) + QLatin1Char(' ') +
                   QString::fromLatin1(kv::kVersionText),
               TDefaultMonitor::dmMainForm);
  });
  connect(help, &QPushButton::clicked, this, [this] {
    ShowHelp(m_kind.HelpTopic,
             [](const QString& t) { ErrorDialog(t, TDefaultMonitor::dmMainForm); });
  });
  connect(m_start, &QPushButton::clicked, this, &TToolTaskDialog::Start);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Needs m_save to exist already, because the status also switches that button.
  SetEditStatus(TEditStatus::esSaved);
  UpdateCaption();
}

// The unique_ptr members need complete types to delete their objects, and the headers of those
// window classes are included here.
TToolTaskDialog::~TToolTaskDialog() = default;

// Remembers position and size together, so that Give can hand them to a later dialog. Both pos and
// move count the window frame, so the place does not drift from one showing to the next.
void TToolDialogPlace::Keep(const TToolTaskDialog* dialog) {
  // A dialog that was never shown has no place of its own yet.
  if (!dialog || !dialog->testAttribute(Qt::WA_Moved)) return;
  m_pos = dialog->pos();
  m_size = dialog->size();
}

// Without a remembered position the dialog is left alone and keeps its default place and size.
void TToolDialogPlace::Give(TToolTaskDialog& dialog) const {
  if (!m_pos) return;
  dialog.resize(m_size);
  dialog.move(*m_pos);
}

void TToolDialogPlace::Reset() {
  // Only a remembered position is replaced; the remembered size stays. With nothing remembered,
  // the next dialog still gets its default place.
  if (m_pos) m_pos = QPoint(50, 50);
}

QString TToolTaskDialog::FileFilter() const {
  // "Restore tasks|*.rsj|all|*.*" in the platform dialog's form.
  const QStringList parts =
      (SafeFormat(m_kind.FilterText, m_kind.Extension) + QStringLiteral("|") + Tr("all|*.*"))
          .split(u'|');
  QStringList filters;
  // Takes the parts in pairs of text and pattern, and drops a last part without a partner. Four
  // parts such as "Restore tasks", "*.rsj", "all", "*.*" give "Restore tasks (*.rsj);;all (*.*)".
  for (int i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + u')';
  return filters.join(QStringLiteral(";;"));
}

// Fields report changes made by code as well as by the user; m_filling tells the two apart, so
// showing a task does not make it count as edited.
void TToolTaskDialog::MarkChanged() {
  if (!m_filling) SetEditStatus(TEditStatus::esChanged);
}

void TToolTaskDialog::SetEditStatus(TEditStatus status) {
  m_status = status;
  // Save is offered for esChanged alone, so a new task that was not touched leaves it disabled,
  // just as a saved one does.
  m_save->setEnabled(status == TEditStatus::esChanged);
}

void TToolTaskDialog::SetTaskFile(const QString& file) {
  m_taskFile = file;
  UpdateCaption();
}

QString TToolTaskDialog::MailCaption() const {
  return m_taskFile.isEmpty() ? m_kind.Caption : m_kind.Caption + QStringLiteral(": ") + m_taskFile;
}

void TToolTaskDialog::UpdateCaption() {
  QString caption = QString::fromLatin1(kv::kProductName) + QStringLiteral(" - ") + m_kind.Caption;
  // completeBaseName cuts only the last suffix and the folder: "D:/tasks/home.old.rsj" shows as
  // "[home.old]". MailCaption, in contrast, gives the file with its path.
  if (!m_taskFile.isEmpty())
    caption += QStringLiteral(" [") + QFileInfo(m_taskFile).completeBaseName() + u']';
  setWindowTitle(caption);
}

void TToolTaskDialog::LoadTaskFrom(const QString& file) {
  m_filling = true;
  ReadTask(file);
  m_filling = false;
  m_loaded = true;
  SetTaskFile(file);
  SetEditStatus(TEditStatus::esSaved);
}

// Returns true only when a task was really loaded, which ScheduleTask relies on. The question
// about unsaved changes comes first, because loading overwrites the fields.
bool TToolTaskDialog::OpenTask() {
  if (QuerySaveChanges() == 2) return false;
  const QString file = ChooseFile(m_kind.LoadTitle, TaskFolder, m_taskFile, false);
  if (file.isEmpty()) return false;
  LoadTaskFrom(file);
  if (TaskListed) TaskListed(file);
  return true;
}

bool TToolTaskDialog::SaveTask() {
  return m_taskFile.isEmpty() ? SaveTaskAs() : SaveTaskTo(m_taskFile);
}

bool TToolTaskDialog::SaveTaskAs() {
  const QString preset =
      m_taskFile.isEmpty() ? QString() : QDir(TaskFolder).relativeFilePath(m_taskFile);
  QString file = ChooseFile(m_kind.SaveTitle, TaskFolder, preset, true);
  if (file.isEmpty()) return false;
  // The extension is added only to a name without a suffix: with the extension "rsj", "nightly"
  // becomes "nightly.rsj", while "nightly.txt" stays as typed.
  if (QFileInfo(file).suffix().isEmpty()) file += u'.' + m_kind.Extension;
  return SaveTaskTo(file);
}

bool TToolTaskDialog::SaveTaskTo(const QString& file) {
  QString error;
  const bool written = WriteTask(file, error);
  if (!written)
    ErrorDialog(SafeFormat(Tr("Error saving task \"%s\"!"), file), TDefaultMonitor::dmMainForm);
  else if (TaskListed)
    TaskListed(file);
  // The task counts as saved all the same, so that closing does not ask again.
  m_loaded = true;
  SetTaskFile(file);
  SetEditStatus(TEditStatus::esSaved);
  return written;
}

// A result of 2 means that the user wants to stay with the current task, and OpenTask and done
// both give up on it. Without unsaved changes the result is 0 and no question appears.
int TToolTaskDialog::QuerySaveChanges() {
  if (m_status != TEditStatus::esChanged) return 0;
  const int answer = MessageDialogEx(
      windowTitle(), SaveChangesQuestion(m_taskFile, m_kind.SaveTitle), TMsgDlgType::mtConfirmation,
      mbfYes | mbfNo | mbfCancel, mbfYes, QPoint(-1, -1), 0, TDefaultMonitor::dmMainForm);
  // Any answer other than Yes or No counts as Cancel, so an unclear answer does not discard edits.
  const TSaveAnswer choice = answer == ModalResultOf(mbfYes)  ? TSaveAnswer::Yes
                             : answer == ModalResultOf(mbfNo) ? TSaveAnswer::No
                                                              : TSaveAnswer::Cancel;
  const TSaveQuery query = SaveQueryFor(m_status, !m_taskFile.isEmpty(), choice);
  if (query.Save) SaveTaskTo(m_taskFile);
  // Leaving the file choice empty makes SaveTaskAs return false, which is turned into 2 so that
  // the caller's load or close stops as well.
  if (query.SaveAs && !SaveTaskAs()) return 2;
  if (query.MarkSaved) SetEditStatus(TEditStatus::esSaved);
  return query.Result;
}

void TToolTaskDialog::Start() {
  // A started new task counts as changed from here on, so closing will ask whether to save it even
  // if no field was edited.
  if (m_status == TEditStatus::esNew) SetEditStatus(TEditStatus::esChanged);
  const TBuResult result = RunShown();
  // AfterRun hears only of results other than brOK and brError, and only if a handler is set.
  if (result != TBuResult::brOK && result != TBuResult::brError && AfterRun) AfterRun(result);
}

// Reads the settings once: later calls return at once, as soon as a name is kept. If the dialog's
// own file does not exist yet, the values come from the program's file, but m_iniName still names
// the own file, so SaveSettings writes there.
void TToolTaskDialog::InitSettings(const QString& iniName,
                                   const std::function<void(const TMemIniFile&)>& read) {
  if (!m_iniName.isEmpty()) return;
  m_iniName = iniName;
  const QString name = QFileInfo::exists(iniName) ? iniName : m_state.ProgramIniName;
  if (name.isEmpty()) return;
  // The earlier value is put back instead of false, so a call made during an outer fill does not
  // end that fill too soon.
  const bool filling = m_filling;
  m_filling = true;
  read(TMemIniFile(name));
  m_filling = filling;
}

void TToolTaskDialog::SaveSettings(const std::function<void(TMemIniFile&)>& write) {
  // Nothing is written before InitSettings has supplied a file name.
  if (m_iniName.isEmpty()) return;
  try {
    TMemIniFile ini(m_iniName);
    write(ini);
    ini.UpdateFile();
  } catch (const EStreamError& e) {
    ErrorDialog(e.Message(), TDefaultMonitor::dmMainForm);
  }
}

// The handlers keep references to user, pwd and ftp and write to them on later clicks, so these
// must live as long as the connections do. The title is copied.
void TToolTaskDialog::ConnectSourceButtons(TSourcePanel* panel, const QString& accountTitle,
                                           QString& user, QString& pwd, TFtpParams& ftp) {
  connect(panel, &TSourcePanel::AccountClicked, this, [this, panel, accountTitle, &user, &pwd] {
    if (EditFolderAccount(accountTitle, panel->Folder()->currentText(), user, pwd)) MarkChanged();
  });
  connect(panel, &TSourcePanel::FtpSettingsClicked, this, [this, panel, &ftp] {
    if (!EditFtp(ftp)) return;
    panel->ShowUrl(FtpUrl(ftp));
    MarkChanged();
  });
}

// driveIdent is held by reference for later clicks and must outlive the connection. A dialog that
// is left without a choice does not mark the task as changed.
void TToolTaskDialog::ConnectTargetButtons(TTargetPanel* target, const QString& browseTitle,
                                           QString& driveIdent) {
  connect(target, &TTargetPanel::BrowseClicked, this, [this, target, browseTitle] {
    if (BrowseFolder(target->Folder(), browseTitle, m_state.DocumentsFolder)) MarkChanged();
  });
  connect(target, &TTargetPanel::DriveIdentifierClicked, this, [this, target, &driveIdent] {
    if (!EditDriveIdentifier(driveIdent)) return;
    target->ShowDriveIdentifier(driveIdent);
    MarkChanged();
  });
}

void TToolTaskDialog::AddPasswordRow(QBoxLayout* layout, QString& password) {
  auto* row = new QHBoxLayout;
  QToolButton* button =
      NamedTool(Tr("Fi&xed password..."), "bbPassword", Tr("Use fixed password"), this);
  m_password = new QLabel(this);
  m_password->setObjectName(QStringLiteral("laPassword"));
  row->addWidget(button);
  row->addWidget(m_password, 1);
  layout->addLayout(row);
  connect(button, &QToolButton::clicked, this, [this, &password] {
    if (!EditFixedPassword(password)) return;
    ShowPassword(password);
    MarkChanged();
  });
}

void TToolTaskDialog::ShowPassword(const QString& password) {
  // The label exists only after AddPasswordRow, so dialogs without a password row can call this
  // too.
  if (m_password) m_password->setText(PasswordPicture(password));
}

void TToolTaskDialog::MarkNew() {
  m_loaded = false;
  SetTaskFile(QString());
  SetEditStatus(TEditStatus::esNew);
}

QString TToolTaskDialog::ExecTask() {
  // Asked at each showing, so the button follows what is available at that moment.
  const bool scheduling = SchedulingAvailable();
  m_schedule->setEnabled(scheduling);
  m_schedule->setToolTip(scheduling ? QString()
                                    : Tr("Scheduled tasks are not available on this computer!"));
  exec();
  return m_taskFile;
}

// Disabling the dialog keeps its fields and buttons from being used while the run works with them.
// Afterwards it is brought to the front again, as the run's windows may have covered it.
TBuResult TToolTaskDialog::RunDisabled(const std::function<TBuResult()>& run) {
  setEnabled(false);
  const TBuResult result = run();
  setEnabled(true);
  raise();
  activateWindow();
  return result;
}

// An empty refusal means that the run may start. The folder texts enter the histories only then,
// so refused input is not remembered.
bool TToolTaskDialog::StartAllowed(const QString& refusal,
                                   std::initializer_list<TFolderText> folders) {
  if (!refusal.isEmpty()) {
    ErrorDialog(refusal, TDefaultMonitor::dmMainForm);
    return false;
  }
  AddFolderTexts(folders);
  return true;
}

void TToolTaskDialog::AddFolderTexts(std::initializer_list<TFolderText> folders) {
  // The texts go to their histories without changing the task.
  m_filling = true;
  for (const TFolderText& folder : folders)
    if (folder.field && !folder.text.isEmpty()) folder.field->AddItem(folder.text);
  // Sets the flag to false rather than to its earlier value, which is why ShowAsNew ends its own
  // fill before it calls AddFolderTexts.
  m_filling = false;
}

void TToolTaskDialog::ShowAsNew(const std::function<void()>& show,
                                std::initializer_list<TFolderText> folders) {
  m_filling = true;
  show();
  m_filling = false;
  AddFolderTexts(folders);
  // Comes last, so the status ends as esNew with no file, whatever the filling did before.
  MarkNew();
}

void TToolTaskDialog::CloseShown(THistoryCombo& first, THistoryCombo& second,
                                 TToolHistories& histories, const std::function<void()>& showKept) {
  TakeHistories(first, second, histories, true);
  // m_loaded is true only if a task was loaded from or saved to a file in this showing; otherwise
  // the fields are left as they are.
  if (m_loaded) showKept();
  SetTaskFile(QString());
}

void TToolTaskDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelp(m_kind.HelpTopic,
             [](const QString& t) { ErrorDialog(t, TDefaultMonitor::dmMainForm); });
    return;
  }
  TKvDialog::keyPressEvent(event);
}

// Qt leads reject, and with it the Close button and Escape, through here. Returning without the
// base call keeps the dialog open.
void TToolTaskDialog::done(int result) {
  if (QuerySaveChanges() == 2) return;
  // Must run before m_loaded is cleared, since CloseShown reads that flag to decide whether to
  // call showKept.
  Closed();
  m_loaded = false;
  SetEditStatus(TEditStatus::esSaved);
  TKvDialog::done(result);
}

void TToolTaskDialog::TakeHistories(THistoryCombo& first, THistoryCombo& second,
                                    TToolHistories& histories, bool addTexts) {
  // The trimmed current texts are added before the lists are copied, so the copies contain them.
  // With addTexts false only the existing entries are copied.
  if (addTexts) {
    first.AddItem(first.currentText().trimmed());
    second.AddItem(second.currentText().trimmed());
  }
  histories.Source = first.HistoryList().Entries();
  histories.Dest = second.HistoryList().Entries();
}

void TToolTaskDialog::ScheduleTask() {
  const int answer =
      MessageDialogEx(windowTitle(), Tr("Use current settings?"), TMsgDlgType::mtConfirmation,
                      mbfYes | mbfNo, mbfYes, QPoint(-1, -1), 0, TDefaultMonitor::dmMainForm);
  // Scheduling needs a task file: Yes writes the current settings to one, No loads another task,
  // and anything else ends here. A failed save or an abandoned file choice ends it too.
  const bool ready = answer == ModalResultOf(mbfYes)  ? SaveTask()
                     : answer == ModalResultOf(mbfNo) ? OpenTask()
                                                      : false;
  if (!ready || m_taskFile.isEmpty()) return;
  const QString ext = m_kind.Extension.toLower();
  // The action follows from the extension in lower case, so "RSJ" and "rsj" both mean a restore.
  // Any extension other than these two is scheduled as a cleanup, so a new kind of task needs its
  // own case here.
  const TKvAction action = ext == u"rsj"   ? TKvAction::paRestore
                           : ext == u"vfj" ? TKvAction::paVerify
                                           : TKvAction::paCleanup;
  NewScheduledTask(action, TaskFolder, m_taskFile);
}
