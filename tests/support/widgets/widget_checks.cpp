#include "tests/support/widgets/widget_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMetaObject>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

TModalAnswer::TModalAnswer(std::function<void(QWidget&)> action) : m_timer(new QTimer) {
  m_timer->setInterval(5);
  QObject::connect(m_timer, &QTimer::timeout, m_timer, [this, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    m_timer->stop();
    m_answered = true;
    action(*modal);
  });
  m_timer->start();
}

TModalAnswer::~TModalAnswer() { delete m_timer; }

bool ActivateWindow(QWidget& window) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  window.activateWindow();
  window.raise();
  return QTest::qWaitForWindowActive(&window);
}

namespace {

QString NameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                   : w->objectName();
}

// The text a control shows with its accelerator marks, empty for other controls.
QString ShownText(const QWidget* w) {
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (const auto* l = qobject_cast<const QLabel*>(w))
    return l->textFormat() == Qt::RichText ? QString() : l->text();
  if (const auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  return {};
}

bool IsCutOff(const QWidget* w) {
  if (w->property("kvElides").toBool()) return false;
  const QSize need = w->sizeHint();
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || !l->pixmap().isNull()) return false;
    if (l->wordWrap()) return l->height() < l->heightForWidth(l->width());
    return l->width() < need.width() || l->height() < l->minimumSizeHint().height();
  }
  if (const auto* g = qobject_cast<const QGroupBox*>(w))
    return !g->title().isEmpty() && g->width() < g->minimumSizeHint().width();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w))
    return !b->text().isEmpty() && (b->width() < need.width() || b->height() < need.height());
  return false;
}

QChar AcceleratorOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return {};
}

// A control with a focus proxy (the edit inside an editable combo box) is reached as
// its proxy.
bool TakesTabFocus(const QWidget* w) {
  return w->isVisibleTo(w->window()) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
         w->focusProxy() == nullptr;
}

// True when the icon, shown at shown pixels on a screen of ratio, has to blow up its
// largest picture. An icon that draws at any size (it names no sizes) is never blurred.
bool IconBlurred(const QIcon& icon, const QSize& shown, qreal ratio) {
  if (icon.isNull()) return false;
  int widest = 0;
  for (const QSize& size : icon.availableSizes()) widest = std::max(widest, size.width());
  return widest > 0 && widest < qRound(shown.width() * ratio);
}

// The rows an item view can show, each visited once; a window's lists are short, the
// bound keeps a long one from slowing the checks down.
void CheckRowIcons(const QAbstractItemView& view, const QModelIndex& parent, const QSize& shown,
                   qreal ratio, int& budget, QStringList& found) {
  const QAbstractItemModel* model = view.model();
  for (int row = 0; row < model->rowCount(parent) && budget > 0; ++row)
    for (int column = 0; column < model->columnCount(parent) && budget > 0; ++column, --budget) {
      const QModelIndex index = model->index(row, column, parent);
      const QVariant decoration = index.data(Qt::DecorationRole);
      // A picture is shown at its own size, an icon at the view's icon size.
      const bool blurred = decoration.userType() == QMetaType::QPixmap
                               ? decoration.value<QPixmap>().devicePixelRatio() < ratio
                               : IconBlurred(decoration.value<QIcon>(), shown, ratio);
      if (blurred)
        found << QStringLiteral("%1 row \"%2\"").arg(NameOf(&view), index.data().toString());
      if (column == 0 && model->hasChildren(index))
        CheckRowIcons(view, index, shown, ratio, budget, found);
    }
}

}  // namespace

QStringList BlurredRowIcons(const QWidget& window) {
  QStringList found;
  const qreal ratio = window.devicePixelRatioF();
  for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
    if (!view->isVisibleTo(&window) || view->model() == nullptr) continue;
    QSize shown = view->iconSize();
    if (!shown.isValid()) {
      const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
      shown = QSize(small, small);
    }
    int budget = 2000;
    CheckRowIcons(*view, view->rootIndex(), shown, ratio, budget, found);
  }
  return found;
}

QStringList BlurredPictures(const QWidget& window) {
  QStringList found;
  const qreal ratio = window.devicePixelRatioF();
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    const QPixmap& picture = label->pixmap();
    if (!label->isVisibleTo(&window) || picture.isNull()) continue;
    // A small status picture blurs as a large sign does: a 16-pixel one blown up to 32
    // device pixels is as soft as a 32-pixel one blown up to 64.
    if (picture.devicePixelRatio() < ratio) found << NameOf(label) + QStringLiteral(" picture");
  }
  return found;
}

QStringList SidewaysScrolledPages(const QWidget& window) {
  QStringList found;
  for (const QScrollArea* area : window.findChildren<QScrollArea*>()) {
    const QWidget* page = area->widget();
    if (page == nullptr || !area->isVisibleTo(&window)) continue;
    if (page->width() > area->viewport()->width())
      found << QStringLiteral("%1 is %2 wide in %3")
                   .arg(NameOf(area))
                   .arg(page->width())
                   .arg(area->viewport()->width());
  }
  return found;
}

QStringList TabOrder(QWidget& window) {
  QStringList order;
  QWidget* start = QApplication::focusWidget();
  if (start == nullptr || start->window() != &window) return order;
  QWidget* current = start;
  // A window has far fewer controls than this; the bound ends a walk that never
  // comes back to its start (a control that keeps the focus).
  for (int step = 0; step < 200; ++step) {
    order << NameOf(current);
    QTest::keyClick(current, Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    if (next == nullptr || next == start || next == current) break;
    current = next;
  }
  return order;
}

QStringList UnreachableControls(QWidget& window) {
  const QStringList reached = TabOrder(window);
  QStringList missing;
  // Pop-ups (a combo box's list) are windows of their own, reached through their owner.
  for (const QWidget* w : window.findChildren<QWidget*>())
    if (w->window() == &window && TakesTabFocus(w) && !reached.contains(NameOf(w)))
      missing << NameOf(w);
  return missing;
}

QStringList CutOffTexts(const QWidget& window) {
  QStringList cut;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window) || !IsCutOff(w)) continue;
    cut << QStringLiteral("%1 \"%2\" is %3x%4, needs %5x%6")
               .arg(NameOf(w), ShownText(w))
               .arg(w->width())
               .arg(w->height())
               .arg(w->sizeHint().width())
               .arg(w->sizeHint().height());
  }
  return cut;
}

QStringList ClashingAccelerators(const QWidget& window) {
  QMap<QChar, QStringList> byKey;
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&window)) continue;
    const QChar key = AcceleratorOf(ShownText(w));
    if (!key.isNull()) byKey[key] << ShownText(w);
  }
  // A menu's entries are its actions, not child controls: one letter opens one entry.
  if (const auto* menu = qobject_cast<const QMenu*>(&window))
    for (const QAction* action : menu->actions()) {
      const QChar key = action->isVisible() ? AcceleratorOf(action->text()) : QChar();
      if (!key.isNull()) byKey[key] << action->text();
    }
  QStringList clashes;
  for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
    if (it.value().size() > 1)
      clashes << QStringLiteral("&%1: %2").arg(it.key(), it.value().join(QStringLiteral(", ")));
  return clashes;
}

QStringList UntitledMenuEntries(const QWidget& window) {
  QStringList found;
  const auto* menu = qobject_cast<const QMenu*>(&window);
  if (menu == nullptr) return found;
  for (const QAction* action : menu->actions())
    if (action->isVisible() && !action->isSeparator() && action->text().isEmpty() &&
        action->icon().isNull())
      found << (action->shortcut().isEmpty()
                    ? QStringLiteral("entry %1").arg(menu->actions().indexOf(action))
                    : QStringLiteral("entry of %1").arg(action->shortcut().toString()));
  return found;
}

bool FireTimer(QObject& owner, const QString& name) {
  auto* timer = owner.findChild<QTimer*>(name);
  if (timer == nullptr || !timer->isActive()) return false;
  if (timer->isSingleShot()) timer->stop();
  return QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}
