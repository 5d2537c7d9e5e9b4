/*
 * Keeps one automatic backup task: its start rule, its place in the alternating schedule, and its
 * last and next run. One row table drives both loading and saving of the plain keys, while the
 * four date and time keys go through their own helpers because they carry a readable suffix.
 * Loading applies the table first and then works out the run times against the injected clock.
 * Saving rewrites the whole section, whereas the update after a run touches just a few keys of a
 * section saved earlier. The describing methods build their texts from the same fields and change
 * nothing.
 */
#include "foundation/auto_task.h"

#include <cmath>

#include "foundation/date_format.h"
#include "foundation/ini_table.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"

namespace {

// The first day number the keys accept (1900-01-01); earlier ones mean "none".
constexpr int kFirstDayNumber = kDateDelta + 2;
// 28,800,000 ms, which is 08:00. It serves both as the time of a fresh task and as the fallback
// for a missing or unreadable BackupTime.
constexpr int kDefaultBackupMSecs = 8 * 3600 * 1000;
const QString kCrLf = QStringLiteral("\r\n");

using A = TAutoTask;

// A cycle count stored with the thousands holding a second count ("Cycles" the weekday of
// the full backup, "ActCycle" the week within the cycle).
int PackedCycle(int high, int low) { return high * 1000 + low; }
// Splitting starts at 1001, so a plain count up to 1000 stays whole: 2014 gives 2 and 14, 1001
// gives 1 and 1, but 1000 gives 0 and 1000.
void UnpackCycle(int stored, int& high, int& low) {
  high = stored >= 1001 ? stored / 1000 : 0;
  low = stored >= 1001 ? stored % 1000 : stored;
}

// The keys of an automatic task's section in their stored order, after its "Name" (the
// task file, which the settings file resolves itself) and before the keys of its runs.
const TIniTable<A>& AutoTaskRows() {
  // Built once on first use and shared by LoadFromIni and SaveToIni, so a row added here is both
  // read and written. Row order matters beyond the file layout, because the setters of Cycles and
  // WeekDay look at fields filled by earlier rows.
  static const TIniTable<A> rows = {
      // An empty caption keeps the name the task was given.
      IniAccessorRow<A, QString>(
          "", "Caption", [](const A& a) { return a.TaskName; },
          [](A& a, const QString& v) {
            if (!v.isEmpty()) a.TaskName = v;
          },
          QString()),
      IniRow<A>("", "Mode", &A::BuProcess, TAutoStart::asNone),
      IniRow<A>("", "AutoEnd", &A::AutoEnd, TInteraction::iaDelay),
      IniRow<A>("", "Priority", &A::ThPr, TThreadPriority::tpNormal),
      IniRow<A>("", "ErrorStatus", &A::ErrStatus, 0),
      IniRow<A>(
          "", "StepMode", [](auto& a) -> auto& { return a.SchedProps.StepMode; }, 0),
      IniAccessorRow<A, int>(
          "", "Cycles",
          [](const A& a) { return PackedCycle(a.SchedProps.FullZyk, a.SchedProps.NumZyk); },
          [](A& a, int v) {
            TSchedule& s = a.SchedProps;
            // Needs StepMode to be loaded already. Only step mode 1 uses the thousands as a
            // weekday; for the others 2014 is cut to 14, which leaves FullZyk at 0.
            if (s.StepMode != 1) v %= 1000;
            UnpackCycle(v, s.FullZyk, s.NumZyk);
          },
          1),
      IniAccessorRow<A, int>(
          "", "ActCycle",
          [](const A& a) { return PackedCycle(a.SchedProps.WeekZyk, a.SchedProps.AktZyk); },
          [](A& a, int v) { UnpackCycle(v, a.SchedProps.WeekZyk, a.SchedProps.AktZyk); }, 1),
      IniRow<A>(
          "", "SchedMode", [](auto& a) -> auto& { return a.SchedProps.SchedMode; },
          TSchedMode::smNormal),
      IniRow<A>(
          "", "LastCycle", [](auto& a) -> auto& { return a.SchedProps.LastZyk; }, 1000),
      // The weekdays in bits 0-6, bit 8 for "run if missed", bit 9 for a file that knows
      // the weekdays of daily tasks.
      IniAccessorRow<A, qint32>(
          "", "WeekDay",
          [](const A& a) { return qint32((a.WeekDay & 0xFF) | 512 | (a.RunIfMissed ? 256 : 0)); },
          [](A& a, qint32 v) {
            // For example 799 = 512 + 256 + 31 gives Monday to Friday with RunIfMissed set. A
            // missing key arrives as 127, which has no bit 8, so RunIfMissed loads as false
            // although Reset sets it to true.
            const auto w = quint32(v);
            a.RunIfMissed = (w & 256) != 0;
            // Files written before the weekday choice of daily tasks existed lack bit 9.
            a.WeekDay = (w & 512) != 0 || a.BuProcess != TAutoStart::asDailyAt ? (w & 0xFF) : 127;
          },
          127),
  };
  return rows;
}

// The number before the ";" of a value with a readable suffix.
qint64 ReadNumber(const TMemIniFile& ini, const QString& sekt, const char* key, qint64 def) {
  // Text that does not start with a number, such as "oops", yields def just like a missing key.
  return CopyToCharInt(ini.ReadString(sekt, QString::fromLatin1(key), QString()), u';', def);
}

// A time of day read from a file: out-of-range values become midnight.
int ClampMSecs(qint64 msecs) { return msecs < 0 || msecs >= kMSecsPerDay ? 0 : int(msecs); }

// A zero time, meaning never, gets no suffix, so the key then holds the bare number.
QString TimeSuffix(TDateTime dt) {
  return dt > 0 ? QStringLiteral(" ; ") + FormatDateTime(QStringLiteral("hh:nn:ss"), dt)
                : QString();
}

}  // namespace

// Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name. Only the last extension is
// dropped: "My Task.v2.buj" becomes "My Task.v2".
TAutoTask::TAutoTask(const QString& aName, TClock clock)
    : TaskName(RemoveExt(aName.mid(aName.lastIndexOf(u'/') + 1))),
      TaskPath(aName),
      m_clock(std::move(clock)) {
  Reset();
}

void TAutoTask::Reset() {
  BuProcess = TAutoStart::asNone;
  ThPr = TThreadPriority::tpNormal;
  AutoEnd = TInteraction::iaDelay;
  ErrStatus = 0;
  // Clears the fields not set below, such as StepMode and FullZyk. The three values that follow
  // match the defaults of the ActCycle, Cycles and LastCycle rows, so a reset task and a section
  // without those keys agree.
  SchedProps = TSchedule{};
  SchedProps.AktZyk = 1;
  SchedProps.NumZyk = 1;
  SchedProps.LastZyk = 1000;
  WeekDay = 127;
  RunIfMissed = true;
  LastTime = 0;
  // Only a time of day, 8/24 of a day, with day part 0. LoadFromIni is what puts a real date in
  // front of it.
  NextTime = double(kDefaultBackupMSecs) / kMSecsPerDay;
}

void TAutoTask::LoadFromIni(const TMemIniFile& iniFile, const QString& sekt) {
  ReadIniRows(iniFile, sekt, AutoTaskRows(), *this);

  // The clock is read once, so both run times below are judged against the same day even if
  // midnight passes meanwhile.
  const TDateTime now = m_clock();
  const double today = std::floor(now);
  const qint64 lastDay = ReadNumber(iniFile, sekt, "LastDate", 0);
  const int lastMSecs = ClampMSecs(ReadNumber(iniFile, sekt, "LastTime", 0));
  // A day before the first accepted one means "never", and the stored time of day is then dropped
  // as well.
  LastTime = lastDay < kFirstDayNumber ? 0 : DayNumberToDateTime(int(lastDay), lastMSecs);
  // The comparison is strict: exactly tomorrow 00:00 is still kept, anything later counts as never
  // run.
  if (LastTime > today + 1) LastTime = 0;

  const qint64 nextDay = ReadNumber(iniFile, sekt, "BackupDate", DayNumber(today));
  const int nextMSecs = ClampMSecs(ReadNumber(iniFile, sekt, "BackupTime", kDefaultBackupMSecs));
  // The INT_MAX test comes before the cast, so an oversized number falls back to today instead of
  // wrapping. The time of day survives the fallback: BackupDate=12 with BackupTime=3600000 gives
  // today 01:00.
  NextTime = nextDay < kFirstDayNumber || nextDay > INT_MAX
                 ? today + double(nextMSecs) / kMSecsPerDay
                 : DayNumberToDateTime(int(nextDay), nextMSecs);
}

// Shared by the full save and the update after a run, so both store the four keys in the same
// form.
void TAutoTask::WriteRunKeys(TUnicodeIniFile& iniFile, const QString& sekt) const {
  const int lastDay = DayNumber(LastTime);
  // Day numbers below kFirstDayNumber are stored as 0, matching what LoadFromIni treats as "none".
  iniFile.WriteString(
      sekt, QStringLiteral("LastDate"),
      QString::number(lastDay <= kDateDelta + 1 ? 0 : lastDay) + DateSuffixStr(LastTime));
  iniFile.WriteString(sekt, QStringLiteral("LastTime"),
                      QString::number(MSecsOfDay(LastTime)) + TimeSuffix(LastTime));
  iniFile.WriteString(sekt, QStringLiteral("BackupDate"),
                      QString::number(DayNumber(NextTime)) + DateSuffixStr(NextTime));
  const int nextMSecs = MSecsOfDay(NextTime);
  // A time within the first second of the day is stored as 0, plain midnight.
  iniFile.WriteString(sekt, QStringLiteral("BackupTime"),
                      QString::number(nextMSecs < 1000 ? 0 : nextMSecs) + TimeSuffix(NextTime));
}

// Not const: without a TaskPath the object itself is reset and loses its name, so a start kind set
// on an empty slot reaches neither the file nor later callers.
void TAutoTask::SaveToIni(TUnicodeIniFile& iniFile, const QString& sekt) {
  if (TaskPath.isEmpty()) {
    Reset();
    TaskName.clear();
  }
  // Drops keys that are no longer written while the section keeps its position between its
  // neighbours. It must come before the writes below.
  iniFile.EraseSectionValues(sekt);
  iniFile.WriteString(sekt, QStringLiteral("Name"), TaskPath);
  WriteIniRows(iniFile, sekt, AutoTaskRows(), *this);
  WriteRunKeys(iniFile, sekt);
}

void TAutoTask::SaveScheduleToIni(TUnicodeIniFile& iniFile, const QString& sekt, qint32 exitCode,
                                  bool buSucceeded) {
  // The result code is kept in the object and the file for failed runs too.
  ErrStatus = exitCode;
  iniFile.WriteInteger(sekt, QStringLiteral("ErrorStatus"), ErrStatus);
  // After a failure the file keeps the old cycle position and run times, even if the caller has
  // already advanced them in this object.
  if (!buSucceeded) return;
  iniFile.WriteInteger(sekt, QStringLiteral("ActCycle"),
                       PackedCycle(SchedProps.WeekZyk, SchedProps.AktZyk));
  iniFile.WriteInteger(sekt, QStringLiteral("LastCycle"), SchedProps.LastZyk);
  WriteRunKeys(iniFile, sekt);
}

bool TAutoTask::WeekdayInSchedule(TDateTime dt) const {
  // DayOfTheWeek counts from Monday = 1, hence the minus 1. Sunday (7) shifts by 6 and tests bit
  // 6.
  return (WeekDay >> (DayOfTheWeek(dt) - 1) & 1) != 0;
}

QString TAutoTask::GetScheduleDesc() const {
  if (TaskPath.isEmpty()) return QString();
  const int nextDay = DayOfTheWeek(NextTime);
  // Only weekdays are compared, so a start exactly one week ahead also reads as today.
  const bool today = nextDay == DayOfTheWeek(m_clock());
  const QString time = FormatDateTime(ProgramState().LocShortTimeFormat, NextTime);
  switch (BuProcess) {
    case TAutoStart::asLogon:
      return Tr("On next logon");
    case TAutoStart::asDaily:
      return Tr("Tomorrow on logon");
    case TAutoStart::asDailyAt:
      return today ? Tr("Today at ") + time
                   : SafeFormat(Tr("Next %s at %s"), LongDayName(nextDay, QLocale()), time);
    case TAutoStart::asLogoff:
      return SafeFormat(Tr("On logoff not before %s"), time);
    case TAutoStart::asWeekly:
      return Tr("On first logon on ") + LongDayName(nextDay, QLocale());
    case TAutoStart::asWeekDay:
      return today ? Tr("Today on next logoff")
                   : Tr("On first logoff on ") + LongDayName(nextDay, QLocale());
    case TAutoStart::asByRequest:
      return Tr("By request");
    case TAutoStart::asNone:
      break;
  }
  // Reached by asNone and by a value outside the listed kinds, since the switch has no default.
  return Tr("Deactivated");
}

QString TAutoTask::GetScheduleInfo() const {
  const TSchedule& s = SchedProps;
  if (s.StepMode == 0) return Tr("No schedule configured!");
  // The ordinals matter here: 1 and 3 are differential, 2 and 4 incremental, and those above 2 are
  // the doubled variants shown as "2x".
  const int mode = Ordinal(s.SchedMode);
  const QString modeText = mode == 1 || mode == 3   ? Tr("As in task + Differential")
                           : mode == 2 || mode == 4 ? Tr("As in task + Incremental")
                                                    : Tr("As defined in task");
  const QString head = Tr("Mode: ") + modeText + kCrLf;

  // Whole weeks of daily steps are described by weekday. AktZyk is then a weekday counted from 1,
  // while WeekZyk and FullZyk count from 0, hence the + 1 on both.
  if (mode != 0 && s.StepMode == 1 && s.NumZyk > 0 && s.NumZyk % 7 == 0) {
    QString step = ShortDayName(s.AktZyk, QLocale());
    if (s.NumZyk > 7) step += QStringLiteral(", ") + OrdinalStr(s.WeekZyk + 1) + Tr("week");
    int n = s.NumZyk / 7;
    // Doubled modes halve the interval of the full backup: 28 days give n = 4, then 2, so "each
    // 2nd". With n at 1 or 0 the ordinal is left out.
    if (mode > 2) n /= 2;
    const QString fullDay = Tr("each") + u' ' + (n > 1 ? OrdinalStr(n) : QString()) +
                            LongDayName(s.FullZyk + 1, QLocale());
    return head + SafeFormat(Tr("Daily - %u-week cycle\r\nFull on %s"), s.NumZyk / 7, fullDay) +
           kCrLf + SafeFormat(Tr("Current step: %s"), step);
  }

  const QString cycle = s.StepMode == 2   ? Tr("Daily - weekly change (%s weeks)")
                        : s.StepMode == 3 ? Tr("Weekly change (%s weeks)")
                                          : Tr("Daily change (%s days)");
  const QString unit = s.StepMode == 2 || s.StepMode == 3 ? Tr("week") : Tr("day");
  const QString count =
      mode < 3 ? QString::number(s.NumZyk) : QStringLiteral("2x") + QString::number(s.NumZyk / 2);
  // The joined format has two placeholders, first the cycle's count and then the step, so the
  // arguments must keep this order. Ten days in a doubled mode give "2x5".
  return head +
         SafeFormat(cycle + kCrLf + Tr("Current step: %s"), count, OrdinalStr(s.AktZyk) + unit);
}

QString TAutoTask::GetAltSchedDesc() const {
  // Indexed by StepMode - 1, and the next table by the ordinal of SchedMode, so both must follow
  // the order of those values.
  static const char* const kStepMarks[] = {"D", "DW", "W"};
  static const char* const kModeMarks[] = {"", "D", "I", "D2", "I2"};
  const TSchedule& s = SchedProps;
  if (s.StepMode < 1) return QString();
  // A step mode above 3 has no letter and shows the count alone. StepMode 2 with 12 steps and
  // smDiff2 gives "DW12-D2".
  QString desc = QString::fromLatin1(s.StepMode <= 3 ? kStepMarks[s.StepMode - 1] : "") +
                 QString::number(s.NumZyk);
  if (s.SchedMode != TSchedMode::smNormal)
    desc += u'-' + QString::fromLatin1(kModeMarks[Ordinal(s.SchedMode)]);
  return desc;
}
