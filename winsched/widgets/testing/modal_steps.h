#pragma once
// Drives the modal windows that a call opens while a test waits for it: each window
// that becomes the active modal one gets the next step (a function given the window),
// or is closed when no step is left. The windows' titles and texts are recorded. Main
// thread; the steps run from the event loop, inside the window's own modal loop.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class TModalSteps final {
 public:
  using TStep = std::function<void(QWidget&)>;
  explicit TModalSteps(std::deque<TStep> steps = {}) : m_steps(std::move(steps)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.start(0);
  }
  // One line per window seen: its title, then its labels' texts joined by "|".
  QStringList seen;

  // A step that presses the button with text (accelerators ignored).
  static TStep Press(const QString& text) {
    return [text](QWidget& w) {
      for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text().remove(u'&') == text && b->isVisible()) return b->click();
      w.close();
    };
  }
  // A step that walks the scheduled-task wizard to its end: "Next" on every page, then
  // "Done" (the same button).
  static TStep FinishWizard() {
    return [](QWidget& w) {
      auto* next = w.findChild<QPushButton*>(QStringLiteral("btnNext"));
      for (int i = 0; next && i < 3 && w.isVisible(); ++i) next->click();
    };
  }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) m_last = nullptr;
    if (!modal || modal == m_last || !modal->isVisible()) return;
    m_last = modal;
    QString text = modal->windowTitle();
    for (const QLabel* label : modal->findChildren<QLabel*>())
      if (!label->text().isEmpty() && label->isVisible()) text += u'|' + label->text();
    seen << text;
    TStep step = m_steps.empty() ? TStep() : std::move(m_steps.front());
    if (!m_steps.empty()) m_steps.pop_front();
    QMetaObject::invokeMethod(
        &m_timer,
        [modal, step] {
          if (step)
            step(*modal);
          else
            modal->close();
        },
        Qt::QueuedConnection);
  }
  QTimer m_timer;
  std::deque<TStep> m_steps;
  QWidget* m_last = nullptr;
};
