#include "ui/widgets/page_height.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A page of lines lines of text, one of them wide when wide.
QWidget* Page(int lines, bool wide) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  for (int i = 0; i < lines; ++i)
    layout->addWidget(new QLabel(wide && i == 0 ? QString(80, u'W') : QStringLiteral("Line")));
  return page;
}

}  // namespace

// A window with a tall narrow page and a short wide one shows each without empty space
// below it, keeps the width of the wide one on both, and grows again for the tall one.
TEST(FitHeightToPageTest, WindowTakesTheHeightOfThePageShown) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* outer = new QStackedWidget(&window);
  auto* inner = new QStackedWidget;
  inner->addWidget(Page(2, false));
  inner->addWidget(Page(12, false));
  auto* steps = new QWidget;
  (new QVBoxLayout(steps))->addWidget(inner);
  outer->addWidget(Page(20, false));
  outer->addWidget(steps);
  outer->addWidget(Page(1, true));
  layout->addWidget(outer);
  layout->addWidget(new QPushButton(QStringLiteral("Next")));
  FitHeightToPage(*outer);
  FitHeightToPage(*inner);
  outer->setCurrentIndex(1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const int shortHeight = window.height();
  const int width = window.width();
  EXPECT_GE(width, outer->widget(2)->sizeHint().width());
  EXPECT_LT(shortHeight, outer->widget(0)->sizeHint().height());

  inner->setCurrentIndex(1);  // a taller step of the page shown
  EXPECT_GT(window.height(), shortHeight);
  EXPECT_GE(inner->height(), inner->widget(1)->sizeHint().height());
  outer->setCurrentIndex(0);
  EXPECT_GE(outer->height(), outer->widget(0)->sizeHint().height());
  outer->setCurrentIndex(2);
  EXPECT_LT(window.height(), shortHeight);
  EXPECT_EQ(window.width(), width);
  inner->setCurrentIndex(0);
  outer->setCurrentIndex(1);
  EXPECT_EQ(window.height(), shortHeight);
}
