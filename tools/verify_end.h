#pragma once
// The end of a verify run, on a folder or on a server: the final state in the progress
// window (nothing paired, differences, cancelled, or all equal), the error summary, the
// end and status lines, the report mail and the exit code (3 nothing paired, 4
// differences or missing references, 5 cancelled). UI thread.
#include <QDateTime>
#include <QString>

#include "task/mail_data.h"
#include "tools/tool_run_frame.h"
#include "tools/verify_walks.h"

struct TVerifyEnd {
  bool Paired = true;  // a backup folder was paired with its reference
  bool Interactive = false;
  int Wait = 0;  // seconds the final state stays (negative: quiet)
  TMailMode MailMode = TMailMode::mmNone;
  TMailData MailData;
  QDateTime StartTime;
  QString Job;  // the task file
};

// Shows and writes the end of the run with counters; statusText gets the run's status.
// Returns the progress window's answer.
int ShowVerifyEnd(TToolRunFrame& frame, const TVerifyCounters& counters, const TVerifyEnd& end,
                  QString& statusText);
