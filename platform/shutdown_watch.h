#pragma once
// Follows logind's PrepareForShutdown signal: Announced when the computer is about to
// shut down or restart. logind sends it only to those that hold a delay or block
// inhibitor in time, and waits for the delay inhibitors' release (at most its
// configured delay) before it goes on. Main thread with an event loop.
#include <QDBusConnection>
#include <QObject>

class TShutdownWatch final : public QObject {
  Q_OBJECT

 public:
  explicit TShutdownWatch(QDBusConnection bus, QObject* parent = nullptr);
  // Follows the signal; false when the bus cannot be reached.
  bool Start();

 Q_SIGNALS:
  void Announced();

 private Q_SLOTS:
  void PrepareForShutdown(bool start);

 private:
  QDBusConnection m_bus;
};
