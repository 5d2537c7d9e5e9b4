/*
 * Catches Tab and Shift+Tab in an event filter before the field sees them, and moves the focus
 * along the window's focus chain instead.
 */
#include "ui/widgets/tab_leaves_field.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

// A widget with a focus proxy is passed over, because setFocus on it would land on the proxy.
bool TakesTab(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

class TTabFilter final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
    auto* field = static_cast<QWidget*>(watched);
    const bool forward = key == Qt::Key_Tab;
    // The chain is a ring, so arriving back at field ends the search.
    for (QWidget* w = forward ? field->nextInFocusChain() : field->previousInFocusChain();
         w && w != field; w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
      if (w->window() != field->window() || !TakesTab(w)) continue;
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
    // With no other taker, the field still gets the key.
    return false;
  }
};

}  // namespace

void TabLeavesField(QWidget* field) { field->installEventFilter(new TTabFilter(field)); }
