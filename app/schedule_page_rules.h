#pragma once
// The rules of the schedules page that do not need the page itself: what storing the
// page into a slot does to the slot (its next start above all), the next start after
// the time or the weekdays change, the page's defaults for a newly chosen start kind,
// the question asked before a kind changes, the two combo mappings, and the text
// table of all schedules that the page copies to the clipboard.
//
// Pure: "now" is always given, texts go through the message catalogue. UI thread.
#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

#include "foundation/auto_task.h"

// What the page shows for one slot.
struct TSlotPage {
  QString name;                          // the task name edit
  TAutoStart mode = TAutoStart::asNone;  // the start kind in the combo
  quint32 weekdays = 127;                // the weekday box (bit 0 Monday .. bit 6 Sunday)
  bool runIfMissed = true;               // "Run on next logon if scheduled start was missed"
  QTime picker;                          // the time picker; invalid when it cannot be read
  int statusWindowItem = 1;              // index in "Status window"
  int priorityItem = 0;                  // index in "Backup priority"
};

// The time picker is shown for these kinds ("at" for asDailyAt, "not before" for asLogoff).
bool PickerVisible(TAutoStart kind);
// The weekday box is shown for asDailyAt, asWeekly, asWeekDay and asByRequest.
bool WeekdaysVisible(TAutoStart kind);
// The missed-start box is shown with the weekday box, except for asByRequest.
bool RunIfMissedVisible(TAutoStart kind);

// "Status window" items: 0 iaPrompt, 1 iaDelay (also shown for iaNone), 2 iaQuiet,
// 3 iaErrorPrompt, 4 iaQuietError; an index outside the list reads as iaDelay.
int StatusWindowItem(TInteraction mode);
TInteraction StatusWindowMode(int item);
// "Backup priority" items: 0 tpNormal (shown for every other value too), 1 tpLowest,
// 2 tpLower, 3 tpHigher.
int PriorityItem(TThreadPriority priority);
TThreadPriority PriorityOfItem(int item);

// Stores the page into slot: the name, the kind, and by kind the weekdays, the missed-
// start flag and the next start (see the definition for each kind), then the two
// combos. Returns whether the slot counts as changed (another kind or other weekdays).
bool StoreSlotPage(TAutoTask& slot, const TSlotPage& page, TDateTime now);

// The next start after the time or the weekdays changed on the page: with the picker
// shown, today at its hour and minute, a day later when that moment has come;
// otherwise today 00:00:00.1 (a day later for asWeekly). With the weekday box shown,
// the first selected day from that day on, at that time of day.
TDateTime NextTimeOnPageChange(const TSlotPage& page, TDateTime now);

// The page's values when kind is newly chosen: the picker at the current minute for
// asDailyAt and at 08:00 for asLogoff, all weekdays for asDailyAt and asByRequest and
// Monday alone otherwise, the missed-start box ticked, and "Close automatically" for
// the kinds that run unattended (asDailyAt, asLogoff, asWeekDay), else "Wait for prompt".
TSlotPage PageForNewKind(const TSlotPage& page, TAutoStart kind, TDateTime now);

// The question before the kind of the slot named name changes from `from` to `to`:
// disabling or changing an active schedule is asked, a first choice is not. Empty
// when nothing is asked.
QString KindChangeQuestion(TAutoStart from, TAutoStart to, const QString& name);

// The table of all used slots as the clipboard gets it (lines end with "\n"), headed
// by title + " - Automatic backups".
QString SchedulesTable(const std::vector<TAutoTask>& slots, const QString& title);
