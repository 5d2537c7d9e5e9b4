#pragma once
// The system log, where Korvane's events go: syslog (facility "user") under the
// caller's ident. When the environment variable KORVANE_EVENT_LOG names a file,
// each event is appended to that file instead, one line per event, so that tests
// and headless machines can read what was logged.
#include <QString>

enum class TLogSeverity { Error = 3, Warning = 4, Information = 6 };

// Writes one event. text must not hold line breaks (callers fold them).
// Returns 0 on success, else the error code of the failed write of the file
// stand-in (platform/win_error.h). Thread-safe.
int WriteSystemLog(const QString& ident, TLogSeverity severity, const QString& text);
