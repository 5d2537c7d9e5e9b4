#pragma once
// Names of stored tasks and the unit names of their timers. A task name becomes a
// file name and a unit instance, so the store accepts only names that cannot leave
// its folder or change a unit: no control character, none of * ? < > : " / \ |,
// not "." or "..", not empty, at most kMaxTaskNameLength characters, and short
// enough that its timer's unit name fits. Pure, any thread.
#include <QString>

inline constexpr qsizetype kMaxTaskNameLength = 200;

bool IsValidTaskName(const QString& name);

// The name escaped as a unit name part (as systemd-escape does without options):
// "/" becomes "-", a leading ".", "-", "\" and every byte outside [A-Za-z0-9:_.]
// become "\xNN" of the UTF-8 bytes.
QString EscapeUnitPart(const QString& name);

// "korvane-task@<escaped>.timer" and ".service".
QString TaskTimerUnit(const QString& name);
QString TaskServiceUnit(const QString& name);
// The template service that every task's timer starts.
inline constexpr const char* kTaskServiceTemplate = "korvane-task@.service";
