/*
 * Builds systemd unit files as strings and writes nothing to disk. Both service texts pass their
 * paths through UnitWord, so a path with blanks stays one argument. TimerUnitText first gathers
 * the settings of the enabled triggers, then prints them as one timer.
 */
#include "winsched/systemd_units.h"

#include <QStringList>

#include "winsched/iso_texts.h"
#include "winsched/run_calendar.h"

// A percent sign would start a systemd specifier and a backslash an escape. For example, a"b%c
// becomes "a\"b%%c".
QString UnitWord(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c == u'%')
      out += QStringLiteral("%%");
    else if (c == u'\\' || c == u'"')
      out += QStringLiteral("\\") + c;
    else
      out += c;
  }
  return u'"' + out + u'"';
}

QString ServiceTemplateText(const QString& runner, const QString& storeFolder) {
  return QStringLiteral(
             "[Unit]\n"
             "Description=Korvane scheduled task %I\n"
             "\n"
             "[Service]\n"
             "Type=oneshot\n"
             "ExecStart=") +
         UnitWord(runner) + QStringLiteral(" --store ") + UnitWord(storeFolder) +
         QStringLiteral(" --task %I\n");
}

QString WakeServiceText(const QString& runner, const QString& storeFolder) {
  return QStringLiteral(
             "[Unit]\n"
             "Description=Korvane scheduled tasks on waking up the computer\n"
             "\n"
             "[Service]\n"
             "ExecStart=") +
         UnitWord(runner) + QStringLiteral(" --store ") + UnitWord(storeFolder) +
         QStringLiteral(
             " --watch-wake\nRestart=on-failure\n\n[Install]\nWantedBy=default.target\n");
}

QString TimerUnitText(const TDefinitionData& def) {
  QStringList calendars;
  std::uint32_t randomDelay = 0;
  // -1 marks that no log-on trigger was seen, since 0 is a valid delay.
  qint64 startupDelay = -1;
  for (const auto& t : def.triggers) {
    if (!t->enabled) continue;
    bool exact = true;
    for (const QString& e : OnCalendarExpressions(*t, exact))
      if (!calendars.contains(e)) calendars << e;
    // Only the time-based types, from one time to monthly, count here.
    if (t->type >= 1 && t->type <= 5)
      randomDelay = qMax(randomDelay, IsoDurationToSeconds(t->randomDelay));
    // A log-on starts the user's service manager; the first log-on of a user starts it.
    if (t->type == 9) {
      const qint64 delay = IsoDurationToSeconds(t->delay);
      // One line serves all log-on triggers, so the shortest delay wins: 60 and 30 give 30.
      startupDelay = startupDelay < 0 ? delay : qMin(startupDelay, delay);
    }
  }
  if (calendars.isEmpty() && startupDelay < 0) return {};
  QString text = QStringLiteral("[Unit]\nDescription=Korvane scheduled task %I\n\n[Timer]\n");
  for (const QString& c : calendars) text += QStringLiteral("OnCalendar=") + c + u'\n';
  if (startupDelay >= 0)
    text +=
        QStringLiteral("OnStartupSec=") + QString::number(qMax<qint64>(startupDelay, 1)) + u'\n';
  if (randomDelay > 0)
    text += QStringLiteral("RandomizedDelaySec=") + QString::number(randomDelay) + u'\n';
  // systemd applies Persistent= to OnCalendar= lines only, so a timer with just a log-on delay
  // goes without it.
  if (def.settings->startWhenAvailable && !calendars.isEmpty())
    text += QStringLiteral("Persistent=true\n");
  // systemd's default accuracy is one minute, which would let runs start late.
  text += QStringLiteral("AccuracySec=1s\n\n[Install]\nWantedBy=timers.target\n");
  return text;
}
