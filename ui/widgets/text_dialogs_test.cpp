/*
 * Drives the dialogs while exec() waits: a TModalAnswer set up before the call holds the steps
 * that read or change the widgets and then end the dialog, after which the test compares the
 * caller's variables. Widgets are found by object name, so renaming one in the dialogs breaks
 * these tests. The last test also examines a dialog that is prepared but not run.
 */
#include "ui/widgets/text_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/widgets/widget_checks.h"

namespace {

using TAction = std::function<void(QWidget&)>;

// The name must be the object name of a button in d, such as "OKBtn", as the pointer found is used
// directly.
void Click(QWidget& d, const char* name) {
  d.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

TEST(TextDialogsTest, MemoShowsACommaListOneItemALine) {
  QString seen;
  const TModalAnswer answer([&seen](QWidget& d) {
    seen = d.findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->toPlainText();
    Click(d, "OKBtn");
  });
  QString text = QStringLiteral("\"a b\",c");
  EXPECT_TRUE(ShowMemoDialogCommaText(DefaultPos, QStringLiteral("t"), QStringLiteral("d"), text));
  EXPECT_EQ(seen, QStringLiteral("a b\nc"));
  EXPECT_EQ(text, QStringLiteral("\"a b\",c"));  // unchanged lines give the same list

  const TModalAnswer plain([&seen](QWidget& d) {
    seen = d.findChild<QPlainTextEdit*>(QStringLiteral("Memo"))->toPlainText();
    Click(d, "CancelBtn");
  });
  // Without quotes a blank parts items as a comma does, hence three lines. Cancel must leave the
  // string in its old form.
  text = QStringLiteral("a b,c");
  EXPECT_FALSE(ShowMemoDialogCommaText(DefaultPos, QStringLiteral("t"), QStringLiteral("d"), text));
  EXPECT_EQ(seen, QStringLiteral("a\nb\nc"));
  EXPECT_EQ(text, QStringLiteral("a b,c"));
}

TEST(TextDialogsTest, MemoKeepsLinesWithCrLf) {
  const TModalAnswer answer([](QWidget& d) {
    auto* memo = d.findChild<QPlainTextEdit*>(QStringLiteral("Memo"));
    // Goes in at the cursor, which prepare() has put at the end, so "three" becomes the last line.
    memo->insertPlainText(QStringLiteral("\nthree"));
    Click(d, "OKBtn");
  });
  QString text = QStringLiteral("one\r\ntwo");
  EXPECT_TRUE(ShowMemoDialog(DefaultPos, QStringLiteral("t"), QStringLiteral("d"), text));
  EXPECT_EQ(text, QStringLiteral("one\r\ntwo\r\nthree"));
}

TEST(TextDialogsTest, OneLineEnterAndEscape) {
  const struct {
    Qt::Key key;
    bool result;
    const char* text;
  } cases[] = {{Qt::Key_Return, true, "oldnew"}, {Qt::Key_Escape, false, "old"}};
  for (const auto& c : cases) {
    QString caption;
    const TModalAnswer answer([&](QWidget& d) {
      caption = d.windowTitle();
      auto* edit = d.findChild<QLineEdit*>(QStringLiteral("TextFeld"));
      // Puts the cursor behind "old" with nothing selected, so that the typed text is added and
      // does not replace it.
      edit->end(false);
      QTest::keyClicks(edit, QStringLiteral("new"));
      QTest::keyClick(edit, c.key);
    });
    QString text = QStringLiteral("old");
    EXPECT_EQ(ShowInputStringDialog(DefaultPos, QString(), QStringLiteral("Entry:"), text),
              c.result);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
    EXPECT_EQ(caption, QStringLiteral("Edit text"));  // an empty title keeps it
  }
}

TEST(TextDialogsTest, TwoFieldsAndTheSwitch) {
  const TModalAnswer answer([](QWidget& d) {
    d.findChild<QLineEdit*>(QStringLiteral("Textfeld2"))->setText(QStringLiteral("B2"));
    d.findChild<QCheckBox*>(QStringLiteral("Switch"))->setChecked(false);
    Click(d, "OKBtn");
  });
  TTextEingabe d;
  QString a = QStringLiteral("A"), b = QStringLiteral("B");
  // Starts ticked, so the tsOff expected below can only come from the box unticked in the answer.
  TSwitchMode sw = TSwitchMode::tsOn;
  EXPECT_TRUE(d.Execute(DefaultPos, QStringLiteral("t"), QStringLiteral("First:"),
                        QStringLiteral("Second:"), QStringLiteral("&Use it"), a, b, sw));
  EXPECT_EQ(a, QStringLiteral("A"));
  EXPECT_EQ(b, QStringLiteral("B2"));
  EXPECT_EQ(sw, TSwitchMode::tsOff);

  TTextEingabe one;
  one.prepare(DefaultPos, QStringLiteral("t"), QStringLiteral("Name:"), QString(), QString(),
              QStringLiteral("x"), QString(), TSwitchMode::tsNotVis);
  // The dialog is never shown, so isVisible() would be false for any widget; isVisibleTo() tells
  // whether this one was hidden itself.
  EXPECT_FALSE(one.findChild<QLineEdit*>(QStringLiteral("Textfeld2"))->isVisibleTo(&one));
  EXPECT_FALSE(one.findChild<QCheckBox*>(QStringLiteral("Switch"))->isVisibleTo(&one));
  EXPECT_GE(one.findChild<QLineEdit*>(QStringLiteral("TextFeld1"))->width(), 351);
}

}  // namespace
