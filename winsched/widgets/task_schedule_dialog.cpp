/*
 * A two-step wizard that creates or edits a scheduled task. Execute picks or makes a definition
 * (ChooseTask, MakeNewTask), fills the controls from it (LoadControls), shows the dialog and, on
 * "Done", writes the controls into the definition and registers it (WriteAndRegister). The
 * definition in m_def is a working copy that lives for one Execute, whereas the controls outlive
 * it, so a failed registration can be tried again with the input kept. m_trigger is the trigger
 * being edited, with -1 for a new one, and m_folderIndex the task's place in the folder.
 */
#include "winsched/widgets/task_schedule_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/code_pages.h"
#include "foundation/date_format.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/system_services.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/check_combo_box.h"
#include "ui/widgets/error_action_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/page_height.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/tab_leaves_field.h"
#include "ui/widgets/text_dialogs.h"
#include "winsched/task_maintenance.h"
#include "winsched/user_task_scheduler.h"
#include "winsched/widgets/advanced_schedule_dialog.h"
#include "winsched/widgets/select_sched_task_dialog.h"
#include "winsched/widgets/window_task_prompts.h"

namespace {

// The values are indexes into m_pages and, for the inner pages, into m_steps. They must follow the
// order in which the pages are added.
enum TStep { kProgramPage = 0, kSchedulePage = 1 };
// The inner pages of the schedule page.
enum TStepPage { kDailyPage = 0, kWeeklyPage, kMonthlyPage, kOncePage, kEventPage, kAccountPage };

// Logon and wake-up share the event page: kinds 4 and 5 both give page 4. The table is indexed by
// the kind's number, so a new kind needs an entry here.
int StepPageOfKind(TScheduleKind kind) {
  static const int kPages[] = {kDailyPage, kWeeklyPage, kMonthlyPage,
                               kOncePage,  kEventPage,  kEventPage};
  return kPages[static_cast<int>(kind)];
}

// Indexed by the action's number; the first and the last action share the text "Backup". The order
// has to follow TKvAction.
QString TranslatedActionText(TKvAction action) {
  static const char* const kTexts[] = {"Backup", "Restore", "Cleanup", "Alternating schedule",
                                       "Verify", "Starter", "Backup"};
  return Tr(kTexts[static_cast<int>(action)]);
}

// Each action has a file extension of its own; those without a case here are offered the backup
// tasks.
QString TaskFileFilter(TKvAction action) {
  switch (action) {
    case TKvAction::paRestore:
      return Tr("Restore tasks") + QStringLiteral(" (*.rsj)");
    case TKvAction::paCleanup:
      return Tr("Cleanup tasks") + QStringLiteral(" (*.cuj)");
    case TKvAction::paVerify:
      return Tr("Verify tasks") + QStringLiteral(" (*.vfj)");
    default:
      return Tr("Backup tasks") + QStringLiteral(" (*.buj)");
  }
}

QLabel* Heading(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Returns the widget in its own type, so that creating, naming and storing it fit in one
// expression.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* combo = Named(new QComboBox(parent), name);
  for (const char* item : items) combo->addItem(Tr(item));
  return combo;
}

// The stretch at the end takes the spare width, so the choices stay as wide as they need.
QHBoxLayout* ChoiceRow(std::initializer_list<QWidget*> choices) {
  auto* row = new QHBoxLayout;
  for (QWidget* choice : choices) row->addWidget(choice);
  row->addStretch(1);
  return row;
}

}  // namespace

TTaskScheduleDialog::TTaskScheduleDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("TaskScheduleDialog"));
  setWindowTitle(Tr("Scheduled Task Wizard"));
  // The file name part of this path also serves to recognise which action of a task belongs to
  // this program, in LoadControls and WriteAndRegister.
  m_programFile = QCoreApplication::applicationDirPath() + QStringLiteral("/korvane");
  m_wakeQuery = DefaultWakeQuery();
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  m_jobNameEdit = Named(new QLineEdit(this), "edJobName");
  m_jobNameEdit->setReadOnly(true);
  m_jobNameEdit->setFocusPolicy(Qt::NoFocus);
  top->addRow(Tr("Name of scheduled task:"), m_jobNameEdit);
  layout->addLayout(top);
  m_pages = Named(new QStackedWidget(this), "pcWizard");
  m_pages->addWidget(BuildProgramPage());
  m_pages->addWidget(BuildSchedulePage());
  layout->addWidget(m_pages, 1);
  // Both stacks are measured after their pages are complete; m_steps itself is only created by
  // BuildSchedulePage.
  FitHeightToPage(*m_pages);
  FitHeightToPage(*m_steps);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_cancel = ResultButton(this, Tr("&Cancel"), "btnCancel", false, mrCancel);
  m_back = DialogButton(this, Tr("< &Back"), "btnBack", false);
  m_next = DialogButton(this, Tr("&Next >"), "btnNext", true);
  connect(m_back, &QPushButton::clicked, this, &TTaskScheduleDialog::BackClicked);
  connect(m_next, &QPushButton::clicked, this, &TTaskScheduleDialog::NextClicked);
  buttons->addWidget(m_cancel);
  buttons->addWidget(m_back);
  buttons->addWidget(m_next);
  layout->addLayout(buttons);
  // Comes last because it writes to controls of every inner page. It gives the radio groups a
  // checked button, on which the later reading relies.
  ResetScheduleControls(QDateTime::currentDateTime());
  finishSetup();
}

TTaskScheduleDialog::~TTaskScheduleDialog() = default;

QWidget* TTaskScheduleDialog::BuildProgramPage() {
  auto* page = Named(new QWidget(m_pages), "tsProgram");
  auto* grid = new QGridLayout(page);
  m_tasksLabel = new QLabel(page);
  grid->addWidget(m_tasksLabel, 0, 0, 1, 4);
  m_tasks = Named(new QLineEdit(page), "edTasks");
  m_tasksLabel->setBuddy(m_tasks);
  grid->addWidget(m_tasks, 1, 0, 1, 3);
  m_taskButton = Named(new QToolButton(page), "btnTask");
  m_taskButton->setText(QStringLiteral("..."));
  m_taskButton->setToolTip(Tr("Add backup task"));
  connect(m_taskButton, &QToolButton::clicked, this, &TTaskScheduleDialog::AddTaskFiles);
  grid->addWidget(m_taskButton, 1, 3);
  auto* form = new QFormLayout;
  m_iniFile = Named(new QLineEdit(page), "edIniFile");
  form->addRow(Tr("&Ini file:"), m_iniFile);
  auto* workRow = new QHBoxLayout;
  m_workDir = Named(new QLineEdit(page), "edWorkDir");
  auto* workButton = Named(new QToolButton(page), "btWorkDir");
  workButton->setText(QStringLiteral("..."));
  workButton->setToolTip(Tr("Select backup directory"));
  // Starts in the program's folder when the field is empty. Cancelling leaves both the text and
  // the hint as they were.
  connect(workButton, &QToolButton::clicked, this, [this] {
    QString dir =
        m_workDir->text().isEmpty() ? QCoreApplication::applicationDirPath() : m_workDir->text();
    if (!ShowShellDirDialog(Tr("Select backup directory"), false, false, QString(), dir)) return;
    m_workDir->setText(dir);
    m_workDir->setToolTip(dir);
  });
  workRow->addWidget(m_workDir, 1);
  workRow->addWidget(workButton);
  auto* workLabel = new QLabel(Tr("&Start in (optional):"), page);
  workLabel->setBuddy(m_workDir);
  form->addRow(workLabel, workRow);
  grid->addLayout(form, 2, 0, 1, 4);
  m_hide = Named(new QCheckBox(Tr("No splas&h screen"), page), "cbHide");
  m_parallel = Named(new QCheckBox(Tr("&Parallel processing of tasks"), page), "cbParallel");
  grid->addWidget(m_hide, 3, 0, 1, 2);
  grid->addWidget(m_parallel, 3, 2, 1, 2);
  auto* options = new QFormLayout;
  auto* promptRow = new QHBoxLayout;
  m_prompt = Combo(page, "cbxPrompt",
                   {"Wait for prompt", "Close automatically", "Not visible", "Wait only on errors",
                    "Not visible except on errors"});
  m_wait = Named(new QSpinBox(page), "reWait");
  // The control accepts 1 to 99 seconds; UpdateWaitControls decides when it counts.
  m_wait->setRange(1, 99);
  promptRow->addWidget(m_prompt, 1);
  promptRow->addWidget(new QLabel(Tr("Close after:"), page));
  promptRow->addWidget(m_wait);
  promptRow->addWidget(new QLabel(Tr("seconds"), page));
  auto* promptLabel = new QLabel(Tr("Status &window"), page);
  promptLabel->setBuddy(m_prompt);
  options->addRow(promptLabel, promptRow);
  m_priority = Combo(page, "cbxPriority", {"Normal", "Low", "High"});
  options->addRow(Tr("Process p&riority"), m_priority);
  m_logMode = Combo(page, "cbLog", {"As in task", "Short", "Long", "Verbose"});
  options->addRow(Tr("&Log mode"), m_logMode);
  grid->addLayout(options, 4, 0, 1, 2);
  m_endGroup = Named(new QGroupBox(Tr("Subsequent action"), page), "rgEnd");
  auto* endLayout = new QGridLayout(m_endGroup);
  m_end = new QButtonGroup(this);
  static const char* const kEnds[] = {"None",   "Standby",  "Hibernate",
                                      "Logoff", "Shutdown", "Restart"};
  // The button id is the number stored as EndAction. The buttons run down the columns: number 4,
  // Shutdown, goes to row 1 of column 1.
  for (int i = 0; i < 6; ++i) {
    auto* radio = new QRadioButton(Tr(kEnds[i]), m_endGroup);
    radio->setObjectName(QStringLiteral("rbEnd%1").arg(i));
    m_end->addButton(radio, i);
    endLayout->addWidget(radio, i % 3, i / 3);
  }
  m_errorAction = Named(new QPushButton(Tr("&Error handling"), m_endGroup), "bbErrorAction");
  m_errorAction->setAutoDefault(false);
  endLayout->addWidget(m_errorAction, 3, 0, 1, 2);
  // The button is enabled only when an action other than None is chosen, so there is a checked
  // button to name. Its text loses the accelerator mark for use as a caption. The chosen flags are
  // kept in m_errActions, which no control shows, so the option line has to be refreshed here.
  connect(m_errorAction, &QPushButton::clicked, this, [this] {
    const QPoint corner =
        m_errorAction->mapToGlobal(QPoint(m_errorAction->width(), m_errorAction->height()));
    ShowErrorActionDialog(corner, m_end->checkedButton()->text().remove(u'&'), m_errActions);
    UpdateOptions();
  });
  grid->addWidget(m_endGroup, 4, 2, 1, 2);
  auto* commandLine = new QFormLayout;
  m_options = Named(new QLineEdit(page), "edOptions");
  m_options->setReadOnly(true);
  m_options->setToolTip(Tr("Fixed parameters"));
  m_userOptions = Named(new QLineEdit(page), "edUserOptions");
  m_userOptions->setToolTip(Tr("User defined parameters"));
  commandLine->addRow(Tr("Command line parameters:"), m_options);
  commandLine->addRow(QString(), m_userOptions);
  grid->addLayout(commandLine, 5, 0, 1, 4);
  grid->setRowStretch(6, 1);
  // Connected after everything on the page exists: filling a combo box already changes its current
  // index, and UpdateOptions reads all of these controls.
  for (QCheckBox* box : {m_hide, m_parallel})
    connect(box, &QCheckBox::toggled, this, &TTaskScheduleDialog::UpdateOptions);
  for (QComboBox* combo : {m_prompt, m_priority, m_logMode})
    connect(combo, &QComboBox::currentIndexChanged, this, &TTaskScheduleDialog::UpdateOptions);
  connect(m_wait, &QSpinBox::valueChanged, this, &TTaskScheduleDialog::UpdateOptions);
  connect(m_iniFile, &QLineEdit::textChanged, this, &TTaskScheduleDialog::UpdateOptions);
  // Sent for clicks only. Code that checks a button, as ShowProgramValues does, has to call
  // UpdateOptions itself.
  connect(m_end, &QButtonGroup::idClicked, this, &TTaskScheduleDialog::UpdateOptions);
  return page;
}

// Lays out the kinds of schedule on the left and the matching settings on the right. The account
// page is the last page of the same inner stack, so the kinds stay in view while it is shown.
QWidget* TTaskScheduleDialog::BuildSchedulePage() {
  auto* page = Named(new QWidget(m_pages), "tsSchedule");
  auto* layout = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  m_cycleGroup = Named(new QGroupBox(Tr("Perform this task:"), page), "rgCycle");
  auto* cycle = new QVBoxLayout(m_cycleGroup);
  m_cycle = new QButtonGroup(this);
  static const char* const kKinds[] = {"&Daily",         "&Weekly",   "&Monthly",
                                       "One &time only", "On lo&gon", "On wa&king up the computer"};
  for (int i = 0; i < 6; ++i) {
    auto* radio = new QRadioButton(Tr(kKinds[i]), m_cycleGroup);
    radio->setObjectName(QStringLiteral("rbCycle%1").arg(i));
    // The id is the number of the TScheduleKind, so the captions have to keep that order.
    m_cycle->addButton(radio, i);
    cycle->addWidget(radio);
  }
  // While the account page is open, another kind is only noted. Its page appears when the user
  // goes back.
  connect(m_cycle, &QButtonGroup::idClicked, this, [this] {
    if (m_steps->currentIndex() != kAccountPage) ShowTriggerPage();
  });
  left->addWidget(m_cycleGroup);
  m_enabled = Named(new QCheckBox(Tr("Schedule &enabled"), page), "cbEnabled");
  left->addWidget(m_enabled);
  m_triggerLabel = Named(new QLabel(page), "laTrigger");
  left->addWidget(m_triggerLabel);
  left->addStretch(1);
  layout->addLayout(left);
  m_steps = Named(new QStackedWidget(page), "pcSteps");
  // Added in the order of TStepPage, whose values are used as indexes.
  m_steps->addWidget(BuildDailyPage());
  m_steps->addWidget(BuildWeeklyPage());
  m_steps->addWidget(BuildMonthlyPage());
  m_steps->addWidget(BuildOncePage());
  m_steps->addWidget(BuildEventPage());
  m_steps->addWidget(BuildAccountPage());
  layout->addWidget(m_steps, 1);
  return page;
}

// Makes one date and time pair for a page. The suffix only distinguishes the object names. The
// lambdas copy p, because the pair is stored in m_pickers only after this method has returned.
TTaskScheduleDialog::TPickers TTaskScheduleDialog::Pickers(QWidget* parent, const char* suffix) {
  TPickers p;
  p.date = new QDateEdit(parent);
  p.date->setObjectName(QStringLiteral("dtpDate") + QString::fromLatin1(suffix));
  p.date->setDisplayFormat(QtPicture(ProgramState().LocDatePicture));
  p.date->setCalendarPopup(true);
  p.time = new QTimeEdit(parent);
  p.time->setObjectName(QStringLiteral("dtpTime") + QString::fromLatin1(suffix));
  p.time->setDisplayFormat(QtPicture(ProgramState().LocTimePicture));
  TabLeavesField(p.date);
  TabLeavesField(p.time);
  // All pickers show one moment: a change in one is copied to the others.
  connect(p.date, &QDateEdit::dateChanged, this,
          [this, p](const QDate& d) { SyncPickers(QDateTime(d, p.time->time())); });
  connect(p.time, &QTimeEdit::timeChanged, this,
          [this, p](const QTime& t) { SyncPickers(QDateTime(p.date->date(), t)); });
  return p;
}

// Copies one moment into all pairs. Setting a date sends dateChanged while that pair still has its
// old time; without the guard this nested call would spread the old time again, and a change to 1
// June 18:00 could end as 1 June 09:00.
void TTaskScheduleDialog::SyncPickers(const QDateTime& moment) {
  if (m_syncing) return;
  m_syncing = true;
  for (const TPickers& p : m_pickers) {
    // The pages are built one after another, so a pair may not exist yet.
    if (!p.date) continue;
    p.date->setDate(moment.date());
    p.time->setTime(moment.time());
  }
  m_syncing = false;
}

TTaskScheduleDialog::TDelayControls TTaskScheduleDialog::DelayRow(QWidget* parent, const char* name,
                                                                  const QString& text) {
  TDelayControls c;
  c.box = new QCheckBox(text, parent);
  c.box->setObjectName(QStringLiteral("cb") + QString::fromLatin1(name));
  c.number = new QSpinBox(parent);
  c.number->setObjectName(QStringLiteral("ed") + QString::fromLatin1(name));
  c.unit = new QComboBox(parent);
  c.unit->setObjectName(QStringLiteral("cbx") + QString::fromLatin1(name) + QStringLiteral("Unit"));
  // The position is cast to TDelayUnit, so the order must be that of the enumeration.
  for (const char* unit : {"hour(s)", "minute(s)", "seconds(s)"}) c.unit->addItem(Tr(unit));
  // A unit picked by the user brings its own default number and limits. The number entered before
  // is replaced, not converted.
  connect(c.unit, &QComboBox::activated, this, [this, c](int index) {
    ShowDelay(c, c.box->isChecked(), DelayUnitChosen(static_cast<TDelayUnit>(index)));
  });
  connect(c.box, &QCheckBox::toggled, this, [c](bool on) {
    c.number->setEnabled(on);
    c.unit->setEnabled(on);
  });
  return c;
}

void TTaskScheduleDialog::ShowDelay(const TDelayControls& c, bool on, const TUnitValue& value) {
  c.box->setChecked(on);
  c.unit->setCurrentIndex(static_cast<int>(value.unit));
  // Range first, then value, or the number would be cut to the previous unit's maximum.
  c.number->setRange(0, value.maximum);
  c.number->setSingleStep(value.step);
  c.number->setValue(value.value);
  c.number->setToolTip(Tr("Number of ") + c.unit->currentText());
  // Set here as well, since the toggled signal is not sent when the box already had this state.
  c.number->setEnabled(on);
  c.unit->setEnabled(on);
}

TUnitValue TTaskScheduleDialog::DelayOf(const TDelayControls& c) const {
  // Limits and step come from the unit; only the number is the user's. The result can go straight
  // back into ShowDelay.
  TUnitValue v = DelayUnitChosen(static_cast<TDelayUnit>(c.unit->currentIndex()));
  v.value = c.number->value();
  return v;
}

QPushButton* TTaskScheduleDialog::AdvancedButton(QWidget* parent, const char* name) {
  auto* button = Named(new QPushButton(Tr("&Advanced settings ..."), parent), name);
  button->setAutoDefault(false);
  // The button on every page edits the same m_adv, so the advanced options hold for the task
  // whichever kind is chosen. OK in that dialog changes m_adv at once, but it reaches the task
  // only when the wizard is finished.
  connect(button, &QPushButton::clicked, this, [this] { ShowAdvancedScheduleDialog(m_adv); });
  return button;
}

QWidget* TTaskScheduleDialog::BuildDailyPage() {
  auto* page = Named(new QWidget(m_steps), "tsDaily");
  auto* grid = new QGridLayout(page);
  grid->addWidget(Heading(page, Tr("Settings for daily schedule:")), 0, 0, 1, 4);
  m_pickers[0] = Pickers(page, "Daily");
  grid->addWidget(new QLabel(Tr("Start:"), page), 1, 0);
  grid->addWidget(m_pickers[0].date, 1, 1);
  grid->addWidget(m_pickers[0].time, 1, 2);
  m_everyDay = Named(new QRadioButton(Tr("Every da&y"), page), "rbEveryDay");
  m_everyDays = Named(new QRadioButton(Tr("E&very"), page), "rbEveryDays");
  m_days = Named(new QSpinBox(page), "reDays");
  // Starts at 2 because an interval of one day is the other choice, "Every day".
  m_days->setRange(2, 99);
  grid->addWidget(m_everyDay, 2, 0, 1, 2);
  grid->addWidget(m_everyDays, 3, 0);
  grid->addWidget(m_days, 3, 1);
  grid->addWidget(new QLabel(Tr("days"), page), 3, 2);
  // Follows later changes only; ShowScheduleValues sets the first state.
  connect(m_everyDays, &QRadioButton::toggled, m_days, &QSpinBox::setEnabled);
  grid->addWidget(AdvancedButton(page, "btAdvDaily"), 5, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(3, 1);
  return page;
}

QWidget* TTaskScheduleDialog::BuildWeeklyPage() {
  auto* page = Named(new QWidget(m_steps), "tsWeekly");
  auto* grid = new QGridLayout(page);
  grid->addWidget(Heading(page, Tr("Settings for weekly schedule:")), 0, 0, 1, 4);
  m_pickers[1] = Pickers(page, "Weekly");
  grid->addWidget(new QLabel(Tr("Start:"), page), 1, 0);
  grid->addWidget(m_pickers[1].date, 1, 1);
  grid->addWidget(m_pickers[1].time, 1, 2);
  grid->addWidget(new QLabel(Tr("Every"), page), 2, 0);
  m_weeks = Named(new QSpinBox(page), "reWeeks");
  m_weeks->setRange(1, 99);
  grid->addWidget(m_weeks, 2, 1);
  grid->addWidget(new QLabel(Tr("weeks"), page), 2, 2);
  auto* days = Named(new QGroupBox(Tr("On the following days of the week"), page), "gbWeekDays");
  auto* dayGrid = new QGridLayout(days);
  // Day 0 is Monday, and the same number is the bit in the weekDays mask. The boxes fill rows of
  // four: day 5 goes to row 1, column 1.
  for (int d = 0; d < 7; ++d) {
    m_weekDays[d] = new QCheckBox(LongDayName(d + 1, QLocale()), days);
    m_weekDays[d]->setObjectName(QStringLiteral("cbDay%1").arg(d));
    dayGrid->addWidget(m_weekDays[d], d / 4, d % 4);
    // At least one day stays ticked: clearing the last ticks Monday again.
    connect(m_weekDays[d], &QCheckBox::toggled, this, [this](bool on) {
      // The rule is suspended while the dialog is hidden, when ShowScheduleValues sets the boxes
      // one by one. Changing from Monday only to Tuesday only clears Monday first; the rule would
      // tick it again and the task would end up with both days.
      if (on || !isVisible()) return;
      for (QCheckBox* box : m_weekDays)
        if (box->isChecked()) return;
      // This sends toggled once more, with on true, which returns at once.
      m_weekDays[0]->setChecked(true);
    });
  }
  grid->addWidget(days, 3, 0, 1, 4);
  grid->addWidget(AdvancedButton(page, "btAdvWeekly"), 5, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(3, 1);
  return page;
}

QWidget* TTaskScheduleDialog::BuildMonthlyPage() {
  auto* page = Named(new QWidget(m_steps), "tsMonthly");
  auto* grid = new QGridLayout(page);
  grid->addWidget(Heading(page, Tr("Settings for monthly schedule:")), 0, 0, 1, 4);
  m_pickers[2] = Pickers(page, "Monthly");
  grid->addWidget(new QLabel(Tr("Start:"), page), 1, 0);
  grid->addWidget(m_pickers[2].date, 1, 1);
  grid->addWidget(m_pickers[2].time, 1, 2);
  // The two radio buttons exclude each other because they share a parent: either days of the month
  // or weekdays within chosen weeks.
  m_byDays = Named(new QRadioButton(Tr("Da&ys:"), page), "rbMonthDays");
  m_monthDays = Named(new TCheckComboBox(page), "ccMonthDays");
  // The 31 days and "Last" make 32 entries, which just fit a 32-bit mask; "Last" takes bit 31, the
  // sign bit of the int that holds the mask in the schedule values.
  for (int d = 1; d <= 31; ++d) m_monthDays->AddChecked(QString::number(d), false);
  m_monthDays->AddChecked(Tr("Last"), false);
  m_byWeekday = Named(new QRadioButton(Tr("&On:"), page), "rbMonthOn");
  m_monthStart = Named(new TCheckComboBox(page), "ccMonthStart");
  for (const char* w : {"First", "Second", "Third", "Fourth", "Last"})
    m_monthStart->AddChecked(Tr(w), false);
  m_monthWeekdays = Named(new TCheckComboBox(page), "ccWeekdays");
  m_monthWeekdays->AddWeekDays(QLocale());
  // The choices widen with the names ticked in them: rows of their own keep the date
  // and time pickers above at their width.
  grid->addWidget(m_byDays, 2, 0);
  grid->addLayout(ChoiceRow({m_monthDays}), 2, 1, 1, 3);
  grid->addWidget(m_byWeekday, 3, 0);
  grid->addLayout(ChoiceRow({m_monthStart, m_monthWeekdays}), 3, 1, 1, 3);
  // Watching one radio button is enough, as the other is its opposite. Both sets of choices keep
  // their ticks while disabled, so switching back and forth loses nothing.
  const auto enableWays = [this] {
    m_monthDays->setEnabled(m_byDays->isChecked());
    m_monthStart->setEnabled(!m_byDays->isChecked());
    m_monthWeekdays->setEnabled(!m_byDays->isChecked());
  };
  connect(m_byDays, &QRadioButton::toggled, this, enableWays);
  auto* months = Named(new QGroupBox(Tr("of the following months:"), page), "gbMonths");
  auto* monthGrid = new QGridLayout(months);
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    m_months[m] = new QCheckBox(Tr(kMonths[m]), months);
    m_months[m]->setObjectName(QStringLiteral("cbMonth%1").arg(m));
    // Two rows of six: number 7, August, is placed in row 1, column 1. The number is also the bit
    // in the months mask.
    monthGrid->addWidget(m_months[m], m / 6, m % 6);
    // At least one month stays ticked: clearing the last ticks January again.
    connect(m_months[m], &QCheckBox::toggled, this, [this](bool on) {
      if (on) return;
      for (QCheckBox* box : m_months)
        if (box->isChecked()) return;
      m_months[0]->setChecked(true);
    });
  }
  grid->addWidget(months, 4, 0, 1, 4);
  grid->addWidget(AdvancedButton(page, "btAdvMonthly"), 6, 0, 1, 2);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(3, 1);
  return page;
}

QWidget* TTaskScheduleDialog::BuildOncePage() {
  auto* page = Named(new QWidget(m_steps), "tsOnce");
  auto* grid = new QGridLayout(page);
  grid->addWidget(Heading(page, Tr("Settings for one time trigger:")), 0, 0, 1, 4);
  m_pickers[3] = Pickers(page, "Once");
  grid->addWidget(new QLabel(Tr("Start:"), page), 1, 0);
  grid->addWidget(m_pickers[3].date, 1, 1);
  grid->addWidget(m_pickers[3].time, 1, 2);
  // This delay is an upper bound for a random one, stored apart from the fixed delay of the event
  // page.
  m_randomDelay = DelayRow(page, "RandomDelay", Tr("Delay task for up to (&random delay):"));
  grid->addWidget(m_randomDelay.box, 2, 0, 1, 4);
  grid->addWidget(m_randomDelay.number, 3, 1);
  grid->addWidget(m_randomDelay.unit, 3, 2);
  grid->addWidget(AdvancedButton(page, "btAdvOnce"), 5, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(3, 1);
  return page;
}

// Builds one page for both logon and wake-up. The heading and the user label stay empty here, and
// ShowTriggerPage sets the text and hides what the current kind does not use.
QWidget* TTaskScheduleDialog::BuildEventPage() {
  auto* page = Named(new QWidget(m_steps), "tsEvent");
  auto* grid = new QGridLayout(page);
  m_eventHeading = Named(Heading(page, QString()), "laEventHeading");
  grid->addWidget(m_eventHeading, 0, 0, 1, 2);
  m_logonUser = Named(new QLabel(page), "laUser");
  grid->addWidget(m_logonUser, 0, 2, 1, 2);
  m_activate = Named(new QCheckBox(Tr("Acti&vate:"), page), "cbActivate");
  m_pickers[4] = Pickers(page, "Event");
  grid->addWidget(m_activate, 1, 0);
  grid->addWidget(m_pickers[4].date, 1, 1);
  grid->addWidget(m_pickers[4].time, 1, 2);
  // For an event the date and time only say from when the trigger counts, and only if this box is
  // ticked. The pickers still follow the other pages while disabled.
  connect(m_activate, &QCheckBox::toggled, this, [this](bool on) {
    m_pickers[4].date->setEnabled(on);
    m_pickers[4].time->setEnabled(on);
  });
  m_delay = DelayRow(page, "Delay", Tr("De&lay task for:"));
  grid->addWidget(m_delay.box, 2, 0);
  grid->addWidget(m_delay.number, 2, 1);
  grid->addWidget(m_delay.unit, 2, 2);
  m_userEvent = Named(new QPushButton(Tr("&User defined event"), page), "btUserEvent");
  m_resetEvent = Named(new QPushButton(Tr("Re&set to default event"), page), "btResetEvent");
  for (QPushButton* b : {m_userEvent, m_resetEvent}) b->setAutoDefault(false);
  connect(m_userEvent, &QPushButton::clicked, this, &TTaskScheduleDialog::EditWakeQuery);
  // Replaces a query of the user's own at once, without asking.
  connect(m_resetEvent, &QPushButton::clicked, this, [this] { m_wakeQuery = DefaultWakeQuery(); });
  grid->addWidget(m_userEvent, 3, 0, 1, 2);
  grid->addWidget(m_resetEvent, 3, 2, 1, 2);
  grid->addWidget(AdvancedButton(page, "btAdvEvent"), 5, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(3, 1);
  return page;
}

QWidget* TTaskScheduleDialog::BuildAccountPage() {
  auto* page = Named(new QWidget(m_steps), "tsAccount");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Heading(page, Tr("User account")));
  auto* form = new QFormLayout;
  m_desc = Named(new QLineEdit(page), "leDesc");
  form->addRow(Tr("Desc&ription:"), m_desc);
  layout->addLayout(form);
  auto* start = Named(new QGroupBox(Tr("Start this task:"), page), "gbStart");
  auto* startLayout = new QVBoxLayout(start);
  m_loggedOn = Named(new QRadioButton(Tr("As &logged-on user"), start), "rbLoggedOn");
  m_withPassword =
      Named(new QRadioButton(Tr("As any user with &password"), start), "rbWithPassword");
  startLayout->addWidget(m_loggedOn);
  startLayout->addWidget(m_withPassword);
  layout->addWidget(start);
  auto* account = new QFormLayout;
  m_user = Named(new QLineEdit(page), "edUser");
  account->addRow(Tr("&User name:"), m_user);
  m_pwd = Named(new QLineEdit(page), "edPwd");
  m_pwd->setEchoMode(QLineEdit::Password);
  m_pwdLabel = new QLabel(Tr("Pass&word:"), page);
  m_pwdLabel->setBuddy(m_pwd);
  account->addRow(m_pwdLabel, m_pwd);
  layout->addLayout(account);
  // The password only proves the account when the task is saved; it is never written
  // into the store or a unit: the timers run in the user's own service manager, which
  // keeps running after log-off when lingering is on for the user (which needs root:
  // "loginctl enable-linger").
  auto* note =
      Named(new QLabel(Tr("Tasks run in your own session manager. To run them while you are "
                          "logged off, the administrator enables lingering for your account."),
                       page),
            "laLinger");
  note->setWordWrap(true);
  note->setEnabled(false);
  layout->addWidget(note);
  m_runLevel = Named(new QCheckBox(Tr("Run with &highest privileges"), page), "cbRunLevel");
  layout->addWidget(m_runLevel);
  layout->addStretch(1);
  // One connection covers both choices, since ticking the other button unticks this one.
  connect(m_loggedOn, &QRadioButton::toggled, this, &TTaskScheduleDialog::UpdateUserControls);
  return page;
}

void TTaskScheduleDialog::UpdateWaitControls() {
  // The seconds matter for entries 1, "Close automatically", and 3, "Wait only on errors". The
  // numbers are positions in the list built by BuildProgramPage and have to move with it.
  m_wait->setEnabled(m_prompt->currentIndex() == 1 || m_prompt->currentIndex() == 3);
}

// For the logged-on user the name is filled in and locked and the password row disappears.
// Switching to an account with password leaves that name as a starting point. The label on the
// logon page repeats the name.
void TTaskScheduleDialog::UpdateUserControls() {
  const bool token = m_loggedOn->isChecked();
  if (token) m_user->setText(GetDomainUserName());
  m_user->setEnabled(!token);
  m_pwd->setVisible(!token);
  m_pwdLabel->setVisible(!token);
  m_logonUser->setText(m_user->text());
}

void TTaskScheduleDialog::UpdateEndControls() {
  const int end = m_end->checkedId();
  // No checked button gives -1 and None gives 0; in both cases there is no action that errors
  // could prevent.
  m_errorAction->setEnabled(end > 0);
  m_errorAction->setToolTip(
      end > 0 ? SafeFormat(Tr("Disable %s on errors"), m_end->button(end)->text().remove(u'&'))
              : QString());
}

// The common end of all changes on the program page. It rebuilds the displayed parameters from the
// controls, so the line is a view only: WriteAndRegister builds the saved arguments from the same
// values, not from this text.
void TTaskScheduleDialog::UpdateOptions() {
  UpdateWaitControls();
  UpdateEndControls();
  m_options->setText(BuildOptions(ProgramValues(), false).trimmed());
}

// Follows m_action, so it has to run again whenever that changes. An alternating schedule has a
// name instead of task files, so its field is read-only and has no file button. Error handling is
// offered for backups only.
void TTaskScheduleDialog::SetActionTexts() {
  const QString text = TranslatedActionText(m_action);
  setWindowTitle(Tr("Scheduled Task Wizard") + QStringLiteral(" (") + text + u')');
  m_tasksLabel->setText(m_action == TKvAction::paSchedule ? Tr("Name of alternating schedule:")
                                                          : SafeFormat(Tr("&Tasks (%s):"), text));
  m_taskButton->setVisible(m_action != TKvAction::paSchedule);
  m_tasks->setReadOnly(m_action == TKvAction::paSchedule);
  m_errorAction->setVisible(m_action == TKvAction::paBackup);
}

// Appends the chosen files to the comma-separated list. The file dialog opens in the folder of the
// first entry if that is an absolute path, else in m_path: "/data/a.buj,b.buj" opens "/data". The
// first entry is read from a copy, so the field stays intact, also when nothing is chosen.
void TTaskScheduleDialog::AddTaskFiles() {
  QString rest = m_tasks->text();
  const QString first = ReadNextQuotedStr(rest, u',', u'"').trimmed();
  const QString start = IsAbsolutePath(first) ? QFileInfo(first).path() : m_path;
  const QStringList files = QFileDialog::getOpenFileNames(this, Tr("Select tasks to be executed"),
                                                          start, TaskFileFilter(m_action));
  QString text = m_tasks->text();
  for (const QString& file : files) {
    if (!text.isEmpty()) text += u',';
    // A blank or a comma in a file name needs quotes, or the list could not be split again at its
    // commas.
    text += QuoteIfContains(MakeRelativePath(m_path, file), QStringLiteral(" ,"));
  }
  m_tasks->setText(text);
}

void TTaskScheduleDialog::EditWakeQuery() {
  QString text = m_wakeQuery;
  // Shown with one tag to a line for easier reading: "<a><b>" becomes two lines.
  text.replace(QStringLiteral("><"), QStringLiteral(">\n<"));
  const QPoint below = m_userEvent->mapToGlobal(QPoint(0, m_userEvent->height()));
  if (!ShowMemoDialog(below, m_eventHeading->text(), Tr("Query string to select the event:"), text))
    return;
  // All line breaks are taken out again, those the user typed included, and no blank is put in
  // their place. Cancel does not get this far, so the old query stays.
  m_wakeQuery = text.remove(u'\r').remove(u'\n');
}

void TTaskScheduleDialog::ShowProgPage() {
  m_pages->setCurrentIndex(kProgramPage);
  m_back->setEnabled(false);
  m_next->setText(Tr("&Next >"));
  m_tasks->setFocus();
}

void TTaskScheduleDialog::ShowTriggerPage() {
  m_pages->setCurrentIndex(kSchedulePage);
  // No checked kind gives -1 and is taken as 0, the daily schedule.
  const auto kind = static_cast<TScheduleKind>(qMax(0, m_cycle->checkedId()));
  m_steps->setCurrentIndex(StepPageOfKind(kind));
  const bool logon = kind == TScheduleKind::kLogon;
  const QString heading = logon ? Tr("On logon of:") : Tr("On waking up the computer:");
  m_eventHeading->setText(heading);
  m_userEvent->setVisible(kind == TScheduleKind::kWakeUp);
  m_resetEvent->setVisible(kind == TScheduleKind::kWakeUp);
  m_logonUser->setVisible(logon);
  m_cycleGroup->setEnabled(true);
  // Without the program page this is the first step, and there is nothing to go back to.
  m_back->setEnabled(m_showProgPage);
  m_next->setText(Tr("&Next >"));
}

void TTaskScheduleDialog::ShowAccountPage() {
  m_pages->setCurrentIndex(kSchedulePage);
  m_steps->setCurrentIndex(kAccountPage);
  m_back->setEnabled(true);
  m_next->setText(Tr("Do&ne"));
  // Asked after the page is switched, since a widget on a hidden page is never visible. For the
  // logged-on user the field is hidden and the focus stays where it is.
  if (m_pwd->isVisible()) m_pwd->setFocus();
}

// Moves from the program page to the schedule page, then to the account page, and closes with mrOk
// from there. Only the program page can refuse to go on: it needs at least one task, and each one
// listed must be found. Nothing is written to the scheduler here; that happens in Execute after
// the dialog has closed.
void TTaskScheduleDialog::NextClicked() {
  if (m_pages->currentIndex() == kProgramPage) {
    if (m_tasks->text().trimmed().isEmpty()) {
      ErrorMsg(Tr("No tasks specified!"));
      return;
    }
    const QString missing = FirstMissingTask(m_action, m_path, m_tasks->text());
    if (!missing.isEmpty()) {
      ErrorMsg(Tr("File not found:") + QStringLiteral("\r\n") + missing);
      return;
    }
    ShowTriggerPage();
    return;
  }
  if (m_steps->currentIndex() != kAccountPage) {
    ShowAccountPage();
    return;
  }
  m_logonUser->setText(m_user->text());
  done(mrOk);
}

void TTaskScheduleDialog::BackClicked() {
  // Back from the account page leads to the page of the chosen kind, and from there to the program
  // page if this action has one.
  if (m_pages->currentIndex() != kSchedulePage) return;
  if (m_steps->currentIndex() == kAccountPage) {
    ShowTriggerPage();
    return;
  }
  if (m_showProgPage) ShowProgPage();
}

QString TTaskScheduleDialog::focusedHint() const {
  // The cast below rests on both parents being group boxes. It applies to direct children only, so
  // the error handling button shows its group's caption too.
  const QWidget* focused = focusWidget();
  // A control inside a radio group shows the group's caption.
  if (focused && (focused->parentWidget() == m_cycleGroup || focused->parentWidget() == m_endGroup))
    return static_cast<QGroupBox*>(focused->parentWidget())->title();
  return TKvDialog::focusedHint();
}

void TTaskScheduleDialog::ResetScheduleControls(const QDateTime& now) {
  ShowScheduleValues(DefaultScheduleValues(now));
  // Reset by hand, as these flags are not part of the schedule values.
  m_errActions = 0;
}

// Writes every schedule value into its control, and is the counterpart of ScheduleValues. Controls
// that depend on others are enabled explicitly, because their signals are silent when a button
// already has the wanted state.
void TTaskScheduleDialog::ShowScheduleValues(const TScheduleValues& v) {
  m_cycle->button(static_cast<int>(v.kind))->setChecked(true);
  m_enabled->setChecked(v.enabled);
  SyncPickers(v.start);
  m_everyDay->setChecked(v.daysInterval <= 1);
  m_everyDays->setChecked(v.daysInterval > 1);
  // An interval of 1 lies below the spin box's range, so 2 is put in as the number offered should
  // the user choose "Every".
  m_days->setValue(v.daysInterval > 1 ? v.daysInterval : 2);
  m_days->setEnabled(v.daysInterval > 1);
  m_weeks->setValue(v.weeksInterval);
  // Bit 0 is Monday: a mask of 5, binary 101, ticks Monday and Wednesday.
  for (int d = 0; d < 7; ++d) m_weekDays[d]->setChecked((v.weekDays >> d) & 1);
  m_byDays->setChecked(v.monthByDays);
  m_byWeekday->setChecked(!v.monthByDays);
  // Bit 31, "Last", makes the int negative, so it is tested by itself and set in the unsigned
  // mask. The first and the last day together are 0x80000001 on both sides.
  m_monthDays->SetSelected(static_cast<std::uint32_t>(v.monthDays & 0x7FFFFFFF) |
                           ((v.monthDays & static_cast<int>(0x80000000u)) ? (1u << 31) : 0u));
  m_monthStart->SetSelected(static_cast<std::uint32_t>(v.monthWeeks));
  m_monthWeekdays->SetSelected(static_cast<std::uint32_t>(v.monthWeekdays));
  m_monthDays->setEnabled(v.monthByDays);
  m_monthStart->setEnabled(!v.monthByDays);
  m_monthWeekdays->setEnabled(!v.monthByDays);
  for (int m = 0; m < 12; ++m) m_months[m]->setChecked((v.months >> m) & 1);
  ShowDelay(m_randomDelay, v.randomDelayOn, v.randomDelay);
  ShowDelay(m_delay, v.delayOn, v.delay);
  m_activate->setChecked(v.activate);
  m_pickers[4].date->setEnabled(v.activate);
  m_pickers[4].time->setEnabled(v.activate);
  // A task without a query of its own starts from the default, so the editor is not opened on an
  // empty text.
  m_wakeQuery = v.wakeQuery.isEmpty() ? DefaultWakeQuery() : v.wakeQuery;
  m_adv = v.adv;
  m_desc->setText(v.description);
  m_loggedOn->setChecked(v.asLoggedOnUser);
  m_withPassword->setChecked(!v.asLoggedOnUser);
  m_runLevel->setChecked(v.highestRunLevel);
  // A password typed for one task must not be used for the next.
  m_pwd->clear();
  UpdateUserControls();
  // After UpdateUserControls, which has just overwritten this label with the user name.
  if (!v.logonUser.isEmpty()) m_logonUser->setText(v.logonUser);
}

TScheduleValues TTaskScheduleDialog::ScheduleValues() const {
  TScheduleValues v;
  v.kind = static_cast<TScheduleKind>(qMax(0, m_cycle->checkedId()));
  v.enabled = m_enabled->isChecked();
  // Any pair would do, as SyncPickers keeps them equal. The first is read whichever page was used.
  v.start = QDateTime(m_pickers[0].date->date(), m_pickers[0].time->time());
  v.daysInterval = m_everyDay->isChecked() ? 1 : m_days->value();
  v.weeksInterval = m_weeks->value();
  // The mask is built from zero, one bit for each ticked day: Tuesday and Sunday give 2 + 64 = 66.
  v.weekDays = 0;
  for (int d = 0; d < 7; ++d)
    if (m_weekDays[d]->isChecked()) v.weekDays |= 1 << d;
  v.monthByDays = m_byDays->isChecked();
  v.monthDays = static_cast<int>(m_monthDays->Selected());
  v.monthWeeks = static_cast<int>(m_monthStart->Selected());
  v.monthWeekdays = static_cast<int>(m_monthWeekdays->Selected());
  v.months = 0;
  for (int m = 0; m < 12; ++m)
    if (m_months[m]->isChecked()) v.months |= 1 << m;
  v.randomDelayOn = m_randomDelay.box->isChecked();
  v.randomDelay = DelayOf(m_randomDelay);
  v.delayOn = m_delay.box->isChecked();
  v.delay = DelayOf(m_delay);
  v.activate = m_activate->isChecked();
  v.wakeQuery = m_wakeQuery;
  // Taken from the account page's field, not from the label on the logon page that repeats it.
  v.logonUser = m_user->text();
  v.adv = m_adv;
  v.description = m_desc->text();
  v.asLoggedOnUser = m_loggedOn->isChecked();
  v.highestRunLevel = m_runLevel->isChecked();
  return v;
}

// Collects the program page without checking it; it also runs while the user is still typing, on
// each change. List positions are stored as plain numbers, so the order of entries in the combo
// boxes is part of the values' meaning.
TTaskDialogValues TTaskScheduleDialog::ProgramValues() const {
  TTaskDialogValues v;
  v.KvAction = m_action;
  v.TaskFolder = m_path;
  v.Tasks = m_tasks->text();
  v.NoSplash = m_hide->isChecked();
  v.Parallel = m_parallel->isChecked();
  v.Prompt = m_prompt->currentIndex();
  v.WaitSeconds = m_wait->value();
  v.ErrActions = m_errActions;
  v.Priority = m_priority->currentIndex();
  v.IniFile = m_iniFile->text();
  v.LogMode = m_logMode->currentIndex();
  v.EndAction = qMax(0, m_end->checkedId());
  v.UserOptions = m_userOptions->text().trimmed();
  return v;
}

void TTaskScheduleDialog::ShowProgramValues(const TTaskDialogValues& v) {
  m_tasks->setText(v.Tasks);
  m_hide->setChecked(v.NoSplash);
  m_parallel->setChecked(v.Parallel);
  m_prompt->setCurrentIndex(v.Prompt);
  m_wait->setValue(v.WaitSeconds);
  m_errActions = v.ErrActions;
  m_priority->setCurrentIndex(v.Priority);
  m_iniFile->setText(v.IniFile);
  m_logMode->setCurrentIndex(v.LogMode);
  // Kept within 0 to 5, because button() returns null for an unknown id. Checking it by code sends
  // no click, hence the UpdateOptions at the end.
  m_end->button(qBound(0, v.EndAction, 5))->setChecked(true);
  m_userOptions->setText(v.UserOptions);
  UpdateOptions();
}

// Brings the wizard into the state of a new task without a scheduler and without running it. No
// definition is made, so the controls can be filled and read but nothing can be registered.
void TTaskScheduleDialog::PrepareNewForTests(TKvAction action, const QString& path,
                                             const QString& tasks, const QString& name) {
  m_action = action;
  m_path = AddPathDelimiter(path);
  m_showProgPage = true;
  SetActionTexts();
  m_jobName = name;
  m_jobNameEdit->setText(name);
  ResetScheduleControls(QDateTime::currentDateTime());
  TTaskDialogValues values;
  values.KvAction = action;
  values.TaskFolder = m_path;
  values.Tasks = tasks;
  ShowProgramValues(values);
  m_triggerLabel->setText(Tr("New schedule"));
  ShowProgPage();
}

// An index below zero asks for a new task, 0 lets the user choose from the list, and a higher one
// is the folder index plus one. A retry keeps the controls as the user left them but builds the
// definition again, since the last one was released at the end of the failed run. The result is
// mrOk, mrCancel, kScheduleChanged or kScheduleRetry.
int TTaskScheduleDialog::Execute(int index, int trgIndex, TKvAction action, const QString& path,
                                 const QString& tasks, const QString& options, int& taskNr,
                                 int& trgNr, bool retry) {
  taskNr = 0;
  if (!m_scheduler) {
    ErrorMsg(Tr("Scheduled tasks are not available on this computer!"));
    return mrCancel;
  }
  m_path = AddPathDelimiter(path);
  m_back->setEnabled(false);
  // The flags have no control that would preserve them, so a retry must not clear them.
  m_errActions = retry ? m_errActions : 0;
  m_action = action;
  m_task = tasks;
  m_showProgPage = action != TKvAction::paStarter && action != TKvAction::paPellusk;
  SetActionTexts();
  int result = mrCancel;
  // On false, result already holds the answer; it stays mrCancel unless ChooseTask has set
  // another.
  if (!ChooseTask(index, trgIndex, tasks, options, taskNr, trgNr, result)) return result;
  // Skipped in a retry, as loading would overwrite what the user entered.
  if (!retry && !LoadControls(result)) {
    m_def.reset();
    return result;
  }
  // A new task has no place in the folder yet, so -1 stands until the registration supplies one.
  taskNr = m_new ? -1 : m_folderIndex;
  trgNr = trgIndex;
  m_jobNameEdit->setText(m_jobName);
  if (m_showProgPage)
    ShowProgPage();
  else
    ShowTriggerPage();
  result = exec() == mrOk ? WriteAndRegister(taskNr, trgNr) : mrCancel;
  // Every way out after ChooseTask has succeeded releases the working copy.
  m_def.reset();
  return result;
}

// Settles which task is edited and prepares m_def, m_trigger, m_jobName and m_folderIndex for the
// rest of Execute. It returns false when there is nothing to edit, with the reason in result.
bool TTaskScheduleDialog::ChooseTask(int index, int trgIndex, const QString& tasks,
                                     const QString& options, int& taskNr, int& trgNr, int& result) {
  m_new = index < 0;
  if (index == 0) {
    int q = -1, v = 0;
    const int chosen = ShowSelectSchedTaskDialog(TranslatedActionText(m_action), *m_scheduler,
                                                 QFileInfo(m_programFile).fileName(), q, v);
    if (chosen == mrYes) {
      result = kScheduleChanged;
      return false;
    }
    if (chosen == mrNo) {
      const QString program = m_action == TKvAction::paSchedule ? QStringLiteral("KvPlaner")
                                                                : QStringLiteral("Korvane");
      if (!ConfirmMsg(
              SafeFormat(Tr("No scheduled tasks using %s found!\r\nCreate new task?"), program)))
        return false;
      m_new = true;
    } else if (chosen == mrOk) {
      // The list returns a folder index from 0, while this method counts from 1: the task at 2
      // becomes 3, and the code below subtracts the one again.
      index = q + 1;
      trgIndex = v;
    } else {
      // The list was closed without a choice to edit; the caller still learns which task was
      // selected.
      taskNr = q;
      trgNr = 0;
      return false;
    }
  }
  if (m_new) return MakeNewTask(index, tasks.isEmpty() ? options : tasks, result);
  TWinTaskFolder* folder = m_scheduler->TaskFolder();
  if (!folder || index - 1 >= folder->TaskCount()) return false;
  TWinRegisteredTask& registered = folder->Tasks(index - 1);
  m_folderIndex = index - 1;
  m_jobName = registered.TaskName();
  // The definition is copied by way of its XML text, so editing does not touch the registered
  // task. Cancelling then needs nothing undone.
  m_def = m_scheduler->NewTask();
  m_def->SetXmlText(registered.Definition().XmlText());
  // An index beyond the last trigger falls back to it: 5 with two triggers becomes 1. A task
  // without triggers gives -1, a new schedule.
  m_trigger = m_def->TriggerCount() > 0 ? qBound(0, trgIndex, m_def->TriggerCount() - 1) : -1;
  return true;
}

// Prepares m_def for a task that is not in the folder yet. With index -2, tasks is the path of an
// exported definition to import; otherwise it names what the new task shall run. If the proposed
// name is taken, the user may edit that task instead.
bool TTaskScheduleDialog::MakeNewTask(int index, const QString& tasks, int& result) {
  // An import is named after its file: "/home/me/nightly.xml" proposes a name from "nightly".
  const TNewTaskProposal proposal =
      ProposeNewTask(m_action, m_path, index == -2 ? QFileInfo(tasks).completeBaseName() : tasks);
  // The folder is read anew before the search, so that a task added elsewhere in the meantime is
  // found too.
  m_scheduler->Refresh();
  TWinTaskFolder* folder = m_scheduler->TaskFolder();
  const int existing = folder ? folder->IndexOfTask(proposal.name) : -1;
  if (existing >= 0) {
    if (!ConfirmMsg(SafeFormat(Tr("Task \"%s\" already exists - edit?"), proposal.name)))
      return false;
    // From here on it is an ordinary edit: Execute reports the folder index, and a failed
    // registration reloads the folder.
    m_new = false;
    m_folderIndex = existing;
    m_jobName = folder->Tasks(existing).TaskName();
    m_def = m_scheduler->NewTask();
    m_def->SetXmlText(folder->Tasks(existing).Definition().XmlText());
    m_trigger = m_def->TriggerCount() > 0 ? 0 : -1;
    return true;
  }
  QString name = proposal.name;
  // An alternating schedule keeps the proposed name. Other actions ask until the name is valid,
  // and cancelling the input gives up the new task.
  if (m_action != TKvAction::paSchedule) {
    for (;;) {
      if (!ShowInputStringDialog(DefaultPos, TranslatedActionText(m_action),
                                 Tr("Name of new scheduled task:"), name))
        return false;
      const QString invalid = InvalidTaskNameMessage(name);
      if (invalid.isEmpty()) break;
      ErrorMsg(invalid);
    }
  }
  m_jobName = name;
  m_folderIndex = -1;
  m_def = m_scheduler->NewTask();
  if (index == -2) {
    QFile file(tasks);
    try {
      // A file that cannot be opened is thrown as the same exception type as bad XML, so one
      // handler reports both and drops the half-made definition.
      if (!file.open(QIODevice::ReadOnly)) throw EOleSysError(file.errorString(), kHrFileNotFound);
      // An export names its encoding by its byte-order mark (UTF-16 or UTF-8); a file
      // without one is read as UTF-8.
      const std::optional<QString> xml = DecodeByByteOrderMark(file.readAll());
      if (!xml) throw EOleSysError(SchedulerErrorText(kHrMalformedXml), kHrMalformedXml);
      m_def->SetXmlText(*xml);
    } catch (const EOleSysError& e) {
      ErrorMsg(Tr("Error creating new scheduled task!") + QStringLiteral("\r\n- ") + e.Message());
      m_def.reset();
      result = mrCancel;
      return false;
    }
    m_trigger = m_def->TriggerCount() > 0 ? 0 : -1;
    return true;
  }
  m_def->SetDescription(Tr("This task was created by Korvane"));
  m_def->SetAuthor(GetDomainUserName());
  m_def->SetUserId(GetDomainUserName());
  // A new task runs as the logged-on user until the account page says otherwise.
  m_def->SetLogonType(TLogonType::ltToken);
  m_def->SetDate(ToDateTime(QDate::currentDate(), QTime::currentTime()));
  TWinTaskAction& act = m_def->NewAction(TWinTaskActionType::taExec);
  act.SetPath(m_programFile);
  TTaskDialogValues values;
  values.KvAction = m_action;
  values.TaskFolder = m_path;
  values.Tasks = proposal.tasks;
  // The proposal is written as command-line arguments, because LoadControls gets the program
  // page's values by parsing them. A new and an existing task are thus loaded the same way.
  act.SetArguments(TaskArguments(values));
  m_trigger = -1;
  return true;
}

// Fills both pages from m_def. Defaults are set up first and then overwritten by what the
// definition supplies, so a task without an action of this program still gives usable controls.
// False means that its trigger cannot be shown.
bool TTaskScheduleDialog::LoadControls(int& result) {
  TTaskDialogValues values;
  values.KvAction = m_action;
  values.TaskFolder = m_path;
  const int actionIndex = m_def->IndexOfApp(QFileInfo(m_programFile).fileName());
  if (actionIndex >= 0) {
    TWinTaskAction& act = m_def->Actions(actionIndex);
    QString dir = act.WorkingDirectory();
    // The controls hold the folder without its quotes. The length test keeps a lone quote from
    // being taken for a pair.
    if (dir.size() >= 2 && dir.startsWith(u'"') && dir.endsWith(u'"'))
      dir = dir.mid(1, dir.size() - 2);
    m_workDir->setText(dir);
    m_workDir->setToolTip(dir);
    ParseTaskArguments(act.Arguments(), values);
    // The arguments may name another action than the one asked for. The task's own action wins, so
    // the titles are set only after this.
    m_action = values.KvAction;
  }
  SetActionTexts();
  ShowProgramValues(values);
  TScheduleValues schedule = DefaultScheduleValues(QDateTime::currentDateTime());
  QString unsupported;
  if (!LoadScheduleValues(*m_def, m_trigger, QDateTime::currentDateTime(), schedule, unsupported)) {
    ErrorMsg(
        SafeFormat(Tr("The trigger mode \"%s\" is not supported by Korvane.\r\nPlease delete this "
                      "schedule and add a new one!"),
                   unsupported));
    result = mrCancel;
    return false;
  }
  ShowScheduleValues(schedule);
  // After ShowScheduleValues, which has chosen between the two ways of starting and filled in the
  // current user. A task with an account of its own shows that account.
  m_user->setText(m_loggedOn->isChecked() ? GetDomainUserName() : m_def->UserId());
  // Triggers are counted from 1 for the user, so m_trigger 0 is shown as the first schedule.
  m_triggerLabel->setText(m_trigger < 0 ? Tr("New schedule")
                                        : OrdinalStr(m_trigger + 1) + u' ' + Tr("Schedule"));
  return true;
}

// Transfers the controls into the working copy and hands it to the folder. The existing action of
// this program is changed in place, so other actions of the task remain; a task without one gets a
// new action. taskNr is changed on success only, whereas trgNr is set as soon as the trigger is
// written.
int TTaskScheduleDialog::WriteAndRegister(int& taskNr, int& trgNr) {
  const TTaskDialogValues values = ProgramValues();
  m_def->SetUserData(m_action == TKvAction::paSchedule ? ActionText(m_action) + u'-' + m_task
                                                       : ActionText(m_action));
  int actionIndex = m_def->IndexOfApp(QFileInfo(m_programFile).fileName());
  TWinTaskAction& act =
      actionIndex >= 0 ? m_def->Actions(actionIndex) : m_def->NewAction(TWinTaskActionType::taExec);
  // A task copied from another installation starts this program.
  if (QFileInfo(act.Path()).path() != QFileInfo(m_programFile).path()) act.SetPath(m_programFile);
  act.SetWorkingDirectory(m_workDir->text());
  act.SetArguments(TaskArguments(values));
  bool kept = false;
  trgNr = WriteScheduleValues(*m_def, m_trigger, ScheduleValues(), &kept);
  // The registration goes on with the old trigger changed.
  if (kept) ErrorMsg(TriggerNotDeletedText(m_trigger, m_jobName));
  m_def->SetUserId(m_user->text());
  TWinTaskFolder* folder = m_scheduler->TaskFolder();
  const int registered =
      folder ? folder->RegisterTask(m_jobName, *m_def, m_user->text(), m_pwd->text()) : -1;
  // Cleared right after its one use, whether the registration succeeded or not; a retry asks for
  // it again.
  m_pwd->clear();
  if (registered >= 0) {
    taskNr = registered;
    return mrOk;
  }
  // Without a folder the code is 0, which ends in mrCancel below.
  const std::uint32_t code = folder ? folder->ErrorCode() : 0;
  // The error number proper is in the lower 16 bits: 0x8007052E gives 0x052E, which is 1326 and
  // leads to a retry.
  const std::uint32_t low = code & 0xFFFF;
  ErrorMsg(Tr("Could not create or modify scheduled task!") + QStringLiteral("\r\n") +
           SchedulerErrorText(static_cast<HRESULT>(code)) + QStringLiteral(" - ") +
           (folder ? folder->ErrorMessage() : QString()));
  if (!m_new && folder) folder->Refresh();
  return (low >= 1326 && low <= 1332) || low == 87 ? kScheduleRetry : mrCancel;
}

int TTaskScheduleDialog::DeleteTrigger(int index, int trgIndex) {
  TWindowTaskPrompts prompts;
  // The leading colons select the free function; without them the name would mean this method. The
  // prompts object has to live only as long as the call.
  return ::DeleteTrigger(m_scheduler, index, trgIndex, prompts);
}

// Hands out one dialog for the whole program, built on first use. NewScheduledTask depends on
// this: the controls and error flags of a failed attempt are still there in the next one.
TTaskScheduleDialog& TaskScheduleDialog() {
  static TTaskScheduleDialog* dialog = nullptr;
  if (!dialog) {
    dialog = new TTaskScheduleDialog;
    // Deleted while the application object still exists, as widgets may not outlive it. The
    // pointer is cleared so that a later call does not return a deleted dialog.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
      delete dialog;
      dialog = nullptr;
    });
  }
  return *dialog;
}

int NewScheduledTask(TKvAction action, const QString& folder, const QString& tasks,
                     const QString& options) {
  TTaskScheduleDialog& dialog = TaskScheduleDialog();
  // The scheduler is connected on the first call only; later calls find it in the shared dialog.
  if (!dialog.IsAvailable()) dialog.InitTaskScheduler(UserTaskScheduler());
  int result = kScheduleRetry;
  bool retry = false;
  // The first pass loads the controls, the later ones keep them, so the user can correct the
  // account or password and try again. Any result but kScheduleRetry ends the loop. The task and
  // trigger numbers are not passed on.
  while (result == kScheduleRetry) {
    int taskNr = 0, trgNr = 0;
    result = dialog.Execute(-1, 0, action, folder, tasks, options, taskNr, trgNr, retry);
    retry = true;
  }
  return result;
}
