#pragma once
// The final status of every run (backup, restore, verify, clean-up) offers "Log": its
// answer then carries kShowLogFlag, and the run shows its own log once its last lines
// are written. UI thread.

class IRunUi;
class TTaskLog;

// When code carries kShowLogFlag: flushes the run's log and shows it, or says "No log
// available!" when the run kept none. True when the user asked for the log.
bool ShowLogOnRequest(int code, TTaskLog& log, IRunUi& ui);
