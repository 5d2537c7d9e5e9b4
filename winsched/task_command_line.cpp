/*
 * Turns the dialog values into a command line and back. Writing joins the tasks, the options in a
 * fixed order and the user options. Reading splits the text, sends options through ApplyOption and
 * collects the rest as tasks; value rules are tried before word rules, and what neither knows is
 * kept as a user option, startapp aside. Both directions rely on the same index numbers, so change
 * them together.
 */
#include "winsched/task_command_line.h"

#include <array>

#include "foundation/command_options.h"
#include "foundation/option_abbrev.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/text_fields.h"

namespace {

// Indexed by TKvAction, like kExtensions below, so the order must follow the enumeration.
constexpr std::array<const char*, 7> kActionTexts = {"Backup", "Restore", "Cleanup", "Schedule",
                                                     "Verify", "Starter", "Pellusk"};
constexpr std::array<const char*, 7> kExtensions = {".buj", ".rsj", ".cuj", "", ".vfj", "", ".buj"};
// Prompt option values by status window item.
constexpr std::array<const char*, 5> kPromptValues = {"wait", "delay", "quiet", "error", "silent"};

// A blank separates arguments and a comma separates entries in Tasks, so either one calls for
// quotes.
QString QuoteTask(const QString& entry) { return QuoteIfContains(entry, QStringLiteral(" ,")); }

QString TaskPart(const TTaskDialogValues& v) {
  // A schedule is not made absolute here and gets no trailing blank; ActionOptions supplies the
  // blank that follows it.
  if (v.KvAction == TKvAction::paSchedule) return CopyToChar(v.Tasks, u',');
  QString part;
  QString rest = v.Tasks;
  while (!rest.trimmed().isEmpty()) {
    const QString entry = ReadNextQuotedStr(rest, u',', u'"').trimmed();
    if (entry.isEmpty()) continue;
    part += QuoteTask(MakeAbsolutePath(v.TaskFolder, entry)) + u' ';
  }
  return part;
}

QString ActionOptions(TKvAction action) {
  switch (action) {
    case TKvAction::paBackup:
      return AddOption(QStringLiteral("force")) +
             AddOptionValue(QStringLiteral("startapp"), QStringLiteral("scheduler"));
    case TKvAction::paRestore:
      return AddOption(QStringLiteral("restore"));
    case TKvAction::paCleanup:
      return AddOption(QStringLiteral("clean"));
    case TKvAction::paVerify:
      return AddOption(QStringLiteral("verify"));
    case TKvAction::paSchedule:
      return QStringLiteral(" ");
    default:
      return {};
  }
}

QString EndOptions(int endAction) {
  switch (endAction) {
    case 1:
      return AddOptionValue(QStringLiteral("suspend"), QStringLiteral("standby"));
    case 2:
      return AddOptionValue(QStringLiteral("suspend"), QStringLiteral("hibernate"));
    case 3:
      return AddOptionValue(QStringLiteral("end"), QStringLiteral("logoff"));
    case 4:
      return AddOptionValue(QStringLiteral("end"), QStringLiteral("shutdown"));
    case 5:
      return AddOptionValue(QStringLiteral("end"), QStringLiteral("restart"));
    default:
      return {};
  }
}

// The number at the start of text; def when it starts with none.
int LeadingNumber(const QString& text, int def) {
  // Nine digits at most keep the number within int, and the limit of 128 rejects the non-ASCII
  // digits that isDigit accepts. 12abc gives 12; -5 gives def.
  qsizetype n = 0;
  while (n < text.size() && n < 9 && text[n].isDigit() && text[n].unicode() < 128) ++n;
  return n == 0 ? def : text.left(n).toInt();
}

// The first of keywords that value abbreviates, -1 when none.
int Abbreviates(const QString& value, std::initializer_list<const char*> keywords) {
  int i = 0;
  for (const char* k : keywords) {
    if (IsOptionAbbrev(value, QString::fromLatin1(k))) return i;
    ++i;
  }
  return -1;
}

// The option rules that take a value; the value is the text after ":" (empty
// without one). True when one matched.
bool ApplyValueRule(const QString& name, TTaskDialogValues& v) {
  // Cuts at the first colon only, so a value may hold more of them: ini:C:/a.ini gives the value
  // C:/a.ini.
  const qsizetype colon = name.indexOf(u':');
  const QString word = colon < 0 ? name : name.left(colon);
  const QString value = colon < 0 ? QString() : name.mid(colon + 1);
  const auto is = [&word](const char* keyword) {
    return IsOptionAbbrev(word, QString::fromLatin1(keyword));
  };
  if (is("end")) {
    const int end = Abbreviates(value, {"logoff", "restart", "poweroff", "shutdown"});
    // Maps keyword positions to EndAction: logoff at 0 gives 3, restart at 1 gives 5. poweroff and
    // shutdown both give 4, which is written back as shutdown.
    if (end >= 0) v.EndAction = std::array{3, 5, 4, 4}[static_cast<size_t>(end)];
  } else if (is("suspend")) {
    const int s = Abbreviates(value, {"standby", "hibernate"});
    if (s >= 0) v.EndAction = s + 1;
  } else if (is("erractions")) {
    v.ErrActions = LeadingNumber(value, 0);
  } else if (is("speed")) {
    const int s = Abbreviates(value, {"fast", "slow"});
    if (s >= 0) v.Priority = s == 0 ? 2 : 1;
  } else if (is("ini")) {
    v.IniFile = value;
  } else if (is("wait")) {
    // A wait without a number gives 5 seconds, not the 3 that the values start with.
    v.WaitSeconds = LeadingNumber(value, 5);
  } else if (is("logmode")) {
    v.LogMode = LeadingNumber(value, 0);
  } else if (is("prompt")) {
    const int p = Abbreviates(value, {"wait", "delay", "error", "quiet", "silent"});
    // The keywords stand in another order than kPromptValues: error is found at 2 and stored as 3,
    // which BuildOptions writes as error again.
    if (p >= 0) v.Prompt = std::array{0, 1, 3, 2, 4}[static_cast<size_t>(p)];
  } else {
    return false;
  }
  return true;
}

// The word rules; false when the name is none of them.
bool ApplyWordRule(const QString& name, TTaskDialogValues& v) {
  const int rule = Abbreviates(
      name, {"quiet", "hide", "parallel", "force", "clean", "restore", "verify", "mode", "sched"});
  switch (rule) {
    case 0:
      v.Prompt = 2;
      break;
    case 1:
      v.NoSplash = true;
      break;
    case 2:
      v.Parallel = true;
      break;
    case 3:
      // force marks a backup, but a caller that has set paPellusk keeps it.
      if (v.KvAction != TKvAction::paPellusk) v.KvAction = TKvAction::paBackup;
      break;
    case 4:
      v.KvAction = TKvAction::paCleanup;
      break;
    case 5:
      v.KvAction = TKvAction::paRestore;
      break;
    case 6:
      v.KvAction = TKvAction::paVerify;
      break;
    case 7:
      v.KvAction = TKvAction::paSchedule;
      break;
    case 8:
      break;  // the scheduler's own mark: dropped
    default:
      return false;
  }
  return true;
}

void ApplyOption(const QString& name, TTaskDialogValues& v, QString& userOptions) {
  if (ApplyValueRule(name, v) || ApplyWordRule(name, v)) return;
  QString rest = name;
  // BuildOptions adds startapp to a backup itself; kept as a user option, it would be written
  // twice.
  if (CutOptionName(rest, QStringLiteral("startapp"))) return;
  userOptions += QStringLiteral(" -") + name;
}

}  // namespace

QString ActionText(TKvAction action) {
  return QString::fromLatin1(kActionTexts[static_cast<size_t>(action)]);
}
QString ActionExtension(TKvAction action) {
  return QString::fromLatin1(kExtensions[static_cast<size_t>(action)]);
}

// The starting values give -force -startapp:scheduler -hide -prompt:delay -wait:3. Priority,
// ErrActions, LogMode and EndAction add nothing at 0.
QString BuildOptions(const TTaskDialogValues& v, bool withIni) {
  QString s = ActionOptions(v.KvAction);
  if (v.NoSplash) s += AddOption(QStringLiteral("hide"));
  if (v.Parallel) s += AddOption(QStringLiteral("parallel"));
  if (v.Prompt >= 0 && v.Prompt < 5)
    s += AddOptionValue(QStringLiteral("prompt"),
                        QString::fromLatin1(kPromptValues[static_cast<size_t>(v.Prompt)]));
  if (v.WaitEnabled()) s += AddOptionNumber(QStringLiteral("wait"), v.WaitSeconds);
  if (v.ErrActions > 0) s += AddOptionNumber(QStringLiteral("erractions"), v.ErrActions);
  if (v.Priority == 1) s += AddOptionValue(QStringLiteral("speed"), QStringLiteral("slow"));
  if (v.Priority == 2) s += AddOptionValue(QStringLiteral("speed"), QStringLiteral("fast"));
  if (withIni && !v.IniFile.isEmpty()) s += AddOptionValue(QStringLiteral("ini"), v.IniFile);
  if (v.LogMode > 0) s += AddOptionNumber(QStringLiteral("logmode"), v.LogMode);
  return s + EndOptions(v.EndAction);
}

QString TaskArguments(const TTaskDialogValues& v) {
  QString args = TaskPart(v) + BuildOptions(v, true);
  if (!v.UserOptions.isEmpty()) args += u' ' + v.UserOptions;
  return args;
}

QStringList SplitTaskArguments(const QString& args) {
  QStringList items;
  QString rest = args;
  while (!rest.trimmed().isEmpty()) {
    const QString item = ReadNextQuotedStr(rest, u' ', u'"');
    // TaskPart ends its entries with a blank and options begin with one, so empty items between
    // them are normal.
    if (!item.isEmpty()) items << item;
  }
  return items;
}

// Fields whose option is absent keep the caller's value, but Tasks and UserOptions are replaced,
// even by empty text.
void ParseTaskArguments(const QString& args, TTaskDialogValues& v) {
  QString tasks;
  QString userOptions;
  for (const QString& item : SplitTaskArguments(args)) {
    // The sign alone does not decide, since an absolute path such as /t/a.buj also begins with a
    // slash.
    if ((item.startsWith(u'-') || item.startsWith(u'/')) && IsOptionParam(item)) {
      ApplyOption(item.mid(1), v, userOptions);
      continue;
    }
    if (!tasks.isEmpty()) tasks += u',';
    // Tasks outside the folder keep their full text; quotes are put back because
    // SplitTaskArguments removed them.
    tasks += QuoteTask(IsInDir(v.TaskFolder, item) ? MakeRelativePath(v.TaskFolder, item) : item);
  }
  v.Tasks = tasks;
  // ApplyOption puts a blank before each option it keeps, which leaves one at the front to trim.
  v.UserOptions = userOptions.trimmed();
}
