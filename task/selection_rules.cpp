/*
 * Decides whether a file belongs to a backup, from its name, attributes, size and times.
 * ExtensionMatches judges the type alone, and FileMatches combines the name filter with the
 * remaining rules; it does not look at the extension lists, so both answers are needed for a
 * complete decision. A period given for the whole command replaces the entry's own unless its mode
 * is tmOff, and RulesLookAtFacts applies the same choice.
 */
#include "task/selection_rules.h"

#include <cmath>
#include <utility>

#include "platform/file_attributes.h"

QString FileTypeOf(const QString& fileName) {
  // The dot must come after the last slash, so "dir.d/readme" has no extension. A name ending in a
  // dot counts as having none either.
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QStringView ext =
      dot > fileName.lastIndexOf(u'/') ? QStringView(fileName).mid(dot + 1) : QStringView();
  if (ext.isEmpty()) return QString::fromUtf16(kNoExtType);
  // The files of a folder mostly share a few extensions: the type of the last one asked
  // for on this thread is handed out again (shared, not copied) while the extension is
  // the same, so that a walk of many files upper-cases and allocates nothing for them.
  thread_local QString lastExt, lastType;
  // Case matters in this comparison: "TXT" after "txt" computes the type anew and arrives at the
  // same result.
  if (ext != lastExt) {
    lastExt = ext.toString();
    lastType = lastExt.toUpper();
  }
  return lastType;
}

// type is set even when the answer is false. Include mode needs the type in the list; otherwise
// any type not listed as excluded passes.
bool ExtensionMatches(const QString& fileName, const TExtensionList& entry, QString& type) {
  type = FileTypeOf(fileName);
  if (entry.InclMode == TIncludeMode::buInclude) return entry.Include.IndexOf(type) >= 0;
  return entry.Exclude.IndexOf(type) < 0;
}

bool AttributesMatch(const TAttributes& attributes, std::uint32_t fileAttributes) {
  const struct {
    TAttrMode mode;
    std::uint32_t bit;
  } rules[] = {{attributes.Archive, kFileAttributeArchive},
               {attributes.ReadOnly, kFileAttributeReadOnly},
               {attributes.Hidden, kFileAttributeHidden},
               {attributes.System, kFileAttributeSystem}};
  // All four rules must hold. A mode other than amInclude and amExclude leaves its attribute out
  // of the decision.
  for (const auto& rule : rules) {
    const bool set = (fileAttributes & rule.bit) != 0;
    if (rule.mode == TAttrMode::amInclude && !set) return false;
    if (rule.mode == TAttrMode::amExclude && set) return false;
  }
  return true;
}

bool SizeMatches(const TSizeLimits& limits, std::int64_t size) {
  // The one-sided limits are strict, while szBetween accepts both of its bounds.
  switch (limits.Mode) {
    case TSizeMode::szSmaller:
      return size < limits.MaxSize;
    case TSizeMode::szLarger:
      return size > limits.MinSize;
    case TSizeMode::szBetween:
      return size >= limits.MinSize && size <= limits.MaxSize;
    default:
      return true;
  }
}

bool TimeMatches(const TTimePeriod& period, TDateTime x, TDateTime today,
                 TDateTime lastBackupTime) {
  // Whole numbers are days and fractions the time of day, so floor gives midnight.
  switch (period.Mode) {
    case TTimeMode::tmAll:
      return true;
    case TTimeMode::tmNewer:
      return x >= period.Dat1;
    case TTimeMode::tmOlder:
      return x < period.Dat2;
    case TTimeMode::tmSpan:
      // The last day counts in full: a Dat2 of 100.5 admits everything below 101.
      return x >= period.Dat1 && x < std::floor(period.Dat2) + 1;
    case TTimeMode::tmToday:
      return x >= std::floor(today) + period.DayTime;
    case TTimeMode::tmLastDays:
      // With today at 100.7 and Days at 2, files from day 98 on match; Days at 0 leaves today.
      // tmPrevDays below is the exact complement.
      return std::floor(x) >= std::floor(today) - period.Days;
    case TTimeMode::tmPrevDays:
      return std::floor(x) < std::floor(today) - period.Days;
    case TTimeMode::tmUpdate:
      return x > lastBackupTime;
    default:
      // Modes without a case, tmOff among them, match no file.
      return false;
  }
}

bool TimePeriodMatches(const TTimePeriod& period, const TFileInfo& info, TDateTime today,
                       TDateTime lastBackupTime) {
  switch (period.TmRef) {
    case TTimeRef::trCreate:
      return TimeMatches(period, info.CreationTime, today, lastBackupTime);
    case TTimeRef::trBoth:
      // One matching time is enough.
      return TimeMatches(period, info.DateTime, today, lastBackupTime) ||
             TimeMatches(period, info.CreationTime, today, lastBackupTime);
    default:
      return TimeMatches(period, info.DateTime, today, lastBackupTime);
  }
}

// Tells whether a file's attributes, size or times can affect the choice; the name filter is not
// considered. It must cover each rule that FileMatches takes from info, or a caller relying on a
// false answer would miss one.
bool RulesLookAtFacts(const TExtensionList& entry, const TTimePeriod& cmdTmPeriod) {
  const TTimePeriod& period = cmdTmPeriod.Mode == TTimeMode::tmOff ? entry.TmPeriod : cmdTmPeriod;
  return entry.Attributes != TAttributes{} || entry.SizeLimits.Mode != TSizeMode::szAll ||
         period.Mode != TTimeMode::tmAll;
}

bool TFileSelector::FileMatches(const QString& name, const TFileInfo& info,
                                const TExtensionList& entry) const {
  // FFilter is dereferenced at once, so the entry must have its filter set before matching.
  if (!entry.FFilter->MatchesFilter(name)) return false;
  if (!AttributesMatch(entry.Attributes, info.Attr)) return false;
  if (!SizeMatches(entry.SizeLimits, info.Size)) return false;
  const TTimePeriod& period =
      m_cmdTmPeriod.Mode == TTimeMode::tmOff ? entry.TmPeriod : m_cmdTmPeriod;
  return TimePeriodMatches(period, info, m_today, m_lastBackupTime);
}
