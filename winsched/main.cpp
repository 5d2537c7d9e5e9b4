// kvtaskrun: started by a task's user timer (korvane-task@<name>.service) with the
// store folder and the task name; runs the task when its definition says it is due.
// With --wake the start is a wake-up; with --watch-wake instead of --task it stays
// and follows the computer's wake-ups (the user service korvane-task-wake.service).
// KORVANE_POWER_SUPPLY_DIR and KORVANE_NET_DIR name other folders than /sys's to
// look at (tests).
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "winsched/task_runner.h"
#include "winsched/task_store.h"
#include "winsched/wake_watch.h"

namespace {

// Checks no password: the runner only reads definitions.
class TNoPasswords final : public IPasswordChecker {
 public:
  bool CheckPassword(const QString&, const QString&) override { return false; }
};

TStartKind KindOfStart(const QStringList& args) {
  if (args.contains(QStringLiteral("--wake"))) return TStartKind::kWake;
  if (qEnvironmentVariableIsSet("TRIGGER_TIMER_REALTIME_USEC")) return TStartKind::kTimer;
  if (qEnvironmentVariableIsSet("TRIGGER_TIMER_MONOTONIC_USEC")) return TStartKind::kStartup;
  return TStartKind::kDemand;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // The actions join the runner's process group, so that a stop ends them as well.
  ::setpgid(0, 0);
  const QStringList args = app.arguments();
  const qsizetype store = args.indexOf(QStringLiteral("--store"));
  const qsizetype task = args.indexOf(QStringLiteral("--task"));
  const bool watch = args.contains(QStringLiteral("--watch-wake"));
  if (store < 0 || store + 1 >= args.size() || (!watch && (task < 0 || task + 1 >= args.size()))) {
    std::fputs("usage: kvtaskrun --store FOLDER (--task NAME [--wake] | --watch-wake)\n", stderr);
    return 2;
  }
  TNoPasswords noPasswords;
  TTaskStore taskStore({args[store + 1], QString(), QString()}, noPasswords);
  if (watch) {
    TWakeWatch wakeWatch(taskStore, QCoreApplication::applicationFilePath(), args[store + 1],
                         QDBusConnection::systemBus());
    if (!wakeWatch.Start()) {
      std::fputs("kvtaskrun: the system bus cannot be reached\n", stderr);
      return 1;
    }
    std::puts("watching");
    std::fflush(stdout);
    return app.exec();
  }
  TRunnerSystem system;
  if (qEnvironmentVariableIsSet("KORVANE_POWER_SUPPLY_DIR"))
    system.powerSupplies = qEnvironmentVariable("KORVANE_POWER_SUPPLY_DIR");
  if (qEnvironmentVariableIsSet("KORVANE_NET_DIR"))
    system.networkInterfaces = qEnvironmentVariable("KORVANE_NET_DIR");
  return TTaskRunner(taskStore, system).Run(args[task + 1], KindOfStart(args));
}
