/*
 * Builds the filter controls and keeps them in step with one entry of the session's draft, chosen
 * by index. Clicks and edits reach the private handlers, which pass them to a short-lived
 * TFileFilterEdits on the session. A stored change mostly ends in Done(), which refills the
 * controls from the entry and emits Changed. The flag m_filling is raised during a refill so that
 * signals set off by it are not taken for edits. Attach has to supply the session first; until
 * Entry() finds an entry, the page is disabled and the edit handlers return at once.
 */
#include "editor/widgets/file_filter_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/dir_entry_text.h"
#include "editor/widgets/column_flow_layout.h"
#include "editor/widgets/control_binding.h"
#include "editor/widgets/select_files_dialog.h"
#include "editor/widgets/selection_preview_runner.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "task/date_texts.h"
#include "ui/widgets/filter_dialog.h"
#include "ui/widgets/screen_positions.h"
#include "ui/widgets/tab_leaves_field.h"

namespace {

// Rows are cast to TAttrKind in AttributeClicked and must match the order of the modes array in
// ShowFileFilters; column 0 is "Only" (include), column 1 "Not" (exclude).
const char* const kAttrNames[4][2] = {{"cbArcInclude", "cbArcExclude"},
                                      {"cbRoInclude", "cbRoExclude"},
                                      {"cbHidInclude", "cbHidExclude"},
                                      {"cbSysInclude", "cbSysExclude"}};
const char* const kAttrTexts[4] = {"Archive", "Read-only", "Hidden", "System"};
// The position is the TSizeMode value: BuildSize casts the index to the mode and ShowFileFilters
// casts it back, so reordering would store the wrong mode.
const char* const kSizeNames[4] = {"rbSzAll", "rbSzSmaller", "rbSzLarger", "rbSzBetween"};
const char* const kSizeTexts[4] = {"All", "Smaller than", "Larger than", "Between"};
// The position in the combo box is cast to TTimeMode and back, so the order has to follow that
// enum; index 4, for example, is tmToday.
const char* const kTimeSlotTexts[8] = {"All",         "All since",        "All before",
                                       "Time period", "Today from",       "Not older than",
                                       "Older than",  "Since last backup"};
const char* const kRefTexts[3] = {"Modified", "Created", "Both"};
// Indexes are TTimeRef values, read back in Fields(); names and texts must keep the same order.
const char* const kRefNames[3] = {"rbModified", "rbCreated", "rbBoth"};

QPushButton* Button(const QString& text, const char* name, const QString& hint = {}) {
  auto* button = Named(new QPushButton(text), name);
  // Inside a QDialog push buttons are auto-default, and Enter in a field could then press one of
  // them.
  button->setAutoDefault(false);
  if (!hint.isEmpty()) button->setToolTip(hint);
  return button;
}

}  // namespace

TFileFilterPage::TFileFilterPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FileFilterPage"));
  // The name and attribute filters beside the size and the time slot, or below them
  // where the pane is too narrow for both.
  auto* columns = new TColumnFlowLayout(this);
  columns->setContentsMargins(0, 0, 0, 0);
  // The Build functions set the control pointers, which have no initial value, so they must run
  // before an entry is shown.
  columns->addGroups({BuildNameFilter(), BuildAttributes()});
  columns->addGroups({BuildSize(), BuildTimeSlot()});
  setEnabled(false);
}

QGroupBox* TFileFilterPage::BuildNameFilter() {
  auto* box = Named(new QGroupBox(Tr("Filename filter")), "gbNameFilter");
  auto* v = new QVBoxLayout(box);
  m_filterText = Named(new QLabel, "laFilter");
  m_filterText->setWordWrap(true);
  m_regexLabel = Named(new QLabel(Tr("As regular expression")), "laRegex");
  v->addWidget(m_filterText);
  v->addWidget(m_regexLabel);
  auto* row = new QHBoxLayout;
  m_filterBtn = Button(Tr("Settings"), "FilterBtn", Tr("Edit filename filter"));
  m_copyBtn = Button(Tr("Copy from above"), "CopyBtn",
                     Tr("Copy the filename filter of the directory above"));
  auto* preview = Button(Tr("Preview"), "PreviewBtn", Tr("Show all selected files ..."));
  row->addWidget(m_filterBtn);
  row->addWidget(m_copyBtn);
  row->addStretch(1);
  row->addWidget(preview);
  v->addLayout(row);
  v->addStretch(1);
  connect(m_filterBtn, &QPushButton::clicked, this, [this] { FilterBtnClick(); });
  connect(m_copyBtn, &QPushButton::clicked, this, [this] {
    if (m_session && TFileFilterEdits(*m_session).CopyNameFilterFromAbove(m_index)) Done();
  });
  // The lambda drops the signal's checked flag, so the handler runs with its default kind,
  // pvSelected.
  connect(preview, &QPushButton::clicked, this, [this] { PreviewBtnClick(); });
  return box;
}

QGroupBox* TFileFilterPage::BuildAttributes() {
  auto* box = Named(new QGroupBox(Tr("Attributes")), "gbAttributes");
  auto* g = new QGridLayout(box);
  g->addWidget(new QLabel(Tr("Only")), 0, 1);
  g->addWidget(new QLabel(Tr("Not")), 0, 2);
  for (int a = 0; a < 4; ++a) {
    g->addWidget(new QLabel(Tr(kAttrTexts[a])), a + 1, 0);
    for (int side = 0; side < 2; ++side) {
      m_attr[a][side] = Named(new QCheckBox, kAttrNames[a][side]);
      m_attr[a][side]->setToolTip(SafeFormat(side == 0 ? Tr("Only files with attribute \"%s\"")
                                                       : Tr("Only files without attribute \"%s\""),
                                             Tr(kAttrTexts[a])));
      g->addWidget(m_attr[a][side], a + 1, side + 1);
      // The clicked signal comes from the user's action and not from setChecked, so the
      // corrections AttributeClicked makes to the pair do not call it again.
      connect(m_attr[a][side], &QCheckBox::clicked, this,
              [this, a, side] { AttributeClicked(a, side == 0); });
    }
  }
  g->setColumnStretch(3, 1);
  return box;
}

QGroupBox* TFileFilterPage::BuildSize() {
  m_sizeGroup = Named(new QGroupBox(Tr("File size")), "gbSize");
  auto* g = new QGridLayout(m_sizeGroup);
  for (int i = 0; i < 4; ++i) {
    m_size[i] = Named(new QRadioButton(Tr(kSizeTexts[i])), kSizeNames[i]);
    g->addWidget(m_size[i], i, 0);
    connect(m_size[i], &QRadioButton::clicked, this,
            [this, i] { SizeModeClicked(static_cast<TSizeMode>(i)); });
  }
  m_min = Named(new QLineEdit, "edMin");
  m_max = Named(new QLineEdit, "edMax");
  m_and = Named(new QLabel(Tr("and")), "laAnd");
  for (QLineEdit* e : {m_min, m_max}) {
    e->setMaximumWidth(110);
    e->setToolTip(Tr("Size with unit (k, M, G; Ki, Mi, Gi for powers of 1024)"));
  }
  // "Larger than" and "Between" put the minimum beside their buttons, "Smaller than"
  // the maximum beside its own.
  g->addWidget(m_min, 2, 1);
  g->addWidget(m_and, 3, 1);
  g->addWidget(m_max, 1, 1);
  g->setColumnStretch(2, 1);
  // This signal comes with Enter as well as with the loss of focus, so one edit can report twice;
  // SizeFieldLeft drops the report whose text matches the stored size.
  connect(m_min, &QLineEdit::editingFinished, this, [this] { SizeFieldLeft(kSizeMin); });
  connect(m_max, &QLineEdit::editingFinished, this, [this] { SizeFieldLeft(kSizeMax); });
  return m_sizeGroup;
}

QGroupBox* TFileFilterPage::BuildTimeSlot() {
  auto* box = Named(new QGroupBox(Tr("Time slot")), "gbTimeSlot");
  auto* v = new QVBoxLayout(box);
  auto* top = new QHBoxLayout;
  m_timeSlot = Named(new QComboBox, "cbTimeSlot");
  for (const char* text : kTimeSlotTexts) m_timeSlot->addItem(Tr(text));
  m_timeSlot->setToolTip(Tr("Time slot"));
  m_copyTime =
      Button(Tr("Copy from above"), "CopyTimeBtn", Tr("Copy the time slot of the directory above"));
  top->addWidget(m_timeSlot, 1);
  top->addWidget(m_copyTime);
  v->addLayout(top);
  auto* g = new QGridLayout;
  m_fromLabel = Named(new QLabel(Tr("from:")), "laFrom");
  m_toLabel = Named(new QLabel(Tr("to:")), "laTo");
  m_from = Named(new QDateTimeEdit, "FromDate");
  m_from->setCalendarPopup(true);
  m_to = Named(new QDateEdit, "ToDate");
  m_to->setCalendarPopup(true);
  m_to->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  TabLeavesField(m_from);
  TabLeavesField(m_to);
  m_days = Named(new QSpinBox, "reDays");
  // QSpinBox clamps what setValue gives it, so a count of 0 would show, and be read back by
  // Fields(), as 1.
  m_days->setRange(1, 9999);
  m_daysLabel = Named(new QLabel(Tr("days")), "laDays");
  m_since = Named(new QLabel, "lbSince");
  m_apply = Button(Tr("Apply settings"), "bbApplyTimeslot");
  g->addWidget(m_fromLabel, 0, 0);
  // The date picker, the day count and the last-backup label share this cell and would overlap if
  // shown together; Arrange sets which of them is visible.
  g->addWidget(m_from, 0, 1);
  g->addWidget(m_days, 0, 1);
  g->addWidget(m_daysLabel, 0, 2);
  g->addWidget(m_since, 0, 1, 1, 2);
  g->addWidget(m_apply, 0, 3);
  g->addWidget(m_toLabel, 1, 0);
  g->addWidget(m_to, 1, 1);
  g->setColumnStretch(4, 1);
  v->addLayout(g);
  m_ref = Named(new QGroupBox(Tr("Timestamp")), "rgTimeSelect");
  auto* refs = new QHBoxLayout(m_ref);
  for (int i = 0; i < 3; ++i) {
    m_refs[i] = Named(new QRadioButton(Tr(kRefTexts[i])), kRefNames[i]);
    refs->addWidget(m_refs[i]);
    // A click here stores the whole time slot, including dates or days typed before but not yet
    // applied.
    connect(m_refs[i], &QRadioButton::clicked, this, [this] { ApplyTimeSlot(); });
  }
  v->addWidget(m_ref);
  v->addStretch(1);
  // Unlike currentIndexChanged, activated is not emitted when ShowFileFilters sets the index, but
  // it does come when the user picks the current item again.
  connect(m_timeSlot, &QComboBox::activated, this, [this](int i) { TimeSlotChosen(i); });
  connect(m_apply, &QPushButton::clicked, this, [this] { ApplyTimeSlot(); });
  connect(m_from, &QDateTimeEdit::dateTimeChanged, this, [this] { FromDateChanged(); });
  connect(m_to, &QDateEdit::dateChanged, this, [this] { ToDateChanged(); });
  connect(m_copyTime, &QPushButton::clicked, this, [this] {
    if (!m_session || !TFileFilterEdits(*m_session).CopyTimeSlotFromAbove(m_index)) return;
    ShowFileFilters(m_index);
    Done();
  });
  return box;
}

// Resets the selection to none, so an index from an earlier session is not applied to the new one.
// The session is not owned here and must outlive its use by the page.
void TFileFilterPage::Attach(TEditorSession* session) {
  m_session = session;
  ShowFileFilters(-1);
}

// Looks the entry up afresh on each call, because the draft's list may have changed since m_index
// was set. Without a session, or with an index outside the list, the result is null. The draft
// keeps ownership.
TExtensionList* TFileFilterPage::Entry() const {
  if (!m_session || m_index < 0 || m_index >= static_cast<int>(m_session->Draft().Dirs.size()))
    return nullptr;
  return m_session->Draft().Dirs[static_cast<size_t>(m_index)].get();
}

void TFileFilterPage::ShowFileFilters(int index) {
  m_index = index;
  TExtensionList* e = Entry();
  setEnabled(e != nullptr);
  if (!e) return;
  // Setting the dates below emits change signals; without the flag, FromDateChanged and
  // ToDateChanged would store a time or shift the other date halfway through the filling.
  m_filling = true;
  const bool files = e->SubDirMode == TSubDirMode::sdmFiles;
  m_filterBtn->setText(files ? Tr("Files") : Tr("Settings"));
  const TNameFilterView view = ShowNameFilter(*e->FFilter);
  m_filterText->setText(view.Text);
  m_filterText->setToolTip(view.Hint);
  m_regexLabel->setVisible(view.RegexLabel);
  // The first entry (index 0) has none above it to copy from, and an entry of single files takes
  // no copy either.
  m_copyBtn->setEnabled(index > 0 && !files);
  m_copyTime->setEnabled(index > 0 && !files);
  const TTimeSlotFields fields = FieldsFromPeriod(e->TmPeriod);
  // A mode beyond the eight texts is shown as the last one, index 7.
  m_timeSlot->setCurrentIndex(std::min(static_cast<int>(fields.Mode), 7));
  // Must follow setCurrentIndex, which decides the format, and precede setDateTime: a date range
  // still pinned by a time format would refuse the entry's date.
  SetFromFormat();
  m_from->setDateTime(QDateTime(fields.From, fields.FromTime));
  m_to->setDate(fields.To);
  m_days->setValue(fields.Days);
  // The remainder keeps the index inside the array: a value of 3 would tick button 0, "Modified".
  m_refs[static_cast<int>(fields.Ref) % 3]->setChecked(true);
  m_since->setText(m_session->Draft().LastBackupTime > 0
                       ? DateTimeToText(m_session->Draft().LastBackupTime)
                       : Tr("never"));
  m_min->setText(SizeToText(false, e->SizeLimits.MinSize));
  m_max->setText(SizeToText(false, e->SizeLimits.MaxSize));
  m_size[static_cast<int>(e->SizeLimits.Mode) % 4]->setChecked(true);
  const TAttrMode modes[4] = {e->Attributes.Archive, e->Attributes.ReadOnly, e->Attributes.Hidden,
                              e->Attributes.System};
  for (int a = 0; a < 4; ++a) {
    m_attr[a][0]->setChecked(modes[a] == TAttrMode::amInclude);
    m_attr[a][1]->setChecked(modes[a] == TAttrMode::amExclude);
  }
  Arrange();
  m_filling = false;
}

// Shows the fields that fit the modes. The size part follows the mode stored in the entry, the
// time part the current item of the combo box, so the box must be set before the call.
void TFileFilterPage::Arrange() {
  const TExtensionList* e = Entry();
  if (!e) return;
  const TSizeFieldsShown size = SizeFieldsShown(e->SizeLimits.Mode);
  m_min->setVisible(size.Min);
  m_max->setVisible(size.Max);
  m_and->setVisible(size.And);
  // Between: the minimum beside "Between" ... "and" the maximum below it.
  auto* g = static_cast<QGridLayout*>(m_sizeGroup->layout());
  if (e->SizeLimits.Mode == TSizeMode::szBetween) {
    // Adding a widget the grid already holds moves it to the new cell.
    g->addWidget(m_min, 3, 1);
    g->addWidget(m_and, 3, 2);
    g->addWidget(m_max, 3, 3);
  } else {
    g->addWidget(m_min, 2, 1);
    g->addWidget(m_max, 1, 1);
  }
  const TTimeSlotShown slot = TimeSlotShown(static_cast<TTimeMode>(m_timeSlot->currentIndex()));
  m_from->setVisible(slot.From);
  SetFromFormat();
  m_to->setVisible(slot.To);
  m_fromLabel->setVisible(slot.FromToLabels);
  m_toLabel->setVisible(slot.FromToLabels);
  m_days->setVisible(slot.Days);
  m_daysLabel->setVisible(slot.Days);
  m_since->setVisible(slot.Since);
  // Dates and day counts are not stored as they are typed, so the button appears whenever one of
  // these fields does.
  m_apply->setVisible(slot.From || slot.To || slot.Days);
  m_ref->setVisible(slot.Ref);
}

void TFileFilterPage::SetFromFormat() {
  const bool asTime = TimeSlotShown(static_cast<TTimeMode>(m_timeSlot->currentIndex())).FromAsTime;
  const QString format = asTime ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd");
  if (m_from->displayFormat() == format) return;
  m_from->setDisplayFormat(format);
  // A format of times alone pins the date; the dates are free again for a date format.
  m_from->clearMinimumDate();
  m_from->clearMaximumDate();
}

// Refills before it emits, so listeners find the page showing what was stored. The refill also
// rewrites typed text in the form SizeToText gives: "200k" is stored as 200000 and shown from that
// number.
void TFileFilterPage::Done() {
  ShowFileFilters(m_index);
  Q_EMIT Changed();
}

void TFileFilterPage::FilterBtnClick() {
  TExtensionList* e = Entry();
  if (!e) return;
  const bool files = e->SubDirMode == TSubDirMode::sdmFiles;
  // An entry of single files gets the file picker for its folder, any other the general filter
  // dialog. Both receive the entry's own filter object; a false result ends the handler with
  // nothing reported.
  const bool ok =
      files ? ShowSelectFilesDialog(BottomLeftPos(*m_filterBtn), e->SPath, *e->FFilter, window())
            : ShowFilterDialogAt(BottomLeftPos(*m_filterBtn), Tr("Filter for filenames"),
                                 Tr("Backup files"), true, true, *e->FFilter);
  if (!ok) return;
  // The dialog worked on the filter itself, so only the fact of the change is passed on.
  TFileFilterEdits(*m_session).Changed(*e);
  Done();
}

void TFileFilterPage::PreviewBtnClick(TPreviewKind kind) {
  if (!m_session) return;
  // The preview of the whole task takes -1 in place of an entry index. This handler needs a
  // session but does not check for a selected entry.
  ShowSelectionPreview(window(), *m_session, kind, kind == TPreviewKind::pvTask ? -1 : m_index);
}

void TFileFilterPage::FocusTimeSlot() { m_timeSlot->setFocus(); }

void TFileFilterPage::AttributeClicked(int attr, bool only) {
  TExtensionList* e = Entry();
  if (m_filling || !e) return;
  bool checkedOnly = m_attr[attr][0]->isChecked();
  bool checkedNot = m_attr[attr][1]->isChecked();
  // The clicked box has already toggled here, and the call settles the pair in place. With "Not"
  // ticked, a click on "Only" arrives as true/true and leaves only "Only" ticked; a second click
  // on a ticked box leaves both empty.
  AttrPairClicked(checkedOnly, checkedNot, only);
  m_attr[attr][0]->setChecked(checkedOnly);
  m_attr[attr][1]->setChecked(checkedNot);
  if (TFileFilterEdits(*m_session)
          .SetAttribute(*e, static_cast<TAttrKind>(attr), AttrModeOf(checkedOnly, checkedNot)))
    Done();
}

void TFileFilterPage::SizeModeClicked(TSizeMode mode) {
  TExtensionList* e = Entry();
  if (m_filling || !e || e->SizeLimits.Mode == mode) return;
  // Both texts go along, since a field may hold input that has not been stored yet. The result is
  // 0 when both are accepted, 1 when the minimum is at fault, otherwise the maximum.
  const int result =
      TFileFilterEdits(*m_session).SetSizeMode(*e, mode, m_min->text(), m_max->text());
  // Comes before the focus is set, because the field concerned may have been hidden under the
  // former mode.
  Arrange();
  if (result == 0) {
    Done();
    return;
  }
  // The invalid field keeps the focus; the valid values are shown.
  (result == 1 ? m_min : m_max)->setFocus();
  Q_EMIT Changed();
}

void TFileFilterPage::SizeFieldLeft(TSizeSide side) {
  TExtensionList* e = Entry();
  if (m_filling || !e) return;
  QLineEdit* field = side == kSizeMin ? m_min : m_max;
  const std::int64_t before = side == kSizeMin ? e->SizeLimits.MinSize : e->SizeLimits.MaxSize;
  // Leaving a field without a change must not store anything or report a change.
  if (field->text() == SizeToText(false, before)) return;
  if (TFileFilterEdits(*m_session).SizeFieldLeft(*e, side, field->text()) != 0) {
    // A hidden field would be given the focus later, when it is shown again. The rejected text
    // stays, as Done() is not reached.
    if (field->isVisible()) field->setFocus();
    return;
  }
  Done();
}

// Reads every time control, including those hidden in the current mode; the mode is the box's
// item, not the one stored in the entry.
TTimeSlotFields TFileFilterPage::Fields() const {
  TTimeSlotFields fields;
  fields.Mode = static_cast<TTimeMode>(m_timeSlot->currentIndex());
  for (int i = 0; i < 3; ++i)
    if (m_refs[i]->isChecked()) fields.Ref = static_cast<TTimeRef>(i);
  fields.From = m_from->date();
  fields.FromTime = m_from->time();
  fields.To = m_to->date();
  fields.Days = m_days->value();
  return fields;
}

// Choosing another mode stores it at once with the values the fields hold; picking the stored mode
// again changes nothing.
void TFileFilterPage::TimeSlotChosen(int index) {
  TExtensionList* e = Entry();
  if (m_filling || !e || index == static_cast<int>(e->TmPeriod.Mode)) return;
  ApplyTimeSlot();
}

void TFileFilterPage::ApplyTimeSlot() {
  TExtensionList* e = Entry();
  if (m_filling || !e) return;
  TFileFilterEdits(*m_session).ApplyTimeSlot(*e, Fields());
  Done();
}

void TFileFilterPage::FromDateChanged() {
  TExtensionList* e = Entry();
  if (m_filling || !e) return;
  // For "Today from" the time is stored at once, as a fraction of a day: 08:30 is 510 of 1440
  // minutes, about 0.354.
  if (e->TmPeriod.Mode == TTimeMode::tmToday) {
    TFileFilterEdits(*m_session).SetDayTime(*e, m_from->time());
    Q_EMIT Changed();
  } else if (m_to->date() < m_from->date()) {
    // Only the picker moves; the entry keeps its dates until the slot is applied. The signal this
    // sets off ends in ToDateChanged, which finds both dates equal and stops.
    m_to->setDate(m_from->date());
  }
}

// The counterpart for the end date: with "from" at 2024-05-01, setting "to" to 2024-04-01 moves
// "from" to 2024-04-01 as well. Nothing is stored here.
void TFileFilterPage::ToDateChanged() {
  if (m_filling || !Entry()) return;
  if (m_from->date() > m_to->date()) m_from->setDate(m_to->date());
}
