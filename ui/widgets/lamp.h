#pragma once
// A plain coloured disc that shows a state, such as whether the program runs with
// the administrator's rights: ColorOn (amber) when lit, ColorOff (gray) otherwise,
// with a gray outline; it looks the same when disabled. Main thread.
#include <QColor>
#include <QWidget>

class TLamp final : public QWidget {
  Q_OBJECT

 public:
  explicit TLamp(QWidget* parent = nullptr);

  void SetLightOn(bool on);
  bool LightOn() const { return m_on; }
  void SetColors(const QColor& on, const QColor& off);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_on = true;
  QColor m_onColor = QColor(228, 188, 27);
  QColor m_offColor = QColor(128, 128, 128);
};
