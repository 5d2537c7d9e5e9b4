/*
 * Lets a user edit one TAdvancedSettings through check boxes, pickers and number-with-unit rows.
 * Execute runs the whole cycle: prepare copies the settings into the controls and keeps them in
 * m_shown, exec waits for a button, and on OK Settings reads the controls back over a copy of
 * m_shown. Lengths of time are plain minutes in the settings; ShowSpan and SpanOf translate
 * between them and the rows. prepare has to run before Settings, as the fields that no control
 * supplies come from m_shown.
 */
#include "winsched/widgets/advanced_schedule_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "foundation/program_state.h"
#include "foundation/translate.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/tab_leaves_field.h"

namespace {

QCheckBox* Box(QWidget* parent, const QString& text, const char* name) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// The unit box's items: with days "day(s)", "hour(s)", "minute(s)"; else the last two.
int UnitIndex(TSpanUnit unit, bool withDays) { return static_cast<int>(unit) - (withDays ? 0 : 1); }
// The inverse of UnitIndex. Without days the list begins one unit later, so index 0 is the unit
// with value 1, hours; with days index 0 is the day. Reading and writing a row must pass the same
// withDays, or the unit shifts by one.
TSpanUnit UnitOfIndex(int index, bool withDays) {
  return static_cast<TSpanUnit>(index + (withDays ? 0 : 1));
}

// An option the timers cannot carry out: disabled, unticked, its reason as the hint.
void MarkUnavailable(QCheckBox* box, const QString& reason) {
  box->setEnabled(false);
  box->setChecked(false);
  box->setToolTip(reason);
}

}  // namespace

TAdvancedScheduleDialog::TAdvancedScheduleDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("AdvancedScheduleDialog"));
  setWindowTitle(Tr("Advanced Schedule Options"));
  auto* layout = new QVBoxLayout(this);
  auto* expiry = new QHBoxLayout;
  m_expire = Box(this, Tr("E&xpire:"), "cbExpire");
  m_endDate = new QDateEdit(this);
  m_endDate->setObjectName(QStringLiteral("dtpEndDate"));
  m_endDate->setDisplayFormat(QtPicture(ProgramState().LocDatePicture));
  m_endDate->setCalendarPopup(true);
  m_endTime = new QTimeEdit(this);
  m_endTime->setObjectName(QStringLiteral("dtpEndTime"));
  m_endTime->setDisplayFormat(QtPicture(ProgramState().LocTimePicture));
  TabLeavesField(m_endDate);
  TabLeavesField(m_endTime);
  expiry->addWidget(m_expire);
  expiry->addWidget(m_endDate);
  expiry->addWidget(m_endTime);
  expiry->addStretch(1);
  layout->addLayout(expiry);

  auto* repeatGroup = new QGroupBox(this);
  repeatGroup->setObjectName(QStringLiteral("gbRepeat"));
  auto* repeat = new QGridLayout(repeatGroup);
  m_repeat = Box(repeatGroup, Tr("&Repeat task:"), "cbRepeat");
  repeat->addWidget(m_repeat, 0, 0, 1, 3);
  repeat->addWidget(new QLabel(Tr("Every:"), repeatGroup), 1, 0);
  m_interval = SpanRow(repeatGroup, "Interval", false);
  repeat->addWidget(m_interval.number, 1, 1);
  repeat->addWidget(m_interval.unit, 1, 2);
  repeat->addWidget(new QLabel(Tr("for a duration of:"), repeatGroup), 2, 0);
  m_duration = SpanRow(repeatGroup, "Duration", false);
  repeat->addWidget(m_duration.number, 2, 1);
  repeat->addWidget(m_duration.unit, 2, 2);
  m_stopEnd =
      Box(repeatGroup, Tr("Stop all running tasks at end of repetition &duration"), "cbStopEnd");
  repeat->addWidget(m_stopEnd, 3, 0, 1, 3);
  layout->addWidget(repeatGroup);

  auto* limit = new QHBoxLayout;
  m_limit = Box(this, Tr("&Stop task if it runs longer than:"), "cbLimit");
  m_limitSpan = SpanRow(this, "Limit", true);
  limit->addWidget(m_limit);
  limit->addWidget(m_limitSpan.number);
  limit->addWidget(m_limitSpan.unit);
  limit->addStretch(1);
  layout->addLayout(limit);

  m_reRun =
      Box(this, Tr("R&un task as soon as possible after a scheduled start is missed"), "cbReRun");
  m_powerOnly = Box(this, Tr("Start the task only if the computer is on &AC power"), "cbPowerOnly");
  m_stopBattery = Box(this, Tr("Stop if the computer switches to &battery power"), "cbStopBattery");
  m_wakeUp = Box(this, Tr("&Wake the computer to run this task"), "cbWakeUp");
  m_networkOnly =
      Box(this, Tr("Start the task only if a &network connection is available"), "cbNetworkOnly");
  for (QCheckBox* box : {m_reRun, m_powerOnly, m_stopBattery, m_wakeUp, m_networkOnly})
    layout->addWidget(box);
  // What the timers cannot do is said once below the boxes, so that it is read without
  // pointing at them.
  auto* note = new QLabel(QStringLiteral("- ") + StopBatteryUnavailableReason() +
                              QStringLiteral("\n- ") + WakeUpUnavailableReason(),
                          this);
  note->setObjectName(QStringLiteral("laUnavailable"));
  note->setWordWrap(true);
  note->setEnabled(false);
  layout->addWidget(note);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ResultButton(this, Tr("&OK"), "OKBtn", true, mrOk));
  buttons->addWidget(ResultButton(this, Tr("&Cancel"), "CancelBtn", false, mrCancel));
  layout->addLayout(buttons);
  // The dialog takes the layout's preferred size and cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // These boxes are connected only now, when every control that UpdateEnabling touches exists.
  for (QCheckBox* box : {m_expire, m_repeat, m_stopEnd, m_limit})
    connect(box, &QCheckBox::toggled, this, &TAdvancedScheduleDialog::UpdateEnabling);
  finishSetup();
}

TAdvancedScheduleDialog::TSpanControls TAdvancedScheduleDialog::SpanRow(QWidget* parent,
                                                                        const char* name,
                                                                        bool withDays) {
  TSpanControls c;
  c.number = new QSpinBox(parent);
  c.number->setObjectName(QStringLiteral("ed") + QString::fromLatin1(name));
  c.unit = new QComboBox(parent);
  c.unit->setObjectName(QStringLiteral("cbx") + QString::fromLatin1(name) + QStringLiteral("Unit"));
  if (withDays) c.unit->addItem(Tr("day(s)"));
  c.unit->addItem(Tr("hour(s)"));
  c.unit->addItem(Tr("minute(s)"));
  // The signal comes only from a choice by the user, so the setCurrentIndex in ShowSpan does not
  // lead back here. The lambda copies c, a local pair of pointers whose widgets belong to parent.
  // A new unit brings its own value, maximum and step; the number shown before is not converted.
  connect(c.unit, &QComboBox::activated, this, [c, withDays](int index) {
    const TSpanValue chosen = SpanUnitChosen(UnitOfIndex(index, withDays), withDays);
    ShowSpan(c, chosen, withDays);
  });
  return c;
}

void TAdvancedScheduleDialog::ShowSpan(const TSpanControls& c, const TSpanValue& value,
                                       bool withDays) {
  c.unit->setCurrentIndex(UnitIndex(value.unit, withDays));
  // The range comes before the value, because a spin box clamps what it is given to the range in
  // force: with an old maximum of 23, a value of 45 would become 23.
  c.number->setRange(0, value.maximum);
  c.number->setSingleStep(value.step);
  c.number->setValue(value.value);
  c.number->setToolTip(Tr("Number of ") + c.unit->currentText());
}

// The row's content in minutes, whatever unit is selected; the number alone says nothing without
// it.
int TAdvancedScheduleDialog::SpanOf(const TSpanControls& c, bool withDays) {
  return SpanMinutes(UnitOfIndex(c.unit->currentIndex(), withDays), c.number->value());
}

void TAdvancedScheduleDialog::prepare(const TAdvancedSettings& s, const QDate& today) {
  // Kept whole, so that Settings can hand back what no control holds.
  m_shown = s;
  m_expire->setChecked(s.UseEndDate);
  if (s.UseEndDate && s.EndDate.isValid()) {
    m_endDate->setDate(s.EndDate.date());
    m_endTime->setTime(s.EndDate.time());
  } else {
    // Without a usable end date the proposal is noon about a year ahead, by the length of the
    // current year: 15 January 2024 plus 366 days gives 15 January 2025.
    m_endDate->setDate(today.addDays(QDate::isLeapYear(today.year()) ? 366 : 365));
    m_endTime->setTime(QTime(12, 0));
  }
  m_repeat->setChecked(s.RepeatTask);
  ShowSpan(m_interval, RepeatSpanShown(s.MinutesInterval), false);
  ShowSpan(m_duration, RepeatSpanShown(s.MinutesDuration), false);
  m_stopEnd->setChecked(s.StopEndDuration);
  m_limit->setChecked(s.UseLimit);
  ShowSpan(m_limitSpan, LimitSpanShown(s.MinutesLimit), true);
  m_reRun->setChecked(s.ReRun);
  m_powerOnly->setChecked(s.PowerOnly);
  m_networkOnly->setChecked(s.NetworkOnly);
  // Done on each showing, so both boxes appear unticked whatever the task says. Settings does not
  // read them, which is why the task's own values survive an OK.
  MarkUnavailable(m_stopBattery, StopBatteryUnavailableReason());
  MarkUnavailable(m_wakeUp, WakeUpUnavailableReason());
  UpdateEnabling();
}

// Derives the enabled state from the three leading boxes alone, so it can be called at any time
// and in any order. The end-of-duration box follows the repeat box. The two unavailable options
// are left out, as they have to stay disabled.
void TAdvancedScheduleDialog::UpdateEnabling() {
  m_endDate->setEnabled(m_expire->isChecked());
  m_endTime->setEnabled(m_expire->isChecked());
  for (QWidget* w :
       {static_cast<QWidget*>(m_interval.number), static_cast<QWidget*>(m_interval.unit),
        static_cast<QWidget*>(m_duration.number), static_cast<QWidget*>(m_duration.unit),
        static_cast<QWidget*>(m_stopEnd)})
    w->setEnabled(m_repeat->isChecked());
  m_limitSpan.number->setEnabled(m_limit->isChecked());
  m_limitSpan.unit->setEnabled(m_limit->isChecked());
}

TAdvancedSettings TAdvancedScheduleDialog::Settings() const {
  // Starting from the shown settings keeps the old EndDate when expiry is switched off; ticking it
  // again later finds that date.
  TAdvancedSettings s = m_shown;
  s.UseEndDate = m_expire->isChecked();
  if (s.UseEndDate) {
    const QTime t = m_endTime->time();
    // The seconds are dropped, since the picker may carry some that its format does not show:
    // 14:05:37 is stored as 14:05:00.
    s.EndDate = QDateTime(m_endDate->date(), QTime(t.hour(), t.minute()));
  }
  s.RepeatTask = m_repeat->isChecked();
  s.MinutesInterval = SpanOf(m_interval, false);
  s.MinutesDuration = SpanOf(m_duration, false);
  s.StopEndDuration = m_stopEnd->isChecked();
  s.UseLimit = m_limit->isChecked();
  s.MinutesLimit = SpanOf(m_limitSpan, true);
  s.ReRun = m_reRun->isChecked();
  s.PowerOnly = m_powerOnly->isChecked();
  s.NetworkOnly = m_networkOnly->isChecked();
  // The two options the timers cannot carry out are written as the task had them.
  return s;
}

bool TAdvancedScheduleDialog::Execute(TAdvancedSettings& settings) {
  // The controls are filled anew from the caller's settings, so nothing of an earlier, cancelled
  // run is left in them.
  prepare(settings, QDate::currentDate());
  if (exec() != mrOk) return false;
  settings = Settings();
  return true;
}

bool ShowAdvancedScheduleDialog(TAdvancedSettings& settings) {
  TAdvancedScheduleDialog dialog;
  return dialog.Execute(settings);
}
