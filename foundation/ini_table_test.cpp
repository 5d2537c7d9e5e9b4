/*
 * Runs the row table against an INI file object in a temporary folder. SampleRows describes
 * TSample once, and the tests send records through WriteIniRows and ReadIniRows with it, checking
 * the stored text, the defaults and the choice of keys. The order of the rows is itself under
 * test, since it decides both the key order in the file and what a computed default can see.
 */
#include "foundation/ini_table.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "tests/support/qt_printers.h"

namespace {

// The ordinals run from 0 to 2, so "3" and "-1" below are the nearest values outside on either
// side.
enum class TShade : std::uint8_t { shLight = 0, shDark = 1, shNight = 2 };
}  // namespace
namespace {

// Has a field for each kind of row: plain members, enumerations with and without a fallback of
// their own, a kept value, a computed default, a nested member and a transformed text.
struct TSample {
  bool Flag = false;
  int Count = 0;
  qint64 Size = 0;
  QString Name;
  TShade Shade = TShade::shLight;
  TShade Fallback = TShade::shLight;
  QString Kept = QStringLiteral("before");
  int Derived = 0;  // defaults to Count
  struct {
    QString Server;
  } Proxy;
  QString Secret;  // stored reversed

  // The round trip relies on this comparison; a field left out here could be lost in the file
  // without failing the test.
  friend bool operator==(const TSample& a, const TSample& b) {
    return a.Flag == b.Flag && a.Count == b.Count && a.Size == b.Size && a.Name == b.Name &&
           a.Shade == b.Shade && a.Fallback == b.Fallback && a.Kept == b.Kept &&
           a.Derived == b.Derived && a.Proxy.Server == b.Proxy.Server && a.Secret == b.Secret;
  }
};

// Reversing twice gives the text back, so the getter and the setter of the Secret row can both use
// it.
QString Reversed(QString text) {
  std::reverse(text.begin(), text.end());
  return text;
}

// Derived has to stay below Count: its default reads s.Count from the record being filled, and
// higher up it would see the value from before the read.
const TIniTable<TSample>& SampleRows() {
  static const TIniTable<TSample> rows = {
      IniRow<TSample>("", "Flag", &TSample::Flag, true),
      IniRow<TSample>("", "Count", &TSample::Count, 7),
      IniRow<TSample>("", "Size", &TSample::Size, qint64{1} << 40),
      IniRow<TSample>("", "Name", &TSample::Name, QStringLiteral("none")),
      IniRow<TSample>("", "Shade", &TSample::Shade, TShade::shDark),
      IniRow<TSample>("", "Fallback", &TSample::Fallback, TShade::shDark, TShade::shNight),
      IniRow<TSample>("", "Kept", &TSample::Kept, kIniKeep),
      IniRow<TSample>("", "Derived", &TSample::Derived, [](const TSample& s) { return s.Count; }),
      IniRow<TSample>(
          "Proxy", "Server", [](auto& s) -> auto& { return s.Proxy.Server; }, QString()),
      IniAccessorRow<TSample, QString>(
          "", "Secret", [](const TSample& s) { return Reversed(s.Secret); },
          [](TSample& s, const QString& v) { s.Secret = Reversed(v); }, QString()),
  };
  return rows;
}

class IniTableTest : public ::testing::Test {
 protected:
  QString Path() const { return m_dir.filePath(QStringLiteral("sample.ini")); }
  QTemporaryDir m_dir;
};

TEST_F(IniTableTest, EveryRowReadsBackWhatWasWrittenInTableOrder) {
  // Apart from Fallback, the fields get values that differ from their row defaults, so a key that
  // was not written would show up in the final comparison.
  TSample written;
  written.Flag = true;
  written.Count = -3;
  // 5 * 2^33 + 1 = 42949672961 needs more than 32 bits, so a detour through a 32-bit integer would
  // change it.
  written.Size = (qint64{5} << 33) + 1;
  // Contains "=" and ";", characters with a meaning in INI syntax, which have to survive as part
  // of the value.
  written.Name = QStringLiteral("a = b ; c");
  written.Shade = TShade::shNight;
  written.Fallback = TShade::shLight;
  written.Kept = QStringLiteral("after");
  written.Derived = 12;
  written.Proxy.Server = QStringLiteral("proxy.example");
  written.Secret = QStringLiteral("abc");
  TMemIniFile ini(Path());
  WriteIniRows(ini, QStringLiteral("Main"), SampleRows(), written);

  // Server is absent from this list because its row names the section "Proxy" itself; the rows
  // with an empty section go to "Main".
  EXPECT_EQ(ini.ReadSection(QStringLiteral("Main")),
            QStringList({"Flag", "Count", "Size", "Name", "Shade", "Fallback", "Kept", "Derived",
                         "Secret"}));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Proxy"), QStringLiteral("Server"), QString()),
            QStringLiteral("proxy.example"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Size"), QString()),
            QStringLiteral("42949672961"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Shade"), QString()),
            QStringLiteral("2"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("Secret"), QString()),
            QStringLiteral("cba"));

  TSample read;
  ReadIniRows(ini, QStringLiteral("Main"), SampleRows(), read);
  EXPECT_EQ(read, written);
}

TEST_F(IniTableTest, MissingKeysAndUnreadableValuesGiveTheDefaults) {
  TMemIniFile ini(Path());
  TSample read;
  read.Count = 99;  // a default never depends on the value before, except kIniKeep
  ReadIniRows(ini, QStringLiteral("Main"), SampleRows(), read);
  EXPECT_TRUE(read.Flag);
  EXPECT_EQ(read.Count, 7);
  EXPECT_EQ(read.Size, qint64{1} << 40);
  EXPECT_EQ(read.Name, QStringLiteral("none"));
  EXPECT_EQ(read.Shade, TShade::shDark);
  EXPECT_EQ(read.Kept, QStringLiteral("before"));
  // Count was 99 before the read, so 7 shows that the Count row had already been set when this
  // default was computed.
  EXPECT_EQ(read.Derived, 7);  // the Count read above it

  // A number key without a number reads as its default; an ordinal outside the
  // enumeration reads as the row's fallback.
  ini.WriteString(QStringLiteral("Main"), QStringLiteral("Count"), QStringLiteral("many"));
  ini.WriteString(QStringLiteral("Main"), QStringLiteral("Size"), QStringLiteral("big"));
  // Shade's row gives no separate fallback, so the bad ordinal 3 yields its default shDark;
  // Fallback's row names shNight, which wins over its default shDark for -1.
  ini.WriteString(QStringLiteral("Main"), QStringLiteral("Shade"), QStringLiteral("3"));
  ini.WriteString(QStringLiteral("Main"), QStringLiteral("Fallback"), QStringLiteral("-1"));
  ReadIniRows(ini, QStringLiteral("Main"), SampleRows(), read);
  EXPECT_EQ(read.Count, 7);
  EXPECT_EQ(read.Size, qint64{1} << 40);
  EXPECT_EQ(read.Shade, TShade::shDark);
  EXPECT_EQ(read.Fallback, TShade::shNight);
}

TEST_F(IniTableTest, ChosenKeysAreWrittenAlone) {
  TMemIniFile ini(Path());
  // The keys are given as Name, Flag but come out as Flag, Name: the list filters the table and
  // does not reorder it.
  WriteIniRows(ini, QStringLiteral("Main"), SampleRows(), TSample(), {"Name", "Flag"});
  EXPECT_EQ(ini.ReadSection(QStringLiteral("Main")), QStringList({"Flag", "Name"}));
  // Server was not among the chosen keys, so nothing created its section.
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Proxy")));
}

}  // namespace
