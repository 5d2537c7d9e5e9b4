/*
 * Matches command-line words against one constant option table. The parser's lookup, the
 * pre-scan's lookup and the option-or-path test walk the rows from the top and stop at the first
 * match, so moving a row can change what an abbreviation means. The two lookups share one matching
 * helper; the path test compares names only.
 */
#include "foundation/command_options.h"

#include <array>

#include "foundation/option_abbrev.h"

namespace {

using enum TOptionId;

// In the order in which the parser tries them.
constexpr std::array<TCommandOption, 47> kOptions = {{
    {oiPortable, "portable", false, kStartIniNamed},
    {oiEnd, "end", true, kStartEnd},
    {oiSuspend, "suspend", true, 0},
    {oiSched, "sched", false, 0},
    {oiStartApp, "startapp", true, 0},
    {oiSpeed, "speed", true, 0},
    {oiIni, "ini", true, kStartIniNamed},
    {oiZipName, "zipname", true, 0},
    {oiTaskDir, "taskdir", true, 0},
    {oiBackupDir, "backupdir", true, 0},
    {oiDirectory, "directory", true, kStartBatch},
    {oiTempDir, "tempdir", true, 0},
    {oiDelay, "delay", true, 0},
    {oiTimeSlot, "timeslot", true, 0},
    {oiGap, "gap", true, 0},
    {oiStatus, "status", true, 0},
    {oiWait, "wait", true, 0},
    {oiXInst, "xinst", true, 0},
    {oiMode, "mode", true, 0},
    {oiLang, "lang", true, 0},
    {oiLogMode, "logmode", true, 0},
    {oiLogDir, "logdir", true, 0},
    {oiNoAction, "noaction", false, 0},
    {oiErrActions, "erractions", true, 0},
    {oiEdit, "edit", false, kStartEdit},
    {oiPrompt, "prompt", true, 0},
    {oiQuiet, "quiet", false, 0},
    {oiHide, "hide", false, 0},
    {oiNoSound, "nosound", false, 0},
    {oiNoUpdate, "noupdate", false, 0},
    {oiDark, "dark", false, 0},
    {oiNoScale, "noscale", false, 0},
    {oiStay, "stay", false, 0},
    {oiDisable, "disable", false, 0},
    {oiParallel, "parallel", false, 0},
    {oiUser, "user", true, 0},
    {oiAuto, "auto", false, kStartAuto},
    {oiShowLog, "showlog", false, kStartBatch},
    {oiForce, "force", false, kStartBatch},
    {oiClean, "clean", false, kStartBatch},
    {oiVerify, "verify", false, kStartBatch},
    {oiRestore, "restore", false, kStartBatch},
    // After "verify", so that "-v" stays the verify start.
    {oiVerbose, "verbose", false, 0},
    {oiReplDrive, "repldrive", true, 0},
    {oiRetain, "retain", false, 0},
    {oiReset, "reset", false, 0},
    // Read by the pre-scan alone, which restarts the program with administrator rights.
    {oiElevate, "elevate", false, kStartElevate},
}};

// True when word names the option: its name (the part before the ":" for an option
// with a value) is a non-empty leading part of the keyword.
bool Names(const TCommandOption& option, const QString& word, QString& value) {
  // The two kinds of option match differently: without a value the whole word must abbreviate the
  // keyword, so "forced" does not name "force"; with one, only the part before the ":" counts.
  const QString keyword = QString::fromLatin1(option.Keyword);
  if (!option.Valued) {
    if (word.isEmpty() || !IsOptionAbbrev(word, keyword)) return false;
    value = word;
    return true;
  }
  QString rest = word;
  // A leading ":" means an empty name and is refused before the cut. Otherwise CutOptionName works
  // on the copy and leaves the text after the first ":" in it, so "ini:a:b" gives "a:b".
  if (word.startsWith(QLatin1Char(':')) || !CutOptionName(rest, keyword)) return false;
  value = rest;
  return true;
}

}  // namespace

// The rows are static, so the span and the row pointers handed out below stay valid and can be
// compared by address.
std::span<const TCommandOption> CommandOptions() { return kOptions; }

// "d" passes over "directory" and "delay", which need a ":", and reaches "dark"; "d:/x" stops at
// "directory" with the value "/x". When nothing matches, value keeps its earlier content.
const TCommandOption* FindOption(const QString& word, QString& value) {
  for (const TCommandOption& option : kOptions)
    if (Names(option, word, value)) return &option;
  return nullptr;
}

// The flag test comes first, so a row without flags cannot hide a later one. "d" finds nothing
// here: "directory" lacks its ":" and "dark" has no flags.
const TCommandOption* FindStartOption(const QString& word) {
  QString value;
  for (const TCommandOption& option : kOptions)
    if (option.StartFlags != 0 && Names(option, word, value)) return &option;
  return nullptr;
}

bool IsOptionParam(const QString& param) {
  // No table lookup here: an unknown word behind "-" still counts as an option, not as a path.
  if (param.startsWith(QLatin1Char('-'))) return true;
  if (!param.startsWith(QLatin1Char('/'))) return false;
  // Only the part before the first ":" is judged, so "/ini:/home/me/k.ini" is an option despite
  // the slashes in its value, while "/home/me" holds a slash in its name and is a path.
  const QString word = param.mid(1).section(QLatin1Char(':'), 0, 0);
  if (word.isEmpty() || word.contains(QLatin1Char('/'))) return false;
  // Whether the option needs a value is not considered: "/ini" counts as an option here although
  // FindOption wants its ":".
  for (const TCommandOption& option : kOptions)
    if (IsOptionAbbrev(word, QString::fromLatin1(option.Keyword))) return true;
  return false;
}
