#pragma once
// The quality bar of the new-password dialog: a gradient from red over yellow to green
// up to the score's share of the width, the rest in the window's background, a black
// frame and the score as "NN%" in the middle. Main thread.
#include <QWidget>

class QPainter;

// Paints the bar for score (0..100) into rect.
void DrawQualityBar(QPainter& painter, const QRect& rect, int score, const QColor& background);

class TQualityBar final : public QWidget {
  Q_OBJECT
 public:
  explicit TQualityBar(QWidget* parent = nullptr);
  void setScore(int score);
  int scoreForTests() const { return m_score; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int m_score = 0;
};
