/*
 * Checks the separator lookup in TSecSettings, the conversion of stored ordinals and set bytes
 * into enumerations, and the start-up values, locale formats and day names of the program state.
 * Most tests walk a table or probe both sides of a limit. Locales and the date are passed in, so
 * the results do not hang on the machine's own settings.
 */
#include "foundation/settings_types.h"

#include <gtest/gtest.h>

#include "foundation/program_state.h"
#include "platform/testing/qt_printers.h"

namespace {

TEST(SecSettings, BDateSeparatorIsTheCharacterAfterThePlaceholder) {
  const struct {
    const char* suffix;
    char16_t expected;  // 0: none
  } cases[] = {
      {"", 0},
      {"bak", 0},
      {"_%bdate%", 0},              // placeholder ends the suffix
      {"%BDATE%-v%btime%", u'-'},   // found ignoring case
      {"%bdate%_", u'_'},           // a single character after it counts
      {"~%bdate%.%bdate%x", u'.'},  // the first occurrence decides
  };
  for (const auto& c : cases) {
    TSecSettings s;
    // Preset to a character that no row expects, so the rows with 0 prove that the call clears an
    // old value.
    s.BDateSeparator = u'?';
    s.FileSuffix = QString::fromUtf8(c.suffix);
    s.GetBDateSeparator();
    EXPECT_EQ(s.BDateSeparator, QChar(c.expected)) << c.suffix;
  }
}

TEST(StoredOrdinals, OutOfRangeValuesAreRejected) {
  // Each valid ordinal tested here is the last of its enumeration, and 8 is the first past
  // TBuResult. The -1 must be refused before it is narrowed to a byte, where it would become 255.
  EXPECT_EQ(OrdinalToEnum<TBuResult>(7), TBuResult::brRepeat);
  EXPECT_EQ(OrdinalToEnum<TBuResult>(8), std::nullopt);
  EXPECT_EQ(OrdinalToEnum<TFileSystem>(9), TFileSystem::fsFat);
  EXPECT_EQ(OrdinalToEnum<TInteraction>(-1), std::nullopt);
  EXPECT_EQ(OrdinalToEnum<TInteraction>(5), TInteraction::iaNone);
}

enum class TThreeValues : std::uint8_t { tvZero = 0, tvOne = 1, tvTwo = 2 };
// Ordinal 2 is left out on purpose. The count ends at 2, so 3 is refused although gaThree exists;
// an enumeration read this way therefore needs ordinals that run from 0 without a gap.
enum class TGapAfterOne : std::uint8_t { gaZero = 0, gaOne = 1, gaThree = 3 };
// Nested in a struct and based on int, with twelve values numbered 0 to 11, so the count has to
// work for qualified names and past ordinal 9.
struct THolder {
  enum class TNested : int { nA, nB, nC, nD, nE, nF, nG, nH, nI, nJ, nK, nL };
};

TEST(StoredOrdinals, CountIsDerivedFromTheEnumeration) {
  EXPECT_EQ(kOrdinalCount<TThreeValues>, 3);
  EXPECT_EQ(OrdinalToEnum<TThreeValues>(2), TThreeValues::tvTwo);
  EXPECT_EQ(OrdinalToEnum<TThreeValues>(3), std::nullopt);
  // Counting stops at the first ordinal without a value.
  EXPECT_EQ(kOrdinalCount<TGapAfterOne>, 2);
  EXPECT_EQ(OrdinalToEnum<TGapAfterOne>(3), std::nullopt);
  // Two-digit ordinals and names ending in letters that look like a cast's digits.
  EXPECT_EQ(kOrdinalCount<THolder::TNested>, 12);
}

TEST(StoredSets, ByteFormKeepsOnlyKnownValues) {
  TWindowActions actions{TWindowAction::waDefPos, TWindowAction::waToolTips};
  // waDefPos is bit 0 and waToolTips bit 2, which gives 1 + 4 = 5.
  EXPECT_EQ(actions.ToByte(), 0b101);
  actions.remove(TWindowAction::waDefPos);
  EXPECT_FALSE(actions.contains(TWindowAction::waDefPos));
  EXPECT_TRUE(actions.contains(TWindowAction::waToolTips));

  // 0xFE has bits 1 to 7 set. Only bits 0 and 1 stand for values, so 0b10 is left, and writing the
  // set back does not bring the stray bits back.
  const TSecSelections read = TSecSelections::FromByte(0xFE);  // bits 2..7 are no values
  EXPECT_EQ(read, TSecSelections{TSecSelection::ssFiles});
  EXPECT_EQ(read.ToByte(), 0b10);
  EXPECT_EQ(TSecSelections::FromByte(0), TSecSelections{});
}

TEST(ProgramState, StartUpValues) {
  TProgramState state;
  // These fields start with values other than the expected ones, which shows that InitProgramState
  // resets a used record too.
  state.StartedBy = 3;
  state.ProgramExitCode = 4;
  state.TaskSchedulerReady = true;
  // The year in ProductYears comes from the date given here, and the blank at its end belongs to
  // the text.
  InitProgramState(state, QDate(2026, 12, 14));
  EXPECT_EQ(state.ProductYears, QStringLiteral("2002-2026 "));
  EXPECT_EQ(state.StartedBy, 0);
  EXPECT_EQ(state.ProgramExitCode, 0);
  EXPECT_FALSE(state.TaskSchedulerReady);
  EXPECT_TRUE(state.IsWin10Up && state.IsWin8Up && state.IsWin7Up && state.IsVistaUp &&
              state.IsWin2000Up);
  EXPECT_EQ(state.IsProcess64, sizeof(void*) == 8);
  EXPECT_EQ(state.LocDateFormat, QStringLiteral("yyyy-mm-dd"));  // until adapted to a locale
}

TEST(ProgramState, StartedByCodes) {
  const struct {
    int startedBy;
    const char* code;
  } cases[] = {{0, ""}, {1, "WS"}, {4, "KP"}, {5, ""}, {-1, ""}, {99, ""}};
  // Codes outside the known range, such as 5, -1 and 99, give an empty text just as 0 does, so
  // callers need no range check.
  for (const auto& c : cases) EXPECT_EQ(StartedByCode(c.startedBy), QString::fromUtf8(c.code));
}

TEST(LocaleFormats, FollowTheClockAndTheDateOrder) {
  // Minutes are "nn" in the first two formats but "mm" in the time picture, so the two kinds
  // cannot be exchanged. In these rows the separator goes with the date order: "/" with the month
  // first, "." with the day first, "-" with the year first. en_AU joins a 12-hour clock to a
  // day-first date, so the two are decided separately.
  const struct {
    const char* locale;
    const char* longTime;
    const char* shortTime;
    const char* timePicture;
    const char* datePicture;
  } cases[] = {
      {"en_US", "hh:nn:ss am/pm", "hh:nn am/pm", "hh:mm tt", "MM/dd/yyyy"},
      {"de_DE", "hh:nn:ss", "hh:nn", "HH:mm", "dd.MM.yyyy"},
      {"en_AU", "hh:nn:ss am/pm", "hh:nn am/pm", "hh:mm tt", "dd.MM.yyyy"},
      {"sv_SE", "hh:nn:ss", "hh:nn", "HH:mm", "yyyy-MM-dd"},
  };
  for (const auto& c : cases) {
    TProgramState state;
    InitLocaleFormats(state, QLocale(QString::fromUtf8(c.locale)));
    EXPECT_EQ(state.LocLongTimeFormat, QString::fromUtf8(c.longTime)) << c.locale;
    EXPECT_EQ(state.LocShortTimeFormat, QString::fromUtf8(c.shortTime)) << c.locale;
    EXPECT_EQ(state.LocTimePicture, QString::fromUtf8(c.timePicture)) << c.locale;
    EXPECT_EQ(state.LocDatePicture, QString::fromUtf8(c.datePicture)) << c.locale;
    // The date format takes over the locale's picture, replacing the value set at start-up.
    EXPECT_EQ(state.LocDateFormat, state.LocDatePicture) << c.locale;
  }
}

TEST(DayNames, MondayFirstAndEmptyOutsideTheWeek) {
  // The C locale has fixed English names, whatever language the system uses.
  const QLocale c = QLocale::c();
  EXPECT_EQ(LongDayName(7, c), QStringLiteral("Sunday"));
  EXPECT_EQ(LongDayName(1, c), QStringLiteral("Monday"));
  EXPECT_EQ(ShortDayName(3, c), QStringLiteral("Wed"));
  EXPECT_EQ(LongDayName(1, QLocale(QStringLiteral("de_DE"))), QStringLiteral("Montag"));
  // 0 and 8 lie directly beside the valid range 1 to 7. Sunday is 7, so 0 must not be taken for
  // it.
  for (int day : {0, 8, -1}) {
    EXPECT_TRUE(ShortDayName(day, c).isEmpty()) << day;
    EXPECT_TRUE(LongDayName(day, c).isEmpty()) << day;
  }
}

}  // namespace
