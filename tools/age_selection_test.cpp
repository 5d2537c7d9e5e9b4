#include "tools/age_selection.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_zone.h"

namespace {

// A zone whose clocks went forward on 2024-03-31 and back on 2024-10-27.
class AgeSelection : public testing::Test {
 protected:
  static qint64 Utc(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
  }
  TScopedZone m_zone{"Europe/Berlin"};
};

TEST_F(AgeSelection, LimitsAreLocalMidnightsAsTrueInstants) {
  const QDateTime now(QDate(2024, 4, 1), QTime(12, 0), Qt::LocalTime);
  struct TCase {
    int mode, count;
    QDate date;
    qint64 t;
    bool passes;
  } cases[] = {
      // One day older: the limit is 2024-03-31 00:00 in winter time (23:00 UTC before).
      {3, 1, {}, Utc(2024, 3, 30, 22, 59, 59), true},
      {3, 1, {}, Utc(2024, 3, 30, 23, 0, 0), false},
      {4, 1, {}, Utc(2024, 3, 30, 23, 0, 0), true},
      {4, 1, {}, Utc(2024, 3, 30, 22, 59, 59), false},
      // A week back is 2024-03-25, still winter time.
      {6, 1, {}, Utc(2024, 3, 24, 23, 0, 0), true},
      {6, 1, {}, Utc(2024, 3, 24, 22, 59, 59), false},
      // A month back is 2024-03-01; a year back 2023-04-01 (summer time).
      {8, 1, {}, Utc(2024, 2, 29, 23, 0, 0), true},
      {9, 1, {}, Utc(2023, 3, 31, 21, 59, 59), true},
      {9, 1, {}, Utc(2023, 3, 31, 22, 0, 0), false},
      // Dates: before and since the 1st of April (summer time, 22:00 UTC before).
      {1, 0, QDate(2024, 4, 1), Utc(2024, 3, 31, 21, 59, 59), true},
      {1, 0, QDate(2024, 4, 1), Utc(2024, 3, 31, 22, 0, 0), false},
      {2, 0, QDate(2024, 4, 1), Utc(2024, 3, 31, 22, 0, 0), true},
      // The day the clocks go forward has 23 hours.
      {11, 0, QDate(2024, 3, 31), Utc(2024, 3, 30, 23, 0, 0), true},
      {11, 0, QDate(2024, 3, 31), Utc(2024, 3, 31, 21, 59, 59), true},
      {11, 0, QDate(2024, 3, 31), Utc(2024, 3, 31, 22, 0, 0), false},
      {11, 0, QDate(2024, 3, 31), Utc(2024, 3, 30, 22, 59, 59), false},
      // The day they go back has 25.
      {11, 0, QDate(2024, 10, 27), Utc(2024, 10, 27, 22, 59, 59), true},
      {11, 0, QDate(2024, 10, 27), Utc(2024, 10, 27, 23, 0, 0), false},
      {0, 0, {}, Utc(2100, 1, 1, 0, 0, 0), true},
      {12, 0, {}, Utc(2024, 1, 1, 0, 0, 0), false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(MatchesAgeFilter(GetAgeSelection(c.mode, c.count, c.date, now), c.t), c.passes)
        << "mode " << c.mode << " at " << c.t;
}

TEST_F(AgeSelection, TextsNameTheUnitAndCount) {
  const QDateTime now(QDate(2024, 4, 1), QTime(12, 0), Qt::LocalTime);
  EXPECT_EQ(GetAgeSelection(0, 0, {}, now).Text, "All files");
  EXPECT_EQ(GetAgeSelection(3, 1, {}, now).Text, "Only files older than 1 day");
  EXPECT_EQ(GetAgeSelection(6, 2, {}, now).Text, "Only files not older than 2 weeks");
  EXPECT_EQ(GetAgeSelection(10, 3, {}, now).Text, "Only files not older than 3 years");
}

}  // namespace
