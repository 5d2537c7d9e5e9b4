#pragma once
// When the triggers of a definition start their task: the calculator of run times
// that the task status (NextRunTime) and the runner (is the task due now?) share,
// and the calendar expressions of the user timers, which cover every moment a
// trigger may fire (a superset where the calendar syntax cannot say it: every N
// days or weeks, the last week of a month, repetition). Times are local; a daylight
// saving change moves the instant, not the wall-clock time. Pure, any thread.
#include <QDateTime>
#include <QList>
#include <QStringList>

#include "winsched/task_data.h"

// The moments at which trigger starts the task from the starts on day (its
// repetitions may run into the next day). Only the time and calendar kinds have any;
// a disabled trigger has none; moments after the end boundary are dropped.
QList<QDateTime> TriggerRunsFromDay(const TTriggerData& trigger, const QDate& day);

// The first moment after `after` at which an enabled trigger of the definition
// starts it; invalid when the definition is disabled or none comes within four years.
QDateTime NextRunTime(const TDefinitionData& definition, const QDateTime& after);
// The last such moment at or before `at`; invalid when there is none within four years.
QDateTime PreviousRunTime(const TDefinitionData& definition, const QDateTime& at);

// The shortest delay (seconds) of a definition's enabled wake-up triggers (event
// triggers on the computer's power events); -1 when it has none.
qint64 WakeDelay(const TDefinitionData& definition);

// The calendar expressions of a trigger's timer ("Mon,Fri *-*-* 08:30:00"); empty for
// kinds that no calendar serves. exact is set when they give exactly the trigger's
// moments, cleared when they give more (the runner then decides).
QStringList OnCalendarExpressions(const TTriggerData& trigger, bool& exact);
