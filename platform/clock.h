#pragma once
// The wall clock that schedules read "now" from. Programs take the system's; a test
// passes a clock of its own to put a start on the day and at the hour it needs,
// without waiting for that moment. Implementations are thread-safe.
#include <QDateTime>

class IClock {
 public:
  virtual ~IClock() = default;
  // The current moment (local time zone).
  virtual QDateTime Now() const = 0;
};

// The system's clock.
class TSystemClock final : public IClock {
 public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// The one system clock of the process; it lives as long as the process.
IClock& SystemClock();
