#pragma once
// A round spot that shows a state by its colour: the on colour (red by default) or the
// off colour, inside an optional border. Main thread.
#include <QColor>
#include <QWidget>

class TSpotIndicator final : public QWidget {
  Q_OBJECT
 public:
  explicit TSpotIndicator(QWidget* parent = nullptr);

  void setOn(bool on);
  bool isOnForTests() const { return m_on; }
  void setColors(const QColor& on, const QColor& off);
  void setBorderWidth(int width);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_on = false;
  QColor m_onColor = QColor(255, 0, 0);
  QColor m_offColor = QColor(128, 128, 128);
  int m_border = 0;
};
