#include "ui/wait_seconds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

void WaitSeconds(int seconds) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  // One timer for the whole wait instead of steps of 100 ms: the loop wakes for the
  // program's own events only, and the wait ends on time all the same.
  QEventLoop loop;
  auto* timer = new QTimer(app);
  timer->setObjectName(kWaitSecondsTimer);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, &loop, &QEventLoop::quit);
  timer->start(std::max(seconds, 1) * 1000);
  loop.exec();
  delete timer;
}
