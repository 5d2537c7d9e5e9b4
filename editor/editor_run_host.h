#pragma once
// What the task editor needs of the program to run its task by hand ("Start backup",
// "Simulate backup ..."): the automatic schedules that forbid such a start, the run
// itself with the program's progress window and log, and the after-run action. The
// program implements it (app/); tests use a recording double. UI thread only.
#include <QString>

#include "foundation/settings_types.h"

class IEditorRunHost {
 public:
  virtual ~IEditorRunHost() = default;
  // True when an active automatic task with alternating schedules runs taskPath.
  virtual bool UsedByAlternatingSchedule(const QString& taskPath) = 0;
  // One run of taskFile offering the after-run action: zipName is the archive name
  // settled for this run (empty: the task's own), simulate writes nothing but the log,
  // priority is the copy threads' ordinal. brError when the task could not run;
  // brRepeat asks for the same run again.
  virtual TBuResult RunTaskFile(const QString& taskFile, const QString& zipName, bool simulate,
                                int priority) = 0;
  // Carries out the after-run action a run asked for (brShutdown, brLogOff, brStandby,
  // brHibernate); any other result does nothing.
  virtual void PerformAction(TBuResult action) = 0;
};
