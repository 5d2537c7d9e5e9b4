#pragma once
// The unit files of scheduled tasks: one template service that starts the runner
// for an instance (the task name, as %I, one argument: no task name enters a command
// text), and one timer per task. Pure, any thread.
#include <QString>

#include "winsched/task_data.h"

// The template service "korvane-task@.service": runs runner with the store folder
// and the instance name.
QString ServiceTemplateText(const QString& runner, const QString& storeFolder);

// The user service "korvane-task-wake.service": the runner following the
// computer's wake-ups for the tasks with wake-up triggers.
inline constexpr const char* kWakeService = "korvane-task-wake.service";
QString WakeServiceText(const QString& runner, const QString& storeFolder);

// The timer of a definition: a calendar line for every calendar expression of its
// enabled triggers, the start of the user's service manager (a log-on) with the
// trigger's delay, the longest random delay, and Persistent= for a run that was
// missed. Empty when no trigger can be scheduled by a timer (boot, idle, event,
// registration and session triggers are kept and shown, not scheduled).
QString TimerUnitText(const TDefinitionData& definition);

// text quoted as one word of a unit file's command line, with "%" doubled.
QString UnitWord(const QString& text);
