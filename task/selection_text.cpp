/*
 * Turns the rules of an entry into one line of text. Small helpers each word one kind of rule,
 * mostly giving an empty string when it is not set, and TimePeriodText joins what they return,
 * adding separators only where there is something to separate. The entry is only read.
 */
#include "task/selection_text.h"

#include "foundation/count_texts.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "task/date_texts.h"

namespace {

// Set above the cut so that cutting shortens the text: 28 characters become 25 and two dots, 27 in
// all.
constexpr qsizetype kShortFilterLimit = 28;  // shorter filters are shown whole in the list
constexpr qsizetype kShortFilterCut = 25;
constexpr qsizetype kFilesListCut = 75;  // single-files entries name long lists of files

// Dates and times in the locale of the language in use, as the rest of the window
// shows them: the system's locale may be one of another language (or none at all).
QString TimeSlotText(const TTimePeriod& p) {
  const QLocale shown;
  const auto days = [&p] { return CountWithUnit(Tr("day"), Tr("days"), p.Days, true); };
  switch (p.Mode) {
    case TTimeMode::tmNewer:
      return SafeFormat(Tr("from %s"), DateToText(p.Dat1, shown));
    case TTimeMode::tmOlder:
      return SafeFormat(Tr("to %s"), DateToText(p.Dat2, shown));
    case TTimeMode::tmSpan:
      return SafeFormat(Tr("from %s to %s"), DateToText(p.Dat1, shown), DateToText(p.Dat2, shown));
    case TTimeMode::tmToday:
      return SafeFormat(Tr("today from %s"), TimeToText(p.DayTime, shown));
    case TTimeMode::tmLastDays:
      return SafeFormat(Tr("not older than %s"), days());
    case TTimeMode::tmPrevDays:
      return SafeFormat(Tr("older than %s"), days());
    case TTimeMode::tmUpdate:
      return QStringLiteral("U");
    // tmAll ends here, as do tmOff and tmError; the empty text tells TimePeriodText to put no
    // comma before a name filter.
    default:
      return {};
  }
}

QString TimePart(const TExtensionList& entry) {
  // Returns before the marks below, so a creation time reference without slot and name filter is
  // not shown. With a name filter "all" would contradict it, so the slot stays empty.
  if (entry.FFilter->Mode() == TFilterMode::fmOff && entry.TmPeriod.Mode == TTimeMode::tmAll)
    return Tr("all");
  QString text = TimeSlotText(entry.TmPeriod);
  if (entry.TmPeriod.TmRef == TTimeRef::trCreate) text += QStringLiteral("[C]");
  if (entry.TmPeriod.TmRef == TTimeRef::trBoth) text += QStringLiteral("[B]");
  return text;
}

QString NameFilterPart(const TExtensionList& entry, bool shortForm) {
  // Needs a filter that is switched on: every mode but fmInclude reads as "all except".
  const TTextFilter& f = *entry.FFilter;
  QString text = f.Filter();
  if (shortForm) {
    if (text.size() >= kShortFilterLimit) text = text.left(kShortFilterCut) + QStringLiteral("..");
  } else if (entry.SubDirMode == TSubDirMode::sdmFiles) {
    // Added whatever the length, so a list of just "a.txt" reads "a.txt..".
    text = text.left(kFilesListCut) + QStringLiteral("..");
  }
  // Put in front after the cut, so the mark does not count towards the length limits.
  if (f.Regular()) text = QStringLiteral("R:") + text;
  return SafeFormat(f.Mode() == TFilterMode::fmInclude ? Tr("only %s") : Tr("all except %s"), text);
}

QString AttrMark(TAttrMode mode, QChar letter) {
  if (mode == TAttrMode::amInclude) return QStringLiteral("+") + letter;
  if (mode == TAttrMode::amExclude) return QStringLiteral("-") + letter;
  return {};
}

QString AttributeAndSizePart(const TExtensionList& entry) {
  QString text;
  const TAttributes& a = entry.Attributes;
  // Without this check an entry that ignores all attributes would show empty brackets. The space
  // after the bracket parts it from a size and is trimmed at the end when none follows.
  if (!(a == TAttributes{}))
    text = u'[' + AttrMark(a.Archive, u'a') + AttrMark(a.ReadOnly, u'r') +
           AttrMark(a.Hidden, u'h') + AttrMark(a.System, u's') + QStringLiteral("] ");
  const TSizeLimits& s = entry.SizeLimits;
  switch (s.Mode) {
    case TSizeMode::szSmaller:
      text += u'<' + SizeToText(true, s.MaxSize);
      break;
    case TSizeMode::szLarger:
      text += u'>' + SizeToText(true, s.MinSize);
      break;
    case TSizeMode::szBetween:
      text += SizeToText(true, s.MinSize) + QStringLiteral("..") + SizeToText(true, s.MaxSize);
      break;
    default:
      break;
  }
  while (text.endsWith(u' ')) text.chop(1);
  return text;
}

QString SubfolderMark(const TExtensionList& entry) {
  // Single-files and portable entries show their own mark even when subfolders are marked.
  if (entry.SubDirMode == TSubDirMode::sdmFiles) return QStringLiteral(" [F]");
  if (entry.SubDirMode == TSubDirMode::sdmPortable) return QStringLiteral(" [P]");
  if (!entry.SubDirList.isEmpty())
    return (entry.IncludeDirs ? QStringLiteral(" [+") : QStringLiteral(" [-")) +
           QString::number(entry.SubDirList.size()) + u']';
  // Worth showing although nothing is marked: in include mode a folder is taken only when it or
  // one above it is listed, so an empty list selects none.
  if (entry.IncludeDirs) return QStringLiteral(" [+0]");
  return {};
}

QString TypeMark(const TExtensionList& entry) {
  // Include mode is shown even with an empty list, exclude mode only when it excludes something.
  if (entry.InclMode == TIncludeMode::buInclude) return QStringLiteral(" [I]");
  if (!entry.Exclude.isEmpty()) return QStringLiteral(" [E]");
  return {};
}

}  // namespace

QString TimePeriodText(const TExtensionList& entry, bool shortForm) {
  QString rules = TimePart(entry);
  if (entry.FFilter->Mode() != TFilterMode::fmOff) {
    if (!rules.isEmpty()) rules += QStringLiteral(", ");
    rules += NameFilterPart(entry, shortForm);
  }
  const QString attributes = AttributeAndSizePart(entry);
  // Joined by a space, not a comma: tmUpdate with archive required and more than 2048 bytes gives
  // "U [+a] >2 KiB".
  if (!attributes.isEmpty()) rules += u' ' + attributes;
  return SubfolderMark(entry) + QStringLiteral(" [") + rules + u']' + TypeMark(entry);
}
