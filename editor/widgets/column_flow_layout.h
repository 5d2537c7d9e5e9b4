#pragma once
// Puts its widgets side by side as columns when the width holds all of them at their
// least widths, and one below the other otherwise, so that a page of group boxes fits
// a narrow pane without scrolling sideways. Its height depends on its width, which a
// scroll area around it follows. Main thread only.
#include <QLayout>
#include <QList>
#include <initializer_list>

class TColumnFlowLayout final : public QLayout {
 public:
  explicit TColumnFlowLayout(QWidget* parent = nullptr);
  ~TColumnFlowLayout() override;
  TColumnFlowLayout(const TColumnFlowLayout&) = delete;
  TColumnFlowLayout& operator=(const TColumnFlowLayout&) = delete;

  // Adds a column; stretch shares the width left over beside the columns' least widths.
  void addColumn(QWidget* column, int stretch = 1);
  // Adds a column of the groups one below the other, the room left over below them.
  void addGroups(std::initializer_list<QWidget*> groups, int stretch = 1);
  // True when the columns stand side by side at the width given (margins included).
  bool sideBySide(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return {}; }

 private:
  struct TColumn {
    QLayoutItem* item;
    int stretch;
  };
  // Places the columns in rect when place is set; returns the height they need.
  int Arrange(const QRect& rect, bool place) const;
  int Spacing() const;

  QList<TColumn> m_columns;
};
