/*
 * Lets the user arrange a list of backup tasks, inspect the chosen one and run it. The list in the
 * settings and their CurrentTask are the shared state: actions alter them and then call Changed,
 * which reloads the model, saves the settings and restores a selection. ShowTask reads the task
 * file into m_info and fills the panel from it, so later actions such as editing the note or a
 * schedule rely on the task shown last. A single task runs inside this process, while several are
 * handed to child processes. Dialogs and editors belonging to other pages are reached through the
 * services' routes.
 */
#include "app/widgets/backup_task_page.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app/edit_start.h"
#include "app/parallel_runs.h"
#include "app/task_list_rules.h"
#include "app/widgets/task_list_model.h"
#include "foundation/korvane_starter.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "platform/mount_changes.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/select_dialog.h"
#include "ui/widgets/style_utils.h"
#include "ui/widgets/text_dialogs.h"

namespace {

QPoint BottomRight(const QWidget* w) { return w->mapToGlobal(QPoint(w->width(), w->height())); }
QPoint BottomLeft(const QWidget* w) { return w->mapToGlobal(QPoint(0, w->height())); }
QPoint TopRight(const QWidget* w) { return w->mapToGlobal(QPoint(w->width(), 0)); }

// The colour of the availability line by the destination's status (local, server,
// not available), lighter in the dark look.
QString StatusColour(int code) {
  // Indexed by status code 0 to 2. A code outside that range takes the colour of "not available":
  // 7 becomes index 2, red in the light look.
  static const char* const kLight[] = {"#008000", "#0000ff", "#ff0000"};
  static const char* const kDark[] = {"#90ee90", "#add8e6", "#ffa07a"};
  const int i = code < 0 || code > 2 ? 2 : code;
  return QString::fromLatin1(IsStyleActive() ? kDark[i] : kLight[i]);
}

}  // namespace

// Builds the page without showing a task; the panel stays unfilled until SelectCurrentTask,
// ShowTask or a change of the current row fills it.
TBackupTaskPage::TBackupTaskPage(TPageServices& services, QWidget* parent)
    : QWidget(parent),
      m_services(services),
      m_destination(std::make_unique<TDestinationQuery>(*services.context.volumes)) {
  setObjectName(QStringLiteral("tsBackup"));
  // Must exist before BuildListPanel, which gives it to the view and then connects to the
  // selection model that setModel creates.
  m_model = new TTaskListModel(
      services.context.settings.BackupList, [this](const QString& entry) { return Resolve(entry); },
      this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(BuildListPanel(), 2);
  layout->addWidget(BuildInfoPanel(), 3);
  // A destination on a stick or a share comes and goes with its mount: the panel of the
  // selected task is shown anew when the mount table changes.
  connect(new TMountChanges(this), &TMountChanges::Changed, this, [this] {
    if (const QModelIndex index = m_list->currentIndex(); index.isValid())
      ShowTask(m_model->PathOf(index.row()));
  });
}

TBackupTaskPage::~TBackupTaskPage() = default;

QString TBackupTaskPage::TaskFolder() const { return m_services.context.state.TaskFolder; }

QString TBackupTaskPage::Resolve(const QString& entry) const {
  // A list entry with folders lies below the task folder, as the list names it.
  return MakeTaskPath(ExpandPathPlaceholders(entry), QStringLiteral("buj"),
                      m_services.context.state, TaskFolder());
}

// Makes a push button that calls the given method of this page. Its parent is the page at first;
// adding it to a group box's grid later moves it into that box.
QPushButton* TBackupTaskPage::Button(const QString& text, const char* name, const QString& hint,
                                     void (TBackupTaskPage::*slot)()) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
  return button;
}

QWidget* TBackupTaskPage::BuildListPanel() {
  auto* box = new QGroupBox(Tr("My backup tasks"), this);
  box->setObjectName(QStringLiteral("paMyBackups"));
  auto* grid = new QGridLayout(box);
  m_list = new QListView(box);
  m_list->setObjectName(QStringLiteral("lbMyBackups"));
  m_list->setModel(m_model);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setUniformItemSizes(true);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(m_list, &QListView::doubleClicked, this, &TBackupTaskPage::DoubleClickedRow);
  // The panel follows the current row, not the selection: with several rows selected it shows the
  // task of the one made current last. This connection has to come after setModel, which replaces
  // the selection model.
  connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { ClickedRow(index); });
  grid->addWidget(m_list, 0, 0, 1, 4);
  grid->addWidget(
      Button(Tr("&New"), "bbBuNew", Tr("Create new backup task"), &TBackupTaskPage::NewTask), 1, 0);
  grid->addWidget(
      Button(Tr("&Open"), "bbBuOpen", Tr("Select a backup task"), &TBackupTaskPage::OpenTasks), 1,
      1);
  grid->addWidget(Button(Tr("Sort"), "bbBuSort", Tr("Sort alphabetically"), &TBackupTaskPage::Sort),
                  1, 2);
  grid->addWidget(
      Button(Tr("Comment"), "bbComment", Tr("Insert comments"), &TBackupTaskPage::InsertComment), 1,
      3);
  grid->addWidget(
      Button(Tr("Up"), "bbBuUp", Tr("Move selected entries one up"), &TBackupTaskPage::MoveUp), 2,
      0);
  grid->addWidget(Button(Tr("Down"), "bbBuDown", Tr("Move selected entries one down"),
                         &TBackupTaskPage::MoveDown),
                  2, 1);
  grid->addWidget(Button(Tr("Remove"), "bbBuRemove", Tr("Remove selected entry"),
                         &TBackupTaskPage::RemoveSelected),
                  2, 2);
  grid->addWidget(Button(Tr("Remove all"), "bbBuRemAll", Tr("Remove all backup tasks from list"),
                         &TBackupTaskPage::RemoveAll),
                  2, 3);
  return box;
}

QWidget* TBackupTaskPage::BuildInfoPanel() {
  auto* box = new QGroupBox(Tr("Selected backup task:"), this);
  box->setObjectName(QStringLiteral("paBackupInfo"));
  auto* grid = new QGridLayout(box);
  m_name = new QLabel(box);
  m_name->setObjectName(QStringLiteral("laBackupName"));
  QFont bold = m_name->font();
  bold.setBold(true);
  m_name->setFont(bold);
  m_icons = new QLabel(box);
  m_icons->setObjectName(QStringLiteral("paIcons"));
  m_icons->setWordWrap(true);
  // The scheduled task that runs the task is shown as a button: it opens that task on
  // the page of scheduled tasks.
  m_schedIcon = new QToolButton(box);
  m_schedIcon->setObjectName(QStringLiteral("imgSched"));
  m_schedIcon->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
  m_schedIcon->setToolTip(Tr("Triggered by a systemd user timer"));
  m_schedIcon->setAccessibleName(m_schedIcon->toolTip());
  m_schedIcon->setAutoRaise(true);
  m_schedIcon->hide();
  connect(m_schedIcon, &QToolButton::clicked, this,
          [this] { Q_EMIT scheduledTaskChosen(m_schedIndex); });
  auto* icons = new QHBoxLayout;
  icons->addWidget(m_icons, 1);
  icons->addWidget(m_schedIcon);
  grid->addWidget(m_name, 0, 0, 1, 4);
  grid->addLayout(icons, 1, 0, 1, 4);
  m_note = new QPlainTextEdit(box);
  m_note->setObjectName(QStringLiteral("meBackupDesc"));
  m_note->setReadOnly(true);
  m_note->setToolTip(Tr("Task description") + QStringLiteral(" (") + Tr("double click to edit") +
                     u')');
  // Room for about four lines of text plus 12 pixels for the frame: a line spacing of 15 gives a
  // maximum of 72.
  m_note->setMaximumHeight(m_note->fontMetrics().lineSpacing() * 4 + 12);
  // Mouse events of a scroll area arrive at its viewport, so a filter on m_note itself would not
  // see the double click.
  m_note->viewport()->installEventFilter(this);
  grid->addWidget(m_note, 2, 0, 1, 4);
  auto* destLabel = new QLabel(Tr("Destination:"), box);
  m_dest = new QLineEdit(box);
  m_dest->setObjectName(QStringLiteral("edBuDest"));
  m_dest->setReadOnly(true);
  destLabel->setBuddy(m_dest);
  grid->addWidget(destLabel, 3, 0);
  grid->addWidget(m_dest, 3, 1, 1, 3);
  m_availability = new QLabel(box);
  m_availability->setObjectName(QStringLiteral("pbInfo"));
  grid->addWidget(m_availability, 4, 1, 1, 3);
  m_method = new QLabel(box);
  m_method->setObjectName(QStringLiteral("laBuMethod"));
  m_sync = new QLabel(box);
  m_sync->setObjectName(QStringLiteral("laBuSync"));
  m_method->setWordWrap(true);
  grid->addWidget(m_method, 5, 0, 1, 4);
  grid->addWidget(m_sync, 6, 0, 1, 4);
  m_log = new QPushButton(box);
  m_log->setObjectName(QStringLiteral("paTaskLog"));
  m_log->setFlat(true);
  // The line reads as one of the texts above it and starts where they start.
  m_log->setStyleSheet(
      QStringLiteral("QPushButton { text-align: left; padding-left: 0px; border-left: 0px; }"));
  m_log->setToolTip(Tr("Edit log settings ..."));
  connect(m_log, &QPushButton::clicked, this, &TBackupTaskPage::EditLogSettings);
  m_last = new QLabel(box);
  m_last->setObjectName(QStringLiteral("laLastBuTime"));
  grid->addWidget(m_log, 7, 0, 1, 4, Qt::AlignLeft);
  grid->addWidget(m_last, 8, 0, 1, 4);
  auto* schedLabel = new QLabel(Tr("Time schedules:"), box);
  m_schedules = new QListWidget(box);
  m_schedules->setObjectName(QStringLiteral("lbTimeSched"));
  schedLabel->setBuddy(m_schedules);
  grid->addWidget(schedLabel, 9, 0, 1, 4);
  grid->addWidget(m_schedules, 10, 0, 1, 4);
  m_edit =
      Button(Tr("&Edit"), "bbBuEdit", Tr("Edit selected backup task"), &TBackupTaskPage::EditTask0);
  m_start = Button(Tr("&Start backup "), "bbBuStart", Tr("Start selected backup tasks"),
                   &TBackupTaskPage::StartTasks);
  m_viewLog =
      Button(Tr("Show &log"), "bbBuViewLog", Tr("Show log file"), &TBackupTaskPage::ShowTaskLog);
  auto* shortcut =
      Button(Tr("Shortc&ut"), "bbBuShortcut", Tr("Create desktop shortcut to start selected tasks"),
             &TBackupTaskPage::CreateShortcut);
  m_scheduler =
      Button(Tr("Tas&k Scheduler"), "bbBuScheduler", Tr("Schedule task with a systemd user timer"),
             &TBackupTaskPage::AddToScheduler);
  auto* addSchedule =
      Button(Tr("&Add time schedule"), "bbBuAddSchedule", QString(), &TBackupTaskPage::AddSchedule);
  m_editSchedule = Button(Tr("Edit time sche&dule"), "bbBuEditSchedule", QString(),
                          &TBackupTaskPage::EditSchedule);
  grid->addWidget(m_edit, 11, 0);
  grid->addWidget(m_start, 11, 1);
  grid->addWidget(m_viewLog, 11, 2);
  grid->addWidget(shortcut, 11, 3);
  grid->addWidget(m_scheduler, 12, 0);
  grid->addWidget(addSchedule, 12, 1);
  grid->addWidget(m_editSchedule, 12, 2);
  // The list of schedules takes the spare height; the rows above and below keep their natural
  // size.
  grid->setRowStretch(10, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  grid->setColumnStretch(3, 1);
  // These buttons need nothing but a readable task, so ShowTask switches them together. Edit, the
  // scheduler and the schedule editor have conditions of their own and are left out.
  m_taskButtons = {m_start, m_viewLog, shortcut, addSchedule};
  return box;
}

// Turns a double click on the read-only description into editing it. Returning true consumes the
// event, so the text widget does not also select the word under the pointer.
bool TBackupTaskPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_note->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    EditNote();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// The selection model gives the rows in no promised order, so they are sorted: moving, removing
// and starting then work from the top of the list down.
QList<int> TBackupTaskPage::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
    rows.append(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Paths of the selected tasks in list order. Rows without a path are skipped, so the result can be
// shorter than SelectedRows, or empty although rows are selected.
QStringList TBackupTaskPage::SelectedTasks() const {
  QStringList tasks;
  for (const int row : SelectedRows())
    if (const QString path = m_model->PathOf(row); !path.isEmpty()) tasks.append(path);
  return tasks;
}

// Makes path the current task and fills the whole panel from a fresh read of its file. It is
// called again after anything that may have changed the file, such as a backup run or an edited
// note, so nothing in the panel is patched by hand.
void TBackupTaskPage::ShowTask(const QString& path) {
  TGlobalSettings& settings = m_services.context.settings;
  m_info = ReadBackupTaskInfo(path, settings.AutoTasks);
  const bool shown = m_info.state == TBackupTaskInfo::TState::kShown;
  // A missing or unreadable task remains the current one, with the reason shown in place of its
  // name; only the state for no task clears the setting.
  settings.CurrentTask = m_info.state == TBackupTaskInfo::TState::kNone ? QString() : path;
  m_name->setText(
      shown                                                 ? m_info.name
      : m_info.state == TBackupTaskInfo::TState::kReadError ? Tr("Error reading backup task!")
      : m_info.state == TBackupTaskInfo::TState::kMissing
          ? QFileInfo(path).completeBaseName() + QStringLiteral(" - ") + Tr("Task file not found")
          : QString());
  m_name->setToolTip(path);
  m_note->setPlainText(m_info.noteLines.join(u'\n'));
  QStringList icons;
  // Each pair holds a condition and its label, and the labels that apply are joined in brackets. A
  // task with security copies and mail but no mode hint gives "[Security copies] [Send mail after
  // backup]".
  for (const auto& [on, text] : {std::pair{!m_info.modeHint.isEmpty(), m_info.modeHint},
                                 {m_info.securityCopies, Tr("Security copies")},
                                 {m_info.mail, Tr("Send mail after backup")},
                                 {m_info.externalPrograms, Tr("External programs")},
                                 {m_info.account, Tr("Alternate user account")}})
    if (on) icons << text;
  m_icons->setText(
      icons.isEmpty() ? QString() : QStringLiteral("[") + icons.join(QStringLiteral("] [")) + u']');
  // The lookup is optional; without it, or for a task that is not shown, the index is -1 and the
  // button stays hidden. The click handler emits the index stored here.
  m_schedIndex = shown && m_schedIndexOf ? m_schedIndexOf(path) : -1;
  m_schedIcon->setVisible(m_schedIndex >= 0);
  // Assumes at first that the destination can be reached. ShowAvailability below replaces this
  // hint when the status says otherwise, so it has to run after this line.
  m_viewLog->setToolTip(shown ? ShowLogHint(true, m_info.logName, GetTaskLogName(path))
                              : Tr("Show log file"));
  m_dest->setText(m_info.destination);
  m_dest->setToolTip(m_info.destinationHint);
  m_method->setText(m_info.method);
  m_method->setToolTip(m_info.destinationHint);
  m_sync->setText(m_info.sync);
  m_log->setText(m_info.logText);
  m_last->setText(m_info.lastBackup);
  ShowAvailability(shown);
  m_schedules->clear();
  if (shown && m_info.schedules.isEmpty())
    m_schedules->addItem(Tr("No schedule configured for this task"));
  m_schedules->addItems(m_info.schedules);
  // With no schedules the list holds just the notice added above, so it is disabled, and the
  // button for editing a schedule follows it at the end.
  m_schedules->setEnabled(!m_info.schedules.isEmpty());
  // Preselects the first schedule, so that EditSchedule has a row to work with without a click in
  // the list.
  if (!m_info.schedules.isEmpty()) m_schedules->setCurrentRow(0);
  for (QPushButton* b : m_taskButtons) b->setEnabled(shown);
  m_scheduler->setEnabled(shown && m_schedulerAvailable);
  // Stays enabled with no task at all, because EditTask then offers a new one; only a file that
  // cannot be read blocks editing.
  m_edit->setEnabled(m_info.state != TBackupTaskInfo::TState::kReadError);
  m_editSchedule->setEnabled(m_schedules->isEnabled());
}

// Keeps the answer for later tasks and applies it to the one shown now. ShowTask tests the same
// two conditions, so it does not matter which of the two is called first.
void TBackupTaskPage::SetSchedulerAvailable(bool available) {
  m_schedulerAvailable = available;
  m_scheduler->setEnabled(available && m_info.state == TBackupTaskInfo::TState::kShown);
}

void TBackupTaskPage::ShowAvailability(bool shown) {
  // Used for the fixed answers below and as the callback of the query, so text, colour and log
  // hint are set in one place.
  const auto show = [this](const TDestinationLine& line) {
    m_availability->setText(line.text);
    m_availability->setStyleSheet(QStringLiteral("color: ") + StatusColour(line.code));
    // A log kept on the destination cannot be shown while the destination is away.
    if (line.code == 2)
      m_viewLog->setToolTip(ShowLogHint(false, m_info.logName, GetTaskLogName(m_info.path)));
  };
  // The query for the task shown before is cancelled first, even if no new one follows, because
  // its answer would belong to another destination.
  m_destination->Cancel();
  // Neither case needs a query: an FTP destination gets a fixed text with code 1, the server
  // colour, and a task that is not shown gets an empty line.
  if (m_info.ftp || !shown) {
    show({m_info.ftp ? Tr("Backup destination on FTP server") : QString(), m_info.ftp ? 1 : 0});
    return;
  }
  // Stands in the neutral colour until the query reports through show.
  m_availability->setText(Tr("Checking the backup destination ..."));
  m_availability->setStyleSheet(QString());
  m_destination->Start(m_info.destination, false, show);
}

// Selects the row of CurrentTask, or the first task when that one is not listed. Without any task
// in the list it empties the panel and returns false.
bool TBackupTaskPage::SelectCurrentTask() {
  const TTaskList& list = m_services.context.settings.BackupList;
  int row = RowOfTask(list, m_services.context.settings.CurrentTask, TaskFolder());
  if (row < 0) row = FirstTaskRow(list);
  m_list->selectionModel()->clearSelection();
  if (row < 0) {
    ShowTask(QString());
    return false;
  }
  const QModelIndex index = m_model->index(row);
  m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  m_list->scrollTo(index);
  // Called explicitly because the view reports only a change of the current row; if the index was
  // current already, the panel would otherwise keep its old contents.
  ShowTask(m_model->PathOf(row));
  return true;
}

// Takes over a task chosen elsewhere, listing it if necessary. A path that is not an existing file
// is ignored without a message.
void TBackupTaskPage::SetCurrentBackupTask(const QString& file) {
  if (!QFileInfo(file).isFile()) return;
  AddTaskToList(m_services.context.settings.BackupList, TaskListName(file, TaskFolder()), 0);
  m_services.context.settings.CurrentTask = file;
  Changed();
}

// Ends every change of the list. Without rows to select it goes by CurrentTask, so callers must
// set that before calling; with rows it selects exactly those and shows the first.
void TBackupTaskPage::Changed(const QList<int>& select) {
  m_model->Reload();
  m_services.save();
  if (select.isEmpty()) {
    SelectCurrentTask();
    return;
  }
  QItemSelection selection;
  for (const int row : select) selection.select(m_model->index(row), m_model->index(row));
  // NoUpdate moves the current row without touching the selection; the next call then replaces the
  // selection with all the wanted rows at once.
  m_list->selectionModel()->setCurrentIndex(m_model->index(select.first()),
                                            QItemSelectionModel::NoUpdate);
  m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  ShowTask(m_model->PathOf(select.first()));
}

// The index is invalid when no row is current any more. A row without a path is passed over too,
// so the panel and CurrentTask stay with the task shown before.
void TBackupTaskPage::ClickedRow(const QModelIndex& index) {
  if (!index.isValid()) return;
  const QString path = m_model->PathOf(index.row());
  if (!path.isEmpty()) ShowTask(path);
}

void TBackupTaskPage::DoubleClickedRow(const QModelIndex& index) {
  if (!index.isValid()) return;
  TTaskList& list = m_services.context.settings.BackupList;
  // Marked entries are comment lines: their name is the text itself, which is edited in place. The
  // others are tasks and open in the editor.
  if (!list[index.row()].marked) {
    // EditTask works on CurrentTask, which ShowTask sets, so the clicked task has to be shown
    // first.
    ShowTask(m_model->PathOf(index.row()));
    EditTask(0);
    return;
  }
  QString text = list[index.row()].name;
  if (!ShowInputTextDialog(BottomLeft(m_list), Tr("Edit comment"), Tr("Description:"), false, text))
    return;
  list[index.row()].name = text;
  Changed({index.row()});
}

void TBackupTaskPage::NewTask() {
  // Proposes a folder near the destination of the task shown. For kind 1 it is the parent, so
  // /mnt/b/daily proposes /mnt/b; for kind 2 nothing is proposed, and otherwise the destination
  // itself is used.
  const QString folder =
      m_info.destKind == 1 ? QFileInfo(m_info.destination).path() : m_info.destination;
  const QString name = m_services.routes.NewBackupTask(m_info.destKind == 2 ? QString() : folder);
  if (name.isEmpty()) return;
  // The editor has listed the saved task already: it moves to the top.
  AddTaskToList(m_services.context.settings.BackupList, TaskListName(name, TaskFolder()), -1);
  m_services.context.settings.CurrentTask = name;
  Changed();
}

// Makes a task starting from the current one and opens it in the editor at once. Changed runs in
// between, so the new task is listed, saved and current before EditTask looks for it.
void TBackupTaskPage::NewMailProfileTask() {
  const QString name =
      m_services.routes.NewMailProfileTask(m_services.context.settings.CurrentTask);
  if (name.isEmpty()) return;
  AddTaskToList(m_services.context.settings.BackupList, TaskListName(name, TaskFolder()), -1);
  m_services.context.settings.CurrentTask = name;
  Changed();
  EditTask(0);
}

void TBackupTaskPage::OpenTasks() {
  const QString current = m_services.context.settings.CurrentTask;
  TFileChoice choice;
  choice.title = Tr("Select backup task");
  choice.folder = StartFolderOf(current, TaskFolder());
  choice.filter = SafeFormat(Tr("Backup tasks|*.%s"), QStringLiteral("buj")) + Tr("|all|*.*");
  choice.multiple = true;
  const QStringList files = ChooseFiles(choice);
  if (files.isEmpty()) return;
  TTaskList& list = m_services.context.settings.BackupList;
  if (files.size() == 1) {
    // A single file is added with the focused row as its position, or with 0 when no row is
    // current.
    const int focused = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : 0;
    AddTaskToList(list, TaskListName(files.first(), TaskFolder()), focused);
  } else {
    // Added at the top one after the other, the first chosen ends at the top.
    for (auto it = files.rbegin(); it != files.rend(); ++it)
      AddTaskToList(list, TaskListName(*it, TaskFolder()), 0);
  }
  m_services.context.settings.CurrentTask = files.first();
  Changed();
}

// Opens the current task in the editor on the given page, or makes a new task when there is none.
void TBackupTaskPage::EditTask(int page) {
  const QString current = m_services.context.settings.CurrentTask;
  if (current.isEmpty()) {
    NewTask();
    return;
  }
  const QString name = m_services.routes.EditBackupTask(current, page);
  if (!name.isEmpty()) {
    AddTaskToList(m_services.context.settings.BackupList, TaskListName(name, TaskFolder()), 0);
    m_services.context.settings.CurrentTask = name;
  }
  // Runs even when the editor returned no name, so the list and the panel are read anew in either
  // case.
  Changed();
}

// Runs the selection in one of two ways. One row at most, with no supervisor at work, runs
// CurrentTask here in this process; several rows, or even one while a supervisor is running, lead
// to the question below and to child processes.
void TBackupTaskPage::StartTasks() {
  const QString current = m_services.context.settings.CurrentTask;
  if (current.isEmpty()) {
    NewTask();
    return;
  }
  AddTasksToEditorHistory(SelectedTasks(), TaskFolder(), m_services.context.settings.IniName);
  // A supervisor of tasks run side by side stays while its children run.
  const bool supervising = m_parallel && m_parallel->Running();
  // A supervisor that has finished is dropped, so that the next parallel start creates a new one.
  if (!supervising) m_parallel.reset();
  const QList<int> rows = SelectedRows();
  if (rows.size() <= 1 && !supervising) {
    if (!QFileInfo(current).isFile()) {
      ErrorMsg(SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), current));
      return;
    }
    m_services.runGuarded([&] {
      m_services.context.jobs.DoBackupJob(0, TInteraction::iaPrompt, TThreadPriority::tpNormal,
                                          current);
    });
    // Read again after the run, so the panel shows what the run left behind, such as the time of
    // the last backup.
    ShowTask(current);
    return;
  }
  // The low byte of the answer is the chosen button and 256 is added when the box is checked; a
  // negative value means cancelled. So 257 is "In parallel" with the status window closing
  // automatically, and 0 is "In sequence" without it.
  const int answer = ShowSelectDialogAt(
      TopRight(m_scheduler), m_start->text().trimmed().remove(u'&'),
      SafeFormat(Tr("%u backup tasks selected\r\nChoose how to run the backups:"), rows.size()),
      TMsgDlgType::mtConfirmation, false, {Tr("In sequence"), Tr("In parallel")},
      Tr("Status window") + QStringLiteral(": ") + Tr("Close automatically"), 0, 0, QString());
  if (answer < 0) return;
  QStringList tasks;
  // Tasks whose file is gone are left out without a message; if none remains, StartChildren
  // returns at once.
  for (const QString& task : SelectedTasks())
    if (QFileInfo(task).isFile()) tasks << task;
  StartChildren(tasks, (answer & 0xff) == 1, answer >= 256);
  ShowTask(current);
}

void TBackupTaskPage::StartChildren(const QStringList& tasks, bool parallel, bool closeAuto) {
  if (tasks.isEmpty()) return;
  // The context can name another program to start; when it is empty, korvane's own executable is
  // used.
  const QString given = m_services.context.actions.ChildProgram;
  const QString program = given.isEmpty() ? KorvaneExecutable() : given;
  // Options common to all children: the settings file, and a prompt mode of delay or wait
  // depending on whether the status window is to close by itself.
  const QStringList options = ChildBaseArguments(
      m_services.context.settings.IniName,
      {QStringLiteral("-prompt:") + (closeAuto ? QStringLiteral("delay") : QStringLiteral("wait"))},
      QString());
  // One child runs the tasks one after the other; side by side each task has its own,
  // numbered in the supervisor's list, which takes the tasks of later starts too.
  if (!parallel) {
    QStringList args = options;
    for (const QString& task : tasks) args << KorvaneTaskArgument(task, QString());
    std::uint32_t error = 0;
    if (!StartKorvane(program, args, error))
      ErrorMsg(SafeFormat(Tr("Error on starting Korvane: %s"), SystemErrorText(error)));
    return;
  }
  const bool running = m_parallel != nullptr;
  if (!running)
    m_parallel = std::make_unique<TRunTasks>(program, options, m_services.context.system);
  // A new supervisor receives its tasks before Start, so it begins with the complete list.
  for (const QString& task : tasks) m_parallel->AddTask(task);
  if (!running) m_parallel->Start();
}

void TBackupTaskPage::ShowTaskLog() {
  const QString current = m_services.context.settings.CurrentTask;
  m_services.showLog(current.isEmpty() ? QString() : GetTaskLogName(current));
}

// A negative logMode means there are no log settings to edit, and the click does nothing. The
// panel is read again only when the dialog reports a change.
void TBackupTaskPage::EditLogSettings() {
  if (m_info.logMode < 0) return;
  if (m_services.routes.EditLogSettings(m_info.path)) ShowTask(m_info.path);
}

void TBackupTaskPage::EditNote() {
  if (m_info.state != TBackupTaskInfo::TState::kShown) return;
  // The dialog edits a copy, so cancelling leaves m_info as it was.
  QString note = m_info.note;
  if (!ShowMemoDialogCommaText(BottomLeft(m_note),
                               Tr("Backup task") + QStringLiteral(": ") + m_info.name,
                               Tr("Description for backup task:"), note))
    return;
  if (!WriteTaskNote(m_info.path, note))
    ErrorMsg(SafeFormat(Tr("Error writing to \"%s\""), m_info.path));
  // Shown anew after a failed write as well: the panel then returns to the description that is in
  // the file.
  ShowTask(m_info.path);
  m_edit->setFocus();
}

void TBackupTaskPage::Move(bool up) {
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  // The new positions come back and are selected again, so pressing the button repeatedly keeps
  // moving the same entries.
  QList<int> moved = MoveTaskEntries(m_services.context.settings.BackupList, rows, up);
  Changed(moved);
}

void TBackupTaskPage::Sort() {
  TTaskList& list = m_services.context.settings.BackupList;
  if (list.isEmpty()) return;
  // The question appears beside the button that was clicked; sender() is null when the method is
  // called directly, and then the page itself gives the position.
  if (!ConfirmMsgAt(TopRight(sender() ? qobject_cast<QWidget*>(sender()) : this),
                    Tr("Sort tasks alphabetically?"), TMsgDlgBtn::mbYes,
                    TDefaultMonitor::dmMainForm))
    return;
  SortTaskBlocks(list);
  Changed();
}

void TBackupTaskPage::InsertComment() {
  QString text = QStringLiteral("==> ");
  if (!ShowInputTextDialog(BottomLeft(m_list), Tr("Insert comment line"), Tr("Description:"), false,
                           text))
    return;
  TTaskList& list = m_services.context.settings.BackupList;
  // The comment takes the place of the current row and pushes it down: with row 2 current, the
  // comment becomes row 2 and the old entry row 3. Without a current row it goes to the end.
  const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row()
                                                   : static_cast<int>(list.size());
  list.insert(row, {text, true});
  Changed({row});
}

void TBackupTaskPage::RemoveSelected() {
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  if (!ConfirmMsgAt(BottomRight(m_list), Tr("Remove selected items from list?"), TMsgDlgBtn::mbYes,
                    TDefaultMonitor::dmMainForm))
    return;
  // Only the entries go; their task files stay where they are.
  TTaskList& list = m_services.context.settings.BackupList;
  const int next = RemoveTaskEntries(list, rows);
  // Set before Changed, which picks the row to select by CurrentTask. A negative next means that
  // no task is left to show.
  m_services.context.settings.CurrentTask = next < 0 ? QString() : m_model->PathOf(next);
  Changed();
}

void TBackupTaskPage::RemoveAll() {
  TTaskList& list = m_services.context.settings.BackupList;
  if (list.isEmpty()) return;
  const int answer = ShowSelectDialogAt(BottomRight(m_list), Tr("My backup tasks"),
                                        Tr("Remove all items from list?") + QStringLiteral("\r\n") +
                                            Tr("Are you sure you wish to do this?"),
                                        TMsgDlgType::mtWarning, false, {Tr("Yes")},
                                        Tr("Check to confirm this action"), 0, -1, QString());
  // 256 is button 0, "Yes", with the confirmation box checked. "Yes" alone gives 0 and removes
  // nothing, just like cancelling.
  if (answer != 256) return;
  list.clear();
  m_services.context.settings.CurrentTask.clear();
  Changed();
}

void TBackupTaskPage::CreateShortcut() {
  QStringList tasks = SelectedTasks();
  // With only comment lines or nothing selected, the task shown in the panel is used.
  if (tasks.isEmpty() && !m_info.path.isEmpty()) tasks << m_info.path;
  if (!tasks.isEmpty()) m_services.routes.CreateShortcut(tasks, m_info.path);
}

void TBackupTaskPage::AddToScheduler() {
  QStringList tasks;
  // The paths are joined with commas below, so one that contains a comma or a space is quoted to
  // remain a single entry.
  for (const QString& task : SelectedTasks()) tasks << QuoteIfContains(task, QStringLiteral(" ,"));
  if (tasks.isEmpty() && !m_info.path.isEmpty())
    tasks << QuoteIfContains(m_info.path, QStringLiteral(" ,"));
  m_services.routes.ShowTaskScheduler(tasks.join(u','));
}

// -1 names no particular slot.
void TBackupTaskPage::AddSchedule() { m_services.routes.ShowSchedules(-1); }

void TBackupTaskPage::EditSchedule() {
  const int line = m_schedules->currentRow();
  // The slot numbers run parallel to the lines of the list and count from 1, while the route
  // counts from 0: a stored 3 opens slot 2. The range check also covers the notice shown when
  // there are no schedules.
  if (line >= 0 && line < m_info.scheduleSlots.size())
    m_services.routes.ShowSchedules(m_info.scheduleSlots[line] - 1);
}
