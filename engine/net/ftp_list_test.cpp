/*
 * Checks ParseFtpListing on hand-written MLSD, Unix and DOS lines, and the owning name list on
 * adding, exact look-ups and clearing. Parse joins the lines with CRLF and fixes now at 10 March
 * 2024, 12:00 UTC, so that the years worked out for Unix lines do not depend on the day of the
 * run. Expected Unix and DOS times are built in the machine's own zone and turned to UTC, so the
 * same figures hold wherever the tests run.
 */
#include "engine/net/ftp_list.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

// Decodes the bytes as UTF-8; the names used here are plain ASCII.
QString Latin1(const QByteArray& b) { return QString::fromUtf8(b); }

std::vector<TFtpListEntry> Parse(const QList<QByteArray>& lines, bool mlsd) {
  const QDateTime now(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC);
  return ParseFtpListing(lines.join("\r\n"), mlsd, Latin1, now);
}

TEST(FtpListTest, ReadsMlsdFacts) {
  const auto entries =
      Parse({"type=cdir;modify=20240101000000; .", "type=pdir;modify=20240101000000; ..",
             "type=file;size=1234;modify=20230405060708.123;perm=r; a b.txt",
             "Type=Dir;Modify=20220101101010; sub", "type=file;size=1; ../escape",
             "type=file;size=1; .."},
            true);
  // Two of the six lines remain: "." and ".." go, the latter even where its type says file, and
  // "../escape" goes for its slash.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, u"a b.txt"_qs);
  EXPECT_FALSE(entries[0].isDir);
  EXPECT_EQ(entries[0].size, 1234);
  EXPECT_EQ(entries[0].modified, QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8, 123), Qt::UTC));
  EXPECT_EQ(entries[1].name, u"sub"_qs);
  EXPECT_TRUE(entries[1].isDir);
}

TEST(FtpListTest, ReadsMlsdTimesSizesAndLineEndsAsTheyCome) {
  struct Case {
    const char* facts;
    QDateTime modified;  // invalid: no time
    qint64 size;
  };
  const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
  };
  // Fraction digits count from the left: ".5" is 500 ms and ".1234" is cut to 123 ms. A stamp that
  // is no date costs the entry its time only, and a size that is no number reads as 0.
  const Case cases[] = {
      {"type=file;size=7;modify=20231231235959;", utc(2023, 12, 31, 23, 59, 59, 0), 7},
      {"type=file;modify=20230405060708.5;size=12;", utc(2023, 4, 5, 6, 7, 8, 500), 12},
      {"type=file;modify=20230405060708.1234;", utc(2023, 4, 5, 6, 7, 8, 123), 0},
      {"type=file;modify=20230405060708.x;", utc(2023, 4, 5, 6, 7, 8, 0), 0},
      {"type=file;modify=20231305060708;", {}, 0},  // month 13
      {"type=file;modify=2023040506070;", {}, 0},   // one digit short
      {"type=file;modify=2023-4-5T6:07:08;", {}, 0},
      {"type=file;size=12x;;=;modify;", {}, 0},
      {"SIZE=99;TYPE=FILE;MODIFY=20000101000000;", utc(2000, 1, 1, 0, 0, 0, 0), 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facts);
    // Every line ending a server may use, and a last line without one.
    const QByteArray line = QByteArray(c.facts) + " name";
    // The third form also starts with two blank lines, which must add no entry.
    for (const QByteArray& listing : {line + "\r\n", line + "\n", "\n\r\n" + line}) {
      // MLSD stamps carry their year, so the current time passed here does not affect the result.
      const auto entries = ParseFtpListing(listing, true, Latin1, QDateTime::currentDateTimeUtc());
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].name, u"name"_qs);
      EXPECT_EQ(entries[0].modified, c.modified);
      EXPECT_EQ(entries[0].size, c.size);
      EXPECT_FALSE(entries[0].isDir);
    }
  }
}

TEST(FtpListTest, ReadsUnixAndDosLines) {
  const auto entries =
      Parse({"total 12", "-rw-r--r--   1 owner group      4096 Mar  9 10:11 this year.txt",
             "-rw-r--r--   1 owner group         7 Dec 24 23:59 last year",
             "drwxr-xr-x   2 owner group      4096 Jan  2  2019 old dir",
             "lrwxrwxrwx   1 owner group         3 Feb  1  2020 link -> target",
             "-rw-r--r--   1 owner               5 Feb  1  2020 no-group",
             "03-04-21  01:05PM       <DIR>          Win Dir",
             "03-04-2021  09:30            123456 win.bin",
             "drwxr-xr-x   2 owner group      4096 Jan  2  2019 ..", "garbage line"},
            false);
  // Ten lines go in; "total 12", the ".." folder and "garbage line" drop out.
  ASSERT_EQ(entries.size(), 7u);
  auto local = [](int y, int mo, int d, int h, int mi) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime).toUTC();
  };
  EXPECT_EQ(entries[0].name, u"this year.txt"_qs);
  EXPECT_EQ(entries[0].size, 4096);
  // 9 March lies before the fixed now, so the line gets that year, 2024.
  EXPECT_EQ(entries[0].modified, local(2024, 3, 9, 10, 11));
  EXPECT_EQ(entries[1].modified, local(2023, 12, 24, 23, 59));  // a date after today
  EXPECT_TRUE(entries[2].isDir);
  EXPECT_EQ(entries[2].name, u"old dir"_qs);
  EXPECT_EQ(entries[2].modified, local(2019, 1, 2, 0, 0));
  // The name ends before " -> "; the link's target is not part of it.
  EXPECT_EQ(entries[3].name, u"link"_qs);
  EXPECT_EQ(entries[4].name, u"no-group"_qs);
  EXPECT_EQ(entries[4].size, 5);
  EXPECT_TRUE(entries[5].isDir);
  EXPECT_EQ(entries[5].name, u"Win Dir"_qs);
  // The month comes first, 21 reads as 2021 and 01:05PM as 13:05.
  EXPECT_EQ(entries[5].modified, local(2021, 3, 4, 13, 5));
  EXPECT_EQ(entries[6].size, 123456);
  EXPECT_EQ(entries[6].modified, local(2021, 3, 4, 9, 30));
}

TEST(FtpListTest, ListsOwnTheirItemsAndFindNamesExactly) {
  TFileList list;
  list.Add(u"a"_qs, std::make_unique<TFtpFileInfo>(u"a"_qs, 1, 2.0, 3.0));
  list.Add(u"B"_qs, std::make_unique<TFtpFileInfo>(u"B"_qs, 4, 5.0, 6.0));
  // A second "a" is stored as a further item, but the index keeps pointing to the first, so Find
  // below returns the one of size 1.
  list.Add(u"a"_qs, std::make_unique<TFtpFileInfo>(u"a"_qs, 7, 8.0, 9.0));
  EXPECT_EQ(list.IndexOf(u"B"_qs), 1);
  EXPECT_EQ(list.IndexOf(u"b"_qs), -1);
  ASSERT_NE(list.Find(u"a"_qs), nullptr);
  EXPECT_EQ(list.Find(u"a"_qs)->FSize, 1);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Find(u"a"_qs), nullptr);
}

}  // namespace
