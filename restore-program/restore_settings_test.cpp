/*
 * Checks the settings from three sides: reading from ini objects in memory, writing a real file
 * that outside tools and the program's own reader then both read, and the width arithmetic alone.
 * Dates and targets are passed in, so no result depends on the day or the user's folders. Files
 * live in temporary folders that go away with each test.
 */
#include "restore-program/restore_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"

namespace {

// Stands in for the current day; a date equal to it in a result came from the default.
const QDate kToday(2026, 3, 29);

TEST(RestoreSettings, MissingKeysGiveTheirDefaults) {
  const TMemIniFile empty{QString()};
  const TRestoreSettings s =
      ReadRestoreSettings(empty, QStringLiteral("/home/u/Documents/"), kToday);
  EXPECT_EQ(s.Target, QStringLiteral("/home/u/Documents/"));
  EXPECT_EQ(s.Mode, 1);
  EXPECT_TRUE(s.ReadProtected);
  EXPECT_TRUE(s.SubDirs);
  EXPECT_EQ(s.Timespan, 2);
  EXPECT_EQ(s.BakSuffix, QStringLiteral("bak-#"));
  EXPECT_EQ(s.SubDirMask, QStringLiteral("*.*"));
  EXPECT_EQ(s.BakDate, kToday);
  EXPECT_EQ(s.RestoreDate, kToday);
}

// Each value lies one step outside its range: Mode ends at 2 and BakCopies begins at 0.
TEST(RestoreSettings, UnknownKindsFallBack) {
  TMemIniFile ini{QString()};
  ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("Mode"), 3);
  ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("BakCopies"), -1);
  const TRestoreSettings s = ReadRestoreSettings(ini, QString(), kToday);
  EXPECT_EQ(s.Mode, 1);
  EXPECT_EQ(s.BakCopies, kBakIgnore);
}

// The file as an independent reader sees it: UTF-16LE turned into UTF-8 by iconv,
// then read by Python's INI parser.
TEST(RestoreSettings, FileRoundTripAsOthersReadIt) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("KvRestore.ini"));
  TRestoreSettings s;
  s.Source = QStringLiteral("/bak/Fotos äöü");
  s.Target = QStringLiteral("/home/u/zurück");
  s.Mode = 2;
  // Bits 1 and 4 make the 5 expected below; FilterMode's 1 and 8 likewise make 9.
  s.Unpack = kUnpackGzBit | kUnpackCreationTimeBit;
  s.BakCopies = kBakInclude;
  s.BakDate = QDate(2024, 3, 31);
  s.RestoreDate = QDate(1999, 12, 31);
  s.FilterMode = 1 | kFilterRegularBit;
  s.Filter = QStringLiteral("\\.jpe?g$");
  // Two entries, because the script reads History1: the keys count from 0, so that one is "/b".
  s.TargetHistory = {QStringLiteral("/a"), QStringLiteral("/b")};
  WriteRestoreSettingsFile(ini, s);

  QProcess p;
  // The script names its files without a folder, so it must run where the ini was written; u8.ini
  // lands there too.
  p.setWorkingDirectory(dir.path());
  p.start(QStringLiteral("/bin/sh"),
          {QStringLiteral("-c"),
           QStringLiteral(
               "iconv -f UTF-16 -t UTF-8 KvRestore.ini > u8.ini && /usr/bin/python3 -c '"
               "import configparser; c = configparser.ConfigParser(interpolation=None); "
               "c.optionxform = str; c.read(\"u8.ini\", encoding=\"utf-8\"); g = c[\"Config\"]; "
               "print(g[\"Source\"], g[\"Target\"], g[\"Mode\"], g[\"Unpack\"], g[\"BakCopies\"], "
               "g[\"BakDate\"], g[\"RestoreDate\"], g[\"FilterMode\"], g[\"Filter\"], "
               "c[\"Destination\"][\"History1\"], sep=\"|\")'")});
  ASSERT_TRUE(p.waitForFinished(60000));
  // A failed iconv stops the chain at && and a missing key raises an error in Python, so either
  // shows here as a nonzero code with its message.
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
  // 2024-03-31 is day 45382 of the date-time count, 1999-12-31 day 36525.
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QStringLiteral("/bak/Fotos äöü|/home/u/zurück|2|5|2|45382|36525|9|\\.jpe?g$|/b"));

  // none.cfg does not exist, which must leave DarkMode false without disturbing the settings read
  // from the ini.
  const TRestoreSettings back =
      ReadRestoreSettingsFile(ini, dir.filePath(QStringLiteral("none.cfg")), QString(), kToday);
  EXPECT_EQ(back.Source, s.Source);
  EXPECT_EQ(back.BakDate, s.BakDate);
  EXPECT_EQ(back.RestoreDate, s.RestoreDate);
  EXPECT_EQ(back.Filter, s.Filter);
  EXPECT_EQ(back.TargetHistory, s.TargetHistory);
  EXPECT_FALSE(back.DarkMode);
}

TEST(RestoreSettings, DarkModeComesFromTheProgramConfiguration) {
  QTemporaryDir dir;
  const QString cfg = dir.filePath(QStringLiteral("Korvane.cfg"));
  auto ini = TUnicodeIniFile::CreateForWrite(cfg, true);
  ini.WriteBool(QStringLiteral("Config"), QStringLiteral("DarkMode"), true);
  ini.Destroy();
  // Here the ini is the file that does not exist: falling back to the defaults must not lose the
  // flag from the cfg.
  EXPECT_TRUE(
      ReadRestoreSettingsFile(dir.filePath(QStringLiteral("KvRestore.ini")), cfg, QString(), kToday)
          .DarkMode);
}

// The zip list's width: thousandths of the centre, pixels, or the default, and a
// width outside half to four fifths of the centre falls back to 800 thousandths.
TEST(RestoreSettings, SplitWidthWithinItsBounds) {
  const QString permille(QChar(0x2030));
  // With a centre of 1000, thousandths and pixels are the same numbers. "500‰" and "800‰" sit on
  // the bounds and stay; "x‰" is no number and takes the default of 800 pixels.
  const struct {
    QString Split;
    int Width;
  } cases[] = {
      {"600" + permille, 600},
      {"800" + permille, 800},
      {"900" + permille, 800},
      {"499" + permille, 800},
      {"500" + permille, 500},
      {"700", 700},
      {"", 800},
      {"450", 800},
      {"801", 800},
      {"x" + permille, 800},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitWidth(c.Split, 1000), c.Width) << c.Split.toStdString();
  EXPECT_EQ(SplitText(640, 1000), "640" + permille);
  // 640 of 1000 divides evenly, so the round trip is exact.
  EXPECT_EQ(SplitWidth(SplitText(640, 1000), 1000), 640);
}

}  // namespace
