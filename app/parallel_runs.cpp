/*
 * Runs several tasks at once, each in a child process of the program, and collects their exit
 * codes in task order. StartChild launches a child and sets up a watch on its end, either a
 * notifier on a process descriptor or a shared timer. Both lead to Finish, which records the code
 * and reports the end of the last open child through m_finished. The watches need a running event
 * loop, which Execute provides for callers that want to block.
 */
#include "app/parallel_runs.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "foundation/korvane_starter.h"
#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"

namespace {

// Where the kernel has no process descriptors, the children are looked at this often.
constexpr int kPollIntervalMs = 100;

QString PromptValue(TInteraction mode) {
  switch (mode) {
    case TInteraction::iaPrompt:
      return QStringLiteral("wait");
    case TInteraction::iaDelay:
      return QStringLiteral("delay");
    case TInteraction::iaQuiet:
      return QStringLiteral("quiet");
    case TInteraction::iaErrorPrompt:
      return QStringLiteral("error");
    case TInteraction::iaQuietError:
      return QStringLiteral("silent");
    default:
      return {};
  }
}

// startedBy counts from 1, so 3 gives "kvstarter"; a number outside 1 to 5 gives an empty text,
// and the option is then left out.
QString StartAppValue(int startedBy) {
  static const char* const kNames[] = {"scheduler", "pellusk", "kvstarter", "kvplaner", "kvmon"};
  return startedBy >= 1 && startedBy <= 5 ? QString::fromLatin1(kNames[startedBy - 1]) : QString();
}

// A child that did not exit normally has no exit code of its own to report, so it counts as
// failed.
int CodeOf(const TChildProcess& child) {
  return child.exitedNormally() ? child.exitCode() : kExitChildFailed;
}

}  // namespace

QStringList ChildRunOptions(TThreadPriority priority, TInteraction iaMode, int startedBy) {
  QStringList options;
  if (const QString prompt = PromptValue(iaMode); !prompt.isEmpty())
    options << QStringLiteral("-prompt:") + prompt;
  // Normal priority adds no option, and every priority other than normal and higher becomes slow.
  if (priority == TThreadPriority::tpHigher)
    options << QStringLiteral("-speed:fast");
  else if (priority != TThreadPriority::tpNormal)
    options << QStringLiteral("-speed:slow");
  if (const QString app = StartAppValue(startedBy); !app.isEmpty())
    options << QStringLiteral("-startapp:") + app;
  return options;
}

QStringList ChildBaseArguments(const QString& iniName, const QStringList& runOptions,
                               const QString& logDir) {
  QStringList args = {QStringLiteral("-force"), QStringLiteral("-noaction"),
                      QStringLiteral("-ini:") + iniName, QStringLiteral("-hide")};
  args << runOptions;
  if (!logDir.isEmpty()) args << QStringLiteral("-logdir:") + logDir;
  return args;
}

// One started child and the watch on its end.
struct TRunTasks::TChild {
  // Reset once the end is recorded; a null process marks the child as done.
  std::unique_ptr<TChildProcess> process;
  // Null when the child is looked at by the timer.
  std::unique_ptr<QSocketNotifier> endWatch;
  // The position in both m_tasks and m_codes.
  int index = 0;
};

TRunTasks::TRunTasks(QString program, QStringList baseArgs, ISystemActions& system)
    : m_program(std::move(program)), m_baseArgs(std::move(baseArgs)), m_system(system) {}

// Defined here because destroying the children needs the complete TChild.
TRunTasks::~TRunTasks() = default;

void TRunTasks::AddTask(const QString& taskFile) {
  // A file already in the list is ignored, so it never runs twice in one set.
  if (m_tasks.contains(taskFile)) return;
  m_tasks.append(taskFile);
  // Each code starts as failed, so a task whose child cannot be started keeps that result without
  // further work.
  m_codes.push_back(kExitChildFailed);
  if (m_started) StartChild(static_cast<int>(m_tasks.size()) - 1);
}

void TRunTasks::StartChild(int index) {
  // The instance number counts from 1: the task at index 0 gets "-xinst:1".
  const QStringList args = m_baseArgs + QStringList{QStringLiteral("-xinst:%1").arg(index + 1),
                                                    KorvaneTaskArgument(m_tasks[index], QString())};
  std::uint32_t error = 0;
  std::unique_ptr<TChildProcess> process = StartKorvane(m_program, args, error);
  if (!process) {
    m_system.ShowError(SafeFormat(Tr("Error on starting Korvane: %s"), SystemErrorText(error)));
    return;
  }
  auto child = std::make_unique<TChild>();
  child->process = std::move(process);
  child->index = index;
  // The reference stays valid when m_children grows, since the vector moves only the pointers and
  // not the children.
  TChild& ref = *child;
  m_children.push_back(std::move(child));
  ++m_open;
  if (const int fd = ref.process->endDescriptor(); fd >= 0) {
    ref.endWatch = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(ref.endWatch.get(), &QSocketNotifier::activated, ref.endWatch.get(),
                     [this, &ref] { Finish(ref); });
  } else {
    // Without process descriptors the children are looked at on a timer instead.
    if (!m_poll) {
      m_poll = std::make_unique<QTimer>();
      QObject::connect(m_poll.get(), &QTimer::timeout, m_poll.get(), [this] {
        for (const auto& c : m_children)
          if (c->process && !c->endWatch) Finish(*c);
      });
    }
    m_poll->start(kPollIntervalMs);
  }
}

void TRunTasks::Finish(TChild& child) {
  // Finish may be called at any time and more than once: it returns at once for a child already
  // recorded and does not wait for one still running.
  if (!child.process || !child.process->waitFor(0)) return;
  const auto index = static_cast<std::size_t>(child.index);
  m_codes[index] = CodeOf(*child.process);
  m_system.WriteLine(SafeFormat(Tr("Parallel task %d (%s) ended with exit code %d"),
                                child.index + 1, m_tasks[child.index], m_codes[index]));
  // The watch goes later, since this call may come from its own signal; it is off
  // from now on.
  if (child.endWatch) {
    child.endWatch->setEnabled(false);
    child.endWatch.release()->deleteLater();
  }
  child.process.reset();
  // Only the end of the last open child goes on to stop the timer and report.
  if (--m_open > 0) return;
  if (m_poll) m_poll->stop();
  if (m_finished) m_finished();
}

void TRunTasks::Start(std::function<void()> finished) {
  m_finished = std::move(finished);
  // From here on AddTask starts a new task at once instead of only listing it.
  m_started = true;
  for (int i = 0; i < m_tasks.size(); ++i) StartChild(i);
  // A child may have ended before its watch was set up.
  for (std::size_t i = 0; i < m_children.size(); ++i) Finish(*m_children[i]);
  // With no child started, no end will say so.
  if (m_children.empty() && m_finished) m_finished();
}

std::vector<int> TRunTasks::Execute() {
  QEventLoop loop;
  bool done = false;
  Start([&] {
    done = true;
    loop.quit();
  });
  // Start may already have reported the end, when every child ended early or none started. A quit
  // before exec has no effect, so entering the loop then would wait forever.
  if (!done) loop.exec();
  // The callback refers to locals of this function and must not be kept after it returns.
  m_finished = nullptr;
  return m_codes;
}

// The last failure in task order wins, not in order of ending: 3, 0, 5, 0 gives 5. Without a
// failure the result is 0.
int LastFailureCode(const std::vector<int>& codes) {
  int last = 0;
  for (const int code : codes)
    if (code != 0) last = code;
  return last;
}
