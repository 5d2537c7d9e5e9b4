/*
 * Drives the text input, character table and list editing dialogs as a user would, finding their
 * widgets by object name. Since the Show functions return when their dialog has closed, each test
 * creates a TModalAnswer first, whose callback gets the open dialog, presses keys or buttons in it
 * and ends it. Once the call returns, the test compares the result and the caller's variables with
 * what was entered. Where one dialog opens another, the answer for the inner one is created from
 * within the callback of the outer one, just before the click that opens it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <optional>

#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/char_table_dialog.h"
#include "ui/widgets/edit_hist_list_dialog.h"
#include "ui/widgets/input_text_dialog.h"

namespace {

QPushButton* Button(QWidget& d, const char* name) {
  return d.findChild<QPushButton*>(QString::fromLatin1(name));
}
QComboBox* Combo(QWidget& d) { return d.findChild<QComboBox*>(QStringLiteral("TextFeld")); }
QListWidget* List(QWidget& d) { return d.findChild<QListWidget*>(QStringLiteral("lbxStringList")); }

// The same dialog object is prepared twice, so the second half also shows that width, title and
// button follow the latest prepare rather than keep the first one's state.
TEST(InputTextDialogTest, CaptionWidthAndTheListBack) {
  TInputTextDialog d;
  d.prepare(DefaultPos, QString(), QStringLiteral("Comment:"), false, QString(),
            QStringLiteral("short"));
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit text"));  // an empty title keeps it
  EXPECT_FALSE(Button(d, "CharTabBtn")->isVisibleTo(&d));
  const int designed = d.width();
  EXPECT_LT(designed, 400);  // a short text keeps about the designed width
  const QString long_text(60, u'w');
  d.prepare(DefaultPos, QStringLiteral("Comment"), QStringLiteral("Comment:"), true, QString(),
            long_text);
  // Sixty wide letters need more room than the designed width gives, so the dialog has to grow
  // until the combo box shows them whole, with 20 pixels to spare.
  EXPECT_GT(d.width(), designed);
  EXPECT_GE(d.width(), Combo(d)->fontMetrics().horizontalAdvance(long_text) + 20);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Comment"));

  // The accepted text is the second entry here, which shows that it moves to the front instead of
  // being added again: anna, ben becomes ben, anna, still two entries.
  QStringList list{QStringLiteral("anna@example.org"), QStringLiteral("ben@example.org")};
  QString text = QStringLiteral("ben@example.org");
  const TModalAnswer enter([](QWidget& dialog) {
    EXPECT_EQ(Combo(dialog)->count(), 2);
    QTest::keyClick(Combo(dialog), Qt::Key_Return);  // Enter closes with OK
  });
  EXPECT_TRUE(ShowInputTextDialogEx(DefaultPos, QString(), QStringLiteral("To:"), false, QString(),
                                    &list, true, text));
  EXPECT_EQ(list,
            QStringList({QStringLiteral("ben@example.org"), QStringLiteral("anna@example.org")}));

  // The text is changed before Escape, so a dialog that wrote its field back on closing would be
  // caught: carl must reach neither the text nor the list.
  const TModalAnswer escape([](QWidget& dialog) {
    Combo(dialog)->setEditText(QStringLiteral("carl@example.org"));
    QTest::keyClick(Combo(dialog), Qt::Key_Escape);
  });
  EXPECT_FALSE(ShowInputTextDialogEx(DefaultPos, QString(), QStringLiteral("To:"), false, QString(),
                                     &list, true, text));
  EXPECT_EQ(text, QStringLiteral("ben@example.org"));
  EXPECT_EQ(list.size(), 2);
}

TEST(InputTextDialogTest, TheCharacterTableAppendsItsChoice) {
  for (const bool choose : {true, false}) {
    // Declared outside the callback because the table's answer must still exist while the table is
    // open, and created inside it because the input dialog has to be answered first.
    std::optional<TModalAnswer> table;
    const TModalAnswer answer([&](QWidget& d) {
      table.emplace([choose](QWidget& t) {
        // Hexadecimal 41 is 65, the letter A. Chosen with OK it is appended, so x becomes xA;
        // cancelling the table leaves x, although the input dialog itself is accepted in both
        // passes.
        QTest::keyClicks(t.findChild<QLineEdit*>(QStringLiteral("leValue")), QStringLiteral("41"));
        Button(t, choose ? "OKBtn" : "CancelBtn")->click();
      });
      Button(d, "CharTabBtn")->click();
      // After the table closes, by either button, typing must go on in the text field, not on the
      // button that opened the table.
      EXPECT_EQ(d.focusWidget(), Combo(d));
      Button(d, "OKBtn")->click();
    });
    QString text = QStringLiteral("x");
    EXPECT_TRUE(ShowInputTextDialog(DefaultPos, QString(), QStringLiteral("Name:"), true, text));
    EXPECT_EQ(text, choose ? QStringLiteral("xA") : QStringLiteral("x"));
  }
}

TEST(CharTableDialogTest, HexValueSelectsAndDoubleClickChooses) {
  TCharTableDialog d;
  d.prepare(DefaultPos, QString());
  auto* grid = d.findChild<QTableWidget*>(QStringLiteral("CharGrid"));
  auto* value = d.findChild<QLineEdit*>(QStringLiteral("leValue"));
  // The grid has sixteen characters to a row, so the first hexadecimal digit is the row and the
  // second the column: 1A is row 1, column 10, counted from 0.
  QTest::keyClicks(value, QStringLiteral("1A"));
  EXPECT_EQ(grid->currentRow(), 1);              // the second row
  EXPECT_EQ(grid->currentColumn(), 10);          // the eleventh column
  QTest::keyClicks(value, QStringLiteral("Z"));  // no hexadecimal text: no change
  EXPECT_EQ(grid->currentRow(), 1);
  // Row 4, column 1 is 4 * 16 + 1 = 65, the letter A; row 14, column 9 is 233, or 0xE9, which
  // checks the upper half of the table.
  EXPECT_EQ(grid->item(4, 1)->text(), QStringLiteral("A"));
  EXPECT_EQ(grid->item(14, 9)->text(), QString(QChar(0xE9)));

  const TModalAnswer dbl([](QWidget& t) {
    auto* g = t.findChild<QTableWidget*>(QStringLiteral("CharGrid"));
    // The signal is emitted directly, which spares working out mouse positions. The current cell
    // is set first so that it agrees with the signal's arguments; 15 * 16 + 12 = 252 is the 0xFC
    // expected below.
    g->setCurrentCell(15, 12);
    Q_EMIT g->cellDoubleClicked(15, 12);
  });
  EXPECT_EQ(ShowCharTable(DefaultPos, QString()), 0xFC);
  // A cancelled table answers 0, which callers can tell from a chosen character such as 0xFC.
  const TModalAnswer cancel([](QWidget& t) { QTest::keyClick(&t, Qt::Key_Escape); });
  EXPECT_EQ(ShowCharTable(DefaultPos, QString()), 0);
}

// Gives entry i the object i * 10, so a test can tell from the number whether an object travelled
// with its text.
THistEntries Five() {
  THistEntries list;
  for (int i = 0; i < 5; ++i) list.append({QStringLiteral("entry %1").arg(i), i * 10});
  return list;
}

QStringList TextsOf(const THistEntries& list) {
  QStringList texts;
  for (const THistEntry& e : list) texts << e.text;
  return texts;
}

// Deleting rows 3 and 4 leaves entries 0, 1 and 2. Moving rows 0 and 2 up then gives 0, 2, 1, as
// row 0 has nowhere to go. Index 1 named entry 1 at the start, so it must come back as 2.
TEST(EditHistListDialogTest, RemoveAndMoveKeepTheObjects) {
  THistEntries list = Five();
  int index = 1;
  const TModalAnswer answer([](QWidget& d) {
    QListWidget* l = List(d);
    l->clearSelection();
    l->item(3)->setSelected(true);
    // Select adds row 4 to the selection; the plain setCurrentRow would drop row 3 from it.
    l->setCurrentRow(4, QItemSelectionModel::Select);
    Button(d, "btnDelete")->click();
    EXPECT_EQ(l->currentRow(), 2);  // the third entry
    l->clearSelection();
    l->item(0)->setSelected(true);
    l->item(2)->setSelected(true);
    Button(d, "UpBtn")->click();  // 0 stays, 2 moves to 1
    EXPECT_EQ(l->currentRow(), 1);
    Button(d, "OKBtn")->click();
  });
  ASSERT_TRUE(ShowEditHistListDialog(DefaultPos, QString(), QStringLiteral("Entries:"), list, true,
                                     false, index));
  EXPECT_EQ(TextsOf(list), QStringList({QStringLiteral("entry 0"), QStringLiteral("entry 2"),
                                        QStringLiteral("entry 1")}));
  // Entry 2 brought its own object 20 along; 10 here would mean that the texts moved and the
  // objects stayed.
  EXPECT_EQ(list[1].object.toInt(), 20);
  EXPECT_EQ(index, 2);  // the entry it named, at its new place

  THistEntries unchanged = Five();
  // Everything is deleted in the dialog before Escape, so this fails if the dialog works on the
  // caller's list directly instead of handing its changes over on OK.
  const TModalAnswer cancel([](QWidget& d) {
    List(d)->selectAll();
    Button(d, "btnDelete")->click();
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  EXPECT_FALSE(
      ShowEditHistListDialog(DefaultPos, QString(), QString(), unchanged, true, false, index));
  EXPECT_EQ(unchanged, Five());
}

// Three dialogs are nested here: the list, the input opened by its edit button, and the message
// that refuses a duplicate. ENTRY 3 differs from entry 3 in case alone and is still refused, so
// the comparison ignores case.
TEST(EditHistListDialogTest, EditingToAnExistingTextIsRefused) {
  THistEntries list = Five();
  int index = 0;
  QString error;
  std::optional<TModalAnswer> box;
  const TModalAnswer answer([&](QWidget& d) {
    for (const char* typed : {"ENTRY 3", "renamed"}) {
      const TModalAnswer input([&, typed](QWidget& in) {
        Combo(in)->setEditText(QString::fromLatin1(typed));
        // Has to be in place before the OK click below, since the message opens during that click
        // and would wait for an answer. Its text is stored before it is closed.
        box.emplace([&](QWidget& b) {
          error = b.findChild<QLabel*>(QStringLiteral("stInfo"))->text();
          b.close();
        });
        Button(in, "OKBtn")->click();
      });
      Button(d, "btnEdit")->click();
      box.reset();  // no error for a new text: nothing left to answer
    }
    Button(d, "OKBtn")->click();
  });
  ASSERT_TRUE(ShowEditHistListDialog(DefaultPos, QString(), QStringLiteral("Entries:"), list, false,
                                     true, index));
  // The text dates from the first pass; the second one opens no message that could replace it.
  EXPECT_EQ(error, QStringLiteral("Item \"ENTRY 3\" already exists!"));
  EXPECT_EQ(list[0].text, QStringLiteral("renamed"));
  EXPECT_EQ(list[0].object.toInt(), 0);
  EXPECT_EQ(index, 0);

  // A plain string list goes through the same dialog without objects. Editing is not offered
  // there, but moving works: x moved down from row 0 gives y, x.
  QStringList plain{QStringLiteral("x"), QStringLiteral("y")};
  const TModalAnswer down([](QWidget& d) {
    List(d)->setCurrentRow(0);
    Button(d, "DownBtn")->click();
    EXPECT_FALSE(Button(d, "btnEdit")->isVisible());
    Button(d, "OKBtn")->click();
  });
  EXPECT_TRUE(EditHistoryList(DefaultPos, QString(), QString(), plain));
  EXPECT_EQ(plain, QStringList({QStringLiteral("y"), QStringLiteral("x")}));
}

}  // namespace
