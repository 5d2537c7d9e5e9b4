/*
 * Checks the texts of the source list on entries built in memory. Widths come from a fixed 7
 * pixels per character, and where numbers are grouped the test sets its own locale, so the
 * expected strings do not depend on the machine's fonts or settings. Many cases sit at the limit
 * where a text changes, such as a width that just fits, the first grouped count or the last file
 * count that is still rescanned.
 */
#include "editor/dir_entry_text.h"

#include <gtest/gtest.h>

#include "foundation/testing/locale_scope.h"
#include "task/backup_task.h"
#include "task/selection_text.h"

namespace {

// Every character is 7 pixels wide.
int FixedWidth(const QString& text) { return static_cast<int>(text.size()) * 7; }

std::unique_ptr<TExtensionList> Entry(const QString& path, bool available) {
  auto e = std::make_unique<TExtensionList>(TBackupTask::DefaultNewPeriod(45000),
                                            TSubDirMode::sdmNormal);
  e->VPath = path;
  e->IsAvailable = available;
  // With the size below this reads as 12,345 files and 3 MiB in the English locale.
  e->ICount = 12345;
  e->IBytes = 3 * 1048576;
  return e;
}

}  // namespace

TEST(DirEntryTextTest, PathAndSummaryOrUnavailableMark) {
  TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  const TDirTextContext plain;
  EXPECT_EQ(DirEntryText(*Entry("/home/u/docs", true), false, false, plain), "/home/u/docs [all]");
  EXPECT_EQ(DirEntryText(*Entry("/home/u/docs", false), true, false, plain),
            "/home/u/docs (not available)");
  EXPECT_EQ(DirEntryText(*Entry("/home/u/docs", false), false, true, plain),
            "/home/u/docs (not available)\r\n   12,345 files totaling 3 MiB");
  const auto unscanned = Entry("/home/u/new", true);
  unscanned->ICount = unscanned->IBytes = -1;  // no counts before the first scan
  EXPECT_EQ(DirEntryText(*unscanned, false, true, plain), "/home/u/new [all]");
}

TEST(DirEntryTextTest, VolumeFormUnlessNoVolCheckAndPlaceholdersInTheLongForm) {
  TDirTextContext c;
  // mid(10) drops /media/usb, so /media/usb/%home% becomes :USB:/%home% and, once expanded,
  // :USB:/home/u.
  c.VolumeForm = [](const QString& p) { return QStringLiteral(":USB:") + p.mid(10); };
  c.ExpandPlaceholders = [](const QString& p) { return QString(p).replace("%home%", "home/u"); };
  const auto e = Entry("/media/usb/%home%", true);
  EXPECT_EQ(DirEntryText(*e, false, false, c), ":USB:/home/u [all]");
  c.NoVolCheck = true;
  EXPECT_EQ(DirEntryText(*e, false, false, c), "/media/usb/home/u [all]");
  // The short form keeps the placeholder, and without TextWidth it is not cut either.
  EXPECT_EQ(DirEntryText(*e, true, false, c), "/media/usb/%home% [all]");
}

TEST(DirEntryTextTest, ShortFormFitsTheWidthTwoCharactersAtATime) {
  TDirTextContext c;
  c.TextWidth = FixedWidth;
  const auto e = Entry("/home/user/projects/korvane/sources", true);
  // The path takes 35 of them and the summary 6, so a width of 40 leaves 34 for the path, and its
  // first shortened form takes 31.
  const QString whole = "/home/user/projects/korvane/sources [all]";  // 41 characters
  struct {
    int chars;
    QString text;
  } widths[] = {
      {41, whole},
      {40, "/home/user/projects/.../sources [all]"},
      {20, "/.../sources [all]"},  // the path gives way until the text fits
      {12, "...ces [all]"},
      {6, " [all]"},  // nothing of the path is left
      {3, " [all]"},  // the summary itself is never cut
  };
  for (const auto& w : widths) {
    c.Width = w.chars * 7;
    EXPECT_EQ(DirEntryText(*e, true, false, c), w.text) << w.chars;
    // The summary alone takes 6 characters, so no narrower limit can be met.
    EXPECT_LE(DirEntryText(*e, true, false, c).size(), std::max<qsizetype>(w.chars, 6));
  }
}

TEST(DirEntryTextTest, CountTextsInEnglishAndGerman) {
  // 9999 stays ungrouped and 10,000 is the first grouped count; 1536 bytes are 1.5 KiB.
  struct {
    QLocale locale;
    std::int64_t count;
    std::int64_t bytes;
    QString text;
  } cases[] = {
      {QLocale::c(), 0, 0, "No files"},
      {QLocale::c(), 1, 1536, "1 file totaling 1.50 KiB"},
      {QLocale::c(), 9999, 1024, "9999 files totaling 1 KiB"},
      {QLocale(QLocale::English, QLocale::UnitedStates), 10000, 0, "10,000 files totaling 0 B"},
      {QLocale(QLocale::German, QLocale::Germany), 9999, 1536, "9999 files totaling 1,50 KiB"},
      {QLocale(QLocale::German, QLocale::Germany), 123456, 0, "123.456 files totaling 0 B"},
  };
  for (const auto& c : cases) {
    // The scope lasts for one case. The locale changes the separators, while the words stay
    // English.
    TLocaleScope scope(c.locale);
    EXPECT_EQ(CountText(c.count, c.bytes), c.text)
        << c.count << " " << c.locale.name().toStdString();
  }
}

TEST(DirEntryTextTest, TypeRowsShowNoExtensionAsNone) {
  EXPECT_EQ(TypeRowCaption("<ohne>"), "<none>");
  EXPECT_EQ(TypeRowCaption("DOC"), "DOC");
}

TEST(DirEntryTextTest, RescanOnEveryChangeUpTo5000Files) {
  const auto e = Entry("/a", true);
  // TCount decides here, not the ICount that Entry fills; 5000 itself is still within the limit.
  e->TCount = 5000;
  EXPECT_FALSE(NoAutoUpdate(*e));
  e->TCount = 5001;
  EXPECT_TRUE(NoAutoUpdate(*e));
}

TEST(DirEntryTextTest, NameFilterPanel) {
  TTextFilter f(true, true);
  EXPECT_EQ(ShowNameFilter(f), (TNameFilterView{false, "All files", "*"}));
  f.SetFilter("*.doc|*.xls");
  f.SetMode(TFilterMode::fmExclude);
  EXPECT_EQ(ShowNameFilter(f), (TNameFilterView{false, "all except *.doc|*.xls", "*.doc\n*.xls"}));
  f.SetRegular(true);
  // The hint is split at the bar in a regular expression as well.
  f.SetFilter("^a|b$");
  f.SetMode(TFilterMode::fmInclude);
  EXPECT_EQ(ShowNameFilter(f), (TNameFilterView{true, "only ^a|b$", "^a\nb$"}));
}
