/*
 * Checks the rules for reading a server listing against hand-made names and times, so no server is
 * needed. Two tables run IsPlainListedName and FtpListedForm row by row and print the name of a
 * failing row. The time cases share a fixture that fixes the local zone, since a local reading
 * stands for an instant only within a zone.
 */
#include "tools/ftp_tool_session.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_zone.h"

namespace {

// Only "." and ".." are special among dot names, so "..." passes. The name with NUL is joined from
// parts because a plain literal would end at the NUL.
TEST(FtpListing, OnlyPlainComponentsMayBecomeLocalNames) {
  const struct {
    QString name;
    bool plain;
  } cases[] = {
      {"a.txt", true},
      {".hidden", true},
      {"...", true},
      {"", false},
      {".", false},
      {"..", false},
      {"a/b", false},
      {"/abs", false},
      {"..\\evil", false},
      {"a\\b", false},
      {QString("a") + QChar(0) + "b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainListedName(c.name), c.plain) << c.name.toStdString();
}

// The upper-case ".GZE" must match too. A zip sets both Compressed and ZipCompressed.
TEST(FtpListing, StoredNamesStandForTheFilesTheyHold) {
  const struct {
    QString name;
    bool gzip, zip, enc;
    TFtpListedForm form;
  } cases[] = {
      {"a.txt.gz", true, true, true, {"a.txt", true, false, false}},
      {"a.txt.GZE", true, true, true, {"a.txt", true, false, true}},
      {"a.txt.zip", true, true, true, {"a.txt", true, true, false}},
      {"a.txt.enc", true, true, true, {"a.txt", false, false, true}},
      // Without unpacking a compressed copy is compared or restored as it is stored.
      {"a.txt.gz", false, true, true, {"a.txt.gz", false, false, false}},
      {"a.txt.zip", true, false, true, {"a.txt.zip", false, false, false}},
      {"a.txt.enc", true, true, false, {"a.txt.enc", false, false, false}},
      {"a.txt", true, true, true, {"a.txt", false, false, false}},
      // A name that is its extension alone stays as it is.
      {".gz", true, true, true, {".gz", false, false, false}},
  };
  for (const auto& c : cases) {
    const TFtpListedForm f = FtpListedForm(c.name, c.gzip, c.zip, c.enc);
    EXPECT_EQ(f.Name, c.form.Name) << c.name.toStdString();
    EXPECT_EQ(f.Compressed, c.form.Compressed) << c.name.toStdString();
    EXPECT_EQ(f.ZipCompressed, c.form.ZipCompressed) << c.name.toStdString();
    EXPECT_EQ(f.Encrypted, c.form.Encrypted) << c.name.toStdString();
  }
}

class FtpListingTimes : public testing::Test {
 protected:
  // Berlin is at UTC+2 in July, so 10:00:05 UTC reads 12:00:05 there; in a UTC zone a mix-up of
  // the two readings would go unnoticed.
  TScopedZone m_zone{"Europe/Berlin"};
};

TEST_F(FtpListingTimes, UtcWhereTheListingGivesItElseTheLocalReadingAnd64BitSeconds) {
  // A summer instant: the local reading is two hours ahead of UTC.
  const QDateTime summer(QDate(2024, 7, 1), QTime(10, 0, 5), Qt::UTC);
  const TFtpFileInfo both("a", 1, FtpLocalDateTime(summer), FtpGmtDateTime(summer));
  EXPECT_EQ(ListedUnixTime(both), summer.toSecsSinceEpoch());
  // A UTC field of 0 stands for none given, so the local reading has to be converted back.
  const TFtpFileInfo localOnly("a", 1, FtpLocalDateTime(summer), 0);
  EXPECT_EQ(ListedUnixTime(localOnly), summer.toSecsSinceEpoch());
  const TFtpFileInfo none("a", 1, 0, 0);
  EXPECT_EQ(ListedUnixTime(none), 0);
  // Beyond 2106 the seconds no longer fit 32 bits.
  const QDateTime late(QDate(2200, 1, 1), QTime(0, 0), Qt::UTC);
  // This is 7258118400 seconds, above the unsigned 32-bit limit of 4294967295.
  const TFtpFileInfo far("a", 1, FtpLocalDateTime(late), FtpGmtDateTime(late));
  EXPECT_EQ(ListedUnixTime(far), late.toSecsSinceEpoch());
}

}  // namespace
