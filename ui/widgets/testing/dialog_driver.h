#pragma once
// Driving dialogs in widget tests: finding controls by their names, working
// a dialog while its Execute runs, and answering a dialog that the one under test opens
// (found by its objectName once it is the active modal window). Main thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

template <typename T>
T* Child(const QWidget& w, const char* name) {
  T* child = w.findChild<T*>(QLatin1String(name));
  EXPECT_TRUE(child) << name;
  return child;
}

// Runs run() (a dialog's Execute) while press(dialog) works the open window.
template <typename D, typename Run, typename Press>
auto Drive(D& dialog, Run run, Press press) {
  QTimer::singleShot(0, &dialog, [&dialog, press] { press(dialog); });
  return run();
}

// While it lives, runs action once on the first modal window named name.
class TAnswerWhen final {
 public:
  TAnswerWhen(const char* name, std::function<void(QWidget&)> action)
      : m_name(QLatin1String(name)), m_action(std::move(action)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal->objectName() != m_name) return;
      m_timer.stop();
      answered = true;
      m_action(*modal);
    });
    m_timer.start(5);
  }
  bool answered = false;

 private:
  QString m_name;
  std::function<void(QWidget&)> m_action;
  QTimer m_timer;
};
