#pragma once
// Drives windows that a run opens while it goes on, as a user would: Press clicks a
// button by its text, TScript answers the modal dialogs that open, in order, and runs a
// step on every round of the event loop. Main thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

using TDialogAction = std::function<void(QWidget&)>;

// Presses the push button of w whose text, without its accelerator, is text.
inline void Press(QWidget& w, const QString& text) {
  for (QPushButton* b : w.findChildren<QPushButton*>()) {
    if (b->isVisible() && b->text().remove(u'&') == text) {
      b->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << text.toStdString() << " in " << w.objectName().toStdString();
}

// Answers the modal dialogs that open, in order, with the given actions, and runs a
// step on every round of the event loop, so that a test acts while the run goes on.
class TScript final {
 public:
  TScript() {
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_timer.start();
  }
  void Answer(TDialogAction action) { m_answers.push_back(std::move(action)); }
  std::function<void()> onRound;
  bool AllAnswered() const { return m_answers.empty(); }

 private:
  // The timer only looks; what it finds runs from the event loop, since a pressed
  // button may open a modal dialog, and a timer does not fire again while its own
  // handler is still running.
  void Tick() {
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && !m_answers.empty() && modal != m_last) {
      m_last = modal;
      QMetaObject::invokeMethod(
          &m_timer, [action = std::move(m_answers.front()), modal] { action(*modal); },
          Qt::QueuedConnection);
      m_answers.pop_front();
      return;
    }
    if (!QApplication::activeModalWidget()) m_last = nullptr;
    if (onRound && !m_roundQueued) {
      m_roundQueued = true;
      QMetaObject::invokeMethod(
          &m_timer,
          [this] {
            m_roundQueued = false;
            onRound();
          },
          Qt::QueuedConnection);
    }
  }
  QTimer m_timer;
  std::deque<TDialogAction> m_answers;
  // The dialog answered last; cleared when it goes, so that the next dialog is seen as
  // new even where it takes the same address.
  QPointer<QWidget> m_last;
  bool m_roundQueued = false;
};
