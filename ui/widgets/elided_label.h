#pragma once
// A one-line label that shows as much of its text as its width allows, with "..." in
// the middle (so that both ends of a path stay readable), and the whole text as its
// tool tip while it is shortened. Main thread only.
#include <QLabel>

class TElidedLabel final : public QLabel {
  Q_OBJECT
 public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  // The whole text; what shows depends on the width.
  void setFullText(const QString& text);
  // Shows text whole, however wide, until the next setFullText.
  void setWholeText(const QString& text);
  QString fullText() const { return m_full; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  QString m_full;
  bool m_whole = false;
};
