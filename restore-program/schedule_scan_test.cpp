#include "restore-program/schedule_scan.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_zone.h"
#include "platform/testing/scratch_dir.h"
#include "tools/age_selection.h"

namespace {

qint64 Utc(int month, int day, int hour, int minute) {
  return QDateTime(QDate(2024, month, day), QTime(hour, minute), QTimeZone::utc())
      .toSecsSinceEpoch();
}

class ScheduleScan : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QString Path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
  void Write(const QString& rel, qint64 time) {
    QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
    QFile f(Path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rel.toUtf8());
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(
        f.setFileTime(QDateTime::fromSecsSinceEpoch(time), QFileDevice::FileModificationTime));
  }
  // rel=source (relative to the base) of every file the scan keeps, sorted (the scan
  // keeps the folders' listing order).
  QStringList Scan(const QDate& date, const QString& driveMask = QString()) {
    TScheduleScan scan(m_filter, LocalDayStart(date.addDays(1)));
    scan.ScanSteps(m_dir.path(), QStringLiteral("*.*"), driveMask);
    QStringList out;
    for (const TSchedFile& f : scan.Files())
      out << f.Rel + u'=' + f.Source().mid(m_dir.path().size() + 1);
    out.sort();
    return out;
  }

  TScopedZone m_zone{"Europe/Berlin"};
  TScratchDir m_dir;
  TTextFilter m_filter{true, true};
};

// The 31st of March 2024 has 23 hours in Berlin: it ends at 22:00 UTC.
TEST_F(ScheduleScan, TheNewestVersionUpToTheEndOfTheLocalDay) {
  Write("Bu01F/docs/a.txt", Utc(3, 20, 10, 0));
  Write("Bu02I/docs/a.txt", Utc(3, 31, 21, 30));
  Write("Bu03I/docs/a.txt", Utc(3, 31, 22, 0));
  Write("Bu03I/docs/later.txt", Utc(3, 31, 22, 30));
  Write("loose.txt", Utc(3, 1, 0, 0));
  Write(".hidden/docs/a.txt", Utc(3, 31, 20, 0));
  EXPECT_EQ(Scan(QDate(2024, 3, 31)), QStringList{"docs/a.txt=Bu02I/docs/a.txt"});
  EXPECT_EQ(Scan(QDate(2024, 4, 1)),
            (QStringList{"docs/a.txt=Bu03I/docs/a.txt", "docs/later.txt=Bu03I/docs/later.txt"}));
  EXPECT_EQ(Scan(QDate(2024, 3, 19)), QStringList{});
}

// x's newer version lies in the second step, y's in the first: whichever step folder the
// listing gives first, one of them replaces a version found before and must take its folder.
TEST_F(ScheduleScan, ADriveMaskJoinsTheDriveFolders) {
  Write("Bu01F/DrvC/x.txt", Utc(3, 1, 0, 0));
  Write("Bu02I/DrvD/x.txt", Utc(3, 2, 0, 0));
  Write("Bu01F/DrvC/y.txt", Utc(3, 4, 0, 0));
  Write("Bu02I/DrvD/y.txt", Utc(3, 3, 0, 0));
  EXPECT_EQ(Scan(QDate(2024, 3, 5), "Drv*"),
            (QStringList{"x.txt=Bu02I/DrvD/x.txt", "y.txt=Bu01F/DrvC/y.txt"}));
  EXPECT_EQ(Scan(QDate(2024, 3, 5)),
            (QStringList{"DrvC/x.txt=Bu01F/DrvC/x.txt", "DrvC/y.txt=Bu01F/DrvC/y.txt",
                         "DrvD/x.txt=Bu02I/DrvD/x.txt", "DrvD/y.txt=Bu02I/DrvD/y.txt"}));
}

}  // namespace
