/*
 * Maps a step's mode to its letter, option value and report text, builds the two kinds of step
 * folder name, both closed by StepModeLetter, and counts days for the settings file.
 */
#include "planer/sched_task.h"

#include "foundation/translate.h"

QChar StepModeLetter(TStepMode mode) {
  switch (mode) {
    case TStepMode::Full:
      return QLatin1Char('F');
    case TStepMode::Differential:
      return QLatin1Char('D');
    case TStepMode::Incremental:
      return QLatin1Char('I');
  }
  // Reached by a value outside the enumeration; such a mode counts as full here and in the two
  // functions below.
  return QLatin1Char('F');
}

QString StepModeOption(TStepMode mode) {
  switch (mode) {
    case TStepMode::Full:
      return QStringLiteral("full");
    case TStepMode::Differential:
      return QStringLiteral("differential");
    case TStepMode::Incremental:
      return QStringLiteral("incremental");
  }
  return QStringLiteral("full");
}

QString StepModeText(TStepMode mode) {
  switch (mode) {
    case TStepMode::Full:
      return Tr("Full");
    case TStepMode::Differential:
      return Tr("Differential");
    case TStepMode::Incremental:
      return Tr("Incremental");
  }
  return Tr("Full");
}

QString WeeklyStepFolder(int weekday, int week, TStepMode mode) {
  // Fixed codes, never translated: restores find the folders by these names.
  static const char* const kDayCodes[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
  // A weekday outside 1..7 must not index the table and falls back to Monday.
  const char* code = weekday >= 1 && weekday <= 7 ? kDayCodes[weekday - 1] : "Mo";
  return QStringLiteral("Bu") + QLatin1String(code) + QString::number(week) + StepModeLetter(mode);
}

QString NumberedStepFolder(int step, qint64 totalSteps, TStepMode mode) {
  // The width follows the total, not the step: step 14 is written 14 in a schedule of 14 steps but
  // 014 in one of 200. A step with more digits is written in full.
  const int digits = totalSteps > 99 ? 3 : 2;
  return QStringLiteral("Bu") + QStringLiteral("%1").arg(step, digits, 10, QLatin1Char('0')) +
         StepModeLetter(mode);
}

// An invalid date gives 0; 1900-01-01 gives 2.
qint32 DayNumber(const QDate& date) { return qint32(QDate(1899, 12, 30).daysTo(date)); }
