#include "app/parallel_runs.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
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
    case TInteraction::iaPrompt: return QStringLiteral("wait");
    case TInteraction::iaDelay: return QStringLiteral("delay");
    case TInteraction::iaQuiet: return QStringLiteral("quiet");
    case TInteraction::iaErrorPrompt: return QStringLiteral("error");
    case TInteraction::iaQuietError: return QStringLiteral("silent");
    default: return {};
  }
}

QString StartAppValue(int startedBy) {
  static const char* const kNames[] = {"scheduler", "pellusk", "kvstarter", "kvplaner", "kvmon"};
  return startedBy >= 1 && startedBy <= 5 ? QString::fromLatin1(kNames[startedBy - 1]) : QString();
}

// One started child and where its end is recorded.
struct TRunningChild {
  std::unique_ptr<TChildProcess> process;
  std::unique_ptr<QSocketNotifier> endWatch;
  int index = 0;
};

int CodeOf(const TChildProcess& child) {
  return child.exitedNormally() ? child.exitCode() : kExitChildFailed;
}

}  // namespace

QStringList ChildRunOptions(TThreadPriority priority, TInteraction iaMode, int startedBy) {
  QStringList options;
  if (const QString prompt = PromptValue(iaMode); !prompt.isEmpty()) options << QStringLiteral("-prompt:") + prompt;
  if (priority == TThreadPriority::tpHigher)
    options << QStringLiteral("-speed:fast");
  else if (priority != TThreadPriority::tpNormal)
    options << QStringLiteral("-speed:slow");
  if (const QString app = StartAppValue(startedBy); !app.isEmpty()) options << QStringLiteral("-startapp:") + app;
  return options;
}

QStringList ChildBaseArguments(const QString& iniName, const QStringList& runOptions, const QString& logDir) {
  QStringList args = {QStringLiteral("-force"), QStringLiteral("-noaction"), QStringLiteral("-ini:") + iniName,
                      QStringLiteral("-hide")};
  args << runOptions;
  if (!logDir.isEmpty()) args << QStringLiteral("-logdir:") + logDir;
  return args;
}

TRunTasks::TRunTasks(QString program, QStringList baseArgs, ISystemActions& system)
    : m_program(std::move(program)), m_baseArgs(std::move(baseArgs)), m_system(system) {}

void TRunTasks::AddTask(const QString& taskFile) {
  if (!m_tasks.contains(taskFile)) m_tasks.append(taskFile);
}

std::vector<int> TRunTasks::Execute() {
  std::vector<int> codes(static_cast<std::size_t>(m_tasks.size()), kExitChildFailed);
  std::vector<TRunningChild> running;
  QEventLoop loop;
  int open = 0;
  auto finish = [&](TRunningChild& child) {
    if (!child.process || !child.process->waitFor(0)) return;
    codes[static_cast<std::size_t>(child.index)] = CodeOf(*child.process);
    m_system.WriteLine(SafeFormat(Tr("Parallel task %d (%s) ended with exit code %d"), child.index + 1,
                                  m_tasks[child.index], codes[static_cast<std::size_t>(child.index)]));
    child.endWatch.reset();
    child.process.reset();
    if (--open == 0) loop.quit();
  };
  running.reserve(static_cast<std::size_t>(m_tasks.size()));
  for (int i = 0; i < m_tasks.size(); ++i) {
    const QStringList args = m_baseArgs + QStringList{QStringLiteral("-xinst:%1").arg(i + 1),
                                                      KorvaneTaskArgument(m_tasks[i], QString())};
    std::uint32_t error = 0;
    std::unique_ptr<TChildProcess> process = StartKorvane(m_program, args, error);
    if (!process) {
      m_system.ShowError(SafeFormat(Tr("Error on starting Korvane: %s"), SystemErrorText(error)));
      continue;
    }
    running.push_back({std::move(process), nullptr, i});
    ++open;
  }
  for (TRunningChild& child : running) {
    const int fd = child.process->endDescriptor();
    if (fd < 0) continue;
    child.endWatch = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(child.endWatch.get(), &QSocketNotifier::activated, &loop, [&finish, &child] { finish(child); });
  }
  // Without process descriptors the children are looked at on a timer instead.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    for (TRunningChild& child : running)
      if (child.process && !child.endWatch) finish(child);
  });
  if (std::any_of(running.begin(), running.end(), [](const TRunningChild& c) { return !c.endWatch; }))
    poll.start(kPollIntervalMs);
  // A child may have ended before its watch was set up.
  for (TRunningChild& child : running) finish(child);
  if (open > 0) loop.exec();
  return codes;
}

int LastFailureCode(const std::vector<int>& codes) {
  int last = 0;
  for (const int code : codes)
    if (code != 0) last = code;
  return last;
}
