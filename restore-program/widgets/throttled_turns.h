#pragma once
// A turn of the event loop now and then during long work on the main thread: a scan or
// a run of 10^5 small files asks after every file, and a turn of the loop (a poll of
// the display connection at least) for each would cost more than the files do. Thirty
// milliseconds keep Stop, Pause and the labels prompt. Main thread.
#include <QCoreApplication>
#include <QElapsedTimer>

class TThrottledTurns final {
 public:
  // Lets the event loop run unless it ran less than 30 ms ago.
  void Turn() {
    if (m_clock.isValid() && m_clock.elapsed() < 30) return;
    QCoreApplication::processEvents();
    m_clock.start();
  }

 private:
  QElapsedTimer m_clock;
};
