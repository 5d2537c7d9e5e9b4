/*
 * Lists the scheduled tasks that start korvane, shows the details of the selected one with one of
 * its schedules at a time, and lets the user create, edit, delete, run, export and import them.
 * Data runs one way: RefreshTaskList has FillTaskList read the scheduler's folder into rows,
 * selects a row, then ShowTaskDetails fills the fields and ShowTrigger the schedule part. A row is
 * tied to its task by the folder index stored in it, and m_currentTrigger and m_maxTrigger say
 * which schedule is in view. A command that changes tasks works through the shared schedule dialog
 * or the scheduler itself and then calls RefreshTaskList with the indices to show, since the old
 * rows may no longer fit the folder.
 */
#include "app/widgets/sched_tasks_page.h"

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/scheduled_task_rules.h"
#include "app/widgets/task_row_delegate.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/glyph_icons.h"
#include "ui/widgets/msg_dialog.h"
#include "winsched/task_list_texts.h"
#include "winsched/user_task_scheduler.h"
#include "winsched/widgets/task_schedule_dialog.h"

namespace {

// A task belongs on this page when one of its actions is found under this name; the same name
// picks the action whose arguments give the backup task files.
const QString kProgramName = QStringLiteral("korvane");
// The values are the column positions, so they must keep the order of the header labels.
enum TColumn { kName = 0, kLastRun = 1, kNextRun = 2 };

// A row that sorts its time columns by the moments, not by their texts.
class TTaskItem final : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // The tree calls this for the column it sorts by. Names compare without regard to case; the time
  // columns compare the numbers kept under Qt::UserRole, and an item without such a number counts
  // as 0 and so as the oldest. As texts, "10:00" would come before "9:00".
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == kName) return text(0).compare(other.text(0), Qt::CaseInsensitive) < 0;
    return data(column, Qt::UserRole).toDouble() < other.data(column, Qt::UserRole).toDouble();
  }
};

// Makes a field that can't be typed in but still has a cursor and can be copied from.
// CaretTaskFile depends on that cursor in the backup task field.
QLineEdit* Detail(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  return edit;
}

}  // namespace

// Builds the controls without asking for the scheduler; the list stays empty until showEvent fills
// it.
TSchedTasksPage::TSchedTasksPage(TPageServices& services, QWidget* parent)
    : QWidget(parent), m_services(services) {
  setObjectName(QStringLiteral("tsScheduler"));
  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(Tr("Scheduled tasks that use Korvane"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  layout->addWidget(heading);
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("lvTasks"));
  m_list->setItemDelegate(new TTaskRowDelegate(m_list));
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({Tr("Name"), Tr("Last run time"), Tr("Next run time")});
  m_list->setColumnWidth(kName, 196);
  m_list->setColumnWidth(kLastRun, 130);
  m_list->setSortingEnabled(true);
  // With sorting on, rows move to their sorted place as they are added, so a row's position says
  // nothing about the task's index in the folder.
  m_list->sortByColumn(kName, Qt::AscendingOrder);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  // The first click on a time column shows the newest first.
  connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // Remembers the column of the previous click. A first click on the last run time gives
    // descending order; a second click finds the same column and leaves the order to the header,
    // which has turned it round by then. Coming back from another column starts with descending
    // again.
    static int last = kName;
    if (column != last && column != kName) m_list->sortByColumn(column, Qt::DescendingOrder);
    last = column;
  });
  // A selection by the user starts at the task's first schedule. RefreshTaskList blocks this
  // signal, because it has a schedule index of its own to show.
  connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { ShowTaskDetails(0); });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this,
          [this] { EditScheduledTask(m_currentTrigger); });
  // The position comes in viewport coordinates, hence the mapping through the viewport and not the
  // tree. The menu is made later, by BuildMenu, and is looked up when the signal arrives.
  connect(m_list, &QTreeWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { m_menu->popup(m_list->viewport()->mapToGlobal(pos)); });
  layout->addWidget(m_list, 1);

  auto* buttons = new QHBoxLayout;
  auto* create = Button(Tr("&New backup as scheduled task"), "btnCreateSched", nullptr);
  connect(create, &QPushButton::clicked, this, [this] {
    TFileChoice choice;
    choice.title = Tr("Select backup tasks");
    choice.folder = m_services.context.state.TaskFolder;
    choice.fileName = m_services.context.settings.CurrentTask;
    choice.filter = SafeFormat(Tr("Backup tasks|*.%s"), QStringLiteral("buj")) + Tr("|all|*.*");
    choice.multiple = true;
    QStringList files = ChooseFiles(choice);
    // The names are joined with commas below, so a name holding a comma or a blank is quoted
    // first; otherwise it would fall apart when the list is split again. A cancelled choice gives
    // an empty list and starts nothing.
    for (QString& file : files) file = QuoteIfContains(file, QStringLiteral(" ,"));
    if (!files.isEmpty()) NewScheduledTask(files.join(u','));
  });
  buttons->addWidget(create);
  buttons->addWidget(Button(Tr("&Edit scheduled task"), "btnEditSched", nullptr));
  // Position 1 is the edit button because the create button was added just before it. A widget put
  // in front of them would shift the position and connect the wrong one.
  connect(static_cast<QPushButton*>(buttons->itemAt(1)->widget()), &QPushButton::clicked, this,
          [this] { EditScheduledTask(m_currentTrigger); });
  buttons->addWidget(
      Button(Tr("&Delete scheduled task"), "btnDelSched", &TSchedTasksPage::DeleteScheduledTask));
  auto* run = Button(QString(), "btbRunWinSched", &TSchedTasksPage::RunSelected);
  run->setIcon(GlyphIcon(TGlyph::kRun));
  run->setToolTip(Tr("Run selected task immediately"));
  // The button has an icon and no text, so a screen reader needs this name to announce it.
  run->setAccessibleName(run->toolTip());
  buttons->addWidget(run);
  buttons->addStretch(1);
  // Stays off until ShowTaskDetails finds a selected task.
  m_export = Button(Tr("E&xport"), "btnExpSched", &TSchedTasksPage::ExportSelected);
  m_export->setEnabled(false);
  buttons->addWidget(m_export);
  buttons->addWidget(Button(Tr("Im&port"), "btnImpSched", &TSchedTasksPage::ImportTask));
  layout->addLayout(buttons);

  auto* details = new QGridLayout;
  m_buTaskLabel = new QLabel(Tr("Backup task") + u':', this);
  m_buTask = Detail(this, "edBuTask");
  m_buTaskLabel->setBuddy(m_buTask);
  m_editTask = Button(QString(), "bbEditSchedTask", &TSchedTasksPage::EditTaskFile);
  m_editTask->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  m_editTask->setToolTip(Tr("Edit backup task"));
  m_editTask->setAccessibleName(m_editTask->toolTip());
  // The fields share one column, so that they all end at the backup task's right edge;
  // the button to edit the task stands beside it in a column of its own.
  details->addWidget(m_buTaskLabel, 0, 0);
  details->addWidget(m_buTask, 0, 1);
  details->addWidget(m_editTask, 0, 2);
  details->setColumnStretch(1, 1);
  m_created = Detail(this, "edCreated");
  m_userAccount = Detail(this, "edUserAccount");
  m_status = Detail(this, "edStatus");
  details->addWidget(new QLabel(Tr("Created:"), this), 1, 0);
  details->addWidget(m_created, 1, 1);
  details->addWidget(new QLabel(Tr("User account:"), this), 2, 0);
  details->addWidget(m_userAccount, 2, 1);
  details->addWidget(new QLabel(Tr("Status:"), this), 3, 0);
  details->addWidget(m_status, 3, 1);
  layout->addLayout(details);

  // Serves two purposes: the number of schedules of the selected task or, when there is no
  // scheduler, the reason for that.
  m_taskLabel = new QLabel(this);
  m_taskLabel->setObjectName(QStringLiteral("laTrigger"));
  layout->addWidget(m_taskLabel);
  auto* trigger = new QHBoxLayout;
  m_trgNr = new QLabel(this);
  m_trgNr->setObjectName(QStringLiteral("paTrgNr"));
  m_triggerProp = new QLabel(this);
  m_triggerProp->setObjectName(QStringLiteral("laTriggerProp"));
  m_triggerProp->setWordWrap(true);
  trigger->addWidget(m_trgNr);
  trigger->addWidget(m_triggerProp, 1);
  layout->addLayout(trigger);
  auto* triggerButtons = new QHBoxLayout;
  auto* add = Button(Tr("&Add new schedule"), "btnAddTrigger", nullptr);
  // Index -1 stands for a schedule that does not exist yet, as against the index of the one in
  // view.
  connect(add, &QPushButton::clicked, this, [this] { EditScheduledTask(-1); });
  m_prevTrigger = Button(Tr("Pre&vious schedule"), "btnPrevTrigger", nullptr);
  connect(m_prevTrigger, &QPushButton::clicked, this, [this] {
    // Stops at 0, as the next button stops at m_maxTrigger - 1: with three schedules the index
    // stays within 0 to 2. ShowTrigger then updates the texts and the buttons' states.
    if (SelectedTask() && m_currentTrigger > 0) --m_currentTrigger;
    ShowTrigger();
  });
  m_nextTrigger = Button(Tr("Next &schedule"), "btnNextTrigger", nullptr);
  connect(m_nextTrigger, &QPushButton::clicked, this, [this] {
    if (SelectedTask() && m_currentTrigger < m_maxTrigger - 1) ++m_currentTrigger;
    ShowTrigger();
  });
  m_delTrigger = Button(Tr("De&lete schedule"), "btnDelTrigger", &TSchedTasksPage::DeleteSchedule);
  for (QPushButton* b : {add, m_prevTrigger, m_nextTrigger, m_delTrigger})
    triggerButtons->addWidget(b);
  triggerButtons->addStretch(1);
  layout->addLayout(triggerButtons);
  BuildMenu();
  // Must come after the labels and buttons of the schedule part are made, since it uses them
  // without a check. With no task selected it leaves the texts empty.
  ShowTrigger();
}

// A null slot means that the caller connects the button itself, which is needed where the handler
// takes an argument or is a lambda.
QPushButton* TSchedTasksPage::Button(const QString& text, const char* name,
                                     void (TSchedTasksPage::*slot)()) {
  auto* button = new QPushButton(text, this);
  button->setObjectName(QString::fromLatin1(name));
  if (slot) connect(button, &QPushButton::clicked, this, slot);
  return button;
}

void TSchedTasksPage::BuildMenu() {
  m_menu = new QMenu(this);
  m_menu->setObjectName(QStringLiteral("pmTasks"));
  // Goes through the button, so that the file choice exists once. The button is found by its
  // object name; renaming it there without changing it here would leave a null pointer.
  m_menu->addAction(Tr("&New backup as scheduled task ..."), this,
                    [this] { findChild<QPushButton*>(QStringLiteral("btnCreateSched"))->click(); });
  m_menu->addAction(Tr("&Edit scheduled task ..."), this,
                    [this] { EditScheduledTask(m_currentTrigger); });
  m_menu->addAction(Tr("&Delete scheduled task ..."), this, &TSchedTasksPage::DeleteScheduledTask);
  QAction* log = m_menu->addAction(Tr("Show backup &log ..."), this, [this] {
    const QString file = CaretTaskFile();
    if (!file.isEmpty()) m_services.showLog(GetTaskLogName(AddExt(file, QStringLiteral("buj"), 1)));
  });
  m_menu->addAction(Tr("&Run selected task immediately"), this, &TSchedTasksPage::RunSelected);
  // Keeps the selected task but returns to its first schedule.
  m_menu->addAction(Tr("&Update view"), this, [this] { RefreshTaskList(SelectedIndex(), 0); });
  m_menu->addSeparator();
  // Has no handler: choosing it just closes the menu.
  m_menu->addAction(Tr("&Cancel"));
  // Decided anew at each opening, since it depends on the entry at the cursor. A log is offered
  // for backup tasks, and a name without an extension counts as one: "daily" and "daily.buj"
  // enable the entry, "daily.rsj" does not.
  connect(m_menu, &QMenu::aboutToShow, this, [this, log] {
    const QString ext = GetExtNoDot(CaretTaskFile()).toLower();
    log->setEnabled(!CaretTaskFile().isEmpty() && (ext.isEmpty() || ext == u"buj"));
  });
}

// Marks the page as connected even for a null scheduler, so that Scheduler() returns that null and
// does not go looking for the real one. The status counts just in the null case.
void TSchedTasksPage::SetSchedulerForTests(TWinTaskScheduler* scheduler, HRESULT status) {
  m_scheduler = scheduler;
  m_schedStatus = scheduler ? 0 : status;
  m_connected = true;
  AnnounceAvailability();
}

// Connects at the first need. A failed attempt leaves m_connected false, so the next call tries
// again; after a success the same scheduler is returned. Callers must be ready for null.
TWinTaskScheduler* TSchedTasksPage::Scheduler() {
  if (!m_connected) {
    m_scheduler = UserTaskScheduler(&m_schedStatus);
    m_connected = m_scheduler != nullptr;
    AnnounceAvailability();
  }
  return m_scheduler;
}

// Signals a change between available and not available. Repeated attempts with the same outcome
// stay silent, even if the status differs.
void TSchedTasksPage::AnnounceAvailability() {
  const int ready = m_scheduler ? 1 : 0;
  if (ready == m_announced) return;
  m_announced = ready;
  Q_EMIT availabilityChanged(ready == 1, m_schedStatus);
}

void TSchedTasksPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Reads the folder again whenever the page appears, so that changes made elsewhere show up, and
  // keeps the task and schedule that were in view.
  RefreshTaskList(SelectedIndex(), m_currentTrigger);
}

// Gives the task's index in the scheduler's folder, not the row number, or -1. The current item
// may be unselected, and then it doesn't count.
int TSchedTasksPage::SelectedIndex() const {
  const QTreeWidgetItem* item = m_list->currentItem();
  return item && item->isSelected() ? item->data(0, Qt::UserRole + 1).toInt() : -1;
}

// Null when nothing is selected, when there is no scheduler or folder, or when the folder has
// become shorter than the stored index. It does not try to connect.
TWinRegisteredTask* TSchedTasksPage::SelectedTask() {
  const int index = SelectedIndex();
  TWinTaskFolder* folder = m_scheduler ? m_scheduler->TaskFolder() : nullptr;
  return folder && index >= 0 && index < folder->TaskCount() ? &folder->Tasks(index) : nullptr;
}

// Returns the number of rows, 0 without a folder or a matching task, and -1 without a scheduler.
// Signals are blocked so that clearing the list does not run ShowTaskDetails on a half-built one.
int TSchedTasksPage::FillTaskList() {
  const QSignalBlocker block(m_list);
  m_list->clear();
  if (!Scheduler()) {
    // Without the user's service manager no task can be scheduled: the page says why.
    m_taskLabel->setText(TaskSchedulerErrorText(m_schedStatus));
    return -1;
  }
  m_scheduler->Refresh();
  TWinTaskFolder* folder = m_scheduler->TaskFolder();
  if (!folder) return 0;
  for (int i = 0; i < folder->TaskCount(); ++i) {
    TWinRegisteredTask& task = folder->Tasks(i);
    if (task.IndexOfApp(kProgramName) < 0) continue;
    auto* item = new TTaskItem(m_list, {task.TaskName(), LastRunText(task), NextRunText(task)});
    // Tasks of other programs are skipped, so rows and folder indices differ: if tasks 1 and 4 of
    // five start korvane, the two rows hold 1 and 4. Everything that goes back from a row to its
    // task uses this number.
    item->setData(0, Qt::UserRole + 1, i);
    item->setData(kLastRun, Qt::UserRole, task.LastRunTime());
    item->setData(kNextRun, Qt::UserRole, task.NextRunTime());
    item->setData(kName, TTaskRowDelegate::kResultRole, task.LastResult());
  }
  return m_list->topLevelItemCount();
}

void TSchedTasksPage::RefreshTaskList(int taskIndex, int trgIndex) {
  // Cleared before the filling, because FillTaskList may put the scheduler's error text here, and
  // that has to stay visible.
  m_taskLabel->clear();
  if (FillTaskList() <= 0) {
    m_maxTrigger = 0;
    m_currentTrigger = 0;
    for (QLineEdit* e : {m_buTask, m_created, m_userAccount, m_status}) e->clear();
    m_export->setEnabled(false);
    ShowTrigger();
    return;
  }
  // The fallback is the top row in the current sort order. It serves when taskIndex is -1 or its
  // task is gone or not listed.
  QTreeWidgetItem* select = m_list->topLevelItem(0);
  for (int row = 0; row < m_list->topLevelItemCount(); ++row)
    if (m_list->topLevelItem(row)->data(0, Qt::UserRole + 1).toInt() == taskIndex)
      select = m_list->topLevelItem(row);
  {
    // Without the block, the selection signal would first show schedule 0, and then the call below
    // would show trgIndex.
    const QSignalBlocker block(m_list);
    m_list->setCurrentItem(select);
  }
  ShowTaskDetails(trgIndex);
}

void TSchedTasksPage::ShowTaskDetails(int trgIndex) {
  TWinRegisteredTask* task = SelectedTask();
  if (!task) {
    m_export->setEnabled(false);
    return;
  }
  TWinTask& def = task->Definition();
  m_taskLabel->setText(ScheduleCountText(task->TaskName(), def.TriggerCount()));
  // Finds the action that starts korvane; a task may have others beside it. With none found the
  // file list stays empty, and the edit button goes off with it.
  const int action = def.IndexOfApp(kProgramName);
  const QString files = action < 0 ? QString()
                                   : TaskFilesOfArguments(def.Actions(action).Arguments(),
                                                          m_services.context.state.TaskFolder);
  m_buTask->setText(files);
  m_buTaskLabel->setText(files.isEmpty() ? Tr("Backup task") + u':'
                                         : TaskKindName(SplitCommaText(files)) + u':');
  m_editTask->setEnabled(!files.isEmpty());
  m_created->setText(def.DateAsString());
  m_userAccount->setText(def.UserId());
  m_status->setText(task->StatusAsString());
  m_maxTrigger = def.TriggerCount();
  // Needs the new m_maxTrigger. An index outside the range falls back to 0: after the last of
  // three schedules is deleted, index 2 no longer fits a count of 2, and -1 from adding a schedule
  // doesn't fit either.
  m_currentTrigger = trgIndex >= 0 && trgIndex < m_maxTrigger ? trgIndex : 0;
  ShowTrigger();
  m_export->setEnabled(true);
}

void TSchedTasksPage::ShowTrigger() {
  TWinRegisteredTask* task = SelectedTask();
  const int count = task ? m_maxTrigger : 0;
  const TTriggerButtons b = TriggerButtons(count, m_currentTrigger);
  m_prevTrigger->setEnabled(b.previous);
  m_nextTrigger->setEnabled(b.next);
  m_delTrigger->setEnabled(b.remove);
  // There is no schedule to read here, so the texts are emptied and the lookup by m_currentTrigger
  // below is not reached.
  if (!task || count == 0) {
    m_trgNr->clear();
    m_triggerProp->clear();
    return;
  }
  TWinTaskTrigger& t = task->Definition().Triggers(m_currentTrigger);
  m_trgNr->setText(ScheduleNumberText(m_currentTrigger, t.Enabled()));
  m_triggerProp->setText(t.TriggerString());
}

// Refreshes first, so that the search sees the folder as it is now; -1 when there is no scheduler.
// The leading :: is needed to reach the free function, which this method's name hides.
int TSchedTasksPage::GetSchedIndex(const QString& task) {
  if (!Scheduler()) return -1;
  m_scheduler->Refresh();
  return ::GetSchedIndex(m_scheduler->TaskFolder(), kProgramName, task);
}

bool TSchedTasksPage::NewScheduledTask(const QString& tasks) {
  TTaskScheduleDialog& dialog = TaskScheduleDialog();
  dialog.InitTaskScheduler(Scheduler());
  int result = kScheduleRetry, taskNr = -1, trgNr = 0;
  // The dialog is run again for as long as it answers kScheduleRetry, with retry true from the
  // second round on. The other methods with this loop work the same way.
  for (bool retry = false; result == kScheduleRetry; retry = true)
    result = dialog.Execute(-1, 0, TKvAction::paBackup, m_services.context.state.TaskFolder, tasks,
                            {}, taskNr, trgNr, retry);
  RefreshTaskList(taskNr, trgNr);
  // False means the user cancelled; other outcomes count as true.
  return result != mrCancel;
}

void TSchedTasksPage::NewToolScheduledTask(TKvAction action, const QString& taskFile) {
  TTaskScheduleDialog& dialog = TaskScheduleDialog();
  dialog.InitTaskScheduler(Scheduler());
  int taskNr = -1, trgNr = 0;
  // Runs the dialog a single time, without the retry loop, and passes the given action in place of
  // the backup.
  dialog.Execute(-1, 0, action, m_services.context.state.TaskFolder, taskFile, {}, taskNr, trgNr,
                 false);
  RefreshTaskList(taskNr, trgNr);
}

void TSchedTasksPage::EditScheduledTask(int trgIndex) {
  TTaskScheduleDialog& dialog = TaskScheduleDialog();
  dialog.InitTaskScheduler(Scheduler());
  // The dialog counts existing tasks from 1: folder index 4 is passed as 5. No selection (-1)
  // becomes 0, which leaves the choice of the task to the dialog; -1 stands for a new task and -2
  // for an import.
  const int index = SelectedIndex() + 1;
  int result = kScheduleRetry, taskNr = index - 1, trgNr = trgIndex;
  for (bool retry = false; result == kScheduleRetry; retry = true)
    result =
        dialog.Execute(index, trgIndex, TKvAction::paBackup, m_services.context.state.TaskFolder,
                       m_services.context.settings.CurrentTask, {}, taskNr, trgNr, retry);
  RefreshTaskList(taskNr, trgNr);
}

void TSchedTasksPage::DeleteScheduledTask() {
  TWinRegisteredTask* task = SelectedTask();
  if (!task) {
    // Without a selection the dialog's choice among the tasks serves.
    TTaskScheduleDialog& dialog = TaskScheduleDialog();
    dialog.InitTaskScheduler(Scheduler());
    int result = kScheduleRetry, taskNr = -1, trgNr = 0;
    const QString current =
        QuoteIfContains(m_services.context.settings.CurrentTask, QStringLiteral(" ,"));
    for (bool retry = false; result == kScheduleRetry; retry = true)
      result = dialog.Execute(0, 0, TKvAction::paBackup, m_services.context.state.TaskFolder,
                              current, {}, taskNr, trgNr, retry);
    RefreshTaskList(taskNr, m_currentTrigger);
    return;
  }
  if (!ConfirmMsg(Tr("Delete selected task?"))) return;
  // Needs no null check: SelectedTask has already gone through the scheduler and its folder to
  // find the task.
  TWinTaskFolder* folder = m_scheduler->TaskFolder();
  const int index = SelectedIndex();
  if (!folder->DeleteTask(task->TaskName())) ErrorMsg(folder->ErrorMessage());
  // The same index now belongs to the task that moved up, if there is one and it starts korvane;
  // otherwise the top row is selected.
  RefreshTaskList(index, m_currentTrigger);
}

void TSchedTasksPage::DeleteSchedule() {
  const int index = SelectedIndex();
  if (index < 0 || !ConfirmMsg(Tr("Delete selected schedule?"))) return;
  TTaskScheduleDialog& dialog = TaskScheduleDialog();
  dialog.InitTaskScheduler(Scheduler());
  // The empty body is intended: the call itself does the work and is repeated while it asks for a
  // retry. The task number is counted from 1 here too, the schedule from 0.
  while (dialog.DeleteTrigger(index + 1, m_currentTrigger) == kScheduleRetry) {
  }
  RefreshTaskList(index, 0);
}

void TSchedTasksPage::RunSelected() {
  TWinRegisteredTask* task = SelectedTask();
  if (!task) return;
  const QString name = task->TaskName();
  try {
    task->Run();
  } catch (const EOleSysError& e) {
    ErrorMsg(Tr("Could not start task: ") + name + QStringLiteral("\r\n") + e.Message());
  }
  // Done after a failed start as well, so that the list and the status field show what the
  // scheduler reports now.
  RefreshTaskList(SelectedIndex(), m_currentTrigger);
}

void TSchedTasksPage::ExportSelected() {
  TWinRegisteredTask* task = SelectedTask();
  if (!task) return;
  TFileChoice choice;
  choice.title = Tr("Export Scheduled Task to file");
  choice.folder = m_services.context.state.TaskFolder;
  choice.fileName = task->TaskName() + QStringLiteral(".xml");
  choice.filter = SafeFormat(Tr("XML files|*.%s"), QStringLiteral("xml")) + Tr("|all|*.*");
  choice.save = true;
  choice.encodings = ExportEncodingNames();
  // Receives the position chosen in the list of encoding names, which is cast to TExportEncoding
  // below. The names must therefore keep the order of that enumeration.
  int encoding = 0;
  choice.encoding = &encoding;
  const QStringList files = ChooseFiles(choice);
  if (files.isEmpty()) return;
  QFile file(files.first());
  // An existing file is emptied on opening. The write is tried once the opening has succeeded, and
  // a failure of either shows the file's own error text.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(
          ExportedXml(task->Definition().XmlText(), static_cast<TExportEncoding>(encoding))) < 0)
    ErrorMsg(file.errorString());
}

void TSchedTasksPage::ImportTask() {
  TFileChoice choice;
  choice.title = Tr("Import Scheduled Task from file");
  choice.folder = m_services.context.state.TaskFolder;
  choice.filter = SafeFormat(Tr("XML files|*.%s"), QStringLiteral("xml")) + Tr("|all|*.*");
  const QStringList files = ChooseFiles(choice);
  if (files.isEmpty()) return;
  TTaskScheduleDialog& dialog = TaskScheduleDialog();
  dialog.InitTaskScheduler(Scheduler());
  int result = kScheduleRetry, taskNr = -1, trgNr = 0;
  // With -2 the argument that otherwise carries the backup tasks carries the name of the XML file.
  for (bool retry = false; result == kScheduleRetry; retry = true)
    result = dialog.Execute(-2, 0, TKvAction::paBackup, m_services.context.state.TaskFolder,
                            files.first(), {}, taskNr, trgNr, retry);
  RefreshTaskList(taskNr, trgNr);
}

// The field may list several files; the entry at the cursor is the one meant. Setting the text
// moves the cursor to its end, so the last entry counts until the user clicks on another.
QString TSchedTasksPage::CaretTaskFile() const {
  return ExtractListItem(m_buTask->text(), m_buTask->cursorPosition());
}

void TSchedTasksPage::EditTaskFile() {
  const QString entry = CaretTaskFile();
  if (entry.isEmpty()) return;
  const QString ext = GetExtNoDot(entry).toLower();
  static const QString kTools[] = {QStringLiteral("rsj"), QStringLiteral("vfj"),
                                   QStringLiteral("cuj")};
  // The position in kTools is cast to TToolKind, so both must keep the same order: "check.vfj"
  // stops at 1 and opens the editor of kind 1.
  for (int kind = 0; kind < 3; ++kind) {
    if (ext != kTools[kind]) continue;
    const QString file = MakeTaskPath(entry, ext, m_services.context.state);
    m_services.routes.EditToolTask(static_cast<TToolKind>(kind), file);
    return;
  }
  const QString file = MakeTaskPath(entry, QStringLiteral("buj"), m_services.context.state);
  const QString saved = m_services.routes.EditBackupTask(file, 0);
  // An empty name means that nothing was saved, and then no signal is sent. The tool tasks above
  // return earlier and do not signal.
  if (!saved.isEmpty()) Q_EMIT backupTaskEdited(saved);
}
