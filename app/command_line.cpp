#include "app/command_line.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <QDate>
#include <climits>
#include <cmath>
#include <utility>

#include "foundation/option_abbrev.h"
#include "foundation/safe_format.h"
#include "foundation/string_utils.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"

namespace {

// Every option word, for telling an option that starts with "/" from a path.
constexpr std::array<const char*, 46> kOptionWords = {
    "portable", "end",      "suspend", "sched",     "startapp", "speed",   "ini",     "zipname",
    "taskdir",  "backupdir", "directory", "tempdir", "delay",    "timeslot", "gap",    "status",
    "wait",     "xinst",    "mode",    "lang",      "logmode",  "logdir",  "noaction", "erractions",
    "edit",     "prompt",   "quiet",   "hide",      "nosound",  "noupdate", "dark",   "noscale",
    "stay",     "disable",  "parallel", "user",     "auto",     "showlog", "force",   "clean",
    "verify",   "restore",  "repldrive", "retain",  "reset",    "elevate"};

QString Kw(const char* word) { return QString::fromLatin1(word); }

bool Plain(const QString& word, const char* keyword) { return IsOptionAbbrev(word, Kw(keyword)); }

// When word is "keyword:value" (keyword abbreviated), value receives the value.
bool Valued(const QString& word, const char* keyword, QString& value) {
  QString s = word;
  if (!CutOptionName(s, Kw(keyword))) return false;
  value = s;
  return true;
}

// Index of the first keyword of the list that value abbreviates, or -1.
template <std::size_t N>
int Choice(const QString& value, const std::array<const char*, N>& keywords) {
  for (std::size_t i = 0; i < N; ++i)
    if (IsOptionAbbrev(value, Kw(keywords[i]))) return static_cast<int>(i);
  return -1;
}

int IntOr(const QString& value, int def) {
  bool ok = false;
  const int n = value.trimmed().toInt(&ok);
  return ok ? n : def;
}

void SetStartKinds(TCommandLine& cmd, const QString& word) {
  cmd.StartTask = Plain(word, "auto");
  cmd.ProtTask = Plain(word, "showlog");
  cmd.ForceTask = Plain(word, "force");
  cmd.CleanTask = Plain(word, "clean");
  cmd.VerifyTask = Plain(word, "verify");
  cmd.RestTask = Plain(word, "restore");
}

// Sets the fields of one option word (the parameter without its "-" or "/").
void ParseOptionWord(TCommandLine& cmd, const QString& w, const TRandomRange& random) {
  QString v;
  if (Plain(w, "portable")) {
    if (!cmd.IsPortable) {
      cmd.IniName = QStringLiteral("%progpath%/") + Kw(kSettingsBaseName) + QStringLiteral(".ini");
      cmd.DirName = QStringLiteral("%progpath%/tasks");
      cmd.LDir = QStringLiteral("%progpath%/logs");
    }
    cmd.IsPortable = true;
  } else if (Valued(w, "end", v)) {
    static constexpr std::array<const char*, 9> kEnd = {"shutdown", "lockdown", "logoff",
                                                        "hybrid",   "restart",  "poweroff",
                                                        "idleoff",  "standby",  "hibernate"};
    switch (Choice(v, kEnd)) {
      case 0: cmd.LogOffMode = TDownMode::dmShutdown; break;
      case 1: cmd.LogOffMode = TDownMode::dmShutdown; cmd.LockDown = true; break;
      case 2: cmd.LogOffMode = TDownMode::dmLogOff; break;
      case 3: cmd.LogOffMode = TDownMode::dmHybrid; break;
      case 4: cmd.LogOffMode = TDownMode::dmRestart; break;
      case 5: cmd.LogOffMode = TDownMode::dmPowerOff; break;
      case 6: cmd.LogOffMode = TDownMode::dmIdleOff; break;
      case 7: cmd.SuspendMode = TSuspendMode::smStandby; break;
      case 8: cmd.SuspendMode = TSuspendMode::smHibernate; break;
      default: break;
    }
  } else if (Valued(w, "suspend", v)) {
    static constexpr std::array<const char*, 2> kSuspend = {"standby", "hibernate"};
    const int c = Choice(v, kSuspend);
    if (c == 0) cmd.SuspendMode = TSuspendMode::smStandby;
    if (c == 1) cmd.SuspendMode = TSuspendMode::smHibernate;
  } else if (Plain(w, "sched")) {
    cmd.StartedBy = 1;
  } else if (Valued(w, "startapp", v)) {
    static constexpr std::array<const char*, 5> kApps = {"scheduler", "pellusk", "kvstarter",
                                                         "kvplaner", "kvmon"};
    const int c = Choice(v, kApps);
    if (c >= 0) cmd.StartedBy = c + 1;
  } else if (Valued(w, "speed", v)) {
    static constexpr std::array<const char*, 2> kSpeed = {"fast", "slow"};
    const int c = Choice(v, kSpeed);
    if (c == 0) cmd.BuThPr = TThreadPriority::tpHigher;
    if (c == 1) cmd.BuThPr = TThreadPriority::tpLowest;
  } else if (Valued(w, "ini", v)) {
    cmd.IniName = ExpandEnvVariables(v);
  } else if (Valued(w, "zipname", v)) {
    cmd.AltZip = ExpandEnvVariables(v);
  } else if (Valued(w, "taskdir", v)) {
    cmd.DirName = ExpandEnvVariables(v);
  } else if (Valued(w, "backupdir", v)) {
    cmd.SubDir = ExpandEnvVariables(v);
  } else if (Valued(w, "directory", v)) {
    cmd.SDir = ExpandEnvVariables(v);
    cmd.ForceTask = true;
  } else if (Valued(w, "tempdir", v)) {
    cmd.TDir = ExpandEnvVariables(v);
  } else if (Valued(w, "delay", v)) {
    cmd.StartDelay = ParseDelay(v, random);
  } else if (Valued(w, "timeslot", v) || Valued(w, "gap", v)) {
    cmd.TimeSlot = v;
    cmd.TimeSlotGiven = true;
  } else if (Valued(w, "status", v)) {
    static constexpr std::array<const char*, 3> kStatus = {"normal", "behind", "ontop"};
    switch (Choice(v, kStatus)) {
      case 0: cmd.StatusStyle = TStatusStyle::ssNormal; break;
      case 1: cmd.StatusStyle = TStatusStyle::ssBehind; break;
      case 2: cmd.StatusStyle = TStatusStyle::ssOnTop; break;
      default: break;
    }
  } else if (Valued(w, "wait", v)) {
    cmd.Wt = IntOr(v, 5);
  } else if (Valued(w, "xinst", v)) {
    cmd.KvInstance = IntOr(v, 0);
  } else if (Valued(w, "mode", v)) {
    static constexpr std::array<const char*, 3> kModes = {"full", "differential", "incremental"};
    const int c = Choice(v, kModes);
    if (c >= 0) cmd.BuM = c + 1;
    else cmd.UnknownOptions.append(w);
  } else if (Valued(w, "lang", v)) {
    // Read by the language set-up.
  } else if (Valued(w, "logmode", v)) {
    cmd.Pm = IntOr(v, 0);
  } else if (Valued(w, "logdir", v)) {
    cmd.LDir = ExpandEnvVariables(v);
  } else if (Plain(w, "noaction")) {
    cmd.AllowAction = false;
  } else if (Valued(w, "erractions", v)) {
    cmd.NoActionOnError = IntOr(v, 0);
  } else if (Plain(w, "edit")) {
    cmd.DoEdit = true;
  } else if (Valued(w, "prompt", v)) {
    static constexpr std::array<const char*, 4> kPrompt = {"wait", "quiet", "error", "silent"};
    static constexpr std::array<TInteraction, 4> kModes = {
        TInteraction::iaPrompt, TInteraction::iaQuiet, TInteraction::iaErrorPrompt,
        TInteraction::iaQuietError};
    const int c = Choice(v, kPrompt);
    cmd.InterActiveMode = c >= 0 ? kModes[static_cast<std::size_t>(c)] : TInteraction::iaDelay;
  } else if (Plain(w, "quiet")) {
    cmd.InterActiveMode = TInteraction::iaQuiet;
  } else if (Plain(w, "hide")) {
    cmd.NoSplash = true;
  } else if (Plain(w, "nosound")) {
    cmd.SoundOn = false;
  } else if (Plain(w, "noupdate")) {
    cmd.UpdateCheck = false;
  } else if (Plain(w, "dark")) {
    cmd.UseDarkMode = true;
  } else if (Plain(w, "noscale")) {
    cmd.NoScale = true;
  } else if (Plain(w, "stay")) {
    cmd.StayRun = true;
  } else if (Plain(w, "disable")) {
    cmd.NoAutoMenu = true;
  } else if (Plain(w, "parallel")) {
    cmd.BuParallel = true;
  } else if (Valued(w, "user", v)) {
    const qsizetype colon = v.indexOf(QLatin1Char(':'));
    if (colon < 0) {
      cmd.User = v;
    } else {
      cmd.User = v.left(colon);
      cmd.Pwd = v.mid(colon + 1);
    }
  } else if (Plain(w, "auto") || Plain(w, "showlog") || Plain(w, "force") || Plain(w, "clean") ||
             Plain(w, "verify") || Plain(w, "restore")) {
    SetStartKinds(cmd, w);
  } else if (Valued(w, "repldrive", v)) {
    cmd.ReplSDrv = v;
  } else if (Plain(w, "retain")) {
    cmd.DelTemp = false;
  } else if (Plain(w, "reset")) {
    cmd.ResetForm = true;
  } else {
    cmd.UnknownOptions.append(w);
  }
}

}  // namespace

bool IsOptionParam(const QString& param) {
  if (param.startsWith(QLatin1Char('-'))) return true;
  if (!param.startsWith(QLatin1Char('/'))) return false;
  const QString word = param.mid(1).section(QLatin1Char(':'), 0, 0);
  if (word.contains(QLatin1Char('/'))) return false;
  for (const char* keyword : kOptionWords)
    if (IsOptionAbbrev(word, Kw(keyword))) return true;
  return false;
}

TOptionFileReader::TOptionFileReader(QString programDir,
                                     std::function<void(const QString&)> report)
    : m_programDir(std::move(programDir)), m_report(std::move(report)) {}

QString TOptionFileReader::Read(const QString& fileName) {
  QString name = fileName;
  if (!QFileInfo::exists(name) && !name.startsWith(QLatin1Char('/'))) name = m_programDir + name;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    if (m_missing.isEmpty()) m_missing = name;
    if (m_messageArmed && m_report) {
      m_report(QStringLiteral("Korvane\n") + SafeFormat(Tr("File\n\"%s\"\nnot found!"), name));
      m_messageArmed = false;
    }
    return QString();
  }
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QStringList options;
  for (QString line : text.split(QLatin1Char('\n'))) {
    const qsizetype comment = line.indexOf(QLatin1Char(';'));
    if (comment >= 0) line.truncate(comment);
    line = line.trimmed();
    if (!line.isEmpty()) options.append(line);
  }
  return options.join(QLatin1Char('|'));
}

void AppendTaskName(QString& tasks, const QString& name) {
  if (!tasks.isEmpty()) tasks += QLatin1Char(',');
  tasks += QuoteIfContains(name, QStringLiteral(" ,\""));
}

QStringList SplitTaskList(const QString& tasks) {
  QStringList names;
  QString rest = tasks;
  while (!rest.trimmed().isEmpty()) {
    const QString name = ReadNextQuotedStr(rest, QLatin1Char(','), QLatin1Char('"'));
    if (!name.isEmpty()) names.append(name);
  }
  return names;
}

void ParseOption(TCommandLine& cmd, const QString& param, const TRandomRange& random) {
  if (param.isEmpty()) return;
  if (IsOptionParam(param))
    ParseOptionWord(cmd, param.mid(1), random);
  else
    AppendTaskName(cmd.CmdTasks, param);
}

bool ParseCommandLine(TCommandLine& cmd, const QStringList& params, TOptionFileReader& reader,
                      const TRandomRange& random) {
  // Option files are read first: a missing one leaves the command line unused.
  QStringList expanded;
  for (const QString& param : params) {
    if (param.startsWith(QLatin1Char('@'))) {
      const QString options = reader.Read(param.mid(1));
      if (!reader.MissingFile().isEmpty()) return false;
      expanded.append(options.split(QLatin1Char('|'), Qt::SkipEmptyParts));
    } else {
      expanded.append(param);
    }
  }
  for (const QString& param : expanded) ParseOption(cmd, param, random);
  return true;
}

int ParseDelay(const QString& text, const TRandomRange& random) {
  qsizetype i = 0;
  long long n = 0;
  while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
    n = std::min<long long>(n * 10 + (text[i].unicode() - '0'), INT_MAX);
    ++i;
  }
  const QString flags = text.mid(i, 2).toUpper();
  if (flags.contains(QLatin1Char('M'))) n = std::min<long long>(n * 60, INT_MAX);
  if (flags.contains(QLatin1Char('R'))) return random(n > 0 ? static_cast<int>(n) : 1);
  return static_cast<int>(n);
}

namespace {

// Reads an 8-character date YYYYMMDD at pos and moves pos past it (also when it is
// not a valid date). False when it cannot be read.
bool ReadSpanDate(const QString& text, qsizetype& pos, TDateTime& date) {
  const QString digits = text.mid(pos, 8);
  pos += 8;
  if (digits.size() != 8) return false;
  bool okY = false, okM = false, okD = false;
  const QDate d(digits.left(4).toInt(&okY), digits.mid(4, 2).toInt(&okM), digits.mid(6, 2).toInt(&okD));
  if (!okY || !okM || !okD || !d.isValid()) return false;
  date = static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(d));
  return true;
}

}  // namespace

TTimePeriod ParseTimeSpan(const QString& text, TDateTime today) {
  TTimePeriod tp;
  tp.Mode = TTimeMode::tmOff;
  tp.Dat2 = std::floor(today);
  tp.Dat1 = tp.Dat2 - 1;
  const QString s = text.toUpper();
  if (s.isEmpty()) return tp;
  qsizetype pos = 0;
  if (s[0] == QLatin1Char('C') || s[0] == QLatin1Char('B')) {
    tp.TmRef = s[0] == QLatin1Char('C') ? TTimeRef::trCreate : TTimeRef::trBoth;
    pos = 1;
    if (s.size() == 1) {
      tp.Mode = TTimeMode::tmError;
      return tp;
    }
  }
  const QChar c = s[pos];
  bool ok = true;
  auto wholeNumber = [&](int& n) {
    n = s.mid(pos + 1).toInt(&ok);
  };
  if (c == QLatin1Char('+')) {
    ++pos;
    tp.Mode = TTimeMode::tmNewer;
    ok = ReadSpanDate(s, pos, tp.Dat1);
  } else if (c == QLatin1Char('-')) {
    ++pos;
    tp.Mode = TTimeMode::tmOlder;
    ok = ReadSpanDate(s, pos, tp.Dat2);
  } else if (c == QLatin1Char('D')) {
    tp.Mode = TTimeMode::tmLastDays;
    wholeNumber(tp.Days);
  } else if (c == QLatin1Char('O')) {
    tp.Mode = TTimeMode::tmPrevDays;
    wholeNumber(tp.Days);
  } else if (c == QLatin1Char('T')) {
    ++pos;
    tp.Mode = TTimeMode::tmToday;
    ok = ReadSpanDate(s, pos, tp.Dat1);
  } else if (c == QLatin1Char('U')) {
    tp.Mode = TTimeMode::tmUpdate;
  } else if (c.isDigit()) {
    tp.Mode = TTimeMode::tmSpan;
    ok = ReadSpanDate(s, pos, tp.Dat1);
    if (ok && pos >= s.size()) {
      tp.Dat2 = tp.Dat1;
    } else if (ok) {
      ++pos;  // one separator character
      ok = ReadSpanDate(s, pos, tp.Dat2);
    }
  } else {
    tp.Mode = TTimeMode::tmPrompt;
  }
  if (!ok) tp.Mode = TTimeMode::tmError;
  return tp;
}

QString CommandLineHelpText() {
  struct Line {
    const char* option;
    const char* text;
  };
  static constexpr Line kLines[] = {
      {"task files", "backup, restore, verify or clean-up tasks (.buj .rsj .vfj .cuj)"},
      {"#  #n", "all automatic tasks; automatic task n (1-16)"},
      {"@file", "read further options from a file (\";\" starts a comment)"},
      {"-force", "run the given backup tasks and end"},
      {"-auto", "run the automatic tasks that are due and stay for the scheduled ones"},
      {"-clean  -verify  -restore", "run the given clean-up, verify or restore tasks"},
      {"-showlog", "show the log of a task"},
      {"-edit", "open the given task in the editor"},
      {"-directory:folder", "back up this folder with the default task"},
      {"-end:mode", "after the runs: shutdown, lockdown, logoff, hybrid, restart, poweroff, "
                    "idleoff, standby, hibernate"},
      {"-suspend:mode", "after the runs: standby, hibernate"},
      {"-erractions:mask", "exit codes that suppress the after-run action (1 code 1, 2 code 2, "
                           "4 code 3, 8 code 6, 16 code 4)"},
      {"-noaction", "no after-run action"},
      {"-parallel", "run several backup tasks side by side"},
      {"-mode:kind", "backup mode: full, differential, incremental"},
      {"-prompt:kind", "interaction: wait, quiet, error, silent (any other: delay)"},
      {"-quiet", "no prompts"},
      {"-delay:n[M][R]", "wait n seconds (M minutes, R a random time) before the runs"},
      {"-timeslot:span", "only files of a time span (+date, -date, Dn, On, Tdate, U, date-date; "
                         "C or B first for creation or both times)"},
      {"-wait:n", "seconds that timed prompts wait"},
      {"-logmode:n", "log level 0-3 (add 10 to delete previous entries)"},
      {"-logdir:folder", "folder of the logs"},
      {"-ini:file", "settings file"},
      {"-portable", "keep settings, tasks and logs beside the program"},
      {"-taskdir:folder", "folder of the task files"},
      {"-tempdir:folder", "temporary folder"},
      {"-backupdir:folder", "backup sub-folder of the destination"},
      {"-zipname:name", "name of the zip archive"},
      {"-repldrive:drive", "replacement source drive"},
      {"-user:name[:password]", "account for network destinations"},
      {"-speed:kind", "priority of the runs: fast, slow"},
      {"-status:kind", "progress window: normal, behind, ontop"},
      {"-startapp:name", "the program that started this one: scheduler, pellusk, kvstarter, "
                         "kvplaner, kvmon"},
      {"-sched", "started by the task scheduler"},
      {"-lang:code", "language of the user interface"},
      {"-hide", "no start screen"},
      {"-nosound", "no sounds"},
      {"-noupdate", "no update check"},
      {"-dark", "dark style"},
      {"-noscale", "do not scale the windows"},
      {"-stay", "stay in the notification area"},
      {"-disable", "no menu of automatic tasks"},
      {"-retain", "keep temporary files"},
      {"-reset", "reset the window positions"},
      {"-xinst:n", "number of a parallel child instance"},
      {"-elevate", "restart with administrator rights"},
  };
  QString text = Tr("Usage: korvane [options] [task files]") + QLatin1Char('\n') +
                 Tr("Options start with \"-\" or \"/\"; any leading part of an option word "
                    "names it; values follow a colon.") +
                 QLatin1Char('\n');
  for (const Line& line : kLines)
    text += QStringLiteral("  ") + PadRightBlanks(QString::fromLatin1(line.option), 24) + QLatin1Char(' ') +
            Tr(line.text) + QLatin1Char('\n');
  return text;
}
