/*
 * Lets the user choose which files a backup takes by time: a column of modes, one row of fields
 * that changes with the mode, and the time stamp to compare. Button ids are the numbers of
 * TTimeMode and TTimeRef, so Load and Store convert by casting. ArrangeFields alone decides which
 * fields are seen and must run after each change of mode. The from picker serves both as a date
 * and as the time of "Today from", which is why m_dayTime keeps the time separately. Execute joins
 * the steps: Load, the modal loop, then Store on OK.
 */
#include "ui/widgets/time_slot_dialog.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/program_state.h"
#include "foundation/translate.h"
#include "task/date_texts.h"
#include "ui/widgets/num_up_down.h"
#include "ui/widgets/range_edit.h"
#include "ui/widgets/tab_leaves_field.h"

namespace {

// The buttons from top to bottom with the mode each stands for.
struct TModeButton {
  const char* name;
  const char* text;
  // Becomes the button's id in m_modes, so no two rows may share a mode.
  TTimeMode mode;
};
constexpr TModeButton kModeButtons[] = {
    {"rbTmAll", "All", TTimeMode::tmAll},
    {"rbTmNewer", "All since", TTimeMode::tmNewer},
    {"rbTmOlder", "All before", TTimeMode::tmOlder},
    {"rbTmSpan", "Time period", TTimeMode::tmSpan},
    {"rbTmToday", "Today from", TTimeMode::tmToday},
    {"rbTmPrevDays", "Older than", TTimeMode::tmPrevDays},
    {"rbTmLastDays", "Not older than", TTimeMode::tmLastDays},
};

// Gives 0, the id of "All", for a mode that has no button here, such as tmPrompt. Load uses the
// found button at once, and QButtonGroup::button returns null for an unknown id.
int ModeId(TTimeMode mode) {
  const int value = static_cast<int>(mode);
  return value >= 1 && value <= 6 ? value : 0;
}

// Leaves the display format open; ArrangeFields sets it.
QDateTimeEdit* DatePicker(QWidget* parent, const char* name) {
  auto* edit = new QDateTimeEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setCalendarPopup(true);
  edit->setToolTip(Tr("Select date"));
  return edit;
}

}  // namespace

TTimeSlotDialog::TTimeSlotDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("TimeSlotDialog"));
  setWindowTitle(Tr("Select time slot for backup"));
  auto* box = new QGroupBox(Tr("Time slot"), this);
  auto* grid = new QGridLayout(box);
  m_modes = new QButtonGroup(this);
  int row = 0;
  for (const TModeButton& b : kModeButtons) {
    auto* button = new QRadioButton(Tr(b.text), box);
    button->setObjectName(QLatin1String(b.name));
    m_modes->addButton(button, static_cast<int>(b.mode));
    grid->addWidget(button, row++, 0);
  }
  m_modes->button(0)->setChecked(true);
  m_fromLabel = new QLabel(Tr("from:"), box);
  m_toLabel = new QLabel(Tr("to:"), box);
  m_from = DatePicker(box, "FromDate");
  m_to = DatePicker(box, "ToDate");
  m_days = new TRangeEdit(box);
  m_days->setObjectName(QStringLiteral("reDays"));
  m_days->SetMinValue(1);
  m_days->SetMaxValue(9999);
  m_days->SetValue(1);
  m_days->setToolTip(Tr("Number of days"));
  m_daysUpDown = new TNumUpDown(box);
  m_daysUpDown->SetAssociate(m_days);
  m_daysLabel = new QLabel(Tr("days"), box);
  // The fields of all modes share one row. A hidden widget takes no room in a layout, so the
  // visible ones close up.
  auto* fields = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{m_fromLabel, m_from, m_toLabel, m_to, m_days,
                                                    m_daysUpDown, m_daysLabel})
    fields->addWidget(w);
  fields->addStretch();
  grid->addLayout(fields, row, 0);
  grid->setColumnStretch(1, 1);

  auto* stampBox = new QGroupBox(Tr("Timestamp"), this);
  stampBox->setObjectName(QStringLiteral("rgTimeSelect"));
  auto* stampRow = new QHBoxLayout(stampBox);
  m_stamps = new QButtonGroup(this);
  // Ids 0, 1 and 2 are cast to TTimeRef in Store, so the order of the texts must match that enum.
  int id = 0;
  for (const char* text : {"Modified", "Created", "Both"}) {
    auto* button = new QRadioButton(Tr(text), stampBox);
    m_stamps->addButton(button, id++);
    stampRow->addWidget(button);
  }
  m_stamps->button(0)->setChecked(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("OK"), "OkBtn", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "CancelBtn", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box);
  layout->addWidget(stampBox);
  layout->addLayout(buttons);

  TabLeavesField(m_from);
  TabLeavesField(m_to);
  connect(m_modes, &QButtonGroup::idClicked, this, [this] { ArrangeFields(); });
  connect(m_from, &QDateTimeEdit::dateChanged, this, [this] { FromChanged(); });
  // The mode is checked so that a time reset by a date-only format cannot overwrite m_dayTime.
  connect(m_from, &QDateTimeEdit::timeChanged, this, [this](QTime time) {
    if (m_modes->checkedId() == static_cast<int>(TTimeMode::tmToday)) m_dayTime = time;
  });
  connect(m_to, &QDateTimeEdit::dateChanged, this, [this] { ToChanged(); });
  // Checking a button from code does not emit idClicked, so the first arrangement is asked for
  // directly.
  ArrangeFields();
  finishSetup();
}

void TTimeSlotDialog::ArrangeFields() {
  const auto mode = static_cast<TTimeMode>(m_modes->checkedId());
  const bool today = mode == TTimeMode::tmToday;
  const bool days = mode == TTimeMode::tmLastDays || mode == TTimeMode::tmPrevDays;
  // The program's pictures, all digits: the locale's order of day, month and year
  // whatever language the texts are in.
  const QString datePicture = QtPicture(ProgramState().LocDatePicture);
  m_from->setDisplayFormat(today ? QtPicture(ProgramState().LocTimePicture) : datePicture);
  // A picker that shows only a date forgets the time of day: it is kept aside.
  if (today) m_from->setTime(m_dayTime);
  m_to->setDisplayFormat(datePicture);
  m_fromLabel->setVisible(mode == TTimeMode::tmSpan);
  m_toLabel->setVisible(mode == TTimeMode::tmSpan);
  m_from->setVisible(mode == TTimeMode::tmNewer || mode == TTimeMode::tmSpan || today);
  m_to->setVisible(mode == TTimeMode::tmOlder || mode == TTimeMode::tmSpan);
  m_days->setVisible(days);
  m_daysUpDown->setVisible(days);
  m_daysLabel->setVisible(days);
}

// Equal formats mean that m_from shows a date, not the time of "Today from". A start of 20 March
// then pulls an end of 10 March to 20 March. That calls ToChanged, which finds equal dates and
// stops.
void TTimeSlotDialog::FromChanged() {
  if (m_from->displayFormat() == m_to->displayFormat() && m_from->date() > m_to->date())
    m_to->setDate(m_from->date());
}

// The counterpart of FromChanged: an earlier end pulls the start back with it.
void TTimeSlotDialog::ToChanged() {
  if (m_to->date() < m_from->date()) m_from->setDate(m_to->date());
}

void TTimeSlotDialog::Load(const TTimePeriod& slot) {
  const QDate from = DateTimeToQt(slot.Dat1).date();
  // DayTime is a fraction of a day: 877/1440 gives 52620 seconds, so 14:37. Rounding absorbs the
  // small error of the floating-point product.
  m_dayTime = QTime(0, 0).addSecs(static_cast<int>(std::lround(slot.DayTime * 86400.0)));
  // The end date first, so that the coupling of the two does not move it.
  m_to->blockSignals(true);
  m_to->setDate(DateTimeToQt(slot.Dat2).date());
  m_to->blockSignals(false);
  // Blocked as well, so that a start later than the end does not move the end just set.
  m_from->blockSignals(true);
  m_from->setDateTime(QDateTime(from, m_dayTime));
  m_from->blockSignals(false);
  m_days->SetValue(slot.Days);
  m_modes->button(ModeId(slot.Mode))->setChecked(true);
  // TmRef must be one of the ids 0 to 2 given in the constructor.
  m_stamps->button(static_cast<int>(slot.TmRef))->setChecked(true);
  ArrangeFields();
}

// Reads every control whatever the mode, so hidden fields are stored too.
void TTimeSlotDialog::Store(TTimePeriod& slot) const {
  slot.Dat1 = std::floor(QtToDateTime(QDateTime(m_from->date(), QTime(0, 0))));
  slot.Dat2 = std::floor(QtToDateTime(QDateTime(m_to->date(), QTime(0, 0))));
  // Seconds are dropped, not rounded: 14:37:55 gives 14 * 60 + 37 = 877 minutes.
  slot.DayTime = (m_dayTime.hour() * 60 + m_dayTime.minute()) / 1440.0;
  slot.Days = static_cast<int>(m_days->Value());
  slot.Mode = static_cast<TTimeMode>(m_modes->checkedId());
  slot.TmRef = static_cast<TTimeRef>(m_stamps->checkedId());
}

bool TTimeSlotDialog::Execute(TTimePeriod& slot) {
  Load(slot);
  if (exec() != QDialog::Accepted) {
    // No button stands for tmOff, so Store cannot produce it and the mode alone tells a cancelled
    // dialog from an answered one.
    slot.Mode = TTimeMode::tmOff;
    return false;
  }
  Store(slot);
  return true;
}

bool ShowTimeSlotDialog(TTimePeriod& slot) {
  TTimeSlotDialog dialog;
  dialog.placeAt(DefaultPos);
  return dialog.Execute(slot);
}
