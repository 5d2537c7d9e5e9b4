/*
 * Shows, edits, lists and runs the automatic backup slots held in settings.AutoTasks. ShowAutoTask
 * copies one slot into the widgets, StoreAutoTask copies the widgets back and saves, and m_slots
 * keeps the index of the slot shown. While code fills the widgets, m_atShowing is true, so that
 * their change signals are not taken for the user's edits. UpdateSchedules redraws the list from
 * the same slots, and UpdateFlags copies the flags derived from them into the settings and emits
 * flagsChanged.
 */
#include "app/widgets/auto_schedules_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/list_row_rules.h"
#include "app/widgets/schedule_row_delegate.h"
#include "foundation/date_format.h"
#include "foundation/program_state.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "ui/widgets/check_combo_box.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/schedule_dialog.h"
#include "ui/widgets/tab_leaves_field.h"

namespace {

// Gives TScheduleSlots its questions and error messages as message boxes, so the slot rules
// themselves need no window.
class TWindowSlotsUi final : public IScheduleSlotsUi {
 public:
  bool Confirm(const QString& question) override { return ConfirmMsg(question); }
  void ShowError(const QString& message) override { ErrorMsg(message); }
};

QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (const char* item : items) combo->addItem(Tr(item));
  return combo;
}

// The log mode of a task file as the page names it.
QString TaskLogText(const QString& taskPath) {
  // A slot without a task, or one whose file is gone, gets an empty text instead of a log mode
  // read from nothing.
  if (taskPath.isEmpty() || !QFileInfo(taskPath).isFile()) return {};
  TMemIniFile ini(taskPath);
  return Tr("Log: ") +
         LogModeText(ini.ReadInteger(QStringLiteral("Global"), QStringLiteral("LogFile"), 0));
}

}  // namespace

TAutoSchedulesPage::TAutoSchedulesPage(TPageServices& services, QWidget* parent, TClock clock)
    : QWidget(parent),
      m_services(services),
      m_clock(std::move(clock)),
      m_ui(std::make_unique<TWindowSlotsUi>()) {
  setObjectName(QStringLiteral("tsAutoBackup"));
  // Brings the list to exactly kScheduleSlotCount entries: missing ones are added with an empty
  // path, surplus ones are dropped. This comes before m_slots is built on the list, and the page
  // later indexes it by slot number without checking its size.
  m_services.context.settings.AutoTasks.resize(kScheduleSlotCount, TAutoTask(QString()));
  m_slots = std::make_unique<TScheduleSlots>(m_services.context.settings.AutoTasks, *m_ui);
  auto* layout = new QVBoxLayout(this);
  m_sysTray = new QCheckBox(Tr("&Keep running in background"), this);
  m_sysTray->setObjectName(QStringLiteral("cbSysTray"));
  // The box is the setting: the settings file keeps it, and closing the window keeps
  // the program in the notification area and the autostart entry by it.
  TGlobalSettings& settings = m_services.context.settings;
  m_flags = {settings.AutoActive, settings.WaitActive, settings.LogOffActive};
  // Set before the signals are connected, so showing the stored state neither writes the setting
  // nor emits anything.
  m_sysTray->setChecked(settings.SysTray);
  connect(m_sysTray, &QCheckBox::toggled, this, [this](bool on) {
    m_services.context.settings.SysTray = on;
    Q_EMIT waitActiveChanged(on);
  });
  // toggled above also fires when code calls setChecked, while clicked comes from the user alone.
  // WaitActive is therefore written here only for a real click, and a box that follows the flags
  // does not feed back into them.
  connect(m_sysTray, &QCheckBox::clicked, this, [this](bool on) {
    m_flags.WaitActive = on;
    m_services.context.settings.WaitActive = on;
    Q_EMIT flagsChanged();
  });
  layout->addWidget(m_sysTray);
  auto* body = new QHBoxLayout;
  body->addWidget(BuildSlotGroup(), 3);
  body->addWidget(BuildListGroup(), 2);
  layout->addLayout(body, 1);
}

TAutoSchedulesPage::~TAutoSchedulesPage() = default;

// A clock passed to the constructor replaces the system time, so the calculation of the next start
// can be run at a fixed moment.
TDateTime TAutoSchedulesPage::Now() const {
  return m_clock ? m_clock() : ToDateTime(QDate::currentDate(), QTime::currentTime());
}

QWidget* TAutoSchedulesPage::BuildSlotGroup() {
  m_slotGroup = new QGroupBox(this);
  m_slotGroup->setObjectName(QStringLiteral("gbAutoTask"));
  auto* layout = new QVBoxLayout(m_slotGroup);
  auto* slotRow = new QGridLayout;
  for (int i = 0; i < kScheduleSlotCount; ++i) {
    auto* b = new QToolButton(m_slotGroup);
    // Names and captions count from 1, indexes from 0: sbAuto1 shows slot 0.
    b->setObjectName(QStringLiteral("sbAuto%1").arg(i + 1));
    b->setText(QString::number(i + 1));
    b->setCheckable(true);
    b->setAutoExclusive(true);
    // clicked, not toggled: ShowAutoTask checks the button itself, and toggled would lead from
    // there back into SlotClicked.
    connect(b, &QToolButton::clicked, this, [this, i] { SlotClicked(i); });
    slotRow->addWidget(b, 0, i);
    m_slotButtons[i] = b;
  }
  layout->addLayout(slotRow);
  auto* nameRow = new QHBoxLayout;
  m_name = new QLineEdit(m_slotGroup);
  m_name->setObjectName(QStringLiteral("AutoTaskName"));
  m_name->setReadOnly(true);
  nameRow->addWidget(m_name, 1);
  auto* select = new QPushButton(Tr("Se&lect"), m_slotGroup);
  select->setObjectName(QStringLiteral("bbLoadAutoTask"));
  connect(select, &QPushButton::clicked, this, &TAutoSchedulesPage::SelectTask);
  m_editTask = new QPushButton(Tr("&Edit task"), m_slotGroup);
  m_editTask->setObjectName(QStringLiteral("bbEditTask"));
  connect(m_editTask, &QPushButton::clicked, this, [this] {
    const int n = m_slots->AutoTaskNr();
    if (n < 0) return;
    const QString saved =
        m_services.routes.EditBackupTask(m_services.context.settings.AutoTasks[n].TaskPath, 0);
    if (!saved.isEmpty()) Q_EMIT backupTaskChosen(saved);
  });
  auto* remove = new QPushButton(Tr("&Delete"), m_slotGroup);
  remove->setObjectName(QStringLiteral("bbRemTask"));
  connect(remove, &QPushButton::clicked, this, &TAutoSchedulesPage::DeleteSlot);
  for (QPushButton* b : {select, m_editTask, remove}) nameRow->addWidget(b);
  layout->addLayout(nameRow);
  auto* form = new QFormLayout;
  // The order of the texts must follow the values of TAutoStart, because the index is cast to the
  // enum below and ShowAutoTask casts the enum back to an index.
  m_autoStart = Combo(m_slotGroup, "cbAutoStart",
                      {"Never", "Always on logon", "Daily on logon", "Daily at selected time",
                       "Always on logoff", "On first logon", "On first logoff", "By request"});
  // activated reports a choice by the user and stays silent on setCurrentIndex. It also fires when
  // the same item is chosen again, which AutoModeChanged filters out.
  connect(m_autoStart, &QComboBox::activated, this,
          [this](int index) { AutoModeChanged(static_cast<TAutoStart>(index), false); });
  form->addRow(Tr("Time schedule &for backup"), m_autoStart);
  auto* timeRow = new QHBoxLayout;
  m_timeLabel = new QLabel(m_slotGroup);
  m_time = new QTimeEdit(m_slotGroup);
  m_time->setObjectName(QStringLiteral("dtpAutoTime"));
  m_time->setDisplayFormat(QtPicture(ProgramState().LocTimePicture));
  TabLeavesField(m_time);
  // Unlike activated and clicked, timeChanged also fires when code sets the time;
  // TimeOrDaysChanged relies on m_atShowing to ignore that.
  connect(m_time, &QTimeEdit::timeChanged, this, [this] { TimeOrDaysChanged(); });
  m_daysLabel = new QLabel(Tr("on these days of the week"), m_slotGroup);
  m_weekdays = new TCheckComboBox(m_slotGroup);
  m_weekdays->setObjectName(QStringLiteral("ccWeekdays"));
  m_weekdays->AddWeekDays(QLocale());
  connect(m_weekdays, &TCheckComboBox::CheckClick, this, [this] { TimeOrDaysChanged(); });
  timeRow->addWidget(m_timeLabel);
  timeRow->addWidget(m_time);
  timeRow->addStretch(1);
  form->addRow(QString(), timeRow);
  // The days on a row of their own: their field widens with the days ticked, and beside
  // the time it made the main window wider than a small screen.
  auto* daysRow = new QHBoxLayout;
  daysRow->addWidget(m_daysLabel);
  daysRow->addWidget(m_weekdays);
  daysRow->addStretch(1);
  form->addRow(QString(), daysRow);
  m_runIfMissed =
      new QCheckBox(Tr("Run on next logon if scheduled start was mi&ssed"), m_slotGroup);
  m_runIfMissed->setObjectName(QStringLiteral("cbRunIfMissed"));
  connect(m_runIfMissed, &QCheckBox::clicked, this,
          [this] { StoreAutoTask(m_slots->AutoTaskNr()); });
  // Across the whole row: in the field column its long text set the page's width, which
  // made the main window wider than a small screen in some languages.
  form->addRow(m_runIfMissed);
  layout->addLayout(form);
  auto* alt = new QGroupBox(Tr("Alternating schedule"), m_slotGroup);
  alt->setObjectName(QStringLiteral("gbAltSchedule"));
  auto* altLayout = new QHBoxLayout(alt);
  m_altText = new QLabel(alt);
  m_altText->setObjectName(QStringLiteral("laAltSchedule"));
  m_altText->setWordWrap(true);
  auto* settings = new QPushButton(Tr("Setti&ngs"), alt);
  settings->setObjectName(QStringLiteral("bbAltSchedule"));
  connect(settings, &QPushButton::clicked, this, &TAutoSchedulesPage::EditAlternating);
  altLayout->addWidget(m_altText, 1);
  altLayout->addWidget(settings);
  layout->addWidget(alt);
  auto* combos = new QFormLayout;
  // These two boxes are not cast to an enum: StatusWindowItem and PriorityItem turn the slot's
  // values into item positions, so a reordered text needs a matching change there and in the way
  // back.
  m_autoEnd = Combo(m_slotGroup, "AutoEndCbx",
                    {"Wait for prompt", "Close automatically", "Not visible", "Wait only on errors",
                     "Not visible except on errors"});
  m_priority = Combo(m_slotGroup, "PriorityCB", {"Normal", "Very low", "Low", "High"});
  for (QComboBox* c : {m_autoEnd, m_priority})
    connect(c, &QComboBox::activated, this, [this] { StoreAutoTask(m_slots->AutoTaskNr()); });
  combos->addRow(Tr("Status &window"), m_autoEnd);
  combos->addRow(Tr("Backup &priority"), m_priority);
  layout->addLayout(combos);
  auto* last = new QHBoxLayout;
  last->addWidget(new QLabel(Tr("Last backed up:"), m_slotGroup));
  m_lastRun = new QLabel(m_slotGroup);
  m_lastRun->setObjectName(QStringLiteral("laLastRun"));
  last->addWidget(m_lastRun, 1);
  layout->addLayout(last);
  auto* logRow = new QHBoxLayout;
  m_logText = new QLabel(m_slotGroup);
  m_logText->setObjectName(QStringLiteral("laLog"));
  auto* showLog = new QPushButton(Tr("Show l&og"), m_slotGroup);
  showLog->setObjectName(QStringLiteral("bbShowLog"));
  connect(showLog, &QPushButton::clicked, this, [this] {
    const int n = m_slots->AutoTaskNr();
    if (n >= 0 && !m_services.context.settings.AutoTasks[n].TaskPath.isEmpty())
      m_services.showLog(GetTaskLogName(m_services.context.settings.AutoTasks[n].TaskPath));
  });
  auto* run = new QPushButton(Tr("&Run unscheduled backup"), m_slotGroup);
  run->setObjectName(QStringLiteral("btbRunAuto"));
  connect(run, &QPushButton::clicked, this, &TAutoSchedulesPage::RunSlot);
  logRow->addWidget(m_logText, 1);
  logRow->addWidget(showLog);
  logRow->addWidget(run);
  layout->addLayout(logRow);
  layout->addStretch(1);
  return m_slotGroup;
}

QWidget* TAutoSchedulesPage::BuildListGroup() {
  auto* group = new QGroupBox(Tr("Schedule for coming backups"), this);
  auto* layout = new QVBoxLayout(group);
  m_list = new QTreeWidget(group);
  m_list->setObjectName(QStringLiteral("lvSchedules"));
  m_list->setItemDelegate(new TScheduleRowDelegate(m_list));
  m_list->setHeaderHidden(true);
  m_list->setRootIsDecorated(false);
  m_list->setColumnCount(2);
  m_list->setColumnWidth(0, 40);
  connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    // The row's text and mark are decoded back into a slot index; a negative one means that the
    // row belongs to no slot. It is read before anything else because both branches below clear
    // the list, which deletes the clicked item.
    const int slot = ScheduleRowLook(item->text(0), item->data(0, Qt::UserRole).toInt()).slot;
    if (slot < 0) return;
    // Another slot goes through SlotClicked, which stores the page first. For the slot already
    // shown a redraw is enough; it puts the selection back on the slot's name row.
    if (slot != m_slots->AutoTaskNr())
      SlotClicked(slot);
    else
      UpdateSchedules(slot);
  });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    const int slot = ScheduleRowLook(item->text(0), item->data(0, Qt::UserRole).toInt()).slot;
    if (slot < 0) return;
    const QString path = m_services.context.settings.AutoTasks[slot].TaskPath;
    if (QFileInfo(path).isFile()) Q_EMIT backupTaskChosen(path);
  });
  layout->addWidget(m_list, 1);
  auto* copy = new QPushButton(Tr("Cop&y to clipboard"), group);
  copy->setObjectName(QStringLiteral("bbCopySchedules"));
  connect(copy, &QPushButton::clicked, this, &TAutoSchedulesPage::CopyList);
  layout->addWidget(copy, 0, Qt::AlignRight);
  return group;
}

bool TAutoSchedulesPage::KeepsRunning() const { return m_sysTray->isChecked(); }

void TAutoSchedulesPage::ShowAutoBackups(int slot) {
  UpdateFlags();
  m_sysTray->setChecked(m_flags.WaitActive);
  // A negative slot keeps the one being shown, or falls back to the first: with slot -1 and no
  // current slot, qMax(0, -1) gives 0.
  const int shown = slot >= 0 ? slot : qMax(0, m_slots->AutoTaskNr());
  ShowAutoTask(shown);
  UpdateSchedules(shown);
  UpdateButtonHints();
}

// A task found in no slot shows the first slot, since the negative index is raised to 0.
void TAutoSchedulesPage::ShowTaskAutoBackups(const QString& task) {
  ShowAutoBackups(qMax(0, m_slots->AutoTaskIndexOf(task)));
}

void TAutoSchedulesPage::SlotClicked(int index) {
  // The page still belongs to the slot being left, so it is stored before ShowAutoTask changes the
  // current index and overwrites the widgets. With no current slot the index is -1 and nothing is
  // stored.
  StoreAutoTask(m_slots->AutoTaskNr());
  UpdateFlags();
  m_sysTray->setChecked(m_flags.WaitActive);
  ShowAutoTask(index);
  UpdateSchedules(index);
}

TSlotPage TAutoSchedulesPage::PageValues() const {
  TSlotPage page;
  page.name = m_name->text();
  // Taken from m_autoMode and not from the box, which already shows the new choice while the user
  // is still being asked to confirm it.
  page.mode = m_autoMode;
  page.weekdays = const_cast<TCheckComboBox*>(m_weekdays)->Selected();
  page.runIfMissed = m_runIfMissed->isChecked();
  page.picker = m_time->time();
  page.statusWindowItem = m_autoEnd->currentIndex();
  page.priorityItem = m_priority->currentIndex();
  return page;
}

// Shows just the fields that the kind uses. Hidden fields keep their values and PageValues still
// reads them, so code that stores them has to check the kind itself.
void TAutoSchedulesPage::UpdatePlacement(TAutoStart kind) {
  m_timeLabel->setText(kind == TAutoStart::asLogoff ? Tr("not before") : Tr("at"));
  m_timeLabel->setVisible(PickerVisible(kind));
  m_time->setVisible(PickerVisible(kind));
  m_daysLabel->setVisible(WeekdaysVisible(kind));
  m_weekdays->setVisible(WeekdaysVisible(kind));
  m_runIfMissed->setVisible(RunIfMissedVisible(kind));
}

void TAutoSchedulesPage::ShowAutoTask(int index) {
  if (index < 0 || index >= kScheduleSlotCount) return;
  // The index is set before the widgets are filled, so later handlers store into the slot that the
  // page shows.
  m_slots->SetAutoTaskNr(index);
  m_slotButtons[index]->setChecked(true);
  // From here to the end of the method the handlers return at once. Otherwise setTime alone would
  // write a new NextTime into the slot from a page that is only half filled.
  m_atShowing = true;
  TAutoTask& slot = m_services.context.settings.AutoTasks[index];
  // The ordinal ends with its own blank.
  m_slotGroup->setTitle(OrdinalStr(index + 1) + Tr("Backup schedule"));
  m_name->setText(slot.TaskName);
  m_name->setToolTip(slot.TaskPath);
  // This changes the slot and not just the display: without a task there is nothing to start, so
  // its kind becomes asNone.
  if (slot.TaskName.isEmpty()) slot.BuProcess = TAutoStart::asNone;
  m_editTask->setEnabled(!slot.TaskName.isEmpty());
  QString last =
      slot.LastTime <= 0
          ? Tr("Not yet run")
          : FormatDateTime(ProgramState().LocDateFormat + u' ' + ProgramState().LocShortTimeFormat,
                           slot.LastTime);
  if (slot.ErrStatus != 0) last += QStringLiteral(" - ") + BackupResultText(slot.ErrStatus);
  m_lastRun->setText(last);
  m_logText->setText(TaskLogText(slot.TaskPath));
  // Remembered as the kind in force, against which AutoModeChanged compares the next choice.
  m_autoMode = slot.BuProcess;
  m_autoStart->setCurrentIndex(static_cast<int>(slot.BuProcess));
  m_time->setTime(TimeOf(slot.NextTime));
  m_weekdays->SetSelected(slot.WeekDay);
  m_runIfMissed->setChecked(slot.RunIfMissed);
  m_altText->setText(slot.GetScheduleInfo());
  m_autoEnd->setCurrentIndex(StatusWindowItem(slot.AutoEnd));
  m_priority->setCurrentIndex(PriorityItem(slot.ThPr));
  UpdatePlacement(slot.BuProcess);
  m_atShowing = false;
}

// Does nothing for an index out of range, such as -1 before a slot is shown, or while the widgets
// are being filled. Otherwise StoreSlotPage moves the page into the slot and the settings are
// saved at once.
void TAutoSchedulesPage::StoreAutoTask(int index) {
  if (index < 0 || index >= kScheduleSlotCount || m_atShowing) return;
  StoreSlotPage(m_services.context.settings.AutoTasks[index], PageValues(), Now());
  m_services.save();
}

// Puts values back into the widgets without touching the slot. The name and the kind are not set
// here; the caller has dealt with the kind already.
void TAutoSchedulesPage::ShowPageValues(const TSlotPage& page) {
  m_atShowing = true;
  m_time->setTime(page.picker);
  m_weekdays->SetSelected(page.weekdays);
  m_runIfMissed->setChecked(page.runIfMissed);
  m_autoEnd->setCurrentIndex(page.statusWindowItem);
  m_priority->setCurrentIndex(page.priorityItem);
  m_atShowing = false;
}

// Applies a new kind to the current slot: asks if needed, adapts the page values, stores them,
// then works out the next start and the flags. force skips both the test for an unchanged kind and
// the question.
void TAutoSchedulesPage::AutoModeChanged(TAutoStart kind, bool force) {
  if (m_atShowing) return;
  const int n = m_slots->AutoTaskNr();
  if (n < 0) return;
  if (!force) {
    if (kind == m_autoMode) return;
    const QString question = KindChangeQuestion(m_autoMode, kind, m_name->text());
    if (!question.isEmpty() && !ConfirmMsg(question)) {
      // The box already shows the refused kind; filling the page from the slot again brings back
      // the old one.
      ShowAutoTask(n);
      return;
    }
  }
  // Has to come before PageValues, which reads the kind from this member, so that the page is
  // stored with the new kind.
  m_autoMode = kind;
  ShowPageValues(PageForNewKind(PageValues(), kind, Now()));
  UpdatePlacement(kind);
  StoreAutoTask(n);
  // Runs after the store because it works out NextTime from the page under the new kind, saves
  // again and redraws the list.
  TimeOrDaysChanged();
  UpdateFlags();
  // This can only tick the box. A kind that no longer needs the program in the background does not
  // untick it here.
  if (m_flags.WaitActive) m_sysTray->setChecked(true);
  if (PickerVisible(kind)) m_time->setFocus();
}

void TAutoSchedulesPage::TimeOrDaysChanged() {
  const int n = m_slots->AutoTaskNr();
  if (m_atShowing || n < 0) return;
  TAutoTask& slot = m_services.context.settings.AutoTasks[n];
  const TSlotPage page = PageValues();
  // A kind that hides the weekdays leaves the slot's own days alone, so they are still there when
  // a kind with weekdays is chosen again.
  if (WeekdaysVisible(page.mode)) slot.WeekDay = page.weekdays;
  slot.NextTime = NextTimeOnPageChange(page, Now());
  m_services.save();
  UpdateSchedules(n);
}

void TAutoSchedulesPage::UpdateFlags() {
  // The flags are derived from the slots, so callers change and store a slot first and call this
  // afterwards.
  m_flags = m_slots->UpdateAutoFlags();
  // The program's start, its schedule timer and the autostart entry read them there.
  TGlobalSettings& settings = m_services.context.settings;
  settings.AutoActive = m_flags.AutoActive;
  settings.WaitActive = m_flags.WaitActive;
  settings.LogOffActive = m_flags.LogOffActive;
  Q_EMIT flagsChanged();
}

void TAutoSchedulesPage::UpdateButtonHints() {
  for (int i = 0; i < kScheduleSlotCount; ++i)
    m_slotButtons[i]->setToolTip(m_services.context.settings.AutoTasks[i].TaskName);
}

// Rebuilds the list with two rows per slot that has a task: one with its number and name, one with
// its times. The name row of selIndex is selected; if that slot is empty, nothing is.
void TAutoSchedulesPage::UpdateSchedules(int selIndex) {
  // This deletes the items, so a pointer to a row must not be kept across a call.
  m_list->clear();
  const std::vector<TAutoTask>& slots = m_services.context.settings.AutoTasks;
  QTreeWidgetItem* select = nullptr;
  for (int i = 0; i < kScheduleSlotCount; ++i) {
    const TAutoTask& slot = slots[i];
    if (slot.TaskPath.isEmpty()) continue;
    auto* name = new QTreeWidgetItem(
        m_list, {OrdinalStr(i + 1), Tr("Backup task") + QStringLiteral(": ") + slot.TaskName});
    // Marks count from 1, which leaves 0 free for the row that says nothing is configured. Slot
    // index 1 gets mark 2.
    name->setData(0, Qt::UserRole, i + 1);
    QString text = slot.GetScheduleDesc();
    const QString alt = slot.GetAltSchedDesc();
    if (slot.IsActive() && !alt.isEmpty()) text += QStringLiteral(" (") + alt + u')';
    auto* when = new QTreeWidgetItem(m_list, {QString(), text});
    // The mark is the slot number plus the state values added on top. Slot index 1, active and
    // without an error, gets 2 + kScheduleActiveMark. The state values must stay clear of the slot
    // numbers, or the slot could not be read back from the sum.
    when->setData(0, Qt::UserRole,
                  (i + 1) + (slot.IsActive() ? kScheduleActiveMark : 0) +
                      (slot.ErrStatus > 0 ? kScheduleErrorMark : 0));
    if (i == selIndex) select = name;
  }
  if (m_list->topLevelItemCount() == 0) {
    auto* none = new QTreeWidgetItem(m_list, {QString(), Tr("No automatic backups configured")});
    none->setData(0, Qt::UserRole, 0);
    return;
  }
  if (select) {
    m_list->setCurrentItem(select);
    m_list->scrollToItem(select);
  }
}

bool TAutoSchedulesPage::AddSchedule(const QString& task, bool noPrompt) {
  const bool added = m_slots->AddSchedule(task, noPrompt);
  // A refused or failed addition leaves both the settings file and the page as they were.
  if (added) {
    m_services.save();
    ShowAutoBackups(m_slots->AutoTaskNr());
  }
  return added;
}

void TAutoSchedulesPage::SelectTask() {
  const int n = m_slots->AutoTaskNr();
  if (n < 0) return;
  // The question comes only when the slot already holds a task. It names the slot as the buttons
  // do, so index 0 is no. 1.
  if (!m_name->text().isEmpty() &&
      !ConfirmMsg(SafeFormat(Tr("Replace automatic task no. %u?"), n + 1)))
    return;
  TFileChoice choice;
  choice.title = Tr("Select backup task");
  choice.folder = m_services.context.state.TaskFolder;
  choice.filter = SafeFormat(Tr("Backup tasks|*.%s"), QStringLiteral("buj")) + Tr("|all|*.*");
  const QStringList files = ChooseFiles(choice);
  if (files.isEmpty()) return;
  m_slots->SetAutoTaskPath(n, files.first());
  m_services.save();
  ShowAutoTask(n);
  UpdateSchedules(n);
  UpdateButtonHints();
  UpdateFlags();
  // As after a change of kind, the box is only ticked here, never unticked.
  if (m_flags.WaitActive) m_sysTray->setChecked(true);
}

void TAutoSchedulesPage::DeleteSlot() {
  const int n = m_slots->AutoTaskNr();
  if (n < 0) return;
  if (ConfirmMsg(SafeFormat(Tr("Do you really want to remove this automatic backup (%s)?"),
                            m_name->text()))) {
    TAutoTask& slot = m_services.context.settings.AutoTasks[n];
    slot.TaskPath.clear();
    slot.TaskName.clear();
    // Path and name are cleared first, then the schedule values; the slot itself stays in the
    // list, because the number of slots is fixed.
    slot.Reset();
    ShowAutoTask(n);
    // ShowAutoTask has just set m_autoMode to asNone, since the name is empty. Without force the
    // call would return at the test for an unchanged kind, and the emptied slot would not be
    // stored and saved.
    AutoModeChanged(TAutoStart::asNone, true);
    UpdateButtonHints();
  }
  UpdateSchedules(n);
  UpdateFlags();
  // Here the box follows the flag both ways, so it is unticked when WaitActive comes back false
  // after a removal. These last steps also run when the question was answered with no.
  m_sysTray->setChecked(m_flags.WaitActive);
}

void TAutoSchedulesPage::RunSlot() {
  const int n = m_slots->AutoTaskNr();
  if (n < 0 || m_name->text().isEmpty() || !ConfirmMsg(Tr("Run unscheduled backup"))) return;
  // A copy, so that every repeat uses the values that held when the user confirmed, whatever
  // happens to the slot in the settings during the run.
  const TAutoTask slot = m_services.context.settings.AutoTasks[n];
  m_services.runGuarded([&] {
    // The job is started again for as long as it answers brRepeat; any other result ends the loop.
    // Jobs count slots from 1, hence n + 1.
    while (m_services.context.jobs.DoBackupJob(n + 1, slot.AutoEnd, slot.ThPr, slot.TaskPath) ==
           TBuResult::brRepeat) {
    }
  });
}

void TAutoSchedulesPage::EditAlternating() {
  const int n = m_slots->AutoTaskNr();
  if (n < 0) return;
  // Edits on the page go into the slot before the dialog opens, so the summary and the list drawn
  // afterwards reflect them together with the new settings.
  StoreAutoTask(n);
  TAutoTask& slot = m_services.context.settings.AutoTasks[n];
  if (!ShowScheduleDialog(slot.SchedProps)) return;
  m_services.save();
  m_altText->setText(slot.GetScheduleInfo());
  UpdateSchedules(n);
}

void TAutoSchedulesPage::CopyList() {
  // The table is built from the slots and not from the rows of the list widget, so the selection
  // has no influence on what is copied.
  QApplication::clipboard()->setText(
      SchedulesTable(m_services.context.settings.AutoTasks, ProgramTitleWithBuild(3)));
}
