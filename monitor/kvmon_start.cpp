/*
 * Runs the folder monitor without a window. The command line is parsed first, then the settings
 * file fills the settings and the rows, and a TMonitor takes over the rows and works from the Qt
 * event loop. A termination signal only sets a flag; a timer in that loop sees it and ends the
 * loop, after which the monitoring is stopped in the normal way. RunKvMon needs an existing
 * QCoreApplication.
 */
#include "monitor/kvmon_start.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>

#include "foundation/companion_program.h"
#include "foundation/korvane_starter.h"
#include "foundation/option_abbrev.h"
#include "foundation/stream_errors.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"
#include "monitor/monitor.h"
#include "monitor/monitor_services.h"
#include "platform/cancel_signals.h"

namespace {

// How often the main loop looks whether a termination signal came.
constexpr int kSignalPollMs = 200;

int WindowNotAvailable(IMonitorMessages& messages) {
  messages.ShowError(Tr(
      "The window for editing the monitored folders is not available; start kvmon with -force."));
  return 1;
}

}  // namespace

TKvMonOptions ParseKvMonCommandLine(const QStringList& args) {
  TKvMonOptions options;
  for (const QString& arg : args) {
    if (!arg.startsWith(QLatin1Char('/')) && !arg.startsWith(QLatin1Char('-'))) continue;
    const QString word = arg.mid(1);
    // The first match wins, so a word that fits several options sets only the earliest one tested.
    if (IsOptionAbbrev(word, QStringLiteral("hide")))
      options.Hide = true;
    else if (IsOptionAbbrev(word, QStringLiteral("dark")))
      options.Dark = true;
    else if (IsOptionAbbrev(word, QStringLiteral("force")))
      options.Force = true;
  }
  return options;
}

int RunKvMon(const QStringList& args, std::FILE* out) {
  TTerminalMonitorMessages messages(out);
  const TKvMonOptions options = ParseKvMonCommandLine(args);
  QString appPath, userPath;
  GetSettingsFolders(appPath, userPath);
  const QString kvPath = KorvaneExecutable();
  const QString iniName = CompanionSettingsFile(appPath);

  // Declared before the monitor, which works through references to it and to messages, so that
  // both outlive it.
  TChildKvStarter starter;
  TMonitorSettings settings;
  TMonTasks rows;
  try {
    const auto ini = TUnicodeIniFile::CreateForRead(iniName);
    settings = ReadMonitorSettings(ini, userPath + QStringLiteral("Korvane/"), rows);
  } catch (const EStreamError& e) {
    // An unreadable settings file does not end the start: settings keeps its defaults.
    messages.ShowError(e.Message());
  }
  if (kvPath.isEmpty()) {
    messages.ShowError(KorvaneNotFoundText());
    return 1;
  }
  if (!options.Force) return WindowNotAvailable(messages);

  TMonitor monitor(kvPath, settings.JobDir, starter, messages);
  monitor.Rows() = std::move(rows);
  monitor.SetInterval(IntervalFieldFromSeconds(settings.Interval));
  // This fails only when there are no rows. Folders that are missing or cannot be watched do not
  // stop the run.
  if (!monitor.StartMonitoring()) return WindowNotAvailable(messages);

  static std::atomic<bool> stop{false};
  WatchCancelSignals(stop);
  QTimer signalCheck;
  QObject::connect(&signalCheck, &QTimer::timeout, [] {
    if (stop) QCoreApplication::quit();
  });
  // The timer fires only inside exec, so a signal that comes before the loop starts is not lost:
  // the first tick finds the flag set.
  signalCheck.start(kSignalPollMs);
  QCoreApplication::exec();
  monitor.StopMonitoring();
  return 0;
}
