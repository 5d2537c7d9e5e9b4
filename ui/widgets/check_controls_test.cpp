/*
 * Checks the two check controls through their public methods and, where behaviour depends on the
 * window system, through real mouse and key events on a shown window. The first combo box tests
 * cover the texts, bit sets and default item without showing anything. The later ones open the
 * list, or measure the closed field in a layout and on its own. The last test separates a change
 * made by code from a click on the group box.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QVBoxLayout>

#include "platform/testing/qt_printers.h"
#include "ui/widgets/check_combo_box.h"
#include "ui/widgets/check_group_box.h"

namespace {

// Uses fixed English names instead of the combo box's own AddWeekDays, so that the expected
// strings do not depend on locale data.
void AddWeekDays(TCheckComboBox& combo) {
  for (const char* day : {"Monday|Mo", "Tuesday|Tu", "Wednesday|We", "Thursday|Th", "Friday|Fr",
                          "Saturday|Sa", "Sunday|Su"})
    combo.AddChecked(QString::fromLatin1(day), false);
}

}  // namespace

TEST(CheckComboBoxTest, ClosedFieldShowsShortNamesAndTheHintLongOnes) {
  TCheckComboBox combo;
  AddWeekDays(combo);
  combo.SetHintPrefix(QStringLiteral("Selected days: "));
  QSignalSpy clicks(&combo, &TCheckComboBox::CheckClick);
  combo.SetChecked(0, true);
  combo.SetChecked(2, true);
  combo.SetChecked(9, true);  // outside the list: ignored
  // Three calls but two signals: position 9 is past the last item, 6, and returns before the
  // signal.
  EXPECT_EQ(clicks.size(), 2);
  EXPECT_EQ(combo.ShownText(), QStringLiteral("Mo,We"));
  EXPECT_EQ(combo.toolTip(), QStringLiteral("Selected days: Monday,Wednesday"));
  // Items 0 and 2 are bits 1 and 4, together 5.
  EXPECT_EQ(combo.Selected(), 5u);
  EXPECT_EQ(combo.SelectedIndexes(), (std::set<int>{0, 2}));
  EXPECT_EQ(combo.GetLongString(3), QStringLiteral("Thursday"));
  combo.SetCaption(QStringLiteral("Days"));
  EXPECT_EQ(combo.ShownText(), QStringLiteral("Days"));

  // 127 is 1 + 2 + 4 + 8 + 16 + 32 + 64, one bit for each of the seven days.
  combo.SetSelected(127);
  EXPECT_EQ(combo.CheckedCount(), 7);
  combo.CheckAll(false);
  EXPECT_EQ(clicks.size(), 2);  // no event for all at once
  combo.SetSelectedIndexes({1, 6});
  // Item 0 was unticked by CheckAll and is not in the new set; position 7 is just past the end and
  // reads as unticked.
  EXPECT_FALSE(combo.IsChecked(0));
  EXPECT_TRUE(combo.IsChecked(6));
  EXPECT_FALSE(combo.IsChecked(7));
}

TEST(CheckComboBoxTest, DefaultItemComesBackWhenNothingIsChecked) {
  TCheckComboBox combo;
  AddWeekDays(combo);
  combo.SetDefaultIndex(0);
  combo.SetSelected(0);
  // This call has to come before IsChecked: it runs the recomputation that ticks the default item,
  // while IsChecked only reads the state.
  EXPECT_EQ(combo.CheckedCount(), 1);
  EXPECT_TRUE(combo.IsChecked(0));
  EXPECT_EQ(combo.ShownText(), QStringLiteral("Mo"));
  combo.SetDefaultIndex(3);  // the old default is unchecked
  EXPECT_FALSE(combo.IsChecked(0));
  EXPECT_EQ(combo.ShownText(), QStringLiteral("Th"));
}

TEST(CheckComboBoxTest, OpenListTogglesByClickAndSpaceAndStaysOpen) {
  QWidget window;
  auto* combo = new TCheckComboBox(&window);
  AddWeekDays(*combo);
  combo->SetDefaultIndex(0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(combo->ShownText(), QStringLiteral("Mo"));
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  // The open list is a window of its own and has to be on screen before its rows have usable
  // positions.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
  // visualRect gives viewport coordinates, which is why the clicks below go to the viewport and
  // not to the list itself.
  const QRect monday = list->visualRect(list->model()->index(0, 0));
  const QRect friday = list->visualRect(list->model()->index(4, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, friday.center());
  EXPECT_TRUE(combo->IsChecked(4));
  EXPECT_TRUE(list->isVisible());
  // Space toggles the current row, so Saturday is made current first; the key goes to the list,
  // where the combo box filters key presses.
  list->setCurrentIndex(list->model()->index(5, 0));
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_TRUE(combo->IsChecked(5));
  // Monday was ticked as the default item, Friday by the click and Saturday by Space; the join
  // follows the list's order, not the order of ticking.
  EXPECT_EQ(combo->ShownText(), QStringLiteral("Mo,Fr,Sa"));
  // Unticking every day and closing the list ticks the default day again.
  for (const QRect& r : {monday, friday})
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  combo->SetChecked(5, false);
  // The previous count was above zero, so this recomputation leaves the field empty. Closing the
  // list resets the count, and the next one ticks Monday.
  EXPECT_EQ(combo->ShownText(), QString());
  combo->hidePopup();
  EXPECT_EQ(combo->ShownText(), QStringLiteral("Mo"));
}

// The closed field joins the checked names; however many are ticked, the layout gives
// it room for the whole text, and the week's days are joined by their short names.
TEST(CheckComboBoxTest, ClosedFieldIsWideEnoughForTheJoinedNames) {
  QWidget window;
  auto* row = new QHBoxLayout(&window);
  auto* weeks = new TCheckComboBox(&window);
  for (const char* week : {"Erste", "Zweite", "Dritte", "Vierte", "Letzte"})
    weeks->AddChecked(QString::fromLatin1(week), false);
  auto* days = new TCheckComboBox(&window);
  days->AddWeekDays(QLocale(QLocale::German));
  row->addWidget(weeks);
  row->addWidget(days);
  // The stretch takes the spare width, so the two fields get what they ask for and the comparison
  // below tests their size hints.
  row->addStretch(1);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Asks the style for the same edit field rectangle that paintEvent uses, so frame and arrow are
  // not counted as room for text.
  const auto textRoom = [](TCheckComboBox& combo) {
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    return combo.style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
        .width();
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    weeks->SetChecked(i, true);
    days->SetChecked(i, true);
    // updateGeometry only posts a layout request; the events must run before the new widths can be
    // measured.
    QApplication::processEvents();
    for (TCheckComboBox* combo : {weeks, days}) {
      // paintEvent puts a blank before the text, so the room must hold that as well.
      const QString shown = QLatin1Char(' ') + combo->ShownText();
      EXPECT_GE(textRoom(*combo), combo->fontMetrics().horizontalAdvance(shown))
          << shown.toStdString();
    }
  }
  const QLocale german(QLocale::German);
  QStringList shortDays;
  // The expected short names come from QLocale, so the test does not fix their spelling.
  for (int d = 1; d <= 5; ++d) shortDays << german.dayName(d, QLocale::ShortFormat);
  EXPECT_EQ(days->ShownText(), shortDays.join(QLatin1Char(',')));
  EXPECT_EQ(days->GetLongString(0), QStringLiteral("Montag"));
}

// A month's 31 ticked days would make the field, and the window with it, wider than a
// screen: the field asks for no more than forty average characters and keeps the
// whole join as its text.
TEST(CheckComboBoxTest, AVeryLongJoinDoesNotWidenTheField) {
  TCheckComboBox days;
  QStringList all;
  for (int d = 1; d <= 31; ++d) {
    days.AddChecked(QString::number(d), true);
    all << QString::number(d);
  }
  ASSERT_EQ(days.CheckedCount(), 31);
  EXPECT_EQ(days.ShownText(), all.join(QLatin1Char(',')));
  const QFontMetrics metrics = days.fontMetrics();
  // The join has 53 digits and 30 commas, 83 characters. This makes sure it is really wider than
  // the bound below, which would otherwise prove nothing.
  ASSERT_GT(metrics.horizontalAdvance(days.ShownText()), 50 * metrics.averageCharWidth());
  // Forty average characters are for the text; the other ten leave room for the frame and the
  // arrow.
  EXPECT_LE(days.sizeHint().width(), 50 * metrics.averageCharWidth());
  EXPECT_GE(days.sizeHint().width(), 40 * metrics.averageCharWidth());
}

TEST(CheckGroupBoxTest, CheckBoxEnablesTheGroupAndOnlyAClickSignals) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* group = new TCheckGroupBox(QStringLiteral("Run a program before the backup"));
  auto* inner = new QVBoxLayout(group);
  auto* command = new QLineEdit;
  // Adding the field to the group's layout makes it a child of the group, and an unchecked group
  // box disables its children.
  inner->addWidget(command);
  layout->addWidget(group);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(command->isEnabled());
  QSignalSpy clicks(group, &TCheckGroupBox::CheckClick);
  group->setChecked(true);
  EXPECT_TRUE(command->isEnabled());
  // setChecked does not emit clicked, the signal that CheckClick is connected to.
  EXPECT_EQ(clicks.size(), 0);
  // The style needs the title and the parts in use to place the check box; initFrom fills only the
  // general fields, so these are set by hand.
  QStyleOptionGroupBox option;
  option.initFrom(group);
  option.subControls = QStyle::SC_GroupBoxCheckBox;
  option.text = group->title();
  option.features = QStyleOptionFrame::None;
  const QRect box = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                   QStyle::SC_GroupBoxCheckBox, group);
  QTest::mouseClick(group, Qt::LeftButton, {}, box.center());
  EXPECT_FALSE(command->isEnabled());
  EXPECT_EQ(clicks.size(), 1);
}
