#pragma once
// What the window benchmarks measure: the first paint of a watched widget and the peak
// memory of the process.
#include <sys/resource.h>

#include <QEvent>
#include <QObject>

// Notes the first paint of the widget it is installed on.
class TPaintWatch final : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

// The peak resident memory of the process so far, in MiB.
inline double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}
