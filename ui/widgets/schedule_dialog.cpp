/*
 * Builds the schedule dialog and passes every change through one cycle: a control's signal hands
 * m_view and today's weekday to a rule function, and ShowView puts the returned view back into the
 * controls. Load starts the cycle from a schedule and Store ends it, reading the editable fields
 * once more before the view is applied to m_schedule. The caller's schedule is written only after
 * OK.
 */
#include "ui/widgets/schedule_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "foundation/program_state.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/num_up_down.h"
#include "ui/widgets/range_edit.h"

namespace {

// The position in this list is the button's id, which is passed to RecurrenceChanged and used to
// find the button again from m_view.recurrence, so the order must not change.
constexpr const char* kRecurrences[] = {DlgText("None"), DlgText("Daily"), DlgText("Weekly"),
                                        DlgText("1 per week")};
// As with the recurrences, the position is the id that ModeChanged and m_view.mode work with.
constexpr const char* kModes[] = {
    DlgText("As defined in task"), DlgText("1x As defined in task + Differential"),
    DlgText("1x As defined in task + Incremental"), DlgText("2x As defined in task + Differential"),
    DlgText("2x As defined in task + Incremental")};

// A radio group: a group box of buttons with ids from 0 in rows of columns.
QGroupBox* RadioGroup(QWidget* parent, const QString& title, const char* name, QButtonGroup* group,
                      const auto& texts, int columns) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(QLatin1String(name));
  auto* grid = new QGridLayout(box);
  int id = 0;
  for (const char* text : texts) {
    auto* button = new QRadioButton(DlgTr(text), box);
    group->addButton(button, id);
    // Fills row by row: with 2 columns, id 3 lands in row 1, column 1.
    grid->addWidget(button, id / columns, id % columns);
    ++id;
  }
  return box;
}

// Sets the bounds before the value, because SetValue clamps into the bounds in force at that
// moment.
TRangeEdit* StepField(QWidget* parent, const char* name, const char* hint, int max, int value) {
  auto* edit = new TRangeEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setToolTip(DlgTr(hint));
  edit->SetMinValue(1);
  edit->SetMaxValue(max);
  edit->SetValue(value);
  return edit;
}

// A group shown or hidden without moving the controls around it.
void KeepPlaceWhenHidden(QWidget* w) {
  QSizePolicy policy = w->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  w->setSizePolicy(policy);
}

}  // namespace

TScheduleDialog::TScheduleDialog(QWidget* parent, std::function<QDate()> today)
    : TKvDialog(parent), m_today(std::move(today)) {
  setObjectName(QStringLiteral("ScheduleDialog"));
  setWindowTitle(DlgTr("Alternating schedule"));
  m_recurrence = new QButtonGroup(this);
  QGroupBox* recurrenceBox =
      RadioGroup(this, DlgTr("Recurrence"), "rgSched", m_recurrence, kRecurrences, 2);

  auto* stepsBox = new QGroupBox(DlgTr("Steps"), this);
  auto* stepsGrid = new QGridLayout(stepsBox);
  // The maximum of 1 is only a start value; ShowView replaces it with the number of steps.
  m_current = StepField(stepsBox, "reAktZyk", "Number of current cycle", 1, 1);
  m_currentUpDown = new TNumUpDown(stepsBox);
  m_steps = StepField(stepsBox, "reZyklus", "Number of recurrent cycles", 31, 7);
  m_stepsUpDown = new TNumUpDown(stepsBox);
  int row = 0;
  for (const auto& [text, edit, upDown] :
       {std::tuple{DlgText("Current step:"), m_current, m_currentUpDown},
        std::tuple{DlgText("Steps per cycle:"), m_steps, m_stepsUpDown}}) {
    auto* label = new QLabel(DlgTr(text), stepsBox);
    label->setBuddy(edit);
    stepsGrid->addWidget(label, row, 0);
    stepsGrid->addWidget(edit, row, 1);
    stepsGrid->addWidget(upDown, row, 2);
    upDown->SetAssociate(edit);
    ++row;
  }

  m_modes = new QButtonGroup(this);
  m_modeBox = RadioGroup(this, DlgTr("Backup mode"), "rgMode", m_modes, kModes, 1);

  m_fullBox = new QGroupBox(DlgTr("Full backup on"), this);
  m_fullBox->setObjectName(QStringLiteral("gbFull"));
  auto* fullRow = new QHBoxLayout(m_fullBox);
  m_fullDay = new QComboBox(m_fullBox);
  m_fullDay->setObjectName(QStringLiteral("cbFull"));
  m_fullDay->setToolTip(DlgTr("Day of week"));
  // Days count from 1 and combo box indexes from 0, so index 6 holds day 7. m_view.fullDay is such
  // an index.
  for (int day = 1; day <= 7; ++day) m_fullDay->addItem(LongDayName(day, QLocale()));
  fullRow->addWidget(m_fullDay);
  m_startBox = new QGroupBox(DlgTr("Start backup cycle"), this);
  m_startBox->setObjectName(QStringLiteral("gbStart"));
  auto* startRow = new QHBoxLayout(m_startBox);
  m_immediately = new QRadioButton(DlgTr("Immediately"), m_startBox);
  m_immediately->setObjectName(QStringLiteral("rbImmediate"));
  // Load doesn't touch this choice. The two buttons exclude each other because they share a
  // parent, without a button group.
  m_immediately->setChecked(true);
  m_onNext = new QRadioButton(m_startBox);
  m_onNext->setObjectName(QStringLiteral("rbSched"));
  startRow->addWidget(m_immediately);
  startRow->addWidget(m_onNext);
  for (QWidget* w : {static_cast<QWidget*>(m_fullBox), static_cast<QWidget*>(m_startBox)})
    KeepPlaceWhenHidden(w);

  auto* left = new QVBoxLayout;
  left->addWidget(recurrenceBox);
  left->addWidget(stepsBox);
  left->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addWidget(m_modeBox, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_fullBox);
  bottom->addWidget(m_startBox, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, DlgTr("OK"), "OKBtn", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);
  layout->addLayout(buttons);

  // idClicked is emitted for clicks but not for setChecked, so ShowView can tick buttons without
  // starting this handler again.
  connect(m_recurrence, &QButtonGroup::idClicked, this, [this](int id) {
    m_view = RecurrenceChanged(m_view, id, Weekday());
    ShowView();
  });
  connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
    m_view = ModeChanged(m_view, id, Weekday());
    ShowView();
  });
  // textEdited reports typing only, not text set by code, so ShowView can fill the field without
  // coming back here. The arrows therefore need their own connections.
  connect(m_steps, &QLineEdit::textEdited, this, &TScheduleDialog::StepsEdited);
  connect(m_stepsUpDown, &TNumUpDown::UpClick, this, &TScheduleDialog::StepsEdited);
  connect(m_stepsUpDown, &TNumUpDown::DownClick, this, &TScheduleDialog::StepsEdited);
  // Unlike the signals above, this one also fires when ShowView changes the index, which keeps the
  // caption of the second start button in step.
  connect(m_fullDay, &QComboBox::currentIndexChanged, this, &TScheduleDialog::UpdateStartText);
  // Needs all controls to exist, since ShowView touches nearly every one; it gives m_view a valid
  // state before the first click.
  Load(TSchedule());
  finishSetup();
}

// Asks for the date at each call, so a dialog left open past midnight goes on with the new day.
int TScheduleDialog::Weekday() const { return m_today().dayOfWeek(); }

void TScheduleDialog::ShowView(bool keepSteps) {
  m_recurrence->button(m_view.recurrence)->setChecked(true);
  m_modes->button(m_view.mode)->setChecked(true);
  // A new bound shows the field's stored value again, which lags behind a key being typed.
  if (!keepSteps) {
    m_steps->SetMaxValue(m_view.stepsMax);
    m_steps->SetValue(m_view.steps);
  }
  // The bound goes first: when the steps grow from 3 to 28, a current step of 9 would otherwise
  // still be cut to 3.
  m_current->SetMaxValue(m_view.steps);
  m_current->SetValue(m_view.current);
  m_current->setEnabled(m_view.currentEnabled);
  m_currentUpDown->setEnabled(m_view.currentEnabled);
  for (QWidget* w : {static_cast<QWidget*>(m_steps), static_cast<QWidget*>(m_stepsUpDown),
                     static_cast<QWidget*>(m_modeBox)})
    w->setEnabled(m_view.stepsEnabled);
  m_fullDay->setCurrentIndex(m_view.fullDay);
  m_fullBox->setVisible(m_view.fullVisible);
  m_startBox->setVisible(m_view.fullVisible);
}

// Takes the value as typed so far and leaves the steps field alone, so the text isn't rewritten
// under the user's cursor; only the controls that depend on it follow.
void TScheduleDialog::StepsEdited() {
  m_view = StepsChanged(m_view, static_cast<int>(m_steps->Value()), Weekday());
  ShowView(true);
}

void TScheduleDialog::UpdateStartText() {
  m_onNext->setText(DlgTr("On next ") + m_fullDay->currentText());
}

void TScheduleDialog::Load(const TSchedule& schedule) {
  m_schedule = schedule;
  m_view = ScheduleView(schedule, Weekday());
  ShowView();
  // Called directly because currentIndexChanged stays silent when the index is already the right
  // one.
  UpdateStartText();
}

TSchedule TScheduleDialog::Store() const {
  TScheduleView view = m_view;
  // The field may hold a typed number outside the range, so it is clamped here: with a maximum of
  // 31, 40 becomes 31. stepsMax must be at least 1, as std::clamp requires ordered bounds.
  view.steps = static_cast<int>(std::clamp<std::int64_t>(m_steps->Value(), 1, view.stepsMax));
  // Clamped against the steps just corrected, so the current step can't lie beyond the end of the
  // cycle.
  view.current = static_cast<int>(std::clamp<std::int64_t>(m_current->Value(), 1, view.steps));
  // Picking a day updates only the caption and not m_view, so the choice is fetched here.
  view.fullDay = m_fullDay->currentIndex();
  return ApplyScheduleView(view, m_immediately->isChecked(), Weekday(), m_schedule);
}

bool TScheduleDialog::Execute(TSchedule& schedule) {
  Load(schedule);
  if (exec() != QDialog::Accepted) return false;
  schedule = Store();
  return true;
}

bool ShowScheduleDialog(TSchedule& schedule) {
  TScheduleDialog dialog;
  dialog.placeAt(DefaultPos);
  return dialog.Execute(schedule);
}
