#pragma once
// Backup task files run side by side: one child korvane per task file, started from
// an argument vector (no shell, so a name with blanks or ";" stays one argument) with
// the parent's run options and "-xinst:<n>", the child's number in the list. The
// parent waits for all of them with its event loop running and ends with the code of
// the last task in the list whose run failed, as runs one after another do. UI
// thread.
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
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
  // Children still running go on alone; their ends are no longer logged.
  ~TRunTasks();
  TRunTasks(const TRunTasks&) = delete;
  TRunTasks& operator=(const TRunTasks&) = delete;

  // Adds a task file to the list; a name already in it is not added again. Once
  // started, the supervisor starts the child of a new task at once.
  void AddTask(const QString& taskFile);
  const QStringList& Tasks() const { return m_tasks; }

  // Starts one child per task, all at once, and returns: the children are watched
  // from the event loop, and finished runs once every one of them has ended (at once
  // when none could start). A child that cannot start is reported ("Error on
  // starting Korvane: %s") and the others go on.
  void Start(std::function<void()> finished = {});
  // True from Start until every child started has ended.
  bool Running() const { return m_open > 0; }
  // One exit code per task, in list order: the child's, or kExitChildFailed for one
  // that did not start, was ended by a signal, or has not ended yet.
  const std::vector<int>& CodesForTests() const { return m_codes; }

  // Start, then waits for every child while the event loop runs; the codes.
  std::vector<int> Execute();

 private:
  struct TChild;
  void StartChild(int index);
  void Finish(TChild& child);

  QString m_program;
  QStringList m_baseArgs;
  ISystemActions& m_system;
  QStringList m_tasks;
  std::vector<int> m_codes;
  std::vector<std::unique_ptr<TChild>> m_children;
  std::unique_ptr<QTimer> m_poll;  // for children without a process descriptor
  std::function<void()> m_finished;
  bool m_started = false;
  int m_open = 0;
};

// The exit code of a series: the last code in the list that is not 0; 0 when all are.
int LastFailureCode(const std::vector<int>& codes);
