#include "ui/widgets/page_height.h"

#include <QLayout>
#include <QStackedWidget>

namespace {

void FitNow(QStackedWidget& stack) {
  // A stack measures its pages without those whose height is ignored.
  for (int i = 0; i < stack.count(); ++i) {
    QWidget* page = stack.widget(i);
    const auto height = i == stack.currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    page->setSizePolicy(page->sizePolicy().horizontalPolicy(), height);
  }
  stack.updateGeometry();
  QWidget* window = stack.window();
  if (!window->isVisible()) return;
  // The layouts between the stack and the window learn of the change at once, not
  // after the next turn of the event loop.
  for (QWidget* w = &stack; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget())
    if (w->layout() != nullptr) w->layout()->activate();
  window->resize(window->width(), window->sizeHint().height());
}

}  // namespace

void FitHeightToPage(QStackedWidget& stack) {
  QObject::connect(&stack, &QStackedWidget::currentChanged, &stack, [&stack] { FitNow(stack); });
  FitNow(stack);
}
