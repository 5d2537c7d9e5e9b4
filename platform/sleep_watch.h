#pragma once
// Follows logind's PrepareForSleep signal: Suspending when the computer is about to
// sleep, Resumed when it has woken up. Only the sender that owns logind's name is
// heard. Main thread with an event loop.
#include <QDBusConnection>
#include <QObject>

class TSleepWatch final : public QObject {
  Q_OBJECT

 public:
  explicit TSleepWatch(QDBusConnection bus, QObject* parent = nullptr);
  // Follows the signal; false when the bus cannot be reached.
  bool Start();

 Q_SIGNALS:
  void Suspending();
  void Resumed();

 private Q_SLOTS:
  void PrepareForSleep(bool start);

 private:
  QDBusConnection m_bus;
};
