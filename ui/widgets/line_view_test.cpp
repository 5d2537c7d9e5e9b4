#include "ui/widgets/line_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

// Offsets: a0 b1 \r2 \n3 | c4 d5 e6 f7 \n8 | \n9 | x10 y11, end 12.
const QString kText = QStringLiteral("ab\r\ncdef\n\nxy");

TEST(LineView, KeysMoveTheCaretOverLinesAndShiftSelects) {
  TLineView view;
  view.resize(400, 300);
  view.SetText(kText);
  const struct {
    qsizetype from;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    qsizetype caret;
    QString selected;
  } cases[] = {
      {2, Qt::Key_Right, {}, 4, ""},  // over the crlf
      {4, Qt::Key_Left, {}, 2, ""},
      {12, Qt::Key_Right, {}, 12, ""},
      {0, Qt::Key_Left, {}, 0, ""},
      {7, Qt::Key_Down, {}, 9, ""},  // the column is cut to a shorter line
      {11, Qt::Key_Up, {}, 9, ""},
      {1, Qt::Key_Up, {}, 0, ""},
      {10, Qt::Key_Down, {}, 12, ""},
      {5, Qt::Key_End, {}, 8, ""},
      {5, Qt::Key_Home, {}, 4, ""},
      {5, Qt::Key_End, Qt::ControlModifier, 12, ""},
      {5, Qt::Key_Home, Qt::ControlModifier, 0, ""},
      {5, Qt::Key_End, Qt::ShiftModifier, 8, "def"},
      {1, Qt::Key_Down, Qt::ShiftModifier, 5, "b\nc"},
      {5, Qt::Key_PageDown, {}, 11, ""},  // the last line, in the same column
  };
  for (const auto& c : cases) {
    view.SetCaret(c.from);
    QTest::keyClick(&view, c.key, c.mods);
    EXPECT_EQ(view.Caret(), c.caret) << c.from << " key " << c.key;
    EXPECT_EQ(view.SelectedText(), c.selected) << c.from << " key " << c.key;
  }
  view.Select(1, 5);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "b\nc");
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view.SelectedText(), "ab\ncdef\n\nxy");
  EXPECT_EQ(view.PlainText(), "ab\ncdef\n\nxy");
}

TEST(LineView, MousePlacesTheCaretAndDragsASelection) {
  TLineView view;
  view.resize(400, 300);
  view.SetText(kText);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const int row = view.fontMetrics().lineSpacing();
  QWidget* port = view.viewport();
  QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(390, row + row / 2));  // right of "cdef"
  EXPECT_EQ(view.Caret(), 8);
  QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(1, row / 2));
  EXPECT_EQ(view.Caret(), 0);
  QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(390, 200));  // below the last line
  EXPECT_EQ(view.SelectedText(), "ab\ncdef\n\nxy");
}

TEST(LineView, FindGoesForwardOrBackWithCaseAndWholeWords) {
  TLineView view;
  // Offsets: Error0 errors6 ERROR13 \n18 error19.
  view.SetText(QStringLiteral("Error errors ERROR\nerror"));
  using F = QTextDocument::FindFlag;
  const struct {
    QString text;
    qsizetype from;
    QTextDocument::FindFlags flags;
    qsizetype hit;
  } cases[] = {
      {"error", 0, {}, 0},
      {"error", 1, {}, 6},
      {"error", 0, F::FindCaseSensitively, 6},
      {"error", 1, F::FindWholeWords, 13},
      {"error", 0, F::FindWholeWords | F::FindCaseSensitively, 19},
      {"error", 19, F::FindBackward, 13},
      {"error", 13, F::FindBackward | F::FindWholeWords, 0},
      {"error", 0, F::FindBackward, -1},
      {"error", 20, {}, -1},
      {"ROR\ner", 0, {}, -1},  // no match spans lines
      {"", 0, {}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(view.Find(c.text, c.from, c.flags), c.hit)
        << c.text.toStdString() << " from " << c.from;
}

}  // namespace
