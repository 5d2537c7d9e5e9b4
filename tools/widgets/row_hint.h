#pragma once
// The floating hint over the rows of a list view: while the mouse moves over a row
// whose model gives a text in kRowHintRole, that text shows in a small window 10 px
// right of and below the mouse, in the list's font and the hint colours, and follows
// the mouse; it goes as soon as the mouse is over a row without one, leaves the list,
// or the window is deactivated. Unlike a tool tip it does not wait and does not depend
// on the program's tool-tip setting: it tells where a file goes, not what a control
// does. The hint's window is the view's child "RowHint". Main thread; the hint
// belongs to the view.
#include <QObject>

class QAbstractItemView;
class QLabel;

inline constexpr int kRowHintRole = 0x0101;  // Qt::UserRole + 1

class TRowHint final : public QObject {
  Q_OBJECT
 public:
  explicit TRowHint(QAbstractItemView* view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowAt(const QPoint& viewportPos, const QPoint& globalPos);
  void Hide();

  QAbstractItemView* m_view;
  QLabel* m_label;
};
