#include "ui/widgets/line_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include "platform/testing/scratch_dir.h"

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

TEST(LineView, ScrollingMovesWholeLinesAndTheBarStandsForTheTopLinesByte) {
  TLineView view;
  view.resize(400, 5 * view.fontMetrics().lineSpacing() + 40);
  QString text;
  for (int i = 0; i < 100; ++i) text += QStringLiteral("line %1\n").arg(i, 3, 10, QChar(u'0'));
  view.SetText(text);  // every line takes 9 bytes
  QScrollBar* bar = view.verticalScrollBar();
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view.TopPosition(), 9);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(view.TopPosition() % 9, 0);
  EXPECT_GT(view.TopPosition(), 9);
  bar->setValue(9 * 40 + 4);  // a drag into line 40 brings its start to the top
  EXPECT_EQ(view.TopPosition(), 9 * 40);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  // The last line (empty, after the final break) is at the bottom.
  view.SetCaret(view.Size());
  const qint64 top = view.TopPosition();
  view.EnsureCaretVisible();
  EXPECT_EQ(view.TopPosition(), top);
  EXPECT_EQ(bar->value(), bar->maximum());
  view.ScrollLines(-1000);
  EXPECT_EQ(view.TopPosition(), 0);
}

TEST(LineView, ALargeTextShowsWhileItsLinesAreCountedInTheBackground) {
  TLineView view;
  view.resize(400, 300);
  view.SetBackgroundFromForTests(64);
  QByteArray bytes;
  for (int i = 0; i < 2000; ++i) bytes += "  line " + QByteArray::number(i) + "\r\n";
  bytes += "\xC3\xA4";  // valid UTF-8 to the end
  bool invalid = false;
  QObject::connect(&view, &TLineView::invalidText, [&invalid] { invalid = true; });
  view.SetBytes(TTextBytes(std::make_shared<TMemoryBytes>(bytes), 0), TLineDecoder(), true);
  // Nothing was counted yet, and still the end is reached and shown.
  EXPECT_FALSE(view.Counted());
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view.Caret(), bytes.size());
  EXPECT_EQ(view.CaretLine(), -1);
  QTest::keyClick(&view, Qt::Key_Up);
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.TextBetween(view.Caret(), view.Caret() + 11), "  line 1999");
  EXPECT_FALSE(view.grab().isNull());
  ASSERT_TRUE(QTest::qWaitFor([&view] { return view.Counted(); }));
  EXPECT_EQ(view.Lines().Count(), 2001);
  EXPECT_EQ(view.CaretLine(), 1999);
  EXPECT_FALSE(invalid);

  // Bytes that are no text in the decoding are told once they are met.
  bytes[bytes.size() - 1] = 'x';
  view.SetBytes(TTextBytes(std::make_shared<TMemoryBytes>(bytes), 0), TLineDecoder(), true);
  EXPECT_TRUE(QTest::qWaitFor([&invalid] { return invalid; }));
}

TEST(LineView, AFileCutWhileShownIsReadOnlyUpToItsNewEnd) {
  TScratchDir dir;
  const QString path = dir.path() + QStringLiteral("/run.log");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (int i = 0; i < 3000; ++i) file.write("  20:00:01: Copying \"report.odt\"\n");
  file.close();
  std::uint32_t error = 0;
  std::shared_ptr<const IMappedBytes> mapped = TMappedFile::Open(path, error);
  ASSERT_TRUE(mapped) << error;
  TLineView view;
  view.resize(400, 300);
  view.SetBytes(TTextBytes(mapped, 0), TLineDecoder(), true);
  view.SetCaret(view.Size());
  view.ScrollToEnd();
  // The pages behind the new end are gone: reading them would end the process.
  ASSERT_TRUE(QFile::resize(path, 40));
  EXPECT_FALSE(view.grab().isNull());
  EXPECT_EQ(view.Size(), 40);
  EXPECT_LE(view.Caret(), 40);
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view.SelectedText(), "  20:00:01: Copying \"report.odt\"\n  20:00");
}

}  // namespace
