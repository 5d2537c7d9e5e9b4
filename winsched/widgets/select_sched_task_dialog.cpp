/*
 * Lists the folder's tasks that start a given program and acts on the selected one. FillTaskList
 * builds the rows and records the status of each task, ShowTaskDetails fills the lower half and
 * sets m_selectedTaskIndex, and the run, enable and delete handlers change the task and then call
 * both again. The index is a position in the scheduler's folder, not a row of the list. While
 * Execute has the dialog open, a one-second timer compares the recorded statuses with the current
 * ones.
 */
#include "winsched/widgets/select_sched_task_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/help_key.h"
#include "ui/widgets/message_icons.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/shortened_text.h"
#include "winsched/task_list_texts.h"

namespace {

QLineEdit* Detail(QWidget* parent, QFormLayout* form, const char* name, const QString& label) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  // Reached by a click, for selecting and copying the text, but skipped by the Tab key.
  edit->setFocusPolicy(Qt::ClickFocus);
  form->addRow(label, edit);
  return edit;
}

}  // namespace

TSelectSchedTaskDialog::TSelectSchedTaskDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("SelectSchedTaskDialog"));
  InstallHelpKey(*this, QStringLiteral("kv-sched.html#tasks"));
  resize(666, 421);
  auto* layout = new QVBoxLayout(this);
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("lvTasks"));
  m_list->setRootIsDecorated(false);
  m_list->setHeaderLabels({Tr("Name"), Tr("Status"), Tr("Last run time"), Tr("Next run time")});
  m_list->setSortingEnabled(true);
  m_list->sortByColumn(0, Qt::AscendingOrder);
  connect(m_list, &QTreeWidget::itemSelectionChanged, this,
          &TSelectSchedTaskDialog::ShowTaskDetails);
  // A double click counts as "Edit task"; the first of the two clicks has already selected the
  // row.
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  layout->addWidget(m_list, 1);
  m_details = new QGroupBox(this);
  m_details->setObjectName(QStringLiteral("gbDetails"));
  auto* details = new QHBoxLayout(m_details);
  auto* form = new QFormLayout;
  m_application = Detail(m_details, form, "edApplication", Tr("Application:"));
  m_parameters = Detail(m_details, form, "edParameters", Tr("Command line parameters:"));
  m_workDir = Detail(m_details, form, "edWorkDir", Tr("Start in (optional):"));
  m_comment = Detail(m_details, form, "edComment", Tr("Description:"));
  m_creator = Detail(m_details, form, "edCreator", Tr("Creator:"));
  m_created = Detail(m_details, form, "edStatus", Tr("Created:"));
  m_userAccount = Detail(m_details, form, "edUserAccount", Tr("User account:"));
  m_status = new QCheckBox(Tr("No"), m_details);
  m_status->setObjectName(QStringLiteral("tsStatus"));
  // The clicked signal is sent for the user's action only. ShowTaskDetails sets the same box by
  // code, and with toggled this would write to the task each time another row is selected.
  connect(m_status, &QCheckBox::clicked, this, &TSelectSchedTaskDialog::SwitchClicked);
  form->addRow(Tr("&Enabled:"), m_status);
  details->addLayout(form, 3);
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(Tr("Time schedule:"), m_details));
  m_triggers = new QListWidget(m_details);
  m_triggers->setObjectName(QStringLiteral("lbTriggers"));
  right->addWidget(m_triggers, 1);
  details->addLayout(right, 2);
  layout->addWidget(m_details);
  auto* buttons = new QHBoxLayout;
  m_run = DialogButton(this, QString(), "btbRun", false);
  connect(m_run, &QPushButton::clicked, this, &TSelectSchedTaskDialog::RunClicked);
  m_delete = DialogButton(this, Tr("&Delete task"), "btnDelete", false);
  connect(m_delete, &QPushButton::clicked, this, &TSelectSchedTaskDialog::DeleteClicked);
  auto* edit = DialogButton(this, Tr("Edit &task"), "btbEdit", true);
  connect(edit, &QPushButton::clicked, this, &TSelectSchedTaskDialog::accept);
  buttons->addWidget(m_run);
  buttons->addWidget(m_delete);
  buttons->addStretch(1);
  buttons->addWidget(edit);
  buttons->addWidget(ResultButton(this, Tr("&Close"), "btbCancel", false, mrCancel));
  layout->addLayout(buttons);
  m_update = new QTimer(this);
  m_update->setObjectName(QStringLiteral("tmUpdate"));
  m_update->setInterval(1000);
  connect(m_update, &QTimer::timeout, this, &TSelectSchedTaskDialog::CheckStatus);
  finishSetup();
}

// Looks the task up anew from the index and returns null without a scheduler, without an open
// folder or when the index is out of range. The folder may have become shorter since the index was
// stored, so callers must test the result.
TWinRegisteredTask* TSelectSchedTaskDialog::Selected() {
  TWinTaskFolder* folder = m_scheduler ? m_scheduler->TaskFolder() : nullptr;
  if (!folder || m_selectedTaskIndex < 0 || m_selectedTaskIndex >= folder->TaskCount())
    return nullptr;
  return &folder->Tasks(m_selectedTaskIndex);
}

int TSelectSchedTaskDialog::FillTaskList(bool refresh) {
  const QTreeWidgetItem* current = m_list->currentItem();
  // A refresh can renumber the folder, so the old index is worth remembering only without one.
  int remembered = current && !refresh ? current->data(0, Qt::UserRole).toInt() : -1;
  // Clearing the list and setting the current item would run ShowTaskDetails in the middle of the
  // refill. As the signals are held back, each caller has to call ShowTaskDetails itself
  // afterwards.
  const QSignalBlocker block(m_list);
  m_list->clear();
  TWinTaskFolder* folder = m_scheduler->TaskFolder();
  if (refresh) m_scheduler->Refresh();
  // Fetched after the refresh, so that the loop works on the folder as it is now.
  folder = m_scheduler->TaskFolder();
  m_lastStatus.clear();
  if (!folder) return 0;
  QTreeWidgetItem* select = nullptr;
  for (int i = 0; i < folder->TaskCount(); ++i) {
    TWinRegisteredTask& task = folder->Tasks(i);
    // Recorded before the filter, also for tasks that are not listed: CheckStatus compares by
    // folder position, and a skipped entry would shift the rest.
    m_lastStatus << task.Status();
    if (task.IndexOfApp(m_filter) < 0) continue;
    auto* item = new QTreeWidgetItem(
        m_list, {task.TaskName(), task.StatusAsString(), LastRunText(task), NextRunText(task)});
    // The list can be sorted by any column, so the row number says nothing about the task; the
    // folder index travels with the item.
    item->setData(0, Qt::UserRole, i);
    // The icon sits in the column of the last run; a negative result marks a failed one.
    item->setIcon(2, task.LastResult() < 0 ? MessageIcon(TMsgIcon::Error)
                                           : style()->standardIcon(QStyle::SP_DialogApplyButton));
    // The first listed item is the fallback until the remembered one turns up. With folder indexes
    // 0, 2 and 5 listed and 5 remembered, item 0 is chosen first and then replaced.
    if (i == remembered || !select) select = item;
  }
  if (select) m_list->setCurrentItem(select);
  // Each column as wide as its heading and its widest value (a translated status or
  // "not yet run" is longer than any fixed width guessed for it); the last one takes
  // the rest of the row.
  for (int c = 0; c + 1 < m_list->columnCount(); ++c) m_list->resizeColumnToContents(c);
  return m_list->topLevelItemCount();
}

void TSelectSchedTaskDialog::ShowTaskDetails() {
  const QTreeWidgetItem* item = m_list->currentItem();
  // An item can be current without being selected, and then no task counts as chosen.
  if (!item || !item->isSelected()) {
    m_selectedTaskIndex = -1;
    return;
  }
  m_selectedTaskIndex = item->data(0, Qt::UserRole).toInt();
  TWinRegisteredTask* task = Selected();
  if (!task) return;
  TWinTask& def = task->Definition();
  m_details->setTitle(Tr("Properties of task: ") + task->TaskName());
  SetShortenedText(*m_userAccount, def.UserId());
  SetShortenedText(*m_comment, def.Description());
  SetShortenedText(*m_created, def.DateAsString());
  SetShortenedText(*m_creator, def.Author());
  if (def.SelectedAction() >= 0) {
    TWinTaskAction& action = def.Actions(def.SelectedAction());
    SetShortenedText(*m_application, action.Path());
    SetShortenedText(*m_parameters, action.Arguments());
    SetShortenedText(*m_workDir, action.WorkingDirectory());
  }
  const TWinTaskStatus status = task->Status();
  // Only a ready or a disabled task can be switched; in another state, such as running, the box
  // shows Yes but is locked.
  m_status->setEnabled(status == TWinTaskStatus::tsReady || status == TWinTaskStatus::tsDisabled);
  m_status->setChecked(status != TWinTaskStatus::tsDisabled);
  m_status->setText(m_status->isChecked() ? Tr("Yes") : Tr("No"));
  UpdateRunButton(status);
  m_triggers->clear();
  for (int t = 0; t < def.TriggerCount(); ++t)
    m_triggers->addItem(QString::number(t + 1) + QStringLiteral(": ") +
                        def.Triggers(t).TriggerString());
}

void TSelectSchedTaskDialog::UpdateRunButton(TWinTaskStatus status) {
  const bool running = status == TWinTaskStatus::tsRunning;
  m_run->setEnabled(status != TWinTaskStatus::tsDisabled);
  m_run->setIcon(style()->standardIcon(running ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  m_run->setToolTip(running ? Tr("Stop task") : Tr("Run task"));
  m_run->setAccessibleName(m_run->toolTip());
}

void TSelectSchedTaskDialog::RunClicked() {
  TWinRegisteredTask* task = Selected();
  if (!task) return;
  // Read once before the question, so that the question and the action after it belong to the same
  // state. A ready task is run, a running one is stopped, and other states do nothing but refill
  // the list.
  const TWinTaskStatus status = task->Status();
  try {
    if (status == TWinTaskStatus::tsReady && ConfirmMsg(Tr("Run selected task?")))
      task->Run();
    else if (status == TWinTaskStatus::tsRunning && ConfirmMsg(Tr("Stop selected task?")))
      task->Stop();
  } catch (const EOleSysError& e) {
    ErrorMsg(e.Message());
  }
  FillTaskList(false);
  ShowTaskDetails();
}

void TSelectSchedTaskDialog::SwitchClicked() {
  TWinRegisteredTask* task = Selected();
  if (!task) return;
  try {
    // The click has already flipped the box, so its state is the one wanted. If the call fails,
    // the refill below puts the box back to what the task really has.
    task->SetEnabled(m_status->isChecked());
  } catch (const EOleSysError& e) {
    ErrorMsg(e.Message());
  }
  FillTaskList(false);
  ShowTaskDetails();
}

void TSelectSchedTaskDialog::DeleteClicked() {
  TWinRegisteredTask* task = Selected();
  if (!task || !ConfirmMsg(Tr("Delete selected task?"))) return;
  TWinTaskFolder* folder = m_scheduler->TaskFolder();
  if (!folder->DeleteTask(task->TaskName())) {
    ErrorMsg(folder->ErrorMessage());
    return;
  }
  // Makes Execute report mrYes however the dialog is closed later, so that the caller learns that
  // the folder has changed.
  m_changed = true;
  // The tasks behind the deleted one may move up, so the old index could name a different task.
  m_selectedTaskIndex = -1;
  if (FillTaskList(true) == 0) {
    // With nothing left to show, the dialog closes by itself.
    done(mrYes);
    return;
  }
  ShowTaskDetails();
}

void TSelectSchedTaskDialog::CheckStatus() {
  TWinTaskFolder* folder = m_scheduler ? m_scheduler->TaskFolder() : nullptr;
  if (!folder) return;
  // The counts are compared first, which keeps the loop within the recorded list. Nothing is
  // refilled while the statuses agree, so scrolling is not disturbed every second.
  bool differs = folder->TaskCount() != m_lastStatus.size();
  for (int i = 0; !differs && i < folder->TaskCount(); ++i)
    differs = folder->Tasks(i).Status() != m_lastStatus[i];
  if (!differs) return;
  FillTaskList(false);
  ShowTaskDetails();
}

void TSelectSchedTaskDialog::accept() {
  // Yes keeps the dialog open for a choice. No closes it with mrOk, which Execute turns into mrYes
  // because the index is still negative.
  if (m_selectedTaskIndex < 0 && ConfirmMsg(Tr("No task selected - rectify?"))) return;
  done(mrOk);
}

int TSelectSchedTaskDialog::prepare(const QString& title, TWinTaskScheduler& scheduler,
                                    const QString& filter) {
  setWindowTitle(Tr("Select Scheduled Task") + QStringLiteral(" (") + title + u')');
  m_scheduler = &scheduler;
  m_filter = filter;
  m_selectedTaskIndex = -1;
  m_changed = false;
  const int count = FillTaskList(true);
  ShowTaskDetails();
  return count;
}

int TSelectSchedTaskDialog::Execute(const QString& title, TWinTaskScheduler& scheduler,
                                    const QString& filter, int& taskIndex, int& trgIndex) {
  // Returns before the dialog is shown and leaves taskIndex and trgIndex as the caller set them.
  if (prepare(title, scheduler, filter) == 0) return mrNo;
  m_update->start();
  int result = exec();
  m_update->stop();
  taskIndex = m_selectedTaskIndex;
  // The row is -1 when no trigger is selected, which becomes 0, the first one. After another
  // result than OK, trgIndex is not written.
  if (result == mrOk) trgIndex = m_triggers->count() == 0 ? -1 : qMax(0, m_triggers->currentRow());
  // Overrides the button: after a deletion even Close is reported as mrYes.
  if (m_selectedTaskIndex < 0 || m_changed) result = mrYes;
  return result;
}

int ShowSelectSchedTaskDialog(const QString& title, TWinTaskScheduler& scheduler,
                              const QString& filter, int& taskIndex, int& trgIndex) {
  TSelectSchedTaskDialog dialog;
  return dialog.Execute(title, scheduler, filter, taskIndex, trgIndex);
}
