#pragma once
// The start screen: the program's logo while korvane starts, with the version, a
// second line and a hint appearing a moment after the logo. It has no interaction of
// its own; the start closes it. Main thread.
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

class TStartScreen final : public QWidget {
  Q_OBJECT
 public:
  explicit TStartScreen(QWidget* parent = nullptr);

  // Sets the three texts and shows the screen (not modal); the texts follow 100 ms
  // after the logo.
  void ShowMsg(const QString& version, const QString& secondLine, const QString& hint);
  // Shows the texts at once (the timer's tick).
  void ShowTexts();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* m_version;
  QLabel* m_second;
  QLabel* m_hint;
  QTimer* m_timer;
};
