/*
 * Turns the program's parameters into the fields of TCommandLine. Option files are expanded first;
 * then each parameter either joins the task list or is looked up as an option and offered to three
 * setters in turn: named values, chosen or numeric values, and switches. Parameters apply from
 * left to right, so of two options that write the same field the later one normally wins. Unknown
 * options and keywords do not stop the parse but are collected, and UnknownOptionMessage words
 * them afterwards from the same keyword tables that the parser uses.
 */
#include "app/command_line.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <climits>
#include <cmath>
#include <utility>

#include "foundation/option_abbrev.h"
#include "foundation/safe_format.h"
#include "foundation/string_utils.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"

namespace {

QString Kw(const char* word) { return QString::fromLatin1(word); }

// Index of the first keyword of the list that value abbreviates, or -1.
template <std::size_t N>
int Choice(const QString& value, const std::array<const char*, N>& keywords) {
  // Table order settles ambiguous values: one that abbreviates both "hybrid" and "hibernate" in
  // kEndActions gives 3, not 8.
  for (std::size_t i = 0; i < N; ++i)
    if (IsOptionAbbrev(value, Kw(keywords[i]))) return static_cast<int>(i);
  return -1;
}

// A keyword of an option's value and what it selects.
template <class T>
struct TChoice {
  const char* keyword;
  T value;
};

// Sets value to the choice of the first keyword that text abbreviates; false when none.
template <class T, std::size_t N>
bool Choose(const QString& text, const std::array<TChoice<T>, N>& choices, T& value) {
  // When no keyword fits, value is left as it was, so an earlier setting or the default survives.
  for (const TChoice<T>& choice : choices) {
    if (IsOptionAbbrev(text, Kw(choice.keyword))) {
      value = choice.value;
      return true;
    }
  }
  return false;
}

// Blanks around the number are accepted, while empty text, other characters or a number too large
// for int give def. The range is not checked: "-3" is returned as -3.
int IntOr(const QString& value, int def) {
  bool ok = false;
  const int n = value.trimmed().toInt(&ok);
  return ok ? n : def;
}

// The start kind of the option; at most one is set, the last on the command line wins.
void SetStartKind(TCommandLine& cmd, TOptionId id) {
  // -force does not displace a clean-up, verify or restore start but is remembered in ForceGiven.
  // "-clean -force" and "-force -clean" therefore end alike, with CleanTask and ForceGiven set.
  if (id == TOptionId::oiForce) {
    cmd.ForceGiven = true;
    if (cmd.CleanTask || cmd.VerifyTask || cmd.RestTask) return;
  }
  // Setting all six flags from one id clears the kind chosen before: after "-auto -verify" only
  // VerifyTask is left.
  cmd.StartTask = id == TOptionId::oiAuto;
  cmd.ProtTask = id == TOptionId::oiShowLog;
  cmd.ForceTask = id == TOptionId::oiForce;
  cmd.CleanTask = id == TOptionId::oiClean;
  cmd.VerifyTask = id == TOptionId::oiVerify;
  cmd.RestTask = id == TOptionId::oiRestore;
}

void SetPortable(TCommandLine& cmd) {
  // The folders are set only the first time, so "-portable -ini:x -portable" keeps x. In "-ini:x
  // -portable" the settings file beside the program replaces x. The "%progpath%" stays in the
  // texts as a placeholder here.
  if (!cmd.IsPortable) {
    cmd.IniName = QStringLiteral("%progpath%/") + Kw(kSettingsBaseName) + QStringLiteral(".ini");
    cmd.DirName = QStringLiteral("%progpath%/tasks");
    cmd.LDir = QStringLiteral("%progpath%/logs");
  }
  cmd.IsPortable = true;
}

// The positions are the case numbers of SetEndAction; a new keyword goes at the end with its own
// case, since inserting one would shift the others.
constexpr std::array<const char*, 9> kEndActions = {"shutdown", "lockdown", "logoff",
                                                    "hybrid",   "restart",  "poweroff",
                                                    "idleoff",  "standby",  "hibernate"};

// False when v names no end action.
bool SetEndAction(TCommandLine& cmd, const QString& v) {
  switch (Choice(v, kEndActions)) {
    case 0:
      cmd.LogOffMode = TDownMode::dmShutdown;
      break;
    // A lockdown is a shutdown with the extra LockDown mark, so code that looks at LogOffMode
    // alone sees a plain shutdown.
    case 1:
      cmd.LogOffMode = TDownMode::dmShutdown;
      cmd.LockDown = true;
      break;
    case 2:
      cmd.LogOffMode = TDownMode::dmLogOff;
      break;
    case 3:
      cmd.LogOffMode = TDownMode::dmHybrid;
      break;
    case 4:
      cmd.LogOffMode = TDownMode::dmRestart;
      break;
    case 5:
      cmd.LogOffMode = TDownMode::dmPowerOff;
      break;
    case 6:
      cmd.LogOffMode = TDownMode::dmIdleOff;
      break;
    // The last two keywords set SuspendMode and leave LogOffMode alone, so "-end:standby" has the
    // same effect as "-suspend:standby".
    case 7:
      cmd.SuspendMode = TSuspendMode::smStandby;
      break;
    case 8:
      cmd.SuspendMode = TSuspendMode::smHibernate;
      break;
    default:
      return false;
  }
  return true;
}

constexpr std::array<TChoice<TSuspendMode>, 2> kSuspendModes = {{
    {"standby", TSuspendMode::smStandby},
    {"hibernate", TSuspendMode::smHibernate},
}};
// The numbers are stored in StartedBy; 1 is also what -sched writes, so the two places must agree.
constexpr std::array<TChoice<int>, 5> kStartingPrograms = {
    {{"scheduler", 1}, {"pellusk", 2}, {"kvstarter", 3}, {"kvplaner", 4}, {"kvmon", 5}}};
constexpr std::array<TChoice<TThreadPriority>, 2> kSpeeds = {{
    {"fast", TThreadPriority::tpHigher},
    {"slow", TThreadPriority::tpLowest},
}};
constexpr std::array<TChoice<TStatusStyle>, 3> kStatusStyles = {{
    {"normal", TStatusStyle::ssNormal},
    {"behind", TStatusStyle::ssBehind},
    {"ontop", TStatusStyle::ssOnTop},
}};
constexpr std::array<TChoice<int>, 3> kBackupModes = {
    {{"full", 1}, {"differential", 2}, {"incremental", 3}}};
constexpr std::array<TChoice<TInteraction>, 4> kPromptModes = {{
    {"wait", TInteraction::iaPrompt},
    {"quiet", TInteraction::iaQuiet},
    {"error", TInteraction::iaErrorPrompt},
    {"silent", TInteraction::iaQuietError},
}};

template <class T, std::size_t N>
QStringList Keywords(const std::array<TChoice<T>, N>& choices) {
  QStringList words;
  for (const TChoice<T>& choice : choices) words.append(Kw(choice.keyword));
  return words;
}

// The keywords accepted as the value of option id; empty for an option whose value is
// a name, a folder or a number.
QStringList AcceptedValues(TOptionId id) {
  // Every option that SetChosenValue passes to NoteChoice needs a case here. Without one,
  // UnknownOptionMessage would report a wrong value as an unknown option.
  switch (id) {
    case TOptionId::oiEnd: {
      QStringList words;
      for (const char* word : kEndActions) words.append(Kw(word));
      return words;
    }
    case TOptionId::oiSuspend:
      return Keywords(kSuspendModes);
    case TOptionId::oiStartApp:
      return Keywords(kStartingPrograms);
    case TOptionId::oiSpeed:
      return Keywords(kSpeeds);
    case TOptionId::oiStatus:
      return Keywords(kStatusStyles);
    case TOptionId::oiMode:
      return Keywords(kBackupModes);
    // -prompt ends here although it has a keyword table: any other word is valid for it as well,
    // so no value of it is ever refused.
    default:
      return {};
  }
}

// Names the option and value in UnknownOptions unless chosen: the start then ends
// before anything runs.
void NoteChoice(TCommandLine& cmd, TOptionId id, const QString& v, bool chosen) {
  if (chosen) return;
  // The entry is rebuilt from the full keyword and a colon, as in "mode:daily", so that FindOption
  // can take it apart again when the message is made.
  for (const TCommandOption& option : CommandOptions())
    if (option.Id == id) cmd.UnknownOptions.append(Kw(option.Keyword) + QLatin1Char(':') + v);
}

// Any other prompt mode gives prompts that close themselves.
void SetPromptMode(TCommandLine& cmd, const QString& v) {
  // The fallback must be assigned, because Choose leaves the field alone on a miss: "-quiet
  // -prompt:x" would otherwise stay quiet.
  if (!Choose(v, kPromptModes, cmd.InterActiveMode)) cmd.InterActiveMode = TInteraction::iaDelay;
}

void SetUser(TCommandLine& cmd, const QString& v) {
  // Only the first colon separates, so a password may contain colons: "backup:a:b" gives the user
  // "backup" and the password "a:b". Without a colon Pwd keeps its earlier value.
  const qsizetype colon = v.indexOf(QLatin1Char(':'));
  if (colon < 0) {
    cmd.User = v;
  } else {
    cmd.User = v.left(colon);
    cmd.Pwd = v.mid(colon + 1);
  }
}

// The options that take a folder, a file or a name; true when id is one of them.
bool SetNamedValue(TCommandLine& cmd, TOptionId id, const QString& v) {
  // Returning false for a foreign id is what passes the option on to the next setter, so a new
  // case belongs in just one of them.
  switch (id) {
    case TOptionId::oiIni:
      // Environment variables are replaced while parsing, so the field holds the finished path.
      cmd.IniName = ExpandEnvVariables(v);
      break;
    case TOptionId::oiZipName:
      cmd.AltZip = ExpandEnvVariables(v);
      break;
    case TOptionId::oiTaskDir:
      cmd.DirName = ExpandEnvVariables(v);
      break;
    case TOptionId::oiBackupDir:
      cmd.SubDir = ExpandEnvVariables(v);
      break;
    case TOptionId::oiDirectory:
      cmd.SDir = ExpandEnvVariables(v);
      // Naming a folder implies a forced run. ForceGiven is left alone, so it still tells whether
      // -force itself was written.
      cmd.ForceTask = true;
      break;
    case TOptionId::oiTempDir:
      cmd.TDir = ExpandEnvVariables(v);
      break;
    case TOptionId::oiLogDir:
      cmd.LDir = ExpandEnvVariables(v);
      break;
    case TOptionId::oiReplDrive:
      cmd.ReplSDrv = v;
      break;
    case TOptionId::oiUser:
      SetUser(cmd, v);
      break;
    // Both options fill the same field. The span stays text here, as ParseTimeSpan needs the
    // current day to resolve it, and TimeSlotGiven tells an empty value from an option that was
    // not given.
    case TOptionId::oiTimeSlot:
    case TOptionId::oiGap:
      cmd.TimeSlot = v;
      cmd.TimeSlotGiven = true;
      break;
    default:
      return false;
  }
  return true;
}

// The options that choose among keywords or take a number; true when id is one of them.
bool SetChosenValue(TCommandLine& cmd, TOptionId id, const QString& v, const TRandomRange& random) {
  switch (id) {
    // SetEndAction runs as the argument, before NoteChoice is entered; NoteChoice only records a
    // refusal.
    case TOptionId::oiEnd:
      NoteChoice(cmd, id, v, SetEndAction(cmd, v));
      break;
    case TOptionId::oiSuspend:
      NoteChoice(cmd, id, v, Choose(v, kSuspendModes, cmd.SuspendMode));
      break;
    case TOptionId::oiStartApp:
      NoteChoice(cmd, id, v, Choose(v, kStartingPrograms, cmd.StartedBy));
      break;
    case TOptionId::oiSpeed:
      NoteChoice(cmd, id, v, Choose(v, kSpeeds, cmd.BuThPr));
      break;
    case TOptionId::oiStatus:
      NoteChoice(cmd, id, v, Choose(v, kStatusStyles, cmd.StatusStyle));
      break;
    case TOptionId::oiMode:
      NoteChoice(cmd, id, v, Choose(v, kBackupModes, cmd.BuM));
      break;
    case TOptionId::oiPrompt:
      SetPromptMode(cmd, v);
      break;
    case TOptionId::oiDelay:
      // A random delay is drawn here, once, so StartDelay is already the final number.
      cmd.StartDelay = ParseDelay(v, random);
      break;
    // An unreadable number is not noted as unknown but replaced by a default: "-wait:x" waits 5,
    // and the other numeric options take 0.
    case TOptionId::oiWait:
      cmd.Wt = IntOr(v, 5);
      break;
    case TOptionId::oiXInst:
      cmd.KvInstance = IntOr(v, 0);
      break;
    case TOptionId::oiLogMode:
      cmd.Pm = IntOr(v, 0);
      break;
    case TOptionId::oiErrActions:
      // The value is a sum of the bits listed in the help text: 10 is 2 + 8 and names the exit
      // codes 2 and 6.
      cmd.NoActionOnError = IntOr(v, 0);
      break;
    default:
      return false;
  }
  return true;
}

// The options without a value.
void SetSwitch(TCommandLine& cmd, TOptionId id) {
  // A value written after a switch is dropped, since the caller does not pass it on.
  switch (id) {
    case TOptionId::oiPortable:
      SetPortable(cmd);
      break;
    case TOptionId::oiSched:
      cmd.StartedBy = 1;
      break;
    case TOptionId::oiNoAction:
      cmd.AllowAction = false;
      break;
    case TOptionId::oiEdit:
      cmd.DoEdit = true;
      break;
    // Shares its field with -prompt, so whichever of the two comes later decides.
    case TOptionId::oiQuiet:
      cmd.InterActiveMode = TInteraction::iaQuiet;
      break;
    case TOptionId::oiHide:
      cmd.NoSplash = true;
      break;
    case TOptionId::oiNoSound:
      cmd.SoundOn = false;
      break;
    case TOptionId::oiNoUpdate:
      cmd.UpdateCheck = false;
      break;
    case TOptionId::oiDark:
      cmd.UseDarkMode = true;
      break;
    case TOptionId::oiNoScale:
      cmd.NoScale = true;
      break;
    case TOptionId::oiStay:
      cmd.StayRun = true;
      break;
    case TOptionId::oiDisable:
      cmd.NoAutoMenu = true;
      break;
    case TOptionId::oiParallel:
      cmd.BuParallel = true;
      break;
    case TOptionId::oiRetain:
      cmd.DelTemp = false;
      break;
    case TOptionId::oiReset:
      cmd.ResetForm = true;
      break;
    case TOptionId::oiAuto:
    case TOptionId::oiShowLog:
    case TOptionId::oiForce:
    case TOptionId::oiClean:
    case TOptionId::oiVerify:
    case TOptionId::oiRestore:
      SetStartKind(cmd, id);
      break;
    default:
      break;  // "lang" is read by the language set-up, "elevate" by the pre-scan, "verbose" by
              // SetProgramLogLevel
  }
}

// Sets the fields of one option word (the parameter without its "-" or "/").
void ParseOptionWord(TCommandLine& cmd, const QString& w, const TRandomRange& random) {
  QString v;
  const TCommandOption* option = FindOption(w, v);
  // The whole word is kept with any value but without its leading sign, which UnknownOptionMessage
  // puts back.
  if (option == nullptr) {
    cmd.UnknownOptions.append(w);
    return;
  }
  // The short circuit matters: once a setter has taken the id, the next ones are not asked.
  if (!SetNamedValue(cmd, option->Id, v) && !SetChosenValue(cmd, option->Id, v, random))
    SetSwitch(cmd, option->Id);
}

}  // namespace

// programDir has to end with a slash, because Read puts the file name directly behind it.
TOptionFileReader::TOptionFileReader(QString programDir, std::function<void(const QString&)> report)
    : m_programDir(std::move(programDir)), m_report(std::move(report)) {}

QString TOptionFileReader::Read(const QString& fileName) {
  QString name = fileName;
  // A relative name is tried from the working directory first and then beside the program; an
  // absolute one is used only as given.
  if (!QFileInfo::exists(name) && !name.startsWith(QLatin1Char('/'))) name = m_programDir + name;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    // Only the first missing name is kept, and Read never clears it. An empty file also returns an
    // empty text, so callers must ask MissingFile to tell the two apart.
    if (m_missing.isEmpty()) m_missing = name;
    if (m_messageArmed && m_report) {
      m_report(QStringLiteral("Korvane\n") + SafeFormat(Tr("File\n\"%s\"\nnot found!"), name));
      // Disarmed after the first message, so several missing files produce one report.
      m_messageArmed = false;
    }
    return QString();
  }
  QString text = QString::fromUtf8(file.readAll());
  // A byte order mark left in place would stand before the first option's "-" and hide it.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QStringList options;
  for (QString line : text.split(QLatin1Char('\n'))) {
    // The comment sign counts anywhere in the line: "-mode:full ; weekly" leaves "-mode:full", and
    // a value cannot contain a semicolon.
    const qsizetype comment = line.indexOf(QLatin1Char(';'));
    if (comment >= 0) line.truncate(comment);
    // Trimming also removes the carriage return of files with Windows line ends.
    line = line.trimmed();
    if (!line.isEmpty()) options.append(line);
  }
  // ParseCommandLine splits at the same character, so a "|" inside a line separates two options as
  // well.
  return options.join(QLatin1Char('|'));
}

QString UnknownOptionMessage(const QString& entry) {
  QString value;
  // Parsing the entry again tells the two cases apart: "mode:daily" finds an option with a keyword
  // list and gets the text about its value, while a word that finds none gets the list of all
  // options.
  const TCommandOption* option = FindOption(entry, value);
  const QStringList values = option ? AcceptedValues(option->Id) : QStringList();
  if (option && !values.isEmpty())
    return SafeFormat(Tr("unknown value \"%s\" of -%s; accepted: %s"), value, Kw(option->Keyword),
                      values.join(QStringLiteral(", ")));
  QStringList words;
  for (const TCommandOption& known : CommandOptions())
    words.append(QLatin1Char('-') + Kw(known.Keyword) +
                 (known.Valued ? QStringLiteral(":") : QString()));
  return SafeFormat(Tr("unknown option: -%s; accepted: %s"), entry,
                    words.join(QStringLiteral(" ")));
}

void AppendTaskName(QString& tasks, const QString& name) {
  if (!tasks.isEmpty()) tasks += QLatin1Char(',');
  // Quoting keeps a blank, comma or quote inside a name from being taken for a separator by
  // SplitTaskList: after x.buj, the name "a b.buj" makes the list x.buj,"a b.buj".
  tasks += QuoteIfContains(name, QStringLiteral(" ,\""));
}

QStringList SplitTaskList(const QString& tasks) {
  QStringList names;
  QString rest = tasks;
  // The loop ends because ReadNextQuotedStr takes each name it returns off the front of rest.
  // Empty entries are skipped, so "a,,b" gives a and b.
  while (!rest.trimmed().isEmpty()) {
    const QString name = ReadNextQuotedStr(rest, QLatin1Char(','), QLatin1Char('"'));
    if (!name.isEmpty()) names.append(name);
  }
  return names;
}

void ParseOption(TCommandLine& cmd, const QString& param, const TRandomRange& random) {
  if (param.isEmpty()) return;
  // The test is left to IsOptionParam, since a task file's absolute path can begin with "/" just
  // as an option can.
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
      // Leaving here keeps cmd untouched, as no parameter has been applied yet.
      if (!reader.MissingFile().isEmpty()) return false;
      // The file's options take the place of its "@" parameter, which keeps the left-to-right
      // order. They are not searched for "@" again, so an option file cannot pull in another one.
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
  // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense;
  // the limit of 128 keeps ASCII only.
  while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
    // Capping at each step keeps the product small enough for long long, however many digits
    // follow.
    n = std::min<long long>(n * 10 + (text[i].unicode() - '0'), INT_MAX);
    ++i;
  }
  // At most two letters count, in either order and case: "5mr" becomes 300 and then a draw with
  // random(300), "2m" becomes 120.
  const QString flags = text.mid(i, 2).toUpper();
  if (flags.contains(QLatin1Char('M'))) n = std::min<long long>(n * 60, INT_MAX);
  // random is not called with 0: a bare "R" or "0R" asks for random(1).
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
  const QDate d(digits.left(4).toInt(&okY), digits.mid(4, 2).toInt(&okM),
                digits.mid(6, 2).toInt(&okD));
  // toInt accepts "20240230", but there is no such day, so isValid has to refuse it. date is
  // unchanged on failure.
  if (!okY || !okM || !okD || !d.isValid()) return false;
  // Days are counted from 30 December 1899 as day 0, so 1 January 1900 is 2.
  date = static_cast<TDateTime>(QDate(1899, 12, 30).daysTo(d));
  return true;
}

}  // namespace

TTimePeriod ParseTimeSpan(const QString& text, TDateTime today) {
  TTimePeriod tp;
  tp.Mode = TTimeMode::tmOff;
  // The time of day is cut off. These defaults, yesterday to today, remain for the modes that read
  // no date and for the end that a one-sided span leaves open.
  tp.Dat2 = std::floor(today);
  tp.Dat1 = tp.Dat2 - 1;
  const QString s = text.toUpper();
  if (s.isEmpty()) return tp;
  qsizetype pos = 0;
  if (s[0] == QLatin1Char('C') || s[0] == QLatin1Char('B')) {
    tp.TmRef = s[0] == QLatin1Char('C') ? TTimeRef::trCreate : TTimeRef::trBoth;
    pos = 1;
    // A prefix needs a span behind it; this check also keeps s[pos] below within the text.
    if (s.size() == 1) {
      tp.Mode = TTimeMode::tmError;
      return tp;
    }
  }
  const QChar c = s[pos];
  bool ok = true;
  // Everything after the letter must be a number: "D7" gives 7, while "D" and "D7X" clear ok and
  // end as tmError.
  auto wholeNumber = [&](int& n) { n = s.mid(pos + 1).toInt(&ok); };
  // "+" sets the lower date and leaves Dat2 at today; "-" sets the upper one and leaves Dat1 at
  // yesterday.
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
    // With one date the span is that single day: "20240105" leaves pos at 8, the end of the text.
    // In "20240105-20240110" pos moves on to 9 for the second date. The order of the two dates is
    // not checked.
    if (ok && pos >= s.size()) {
      tp.Dat2 = tp.Dat1;
    } else if (ok) {
      ++pos;  // one separator character
      ok = ReadSpanDate(s, pos, tp.Dat2);
    }
  } else {
    tp.Mode = TTimeMode::tmPrompt;
  }
  // Comes last so that a failed date or number overrides the mode its branch has already set.
  if (!ok) tp.Mode = TTimeMode::tmError;
  return tp;
}

QString CommandLineHelpText() {
  struct Line {
    const char* option;
    const char* text;
  };
  // This table is kept by hand, apart from CommandOptions and the keyword tables, so a new option
  // or keyword has to be added here too. Lines are printed in this order.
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
      {"-end:mode",
       "after the runs: shutdown, lockdown, logoff, hybrid, restart, poweroff, "
       "idleoff, standby, hibernate"},
      {"-suspend:mode", "after the runs: standby, hibernate"},
      {"-erractions:mask",
       "exit codes that suppress the after-run action (1 code 1, 2 code 2, "
       "4 code 3, 8 code 6, 16 code 4)"},
      {"-noaction", "no after-run action"},
      {"-parallel", "run several backup tasks side by side"},
      {"-mode:kind", "backup mode: full, differential, incremental"},
      {"-prompt:kind", "interaction: wait, quiet, error, silent (any other: delay)"},
      {"-quiet", "no prompts"},
      {"-delay:n[M][R]", "wait n seconds (M minutes, R a random time) before the runs"},
      {"-timeslot:span",
       "only files of a time span (+date, -date, Dn, On, Tdate, U, date-date; "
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
      {"-startapp:name",
       "the program that started this one: scheduler, pellusk, kvstarter, "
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
      {"-verbose", "also the progress lines of scans and runs on standard error"},
      {"-retain", "keep temporary files"},
      {"-reset", "reset the window positions"},
      {"-xinst:n", "number of a parallel child instance"},
      {"-elevate", "restart with administrator rights"},
  };
  QString text = Tr("Usage: korvane [options] [task files]") + QLatin1Char('\n') +
                 Tr("Options start with \"-\" or \"/\"; any leading part of an option word "
                    "names it; values follow a colon.") +
                 QLatin1Char('\n');
  // The texts are translated only here, when the help is built, because the table itself is a
  // compile-time constant.
  for (const Line& line : kLines)
    text += QStringLiteral("  ") + PadRightBlanks(QString::fromLatin1(line.option), 24) +
            QLatin1Char(' ') + Tr(line.text) + QLatin1Char('\n');
  return text;
}
