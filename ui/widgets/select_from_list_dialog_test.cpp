/*
 * Drives the list dialog through its free functions, with callbacks that press its buttons while
 * it is open, and checks the list and text handed back. Controls are found by object name, so
 * renaming one in the dialog breaks these tests. Where an action opens a second box, a further
 * answer object is set up inside the first callback just before the click that opens it. One test
 * also uses a dialog that is prepared but never shown, to look at visibility and moves.
 */
#include "ui/widgets/select_from_list_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "tests/support/widgets/widget_checks.h"
#include "ui/msg_dialog_layout.h"

namespace {

const QStringList kFour{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                        QStringLiteral("d")};

// A missing list gives null, which the callers dereference without a check, so a changed object
// name shows up as a crash and not as a failed expectation.
QListWidget* List(QWidget& d) { return d.findChild<QListWidget*>(QStringLiteral("lbxStringList")); }
QPushButton* Button(QWidget& d, const char* name) {
  return d.findChild<QPushButton*>(QString::fromLatin1(name));
}
QStringList Texts(QWidget& d) {
  QStringList texts;
  for (int i = 0; i < List(d)->count(); ++i) texts << List(d)->item(i)->text();
  return texts;
}

// Runs the dialog on list and text; action answers it.
bool RunSelect(TSelectOptions options, QStringList& list, QString& text,
               const std::function<void(QWidget&)>& action, const QString& defaultText = QString(),
               TCheckEntry check = TCheckEntry()) {
  // Has to stand before Select(), which blocks until the dialog is closed.
  const TModalAnswer answer(action);
  const bool ok =
      Select(DefaultPos, QStringLiteral("Masks"), QStringLiteral("&Masks:"), QString(), options, 0,
             TTextChange::tcNone, defaultText, list, text, std::move(check));
  EXPECT_TRUE(answer.answered());
  return ok;
}

TEST(SelectFromListTest, CancelChangesNothingAndOkTakesTheCurrentEntry) {
  QStringList list = kFour;
  QString text = QStringLiteral("C");  // found ignoring case
  EXPECT_FALSE(RunSelect(soEdit | soNoConfirm, list, text, [](QWidget& d) {
    EXPECT_EQ(List(d)->currentRow(), 2);
    // soDelAll is not among the options, so the button starts hidden; it is shown first and then
    // clicked. The list in the dialog is emptied, and the checks below prove that Escape keeps
    // this from the caller.
    Button(d, "btnDelAll")->setVisible(true);
    Button(d, "btnDelAll")->click();
    QTest::keyClick(&d, Qt::Key_Escape);
  }));
  EXPECT_EQ(list, kFour);
  EXPECT_EQ(text, QStringLiteral("C"));

  EXPECT_TRUE(RunSelect(0, list, text, [](QWidget& d) {
    List(d)->setCurrentRow(1);
    // Return is sent to the list and not to a button, so this also covers that the key gets from
    // the list to the default button OK.
    QTest::keyClick(List(d), Qt::Key_Return);
  }));
  EXPECT_EQ(text, QStringLiteral("b"));
  // Without a current entry the text comes back empty.
  text = QStringLiteral("none of them");
  EXPECT_TRUE(RunSelect(0, list, text, [](QWidget& d) { Button(d, "OKBtn")->click(); }));
  EXPECT_EQ(text, QString());
}

TEST(SelectFromListTest, SeveralSelectedJoinedInListOrder) {
  QStringList list = kFour;
  QString text;
  EXPECT_TRUE(RunSelect(soMulti, list, text, [](QWidget& d) {
    // The Select flag adds a row to the selection instead of replacing it. Row 3 is picked before
    // row 1 so that a result in clicking order, d|b, would fail.
    List(d)->setCurrentRow(3, QItemSelectionModel::Select);
    List(d)->setCurrentRow(1, QItemSelectionModel::Select);
    Button(d, "OKBtn")->click();
  }));
  EXPECT_EQ(text, QStringLiteral("b|d"));
}

TEST(SelectFromListTest, AddChecksTheEntry) {
  QStringList list = kFour;
  QString text;
  const TCheckEntry noBlanks = [](const QString& s) { return !s.contains(u' '); };
  // The error box opens after the input box's callback has clicked OK, so its answer object is
  // made in that callback but held out here, where it outlives it. It is cleared after every
  // round, and in the round with \"e\" no box appears for it.
  std::optional<TModalAnswer> error;
  QString errorText;
  // "x y" is rejected with its message, then "e" is added and becomes current.
  EXPECT_TRUE(RunSelect(
      soEdit, list, text,
      [&](QWidget& d) {
        for (const char* typed : {"x y", "e"}) {
          const TModalAnswer input([&, typed](QWidget& in) {
            in.findChild<QLineEdit*>(QStringLiteral("TextFeld"))
                ->setText(QString::fromLatin1(typed));
            error.emplace([&](QWidget& box) {
              errorText = box.findChild<QLabel*>(QStringLiteral("stInfo"))->text();
              box.close();
            });
            Button(in, "OKBtn")->click();
          });
          Button(d, "btnInsert")->click();
          error.reset();
          // The second character tells the rounds apart: in \"x y\" it is the blank and the count
          // stays 4; in \"e\" it is the terminating zero and the count is 5.
          EXPECT_EQ(Texts(d).size(), typed[1] == ' ' ? 4 : 5);
        }
        Button(d, "OKBtn")->click();
      },
      QString(), noBlanks));
  EXPECT_EQ(errorText, QStringLiteral("Invalid entry: \"x y\""));
  EXPECT_EQ(list, kFour + QStringList{QStringLiteral("e")});
  EXPECT_EQ(text, QStringLiteral("e"));
}

TEST(SelectFromListTest, RemoveAskAndRemoveAllAndDefault) {
  QStringList list = kFour;
  QString text = QStringLiteral("d");
  QString question;
  EXPECT_TRUE(RunSelect(
      soEdit | soDelAll, list, text,
      [&](QWidget& d) {
        {
          // Each question gets its own block, so that one answer object is gone before the next is
          // created.
          const TModalAnswer no([&](QWidget& box) {
            question = box.findChild<QLabel*>(QStringLiteral("stInfo"))->text();
            QTest::keyClick(&box, Qt::Key_Escape);
          });
          Button(d, "btnDelete")->click();
        }
        EXPECT_EQ(Texts(d), kFour);  // declined
        {
          // Return alone confirms, which shows that Yes is the question box's default button.
          const TModalAnswer yes([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });
          Button(d, "btnDelete")->click();
        }
        EXPECT_EQ(List(d)->currentItem()->text(),
                  QStringLiteral("c"));  // the last went: the one before
        {
          const TModalAnswer yes([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Return); });
          Button(d, "btnDefault")->click();
        }
        // In the default text both the blank and the comma separate entries, while the quotes hold
        // \"my file\" together: three entries from one string.
        EXPECT_EQ(Texts(d), QStringList({QStringLiteral("*.gz"), QStringLiteral("my file"),
                                         QStringLiteral("*.zip")}));
        Button(d, "OKBtn")->click();
      },
      QStringLiteral("*.gz \"my file\",*.zip")));
  EXPECT_EQ(question, QStringLiteral("Remove item: \"d\"?"));
  // Three entries are left because the defaults replaced the list; had they been appended to a, b
  // and c, there would be six.
  EXPECT_EQ(list.size(), 3);

  // Without questions "Remove all" empties the list at once.
  EXPECT_TRUE(RunSelect(soEdit | soDelAll | soNoConfirm, list, text, [](QWidget& d) {
    Button(d, "btnDelAll")->click();
    EXPECT_EQ(List(d)->count(), 0);
    Button(d, "OKBtn")->click();
  }));
  EXPECT_TRUE(list.isEmpty());
}

TEST(SelectFromListTest, MovesPromptAndButtonsShownByOptions) {
  QStringList list = kFour;
  QString text = QStringLiteral("b");
  TSelectFromListDialog d;
  d.prepare(DefaultPos, QStringLiteral("t"), QStringLiteral("d"), QString(),
            soEdit | soDelAll | soOrder, 0, QString(), list, text, true, TCheckEntry());
  // isVisibleTo(&d) asks whether the button would show if d were shown. Plain isVisible() would be
  // false for every control, as this dialog is never opened.
  EXPECT_FALSE(Button(d, "btnDefault")->isVisibleTo(&d));  // no default list
  EXPECT_FALSE(Button(d, "btnPrompt")->isVisibleTo(&d));
  // One column: the entries stand one below the other.
  EXPECT_GT(List(d)->visualItemRect(List(d)->item(1)).top(),
            List(d)->visualItemRect(List(d)->item(0)).top());
  // b starts in row 1: the first click takes it to row 0, and the second would need row -1 and is
  // refused.
  Button(d, "UpBtn")->click();
  Button(d, "UpBtn")->click();  // already first: stays
  EXPECT_EQ(Texts(d), QStringList({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"),
                                   QStringLiteral("d")}));
  EXPECT_EQ(List(d)->currentRow(), 0);

  const TModalAnswer prompt([](QWidget& dialog) { Button(dialog, "btnPrompt")->click(); });
  // The bool in fifth place selects the overload that returns the modal result, so the comparison
  // is with mrYes and not with true.
  EXPECT_EQ(
      Select(DefaultPos, QStringLiteral("t"), QStringLiteral("d"), QString(), true, list, text),
      mrYes);
}

TEST(SelectFromListTest, DelimitedListComesBackSorted) {
  QString listText = QStringLiteral("c;b;\"a;x\"");
  const TModalAnswer ok([](QWidget& d) { Button(d, "OKBtn")->click(); });
  EXPECT_TRUE(Select(DefaultPos, QStringLiteral("t"), QStringLiteral("d"), QString(), 0,
                     TTextChange::tcNone, QString(), listText, u';', u'"'));
  // The entries are c, b and a;x. Sorting puts a;x first, and it alone gets its quotes back
  // because it contains the delimiter.
  EXPECT_EQ(listText, QStringLiteral("\"a;x\";b;c"));
}

}  // namespace
