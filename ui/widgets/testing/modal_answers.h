#pragma once
// Answers the message boxes that a window opens while a test drives it: each box's text
// is recorded and the box answered by the next button text given (without its
// accelerator), or closed when no answer is left. Main thread; the answers are given
// from the event loop, so that the window's own modal loop runs meanwhile.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <deque>

class TModalAnswers final {
 public:
  explicit TModalAnswers(std::deque<QString> buttons = {}) : m_buttons(std::move(buttons)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.start(0);
  }
  // The texts of the boxes seen so far, in order.
  QStringList texts;

 private:
  void Look() {
    auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!modal) m_last = nullptr;
    if (!modal || modal == m_last) return;
    m_last = modal;
    QString text;
    for (const QLabel* label : modal->findChildren<QLabel*>())
      if (!label->text().isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("|")) + label->text();
    texts.append(text);
    const QString answer = m_buttons.empty() ? QString() : m_buttons.front();
    if (!m_buttons.empty()) m_buttons.pop_front();
    QMetaObject::invokeMethod(
        &m_timer,
        [modal, answer] {
          for (QPushButton* b : modal->findChildren<QPushButton*>()) {
            if (!answer.isEmpty() && b->text().remove(u'&') == answer) {
              b->click();
              return;
            }
          }
          modal->close();
        },
        Qt::QueuedConnection);
  }
  QTimer m_timer;
  std::deque<QString> m_buttons;
  QWidget* m_last = nullptr;
};
