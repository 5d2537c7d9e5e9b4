#pragma once
// Backup task files run side by side: one child korvane per task file, started from
// an argument vector (no shell, so a name with blanks or ";" stays one argument) with
// the parent's run options and "-xinst:<n>", the child's number in the list. The
// parent waits for all of them with its event loop running and ends with the code of
// the last task in the list whose run failed, as runs one after another do. UI
// thread.
#include <QString>
#include <QStringList>

#include <vector>

#include "app/system_actions.h"
#include "foundation/settings_types.h"
#include "foundation/thread_priority.h"

// The exit code given to a task whose child could not start or did not exit on its
// own: the run was aborted by an error.
inline constexpr int kExitChildFailed = 5;

// The options that hand the parent's prompt mode, speed and starting program on to a
// child: "-prompt:<mode>" (nothing for iaNone), "-speed:fast" for tpHigher and
// "-speed:slow" for any other priority but tpNormal, "-startapp:<name>" for startedBy
// 1 to 5.
QStringList ChildRunOptions(TThreadPriority priority, TInteraction iaMode, int startedBy);

// The arguments every child starts with: "-force", "-noaction", "-ini:<iniName>",
// "-hide", the run options, and "-logdir:<logDir>" when logDir is set.
QStringList ChildBaseArguments(const QString& iniName, const QStringList& runOptions,
                               const QString& logDir);

class TRunTasks final {
 public:
  // program: the file to start (korvane itself); baseArgs: ChildBaseArguments.
  // system receives the error messages and the lines that log each child's end; it
  // must outlive this object.
  TRunTasks(QString program, QStringList baseArgs, ISystemActions& system);
  TRunTasks(const TRunTasks&) = delete;
  TRunTasks& operator=(const TRunTasks&) = delete;

  // Adds a task file to the list; a name already in it is not added again.
  void AddTask(const QString& taskFile);
  const QStringList& Tasks() const { return m_tasks; }

  // Starts one child per task, all at once, and waits for every one of them while
  // the event loop runs. A child that cannot start is reported ("Error on starting
  // Korvane: %s") and the others go on. Returns one exit code per task, in list
  // order: the child's, or kExitChildFailed for one that did not start or was ended
  // by a signal.
  std::vector<int> Execute();

 private:
  QString m_program;
  QStringList m_baseArgs;
  ISystemActions& m_system;
  QStringList m_tasks;
};

// The exit code of a series: the last code in the list that is not 0; 0 when all are.
int LastFailureCode(const std::vector<int>& codes);
