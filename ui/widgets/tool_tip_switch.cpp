/*
 * Suppresses tool tips across the application with one event filter on qApp that asks a
 * replaceable function.
 */
#include "ui/widgets/tool_tip_switch.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace {

class TToolTipFilter final : public QObject {
 public:
  explicit TToolTipFilter(QObject* parent) : QObject(parent) {}
  std::function<bool()> shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning true ends the event here, before the watched object receives it.
    if (event->type() == QEvent::ToolTip && shown && !shown()) return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void InstallToolTipSwitch(std::function<bool()> shown) {
  // The QPointer becomes null when qApp deletes the filter, so a later call can install a new one.
  static QPointer<TToolTipFilter> filter;
  if (!filter) {
    filter = new TToolTipFilter(qApp);
    qApp->installEventFilter(filter);
  }
  filter->shown = std::move(shown);
}
