#include "task/shown_date_text.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "task/date_texts.h"

namespace {

// The last run of a task, as a file written on an English and on a German system holds
// it, shows in the language of the window.
TEST(ShownDateTimeText, FollowsTheLanguageOfTheWindow) {
  const QLocale english("en_US"), german("de_DE");
  const TDateTime run = QtToDateTime(QDateTime(QDate(2026, 12, 14), QTime(18, 2), Qt::UTC));
  const QString fromEnglish = DateTimeToText(run, english);
  const struct {
    QString stored;
    QLocale written, shown;
    QString expected;  // the text shown; English ones end with the hour's half, not checked
  } cases[] = {
      {fromEnglish, english, german, "14.12.2026 18:02:00"},
      {fromEnglish, english, english, "12/14/2026 6:02:00"},
      {"14.12.2026 18:02:00", german, english, "12/14/2026 6:02:00"},
      {"14.12.2026 18:02:00", german, german, "14.12.2026 18:02:00"},
      {"2026-12-14T18:02:00", english, german, "14.12.2026 18:02:00"},
      // What is no date is shown as the file holds it.
      {"", english, german, ""},
      {"last week", english, german, "last week"},
  };
  for (const auto& c : cases) {
    const QString shown = ShownDateTimeText(c.stored, c.shown, c.written);
    const QString compared = c.shown == english ? shown.left(c.expected.size()) : shown;
    EXPECT_EQ(compared, c.expected)
        << c.stored.toStdString() << " in " << c.shown.name().toStdString();
  }
}

}  // namespace
