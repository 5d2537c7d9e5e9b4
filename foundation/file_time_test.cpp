/*
 * Checks the conversions between file times, date-times, DOS date-times and Unix times against
 * values built with the calendar of Qt. Dt and Ft make the expected values without any time zone.
 * Tests of local time run in the fixture's fixed zone, and the last one also switches zones itself
 * to exercise the per-thread cache of offsets. Where a value passes through the DOS form and must
 * come back exact, its seconds are even.
 */
#include "foundation/file_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <QDateTime>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_zone.h"

namespace {

// The date-time of a calendar value.
TDateTime Dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  // Qt::UTC keeps the machine's own zone out of the value. The plain sum below holds from
  // 1899-12-30 on; earlier dates need the fraction counted forward, so the tests write those as
  // literals.
  const QDateTime v(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
  return kUnixEpochDateTime + v.toMSecsSinceEpoch() / 86400000.0;
}

// File time of a calendar value read as UTC.
TFileTime Ft(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  const QDateTime v(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
  // Before 1970 the milliseconds are negative and the cast wraps, but the unsigned sum wraps back
  // to the right value. For 1969-12-31 23:59:59.500 it takes 5000000 ticks off the epoch.
  return 116444736000000000ULL + static_cast<TFileTime>(v.toMSecsSinceEpoch()) * 10000;
}

// Runs the test body in a fixed time zone with summer time.
class LocalTimeTest : public ::testing::Test {
 protected:
  TScopedZone m_zone{"Europe/Berlin"};
};

}  // namespace

TEST(FileTime, ConversionsWithoutZone) {
  EXPECT_EQ(DateTimeToUnixTime(kUnixEpochDateTime + 0.6 / 86400), 1);
  EXPECT_EQ(DateTimeToUnixTime(kUnixEpochDateTime - 0.4 / 86400), 0);
  EXPECT_DOUBLE_EQ(UnixTimeToDateTime(86400), Dt(1970, 1, 2));
  EXPECT_EQ(UnixTimeToFileTime(0), 116444736000000000ULL);
  EXPECT_EQ(FileTimeToUnixTime(UnixTimeToFileTime(0xFFFFFFFFu)), 0xFFFFFFFFll);
  // Half a second before the epoch rounds down to -1; cutting toward zero would give 0.
  EXPECT_EQ(FileTimeToUnixTime(Ft(1969, 12, 31, 23, 59, 59, 500)), -1);

  // Milliseconds survive both ways, also on dates before 1899-12-30.
  for (TFileTime ft : {Ft(2024, 2, 29, 13, 45, 30, 123), Ft(1899, 12, 29, 6), Ft(1601, 1, 1)}) {
    TDateTime dt = 0;
    ASSERT_TRUE(TryFileTimeToDateTime(ft, dt));
    EXPECT_EQ(DateTimeToFileTime(dt), ft) << dt;
  }
  // 1899-12-29 is day -1 and six hours are 0.25 of a day, counted forward from it: -1.25, where
  // plain arithmetic would give -0.75.
  EXPECT_DOUBLE_EQ(FileTimeToDateTime(Ft(1899, 12, 29, 6)), -1.25);
  EXPECT_EQ(DateTimeToFileTime(-1.25), Ft(1899, 12, 29, 6));

  // DOS date-times: two-second steps, the years 1980..2107 only.
  const std::int32_t dos = FileTimeToDosTime(Ft(2020, 6, 15, 10, 20, 31));
  // The year is stored as 2020 - 1980 = 40 and the seconds as 31 / 2 = 15, so the way back gives
  // second 30.
  EXPECT_EQ(static_cast<std::uint32_t>(dos),
            (40u << 25 | 6u << 21 | 15u << 16 | 10u << 11 | 20u << 5 | 15u));
  EXPECT_DOUBLE_EQ(FileDateToDateTimeDef(dos), Dt(2020, 6, 15, 10, 20, 30));
  EXPECT_EQ(FileTimeToDosTime(Ft(1979, 12, 31)), 0);
  EXPECT_EQ(FileTimeToDosTime(Ft(2108, 1, 1)), 0);
  EXPECT_DOUBLE_EQ(FileDateToDateTimeDef(0), kDosEpochDateTime);                      // month 0
  // The high half 0x0021 is a valid date, year 0, month 1, day 1, so only the hour can make this
  // value fail.
  EXPECT_DOUBLE_EQ(FileDateToDateTimeDef(0x00210000 | 24 << 11), kDosEpochDateTime);  // hour 24
}

TEST(FileTime, DosDateTimesFollowTheCalendar) {
  // Leap days, the ends of centuries and of the DOS range, against the calendar of Qt.
  const QDateTime cases[] = {
      QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0), Qt::UTC),
      QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59), Qt::UTC),
      QDateTime(QDate(2024, 3, 1), QTime(0, 0, 1), Qt::UTC),
      QDateTime(QDate(2100, 2, 28), QTime(12, 30, 58), Qt::UTC),
      QDateTime(QDate(2100, 3, 1), QTime(1, 2, 3), Qt::UTC),
      QDateTime(QDate(2107, 12, 31), QTime(23, 59, 59), Qt::UTC),
  };
  for (const QDateTime& c : cases) {
    const TFileTime ft =
        116444736000000000ULL + static_cast<TFileTime>(c.toMSecsSinceEpoch()) * 10000;
    EXPECT_DOUBLE_EQ(FileDateToDateTimeDef(FileTimeToDosTime(ft)),
                     Dt(c.date().year(), c.date().month(), c.date().day(), c.time().hour(),
                        c.time().minute(), c.time().second() / 2 * 2))
        << c.toString(Qt::ISODate).toStdString();
  }
  EXPECT_EQ(FileTimeToDosTime(Ft(1979, 12, 31, 23, 59, 59)), 0);
}

TEST(FileTime, ValuesBeyondTheCalendarGiveTheDocumentedDefaults) {
  const TFileTime bad = 0xFFFFFFFFFFFFFFFFULL;
  TDateTime dt = 0;
  EXPECT_FALSE(TryFileTimeToDateTime(bad, dt));
  // The fallback reads the clock on its own, a moment before the expected value is read, so the
  // two can only be compared within a tolerance, here one hour.
  EXPECT_NEAR(dt, CurrentLocalDateTime(), 1.0 / 24);
  EXPECT_FALSE(TryFileTimeToLocalDateTime(bad, dt));
  EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(bad), kDosEpochDateTime);
  EXPECT_EQ(FileTimeToLocalDosTime(bad), -1);
  EXPECT_EQ(FileTimeToDosTime(bad), 0);
  EXPECT_EQ(FileTimeToStr(bad), "???");
  EXPECT_NEAR(FileTimeToUnixTime(bad), QDateTime::currentSecsSinceEpoch(), 3600);
}

TEST_F(LocalTimeTest, LocalConversionsUseTheOffsetOfTheInstant) {
  struct Case {
    TFileTime utc;
    TDateTime local;
  };
  const Case cases[] = {
      {Ft(2024, 1, 15, 12), Dt(2024, 1, 15, 13)},  // winter: +1
      {Ft(2024, 7, 15, 12), Dt(2024, 7, 15, 14)},  // summer: +2
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(c.utc), c.local);
    EXPECT_EQ(LocalDateTimeToFileTime(c.local), c.utc);
    const std::int32_t dos = FileTimeToLocalDosTime(c.utc);
    EXPECT_DOUBLE_EQ(FileDateToDateTimeDef(dos), c.local);
    EXPECT_EQ(DosTimeToUnixTime(dos), FileTimeToUnixTime(c.utc));
  }
  EXPECT_EQ(DosTimeToUnixTime(0), 0);

  TFileTimestamps ts;
  // The two arguments lie in different seasons, so each must be converted with its own offset:
  // 13:00 less one hour and 14:00 less two hours both give 12:00 UTC.
  ts.SetTimeStamps(Dt(2024, 1, 15, 13), Dt(2024, 7, 15, 14));
  EXPECT_TRUE(ts.Valid);
  EXPECT_EQ(ts.CreationTime, Ft(2024, 1, 15, 12));
  EXPECT_EQ(ts.LastAccessTime, Ft(2024, 7, 15, 12));
  EXPECT_EQ(ts.LastWriteTime, Ft(2024, 7, 15, 12));
  ts.Reset();
  EXPECT_FALSE(ts.Valid);
  EXPECT_EQ(ts.CreationTime + ts.LastAccessTime + ts.LastWriteTime, 0u);
}

// Covers the cases in which a remembered offset would be wrong. The Lord Howe rows share one UTC
// hour with two offsets, so that hour must not be kept. The Tokyo row repeats the UTC hour of the
// first row, so an offset kept from Berlin would give 01:59:58 instead of 09:59:58.
TEST_F(LocalTimeTest, OffsetsFollowChangesWithinAnHourAndChangesOfZone) {
  // Each instant is converted twice, so that the second answer may come from what the
  // first one learnt about its hour.
  struct Case {
    const char* zone;
    TFileTime utc;
    TDateTime local;
  };
  const Case cases[] = {
      {"Europe/Berlin", Ft(2024, 3, 31, 0, 59, 58), Dt(2024, 3, 31, 1, 59, 58)},
      {"Europe/Berlin", Ft(2024, 3, 31, 1, 0, 0), Dt(2024, 3, 31, 3, 0, 0)},
      // A change of half an hour in the middle of a UTC hour.
      {"Australia/Lord_Howe", Ft(2024, 10, 5, 15, 29, 58), Dt(2024, 10, 6, 1, 59, 58)},
      {"Australia/Lord_Howe", Ft(2024, 10, 5, 15, 30, 0), Dt(2024, 10, 6, 2, 30, 0)},
      {"Australia/Lord_Howe", Ft(2024, 10, 5, 15, 0, 0), Dt(2024, 10, 6, 1, 30, 0)},
      // The same hour in another zone.
      {"Asia/Tokyo", Ft(2024, 3, 31, 0, 59, 58), Dt(2024, 3, 31, 9, 59, 58)},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    // The cache looks at TZ again only after a change was announced; without this call it could go
    // on using offsets of the previous zone.
    NoteTimeZoneChange();
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_DOUBLE_EQ(FileTimeToLocalDateTime(c.utc), c.local) << c.zone << " pass " << pass;
      EXPECT_DOUBLE_EQ(FileDateToDateTimeDef(FileTimeToLocalDosTime(c.utc)), c.local)
          << c.zone << " pass " << pass;
    }
  }
}
