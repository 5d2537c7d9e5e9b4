#pragma once
// The end of a restore run, from a folder or from a server: the final state in the
// progress window (done, cancelled, warnings, errors, or a failure of the run), the
// error summary, the end line and the status line in the log and the mail, and the
// exit code (4 for errors, warnings and failures, 5 for a cancel). UI thread.
#include <QString>

#include "runkit/report_mail.h"
#include "tools/restore_files.h"
#include "tools/tool_run_frame.h"

struct TRestoreEnd {
  bool Failed = false;  // the run could not do its work; StatusText says why
  bool SyncMode = false;
  int Deleted = 0;  // files a synchronisation deleted
  bool Quiet = false;
  int Wait = 0;  // seconds the final state stays
  TMailMode MailMode = TMailMode::mmNone;
};

// Shows and writes the end of the run with counters; statusText comes in as the reason
// of a failure and goes out as the run's status. Returns the progress window's answer.
int ShowRestoreEnd(TToolRunFrame& frame, const TRestoreCounters& counters, const TRestoreEnd& end,
                   QString& statusText);

// "No files restored", "1 file restored", "%u files restored".
QString RestoredText(int n);
