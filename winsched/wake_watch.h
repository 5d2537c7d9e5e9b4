#pragma once
// The watch for wake-ups: the runner, run as a user service, follows logind's
// PrepareForSleep signal, and when the computer has woken up it starts every task
// that has an enabled wake-up trigger, each after that trigger's delay, as a runner
// process of its own. Only the sender that owns logind's name is heard. Main thread
// with an event loop.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "platform/sleep_watch.h"
#include "winsched/task_data.h"
#include "winsched/task_store.h"

class TWakeWatch final : public QObject {
  Q_OBJECT

 public:
  // runner is the runner program, storeFolder the store it is started with.
  TWakeWatch(TTaskStore& store, QString runner, QString storeFolder, QDBusConnection bus);
  // Follows the signal; false when the bus cannot be reached.
  bool Start();

 private:
  void Woken();
  void StartRunner(const QString& name);

  TTaskStore& m_store;
  QString m_runner;
  QString m_storeFolder;
  TSleepWatch m_sleep;
};
