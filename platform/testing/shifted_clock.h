#pragma once
// A clock that shows a chosen moment when it is made and then runs on with the system
// clock, so that timers that wait for real seconds still see the time move: a start
// put a few seconds before a scheduled moment reaches it on the timer's next ticks.
#include <QDateTime>
#include <QElapsedTimer>

#include "platform/clock.h"

class TShiftedClock final : public IClock {
 public:
  explicit TShiftedClock(QDateTime start) : m_start(std::move(start)) { m_elapsed.start(); }
  QDateTime Now() const override { return m_start.addMSecs(m_elapsed.elapsed()); }

 private:
  QDateTime m_start;
  QElapsedTimer m_elapsed;
};
