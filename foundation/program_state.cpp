/*
 * Owns the shared TProgramState and gives it its start values and locale patterns, next to small
 * lookups for codes and weekday names. The first call of ProgramState runs InitProgramState.
 * InitLocaleFormats is a separate step, and until it runs the patterns keep the defaults of the
 * struct.
 */
#include "foundation/program_state.h"

#include <QSysInfo>

#include "foundation/safe_format.h"

int FtpLogCodePage(int encoding) {
  switch (encoding) {
    case 1:
      return 850;
    case 2:
      return 65001;
    default:
      return 20127;
  }
}

QString StartedByCode(int startedBy) {
  // The range check must come before the cast, which would turn a negative value into a huge
  // index.
  if (startedBy < 0 || startedBy >= static_cast<int>(StartedByCodes.size())) return QString();
  return StartedByCodes[static_cast<std::size_t>(startedBy)].toString();
}

TProgramState& ProgramState() {
  // Only this first set-up is guarded against concurrent callers; later access to the fields takes
  // no lock.
  static TProgramState state = [] {
    TProgramState s;
    InitProgramState(s, QDate::currentDate());
    return s;
  }();
  return state;
}

void InitProgramState(TProgramState& state, const QDate& today) {
  state.IsWin2000Up = true;
  state.IsVistaUp = true;
  state.IsWin7Up = true;
  state.IsWin8Up = true;
  state.IsWin10Up = true;
  // Tests the processor name, such as "x86_64" or "arm64", while WordSize below describes this
  // build. A 32-bit build on a 64-bit system therefore gives true and false.
  state.IsWin64 = QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
  state.IsProcess64 = QSysInfo::WordSize == 64;
  state.ProductYears = SafeFormat(QStringLiteral("2002-%u "), today.year());
  state.TaskSchedulerReady = false;
  state.StartedBy = 0;
  state.ProgramExitCode = 0;
}

namespace {

// The letters of a date or time format outside its quoted literal parts.
QString FormatLetters(const QString& format) {
  QString letters;
  // Quoted words must not count: in "d 'de' MMMM" the "d" of "de" is no day field. A doubled quote
  // toggles twice and changes nothing.
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'')
      quoted = !quoted;
    else if (!quoted)
      letters += c;
  }
  return letters;
}

}  // namespace

void InitLocaleFormats(TProgramState& state, const QLocale& locale) {
  const QString time = FormatLetters(locale.timeFormat(QLocale::ShortFormat));
  // Qt writes the am/pm marker with an "a" or "A", so its absence means a 24-hour clock.
  const bool clock24 = !time.contains(u'a', Qt::CaseInsensitive);
  if (clock24) {
    state.LocTimePicture = QStringLiteral("HH:mm");
    state.LocShortTimeFormat = QStringLiteral("hh:nn");
    state.LocLongTimeFormat = QStringLiteral("hh:nn:ss");
  } else {
    state.LocTimePicture = QStringLiteral("hh:mm tt");
    state.LocShortTimeFormat = QStringLiteral("hh:nn am/pm");
    state.LocLongTimeFormat = QStringLiteral("hh:nn:ss am/pm");
  }

  // Order of the short date: month first, day first, or (also when unclear) year first.
  const QString date = FormatLetters(locale.dateFormat(QLocale::ShortFormat));
  const qsizetype d = date.indexOf(u'd');
  const qsizetype m = date.indexOf(u'M');
  const qsizetype y = date.indexOf(u'y');
  // An index of -1 means the letter is missing. "M/d/yy" gives m=0, d=2, y=4, so month first;
  // "dd.MM.yy" gives d=0, m=3, so day first.
  const bool yearFirst = y >= 0 && (d < 0 || y < d) && (m < 0 || y < m);
  if (d < 0 || m < 0 || yearFirst)
    state.LocDatePicture = QStringLiteral("yyyy-MM-dd");
  else if (m < d)
    state.LocDatePicture = QStringLiteral("MM/dd/yyyy");
  else
    state.LocDatePicture = QStringLiteral("dd.MM.yyyy");
  state.LocDateFormat = state.LocDatePicture;
}

void InitLocaleFormats() { InitLocaleFormats(ProgramState(), QLocale::system()); }

QString QtPicture(const QString& picture) {
  // Qt knows "AP", not "tt", as its marker, and it reads "hh" as a 12-hour value only when the
  // marker is present.
  return QString(picture).replace(QStringLiteral("tt"), QStringLiteral("AP"));
}

QString LongDayName(int day, const QLocale& locale) {
  return day >= 1 && day <= 7 ? locale.dayName(day, QLocale::LongFormat) : QString();
}

QString ShortDayName(int day, const QLocale& locale) {
  return day >= 1 && day <= 7 ? locale.dayName(day, QLocale::ShortFormat) : QString();
}
