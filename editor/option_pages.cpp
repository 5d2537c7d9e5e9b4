/*
 * Copies option values between a backup task and a TOptionPage, and derives the state of the
 * controls from both. ShowOptionPage fills the values of all topics at once, while ApplyOptionPage
 * writes back only those of the page's own topic. Topics are passed down a chain: ApplyOptionPage
 * handles the first five, ApplySwitches the on/off pages and ApplyNumbers the pages with ranges.
 * The functions for clicks change only the page. Limits that depend on the destination are checked
 * both for display and on applying, so the two agree.
 */
#include "editor/option_pages.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/thread_priority.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"

namespace {

// Stands in for an empty name once the task has its own log.
const QString kDefaultLogName = QStringLiteral("%taskname%.log");
const TUiAnchor kApply{QStringLiteral("btnApply"), TAnchorCorner::BottomRight};

// Items of the priority list, in list order from item 1 on.
constexpr TThreadPriority kPriorityItems[] = {TThreadPriority::tpLowest, TThreadPriority::tpLower,
                                              TThreadPriority::tpHigher,
                                              TThreadPriority::tpHighest};

// Turns a stored priority into a list item. Item 0 is "normal" and also catches any value the
// table lacks.
int PriorityItem(int priority) {
  for (int i = 0; i < 4; ++i)
    if (static_cast<int>(kPriorityItems[i]) == priority) return i + 1;
  return 0;
}

// Reverse of PriorityItem: item 3 reads kPriorityItems[2], tpHigher, and an item outside 1 to 4
// becomes tpNormal.
int PriorityOf(int item) {
  return item >= 1 && item <= 4 ? static_cast<int>(kPriorityItems[item - 1])
                                : static_cast<int>(TThreadPriority::tpNormal);
}

// Shared by OptionPageControls and ApplySwitches, so that the box is enabled exactly when a tick
// in it would be stored.
bool JunctionPathsAllowed(const TBackupTask& t) {
  return (t.DestMode == 0 || t.DestMode == 6) && !t.BuFtp;
}

// The log folder is shown unless the name, as a run expands it for the destination,
// is absolute: "%dest%/logs/x.log" lies outside whatever the log folder is.
QString LogDirShown(const QString& logName, const TBackupTask& t, const TEditorEnv& env) {
  if (logName.isEmpty()) return env.LogFolder;
  // An FTP destination has no local path to expand. Without a volume system in env the default one
  // resolves the destination.
  const QString destination =
      t.BuFtp ? QString()
              : ResolveVolumePathStr(t.Destination, false,
                                     env.Volumes ? *env.Volumes : DefaultVolumeSystem());
  return IsAbsolutePath(ExpandTaskPlaceholders(logName, destination)) ? QString() : env.LogFolder;
}

// A non-empty name is the only sign that the task has its own log. The delete bit is shown only
// together with such a name.
void FillLogFile(TOptionPage& p, const TBackupTask& t, const TEditorEnv& env) {
  p.TaskLog = !t.TaskLogName.isEmpty();
  p.LogName = t.TaskLogName;
  p.DelLog = p.TaskLog && (t.TaskProtMode & kLogDeletePrevious) != 0;
  p.LogDir = LogDirShown(t.TaskLogName, t, env);
}

// Both checks come before the assignment, so a refusal leaves the draft as it was.
bool ApplyPassword(TEditorSession& session, const TOptionPage& p) {
  TBackupTask& t = session.Draft();
  if (p.TaskPwd != p.ConfPwd) {
    session.Ui().ShowMessage(TMessageKind::mkError, Tr("Passwords do not match!"), kApply);
    return false;
  }
  // The current password is asked for only when one is stored and the new one differs. Clearing
  // the password counts as a change too.
  if (!t.TaskPwd.isEmpty() && p.TaskPwd != t.TaskPwd) {
    const std::optional<QString> current =
        session.Ui().AskPassword(Tr("Password protection of task file"),
                                 Tr("Type the current password to confirm the change!"), kApply);
    // A cancelled dialog is treated like a wrong password.
    if (!current || *current != t.TaskPwd) {
      session.Ui().ShowMessage(TMessageKind::mkError,
                               Tr("Unauthorized attempt to change the password!"), kApply);
      return false;
    }
  }
  t.TaskPwd = p.TaskPwd;
  return true;
}

void ApplyLogFile(TBackupTask& t, const TOptionPage& p, const TEditorEnv& env) {
  // The name must be emptied here, since FillLogFile would otherwise show the task log as still
  // chosen.
  if (!p.TaskLog) {
    t.TaskLogName.clear();
    t.TaskProtMode &= ~kLogDeletePrevious;
    return;
  }
  // The default is filled in first, because an empty stored name would mean "no task log". The
  // extension is appended even after another one: "daily.txt" becomes "daily.txt.log".
  const QString name =
      AddExt(p.LogName.isEmpty() ? kDefaultLogName : p.LogName, QStringLiteral("log"), 0);
  t.TaskLogName = StoredLogName(env.LogFolder, name);
  t.TaskProtMode =
      p.DelLog ? t.TaskProtMode | kLogDeletePrevious : t.TaskProtMode & ~kLogDeletePrevious;
}

void ApplyLogSettings(TBackupTask& t, const TOptionPage& p) {
  // Clears just the bits this page owns and keeps the rest, such as kLogDeletePrevious. For
  // example, 0x104 with level 2 and only Print ticked becomes 0x142.
  int mode = (t.TaskProtMode & ~(kLogLevelMask | kLogPrint | kLogWarnings | kLogErrorSummary)) |
             (p.LogLevel & kLogLevelMask);
  if (p.Print) mode |= kLogPrint;
  if (p.Warning) mode |= kLogWarnings;
  if (p.ErrSummary) mode |= kLogErrorSummary;
  t.TaskProtMode = mode;
}

// The case mode goes to the field of the current kind of destination; the other field keeps its
// value.
void ApplyFilenames(TBackupTask& t, const TOptionPage& p) {
  (t.BuFtp ? t.FtpPar.CaseMode : t.FnMode) = p.CaseMode;
  t.ReplMode = p.Replace ? TCharRepl::cpSimple : TCharRepl::cpNot;
  // An empty field keeps the character the task had.
  if (p.Replace && !p.ReplChar.isEmpty()) t.ReplChar = p.ReplChar[0];
}

void ApplyNumbers(TBackupTask& t, const TOptionPage& p) {
  switch (p.Topic) {
    case TOptionTopic::otBuffer:
      // The value is limited before it is turned into bytes, so the product fits an int: at most
      // 524288 * 1024 = 536870912.
      t.TaskBufferSize = std::clamp(p.BufferKiB, 64, MaxBufferKiB(t.BuFtp)) * 1024;
      t.NoWriteCache = !p.UseCache;
      break;
    case TOptionTopic::otTimeout:
      // A timeout of 0 is allowed, but the maximum is at least 1, even while its control is
      // disabled.
      t.CopyTimeout = std::clamp(p.Timeout, 0, 3600);
      t.TimeOutMax = std::clamp(p.TimeoutMax, 1, 1000);
      break;
    case TOptionTopic::otPriority:
      t.TaskPriority = PriorityOf(p.PriorityItem);
      t.FullSpeed = !p.ReduceLoad;
      break;
    case TOptionTopic::otSpeed:
      t.MaxRate = std::clamp(p.Speed, 0, 500000);
      break;
    default:
      break;
  }
}

void ApplySwitches(TBackupTask& t, const TOptionPage& p) {
  switch (p.Topic) {
    case TOptionTopic::otJunctions:
      // The three lines build on each other: ignoring overrides using, and following needs the
      // UseJunctions just written. Stale ticks on the page therefore cannot store a contradictory
      // set.
      t.IgnoreJunctions = p.IgnoreJunctions;
      t.UseJunctions = !p.IgnoreJunctions && p.UseJunctions;
      t.FollowJunctions = t.UseJunctions && JunctionPathsAllowed(t) && p.FollowJunctions;
      break;
    case TOptionTopic::otTimestamp:
      t.WriteTsFile = p.Timestamp;
      break;
    case TOptionTopic::otSkip:
      t.SkipDir = p.SkipDir;
      break;
    case TOptionTopic::otScanDirs:
      t.ScanDirs = p.ScanDirs;
      break;
    case TOptionTopic::otDisplay:
      t.DisplayOff = p.NoDisplay;
      // Must run before ShowErrors is overwritten, as it compares with the old value. Only
      // switching the list on sets the summary bit; applying the page again or switching the list
      // off leaves the bit alone.
      if (p.ErrorList && !t.ShowErrors) t.TaskProtMode |= kLogErrorSummary;
      t.ShowErrors = p.ErrorList;
      break;
    case TOptionTopic::otMedia:
      t.NoVolCheck = p.NoVolume;
      break;
    default:
      ApplyNumbers(t, p);
      break;
  }
}

}  // namespace

int MaxBufferKiB(bool ftp) { return ftp ? 16384 : 524288; }

QString StoredLogName(const QString& logFolder, const QString& name) {
  // Only a plain absolute path on the one drive "/" can be expressed relative to it;
  // a volume-label path names another drive and stays as it is.
  if (!logFolder.startsWith(u'/') || !name.startsWith(u'/')) return name;
  // cleanPath removes "." steps, ".." steps and double slashes, so that equal folders compare
  // equal part by part.
  const QStringList base = QDir::cleanPath(logFolder).split(u'/', Qt::SkipEmptyParts);
  const QStringList path = QDir::cleanPath(name).split(u'/', Qt::SkipEmptyParts);
  // Counts the leading folders both paths share. It stops before the last part of the name, so the
  // file name always remains: folder /a/b with name /a/b gives "../b".
  qsizetype common = 0;
  while (common < base.size() && common < path.size() - 1 && base[common] == path[common]) ++common;
  QStringList parts;
  // One step up for each folder part that is not shared. From /home/u/share/logs to
  // /home/u/logs/x.log two parts are common, which gives "../../logs/x.log".
  for (qsizetype i = common; i < base.size(); ++i) parts << QStringLiteral("..");
  parts << path.mid(common);
  return parts.join(u'/');
}

void ShowLogOptions(TOptionPage& page, int mode) {
  // The level must be set first, since the next lines depend on it. A box hidden at this level is
  // not ticked, so applying the log settings drops its bit.
  page.LogLevel = mode & kLogLevelMask;
  page.Print = (mode & kLogPrint) != 0;
  page.Warning = page.LogLevel != 3 && (mode & kLogWarnings) != 0;
  page.ErrSummary = page.LogLevel >= 2 && (mode & kLogErrorSummary) != 0;
}

TOptionPage ShowOptionPage(const TBackupTask& t, const TEditorEnv& env, int topic) {
  TOptionPage p;
  // The range check keeps the cast within the enum, whose last value is 14.
  p.Topic =
      topic >= 1 && topic <= 14 ? static_cast<TOptionTopic>(topic) : TOptionTopic::otDescription;
  p.DescLines = SplitCommaText(t.TaskNote);
  p.TaskPwd = p.ConfPwd = t.TaskPwd;
  FillLogFile(p, t, env);
  ShowLogOptions(p, t.TaskProtMode);
  p.CaseMode = t.BuFtp ? t.FtpPar.CaseMode : t.FnMode;
  p.Replace = t.ReplMode == TCharRepl::cpSimple;
  p.ReplChar = QString(t.ReplChar);
  p.IgnoreJunctions = t.IgnoreJunctions;
  p.UseJunctions = t.UseJunctions;
  p.FollowJunctions = t.FollowJunctions;
  // Bytes become whole KiB. The cap affects only the page: the task keeps a larger size until the
  // buffer page is applied.
  p.BufferKiB = std::min(t.TaskBufferSize / 1024, MaxBufferKiB(t.BuFtp));
  p.UseCache = !t.NoWriteCache;
  p.Timeout = t.CopyTimeout;
  p.TimeoutMax = t.TimeOutMax;
  p.PriorityItem = PriorityItem(t.TaskPriority);
  p.ReduceLoad = !t.FullSpeed;
  p.Speed = t.MaxRate;
  p.Timestamp = t.WriteTsFile;
  p.SkipDir = t.SkipDir;
  p.ScanDirs = t.ScanDirs;
  p.NoDisplay = t.DisplayOff;
  p.ErrorList = t.ShowErrors;
  p.NoVolume = t.NoVolCheck;
  return p;
}

TControlStates OptionPageControls(const TOptionPage& p, const TBackupTask& t) {
  TControlStates s;
  s[QStringLiteral("pcOptions")].Value = QString::number(static_cast<int>(p.Topic));
  s.Enable({"edLogname", "btLogPh", "cbDelLog"}, p.TaskLog);
  s[QStringLiteral("cbDelLog")].Checked = p.DelLog;
  s[QStringLiteral("lblLogDir")].Visible = !p.LogDir.isEmpty();
  s[QStringLiteral("lblLogDir")].Value = p.LogDir;
  s[QStringLiteral("gbLogOptions")].Visible = p.LogLevel > 0;
  TControlState& warning = s[QStringLiteral("cbWarning")];
  warning.Visible = p.LogLevel != 3;
  // The same box has two meanings, depending on the level.
  warning.Value = p.LogLevel == 1 ? Tr("Show warnings and detailed error messages")
                                  : Tr("Show skipped files in log");
  s[QStringLiteral("cbErrSummary")].Visible = p.LogLevel >= 2;
  s[QStringLiteral("edReplChar")].Enabled = p.Replace;
  s[QStringLiteral("cbJunctions")].Enabled = !p.IgnoreJunctions;
  // A forbidden tick is only shown as off. The page keeps its value, so it returns once the
  // destination allows it.
  const bool follow = !p.IgnoreJunctions && p.UseJunctions && JunctionPathsAllowed(t);
  s[QStringLiteral("cbFollowJunction")].Enabled = follow;
  s[QStringLiteral("cbFollowJunction")].Checked = follow && p.FollowJunctions;
  s[QStringLiteral("lblBuffer")].Value =
      t.BuFtp ? Tr("Size of FTP buffer:") : Tr("Size of copy buffer:");
  // Capped again, because the destination may have become an FTP one after the page was filled.
  s[QStringLiteral("reBuffer")].Value =
      QString::number(std::min(p.BufferKiB, MaxBufferKiB(t.BuFtp)));
  s[QStringLiteral("cbUseCache")].Visible = !t.BuFtp;
  s[QStringLiteral("reTimeoutMax")].Enabled = p.Timeout != 0;
  return s;
}

// The warnings tick is dropped because its meaning changes between levels; the summary tick goes
// where its box is hidden.
void ChooseLogLevel(TOptionPage& page, int level) {
  page.LogLevel = level & kLogLevelMask;
  page.Warning = false;
  if (page.LogLevel < 2) page.ErrSummary = false;
}

void UseDefaultLog(TOptionPage& page) {
  page.TaskLog = false;
  page.LogName.clear();
  page.DelLog = false;
}

// Keeps a name already entered, unlike ResetLogName, which overwrites it.
void UseTaskLog(TOptionPage& page) {
  page.TaskLog = true;
  if (page.LogName.isEmpty()) page.LogName = kDefaultLogName;
}

void ResetLogName(TOptionPage& page) {
  page.LogName = kDefaultLogName;
  page.TaskLog = true;
}

qsizetype InsertLogPlaceholder(TEditorSession& session, TOptionPage& page, qsizetype cursor) {
  const std::optional<QString> chosen = session.Ui().ChoosePlaceholder(
      session.Draft().BuFtp ? QStringLiteral("ptOtherLog") : QStringLiteral("ptBuLog"),
      {QStringLiteral("btLogPh"), TAnchorCorner::BottomRight});
  if (!chosen) return -1;
  // QString::insert would extend the name for a position beyond its end, so the cursor is limited
  // first. In "daily.log" a cursor of 99 becomes 9.
  const qsizetype at = std::clamp<qsizetype>(cursor, 0, page.LogName.size());
  page.LogName.insert(at, *chosen);
  return at + chosen->size();
}

// Clears the dependent ticks only; IgnoreJunctions itself is left to the caller.
void IgnoreJunctionsClicked(TOptionPage& page) {
  page.UseJunctions = false;
  page.FollowJunctions = false;
}

void ResetBuffer(TOptionPage& page, const TBackupTask& task, const TEditorEnv& env) {
  page.BufferKiB =
      std::min(task.BuFtp ? env.FtpBufferKiB : env.CopyBufferKiB, MaxBufferKiB(task.BuFtp));
}

bool ApplyOptionPage(TEditorSession& session, const TOptionPage& page) {
  TBackupTask& t = session.Draft();
  switch (page.Topic) {
    case TOptionTopic::otDescription:
      t.TaskNote = JoinCommaText(page.DescLines);
      break;
    case TOptionTopic::otSecurity:
      if (!ApplyPassword(session, page)) return false;
      break;
    case TOptionTopic::otLogFile:
      ApplyLogFile(t, page, session.Env());
      break;
    case TOptionTopic::otLogSettings:
      ApplyLogSettings(t, page);
      break;
    case TOptionTopic::otFilenames:
      ApplyFilenames(t, page);
      break;
    default:
      ApplySwitches(t, page);
      break;
  }
  // Reached only when the page was accepted. No comparison is made, so an unedited page also calls
  // SetChanged.
  session.Normalize();
  session.SetChanged();
  return true;
}
