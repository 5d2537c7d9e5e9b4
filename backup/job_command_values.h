#pragma once
// The values of the command line that apply to every backup job of one start, handed
// to the run as one piece (TBackupRun::SetCommandValues) by the program control.
#include <QString>

#include "task/time_period.h"

struct TJobCommandValues {
  QString CmdZip;                             // zip name, without ".zip"
  TTimePeriod CmdTmPeriod{TTimeMode::tmOff};  // time slot; Mode tmOff when not given
  int CmdProtMode = -1;                       // log mode; -1 when not given
  QString BuDir;                              // backup sub-folder
  QString ReplSourceDrv;                      // replacement source drive (shadow-copy mapping)
  QString ReplSourceDir;                      // replacement source folder (one-click backup)
  QString AltUser;                            // account for network destinations
  QString AltPassword;
  int SpecMode = 0;  // 1 full, 2 differential, 3 incremental, 0 as in the task
  // The temporary target of a failed copy is deleted; false keeps it for a look
  // ("-retain").
  bool DelTemp = true;
  // A shut-down or log-off follows the runs of this start: the runs then leave the
  // windows of other programs where they are.
  bool DownTask = false;
  // The after-run action preselected in the progress window: 0 none, 1 shut down,
  // 2 log off, 3 standby, 4 hibernate. Chosen once the kind of start is known, so it
  // arrives on its own (IRunJobs::SetBuAction).
  int BuAction = 0;
};
