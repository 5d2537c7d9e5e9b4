#include "tests/support/widgets/widget_checks.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

QPixmap Square(int pixels, qreal ratio = 1) {
  QPixmap pixmap(pixels, pixels);
  pixmap.fill(Qt::darkGreen);
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

QIcon Icon(int pixels) { return QIcon(Square(pixels)); }

struct TIconCase {
  const char* what;
  std::function<QWidget*()> make;  // a view that shows its row icons at 32 pixels
  bool blurred;
};

class BlurredRowIconsTest : public ::testing::TestWithParam<TIconCase> {};

TEST_P(BlurredRowIconsTest, FindsIconsBlownUpBeyondTheirPixels) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(GetParam().make());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The test's screen shows one pixel per pixel: 16 pixels shown at 32 are blown up as
  // they would be at 200 %.
  const QStringList found = BlurredRowIcons(window);
  EXPECT_EQ(found.size(), GetParam().blurred ? 1 : 0)
      << GetParam().what << ": " << found.join(u'\n').toStdString();
}

QWidget* ListWithIcon(int pixels) {
  auto* list = new QListWidget;
  list->setIconSize(QSize(32, 32));
  list->addItem(new QListWidgetItem(Icon(pixels), QStringLiteral("Documents")));
  list->addItem(QStringLiteral("A row without an icon"));
  return list;
}

// The icon on a row below a folder, as a folder tree shows it.
QWidget* TreeWithChildIcon(int pixels) {
  auto* tree = new QTreeWidget;
  tree->setIconSize(QSize(32, 32));
  auto* folder = new QTreeWidgetItem(tree, {QStringLiteral("Pictures")});
  folder->setIcon(0, Icon(32));
  auto* child = new QTreeWidgetItem(folder, {QStringLiteral("Holidays")});
  child->setIcon(0, Icon(pixels));
  return tree;
}

INSTANTIATE_TEST_SUITE_P(
    Views, BlurredRowIconsTest,
    ::testing::Values(
        TIconCase{"list icon of 16 pixels", [] { return ListWithIcon(16); }, true},
        TIconCase{"list icon of 32 pixels", [] { return ListWithIcon(32); }, false},
        TIconCase{"list icon of 64 pixels", [] { return ListWithIcon(64); }, false},
        TIconCase{"icon of 16 pixels below a folder", [] { return TreeWithChildIcon(16); }, true},
        TIconCase{"icon of 32 pixels below a folder", [] { return TreeWithChildIcon(32); }, false}),
    [](const auto& info) { return std::to_string(info.index); });

// A label's picture of 16 pixels drawn over 32 (ratio 0.5) is blown up as a 32-pixel
// picture is on a screen at 200 %; so is a small status picture of 8 pixels over 16.
TEST(BlurredPicturesTest, FindsLabelPicturesBlownUp) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  for (const auto& [name, picture] :
       {std::pair{"imgBlown", Square(16, 0.5)}, std::pair{"imgSharp", Square(32)},
        std::pair{"imgDense", Square(64, 2)}, std::pair{"imgSmall", Square(8, 0.5)}}) {
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(picture);
    layout->addWidget(label);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(BlurredPictures(window),
            (QStringList{QStringLiteral("imgBlown picture"), QStringLiteral("imgSmall picture")}));
}

// A menu shown as a window of its own: its entries are actions, so a letter that two
// entries share and an entry left without its text are found among them; hidden entries
// and separators are not entries a reader meets.
TEST(MenuChecksTest, FindsClashingLettersAndEntriesWithoutText) {
  QMenu menu;
  menu.addAction(QStringLiteral("&Open"));
  menu.addAction(QStringLiteral("&Options"));
  menu.addAction(QStringLiteral("&Save"));
  menu.addAction(QStringLiteral("&Show"))->setVisible(false);
  menu.addSeparator();
  menu.addAction(QString())->setShortcut(QKeySequence(Qt::Key_F1));
  menu.addAction(QIcon(Square(16)), QString());
  menu.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  EXPECT_EQ(ClashingAccelerators(menu), QStringList{QStringLiteral("&o: &Open, &Options")});
  EXPECT_EQ(UntitledMenuEntries(menu), QStringList{QStringLiteral("entry of F1")});
}

// A window of the width given whose page needs pageWidth pixels.
std::unique_ptr<QWidget> PageWindow(int width, int pageWidth) {
  auto window = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(window.get());
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("scOptions"));
  area->setWidgetResizable(true);
  auto* page = new QWidget;
  page->setMinimumSize(pageWidth, 50);
  area->setWidget(page);
  layout->addWidget(area);
  window->resize(width, 200);
  return window;
}

TEST(SidewaysScrolledPagesTest, FindsAPageWiderThanItsWindow) {
  const auto wide = PageWindow(300, 600);
  const auto fits = PageWindow(700, 600);
  for (QWidget* w : {wide.get(), fits.get()}) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  const QStringList found = SidewaysScrolledPages(*wide);
  ASSERT_EQ(found.size(), 1);
  EXPECT_TRUE(found[0].startsWith(QStringLiteral("scOptions is 600 wide")))
      << found[0].toStdString();
  EXPECT_TRUE(SidewaysScrolledPages(*fits).isEmpty());
}

}  // namespace
