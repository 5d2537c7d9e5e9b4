/*
 * Checks the loading and saving of printer and view settings on INI files in a scratch folder. One
 * test feeds hand-written text to the loader; the other saves both sections, lets Python's
 * configparser read them and then loads them back. The outside reader would show a format error
 * that the suite's own writer and reader share.
 */
#include "foundation/viewer_settings.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/testing/peer_tool.h"
#include "platform/testing/scratch_dir.h"

namespace {

void WriteUtf16Ini(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The UTF-16 little-endian byte order mark. The text follows in the machine's own byte order, so
  // the two agree on a little-endian machine.
  f.write("\xFF\xFE");
  // The size counts 16-bit units, hence twice as many bytes.
  f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

TEST(ViewerSettingsTest, PrinterSettingsReadTheirDefaultsAndKeepThemForAnEmptyName) {
  TScratchDir dir;
  const QString ini = dir.path() + "/Korvane.ini";
  WriteUtf16Ini(ini,
                QStringLiteral("[Printer]\r\nPrinter=Office\r\nTopMargin=90\r\nOrientation=2\r\n"
                               "[Landscape]\r\nOrientation=1\r\nFontStyle=5\r\n"));
  TPrinterSettings s;
  // No key stands for PaperFeed, so the 7 must come through each load.
  s.PaperFeed = 7;
  LoadPrinterSettings(ini, QStringLiteral("Printer"), s);
  EXPECT_EQ(s.PrinterName, "Office");
  // In the order left, top, right, bottom: 90 comes from the file, the rest are defaults.
  EXPECT_EQ(s.Margins, QMargins(200, 90, 100, 150));
  EXPECT_EQ(s.FontName, "Courier New");
  EXPECT_EQ(s.FontSize, 10);
  EXPECT_EQ(s.Orientation, TPrinterOrientation::poPortrait);  // 2 is no orientation
  EXPECT_EQ(s.PaperFeed, 7);

  LoadPrinterSettings(ini, QStringLiteral("Landscape"), s);
  EXPECT_EQ(s.Orientation, TPrinterOrientation::poLandscape);
  // FontStyle=5 is 4 + 1, the bits of underline and bold; italic is 2.
  EXPECT_TRUE(s.FontStyle.contains(TFontStyle::fsBold));
  EXPECT_TRUE(s.FontStyle.contains(TFontStyle::fsUnderline));
  EXPECT_FALSE(s.FontStyle.contains(TFontStyle::fsItalic));

  TPrinterSettings defaults;
  InitPrinterSettings(defaults);
  // The settings still hold the landscape values here, so this shows that a missing file resets
  // them.
  LoadPrinterSettings(dir.path() + "/missing.ini", QStringLiteral("Printer"), s);
  EXPECT_EQ(s, (TPrinterSettings{defaults.PrinterName, defaults.Margins, 7, defaults.FontName,
                                 defaults.FontSize, defaults.FontStyle, defaults.Orientation}));
  const TPrinterSettings before = s;
  LoadPrinterSettings(ini, QString(), s);
  LoadPrinterSettings(QString(), QStringLiteral("Printer"), s);
  EXPECT_EQ(s, before);
}

TEST(ViewerSettingsTest, PrinterAndViewSectionsAreReadBackByAnotherReader) {
  TScratchDir dir;
  const QString ini = dir.path() + "/Korvane.ini";
  // A foreign section is there first, to prove that both saves keep it.
  WriteUtf16Ini(ini, QStringLiteral("[Config]\r\nJobDir=/home/anna/tasks\r\n"));
  TPrinterSettings p;
  InitPrinterSettings(p);
  p.PrinterName = QStringLiteral("B\u00FCro");
  p.Orientation = TPrinterOrientation::poLandscape;
  SavePrinterSettings(ini, QStringLiteral("Printer"), p);
  TViewSettings v{
      10, 20, 400, 845, QStringLiteral("DejaVu Sans Mono"), 9, TFontStyles{TFontStyle::fsItalic}};
  SaveViewSettings(ini, v);

  // The shell receives the file name as $0, so it needs no quoting inside the script. Setting
  // optionxform to str stops configparser from turning the keys into lower case.
  const TToolResult read = RunTool(
      "/bin/sh",
      {"-c",
       "iconv -f UTF-16 -t UTF-8 \"$0\" | /usr/bin/python3 -c 'import configparser, sys\n"
       "c = configparser.ConfigParser(); c.optionxform = str; c.read_string(sys.stdin.read())\n"
       "print(\"|\".join(list(c[\"Printer\"].keys()) + list(c[\"Printer\"].values())))\n"
       "print(\"|\".join(c[\"View\"].values())); print(c[\"Config\"][\"JobDir\"])'",
       ini});
  ASSERT_TRUE(read.ok()) << read.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(read.out),
            QStringLiteral(
                "Printer|TopMargin|BottomMargin|LeftMargin|RightMargin|FontName|FontSize|FontStyle|"
                "Orientation|B\u00FCro|150|150|200|100|Courier New|10|0|1\n"
                "10|20|400|845|DejaVu Sans Mono|9|2\n/home/anna/tasks\n"));

  // Each field starts with a value other than the saved one, so equality proves that all were
  // read.
  TViewSettings back{1, 2, 3, 4, QStringLiteral("x"), 5, {}};
  ASSERT_TRUE(LoadViewSettings(ini, back));
  EXPECT_EQ(back, v);
  TPrinterSettings pBack;
  LoadPrinterSettings(ini, QStringLiteral("Printer"), pBack);
  EXPECT_EQ(pBack, p);
  EXPECT_FALSE(LoadViewSettings(dir.path() + "/missing.ini", back));
}
