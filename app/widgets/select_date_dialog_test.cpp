// The limit-date dialog worked by keyboard and mouse: the relative choice shows the date
// it gives, calendar months keep their day or take a shorter month's last one, and OK
// stores the page shown, the count field and the picker's day.
#include "app/widgets/select_date_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "foundation/date_format.h"
#include "platform/testing/qt_printers.h"
#include "task/date_texts.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/run_script.h"

namespace {

const TDateTime kNow = ToDateTime(QDate(2026, 3, 31), QTime(15, 30));

QString Limit(const QDate& date) { return "< " + DateToText(ToDateTime(date), QLocale()); }

class SelectDateDialog : public testing::Test {
 protected:
  // The dialog over sel; OK (or Cancel) pressed after act.
  bool Run(TDateSelection& sel, const std::function<void(TSelectDateDialog&)>& act,
           const QString& button = QStringLiteral("OK")) {
    TSelectDateDialog dialog(QStringLiteral("Delete Log files older than"), nullptr,
                             [] { return kNow; });
    dialog.SetSelection(sel);
    const bool ok = Drive(
        dialog, [&] { return dialog.exec() == QDialog::Accepted; },
        [&](TSelectDateDialog& d) {
          act(d);
          Press(d, button);
        });
    if (ok) sel = dialog.Selection();
    return ok;
  }
};

TEST_F(SelectDateDialog, TheRelativeChoiceShowsTheLimitItGives) {
  TDateSelection sel{3, 2, 1, ToDateTime(QDate(2025, 1, 1))};
  Run(sel, [](TSelectDateDialog& d) {
    EXPECT_TRUE(Child<QRadioButton>(d, "rbRelative")->isChecked());
    EXPECT_EQ(Child<QStackedWidget>(d, "pcPages")->currentIndex(), 1);
    auto* unit = Child<QComboBox>(d, "cbUnit");
    auto* count = Child<QSpinBox>(d, "edCount");
    auto* limit = Child<QLabel>(d, "lbLimit");
    EXPECT_EQ(unit->currentText(), "month(s)");
    EXPECT_EQ(count->toolTip(), "Number of month(s)");
    EXPECT_EQ(limit->text(), Limit(QDate(2026, 1, 31)));
    struct Case {
      int unit, count;
      QDate limit;
    };
    // A month back from the 31st of March is the last day of February.
    for (const Case& c : {Case{2, 1, QDate(2026, 2, 28)}, Case{0, 31, QDate(2026, 2, 28)},
                          Case{1, 2, QDate(2026, 3, 17)}, Case{3, 2, QDate(2024, 3, 31)}}) {
      unit->setCurrentIndex(c.unit);
      count->selectAll();
      QTest::keyClicks(count, QString::number(c.count));
      EXPECT_EQ(limit->text(), Limit(c.limit)) << c.unit << " " << c.count;
    }
    EXPECT_EQ(count->toolTip(), "Number of year(s)");
  });
  EXPECT_EQ(sel.Mode, 4);
  EXPECT_EQ(sel.Count, 2);
  EXPECT_EQ(sel.Auto, 1);
}

// The limit is written as the program's language writes dates (the locale a start
// chooses for it), not in the system's English beside a German date picker.
TEST_F(SelectDateDialog, TheLimitIsWrittenInTheLanguagesLocale) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TDateSelection sel{1, 3, 1, 0};
  Run(sel,
      [](TSelectDateDialog& d) { EXPECT_EQ(Child<QLabel>(d, "lbLimit")->text(), "< 28.03.2026"); });
  QLocale::setDefault(before);
}

TEST_F(SelectDateDialog, TheFixedPageStoresTheDayAndKeepsTheCount) {
  TDateSelection sel{2, 5, 2, 0};
  Run(sel, [](TSelectDateDialog& d) {
    auto* fixed = Child<QRadioButton>(d, "rbFixed");
    QTest::mouseClick(fixed, Qt::LeftButton);
    EXPECT_TRUE(fixed->isChecked());
    auto* date = Child<QDateEdit>(d, "dtpDate");
    EXPECT_TRUE(date->isVisible());
    EXPECT_FALSE(Child<QSpinBox>(d, "edCount")->isVisible());
    date->setDate(QDate(2025, 11, 3));
  });
  EXPECT_EQ(sel.Mode, 0);
  EXPECT_EQ(sel.Count, 5);
  EXPECT_EQ(sel.Date, ToDateTime(QDate(2025, 11, 3)));

  // A stored date with a time of day comes back as the day alone; Cancel keeps all.
  TDateSelection timed{0, 7, 1, ToDateTime(QDate(2024, 2, 29), QTime(18, 0))};
  Run(timed,
      [](TSelectDateDialog& d) { EXPECT_TRUE(Child<QRadioButton>(d, "rbFixed")->isChecked()); });
  EXPECT_EQ(timed.Date, ToDateTime(QDate(2024, 2, 29)));
  const TDateSelection before = timed;
  EXPECT_FALSE(Run(
      timed, [](TSelectDateDialog& d) { Child<QRadioButton>(d, "rbRelative")->click(); },
      QStringLiteral("Cancel")));
  EXPECT_EQ(timed, before);
}

}  // namespace
