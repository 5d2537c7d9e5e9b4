#pragma once
// A pair of small up and down buttons beside a number field (TCustomNumEdit) of the
// same parent, 16 pixels wide and as high as the field, on its right (udRight) or its
// left (udLeft). A click on a button, or "+" and "-" while the pair has the focus,
// steps the field by Increment and then emits UpClick or DownClick. Main thread.
#include <QWidget>

class TCustomNumEdit;

enum class TUDAlignButton : std::uint8_t { udLeft = 0, udRight = 1 };

class TNumUpDown final : public QWidget {
  Q_OBJECT

 public:
  explicit TNumUpDown(QWidget* parent = nullptr);

  // Binds the pair to edit and places it beside it; an edit of another parent, or no
  // number field, clears the binding. Throws std::invalid_argument with "%s is
  // already associated with %s" when another pair of the same parent steps edit.
  void SetAssociate(QWidget* edit);
  TCustomNumEdit* Associate() const { return m_associate; }
  void SetAlignButton(TUDAlignButton align);
  int Increment = 1;

  QSize sizeHint() const override { return {16, 21}; }

 Q_SIGNALS:
  void UpClick();
  void DownClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class TButton : std::uint8_t { None, Up, Down };
  TButton ButtonAt(const QPoint& pos) const;
  QRect ButtonRect(TButton button) const;
  void Place();
  void Step(TButton button);

  TCustomNumEdit* m_associate = nullptr;
  TUDAlignButton m_align = TUDAlignButton::udRight;
  TButton m_pressed = TButton::None;
};
