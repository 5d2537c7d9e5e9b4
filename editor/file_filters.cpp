/*
 * Applies changes of size, time and attribute filters to a source entry and keeps its file counts
 * in step. The free functions turn control values into filter values and back without touching a
 * session. The methods of TFileFilterEdits write the result into the entry and then call Changed,
 * which rescans where allowed and marks the task changed. New filter values must therefore be in
 * the entry before Changed runs, or the counts would reflect the old ones.
 */
#include "editor/file_filters.h"

#include "editor/dir_entry_text.h"
#include "editor/entry_counts.h"
#include "foundation/date_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

namespace {

// Leaves size alone unless the text is a valid, non-negative size, so a failed reading keeps the
// earlier limit.
bool ReadSize(const QString& text, std::int64_t& size) {
  std::int64_t value = 0;
  if (!StrToSize(text.trimmed(), value) || value < 0) return false;
  size = value;
  return true;
}

TAttrMode& AttrOf(TAttributes& attributes, TAttrKind kind) {
  switch (kind) {
    case TAttrKind::akArchive:
      return attributes.Archive;
    case TAttrKind::akReadOnly:
      return attributes.ReadOnly;
    case TAttrKind::akHidden:
      return attributes.Hidden;
    case TAttrKind::akSystem:
      break;
  }
  return attributes.System;
}

}  // namespace

int ReadSizeLimits(TSizeLimits& limits, int sides, const QString& minText, const QString& maxText) {
  const bool usesMax = limits.Mode == TSizeMode::szSmaller || limits.Mode == TSizeMode::szBetween;
  const bool usesMin = limits.Mode == TSizeMode::szLarger || limits.Mode == TSizeMode::szBetween;
  // With "Between", a valid maximum stays stored even if the minimum then fails: "bad" and "5" set
  // MaxSize to 5 and return 1.
  if ((sides & kSizeMax) != 0 && usesMax && !ReadSize(maxText, limits.MaxSize)) return 2;
  if ((sides & kSizeMin) != 0 && usesMin && !ReadSize(minText, limits.MinSize)) return 1;
  return 0;
}

TSizeFieldsShown SizeFieldsShown(TSizeMode mode) {
  switch (mode) {
    case TSizeMode::szSmaller:
      return {false, true, false};
    case TSizeMode::szLarger:
      return {true, false, false};
    case TSizeMode::szBetween:
      return {true, true, true};
    case TSizeMode::szAll:
      break;
  }
  return {};
}

TTimeSlotShown TimeSlotShown(TTimeMode mode) {
  TTimeSlotShown shown;
  // Each mode but tmAll compares some time stamp, so the choice of stamp shows for all of them.
  shown.Ref = mode != TTimeMode::tmAll;
  switch (mode) {
    case TTimeMode::tmNewer:
      shown.From = true;
      break;
    case TTimeMode::tmOlder:
      shown.To = true;
      break;
    case TTimeMode::tmSpan:
      shown.From = shown.To = shown.FromToLabels = true;
      break;
    case TTimeMode::tmToday:
      shown.From = shown.FromAsTime = true;
      break;
    case TTimeMode::tmLastDays:
    case TTimeMode::tmPrevDays:
      shown.Days = true;
      break;
    case TTimeMode::tmUpdate:
      shown.Since = true;
      break;
    default:
      break;
  }
  return shown;
}

TAttrMode AttrModeOf(bool only, bool no) {
  return only ? TAttrMode::amInclude : no ? TAttrMode::amExclude : TAttrMode::amIgnore;
}

void AttrPairClicked(bool& only, bool& no, bool clickedOnly) {
  // The flags already hold the state after the click. Only a box that has just been checked clears
  // its partner; unchecking one leaves the other as it is.
  if (clickedOnly && only) no = false;
  if (!clickedOnly && no) only = false;
}

TDateTime DayTimeOf(const QTime& time) {
  // Seconds are dropped and an invalid time counts as midnight: 8:30:59 gives 510 minutes, stored
  // as 510/1440.
  const int minutes = time.isValid() ? time.hour() * 60 + time.minute() : 0;
  return minutes / 1440.0;
}

TTimePeriod PeriodFromFields(const TTimeSlotFields& fields) {
  TTimePeriod period;
  period.Mode = fields.Mode;
  period.TmRef = fields.Ref;
  // Dates, time of day and day count are carried over whatever the mode, including those the mode
  // does not show.
  period.Dat1 = ToDateTime(fields.From);
  period.Dat2 = ToDateTime(fields.To);
  period.DayTime = DayTimeOf(fields.FromTime);
  period.Days = fields.Days;
  return period;
}

TTimeSlotFields FieldsFromPeriod(const TTimePeriod& period) {
  TTimeSlotFields fields;
  fields.Mode = period.Mode;
  fields.Ref = period.TmRef;
  fields.From = DateOf(period.Dat1);
  fields.To = DateOf(period.Dat2);
  // Adding 0.5 rounds to the nearest minute, since a fraction such as 510/1440 may come back
  // slightly below 510 and would be cut to 509.
  fields.FromTime = QTime(0, 0).addSecs(static_cast<int>(period.DayTime * 1440 + 0.5) * 60);
  fields.Days = period.Days;
  return fields;
}

void TFileFilterEdits::Changed(TExtensionList& entry) {
  if (!NoAutoUpdate(entry)) Rescan(entry);
  m_session.SetChanged();
}

bool TFileFilterEdits::Rescan(TExtensionList& entry) {
  // An entry that is not selected is not counted, and the caller gets the same false as for a
  // failed scan.
  if (!entry.Selected) return false;
  // The status is put back after counting, whether or not it succeeded, so a rescan alone does not
  // alter it. Changed marks the task only after this.
  const TEditStatus status = m_session.EditStatus();
  const bool ok = CountEntry(m_session, entry);
  m_session.SetEditStatus(status);
  return ok;
}

bool TFileFilterEdits::SetAttribute(TExtensionList& entry, TAttrKind kind, TAttrMode mode) {
  TAttrMode& attr = AttrOf(entry.Attributes, kind);
  // Setting the mode already in force costs no rescan and does not mark the task changed.
  if (attr == mode) return false;
  attr = mode;
  Changed(entry);
  return true;
}

void TFileFilterEdits::Report(int result) {
  if (result == 0) return;
  m_session.Ui().ShowMessage(TMessageKind::mkError, Tr("Invalid size value!"),
                             {QStringLiteral("gbSize"), TAnchorCorner::TopRight});
}

int TFileFilterEdits::SetSizeMode(TExtensionList& entry, TSizeMode mode, const QString& minText,
                                  const QString& maxText) {
  if (entry.SizeLimits.Mode == mode) return 0;
  // The mode must be stored before the fields are read, because ReadSizeLimits looks at it to
  // decide which of them count.
  entry.SizeLimits.Mode = mode;
  // szAll also ends up with kSizeMin, but ReadSizeLimits uses neither side in that mode and
  // returns 0.
  const int sides = mode == TSizeMode::szBetween   ? kSizeBoth
                    : mode == TSizeMode::szSmaller ? kSizeMax
                                                   : kSizeMin;
  const int result = ReadSizeLimits(entry.SizeLimits, sides, minText, maxText);
  Report(result);
  if (mode != TSizeMode::szBetween || result == 0) Changed(entry);
  return result;
}

int TFileFilterEdits::SizeFieldLeft(TExtensionList& entry, TSizeSide side, const QString& text) {
  // The one text is passed for both fields; side picks which limit it is read into.
  const int result = ReadSizeLimits(entry.SizeLimits, side, text, text);
  Report(result);
  if (result == 0) Changed(entry);
  return result;
}

void TFileFilterEdits::ApplyTimeSlot(TExtensionList& entry, const TTimeSlotFields& fields) {
  entry.TmPeriod = PeriodFromFields(fields);
  Changed(entry);
}

void TFileFilterEdits::SetDayTime(TExtensionList& entry, const QTime& time) {
  entry.TmPeriod.DayTime = DayTimeOf(time);
  Changed(entry);
}

TExtensionList* TFileFilterEdits::EntryWithOneAbove(int index) {
  auto& dirs = m_session.Draft().Dirs;
  // The first entry has nothing above it. Index 1 is the lowest accepted, which keeps index - 1
  // valid in the two copy methods.
  if (index < 1 || index >= static_cast<int>(dirs.size())) return nullptr;
  TExtensionList* entry = dirs[static_cast<size_t>(index)].get();
  return entry->SubDirMode == TSubDirMode::sdmFiles ? nullptr : entry;
}

bool TFileFilterEdits::CopyNameFilterFromAbove(int index) {
  TExtensionList* entry = EntryWithOneAbove(index);
  if (!entry) return false;
  // The contents are assigned into the entry's own filter object, so the two entries do not come
  // to share one.
  entry->FFilter->Assign(*m_session.Draft().Dirs[static_cast<size_t>(index - 1)]->FFilter);
  Changed(*entry);
  return true;
}

bool TFileFilterEdits::CopyTimeSlotFromAbove(int index) {
  TExtensionList* entry = EntryWithOneAbove(index);
  if (!entry) return false;
  entry->TmPeriod = m_session.Draft().Dirs[static_cast<size_t>(index - 1)]->TmPeriod;
  Changed(*entry);
  return true;
}
