/*
 * Sorts the arguments in one pass: plain words set the schedule name, known options fill their
 * fields and the rest is gathered for korvane. ReadKnownOption tries its options in a fixed order
 * and stops at the first match; a repeated option overwrites the earlier one.
 */
#include "planer/planer_command_line.h"

#include "foundation/option_abbrev.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"

namespace {

QString ResolveIniName(const QString& value, const QString& appPath) {
  // Expanded first, since the result decides whether the path is absolute.
  QString name = ExpandPathPlaceholders(value);
  if (!IsAbsolutePath(name)) name = AddPathDelimiter(appPath) + name;
  if (GetExtNoDot(name).isEmpty()) name += QStringLiteral(".ini");
  return name;
}

// Takes the option word (without its "/" or "-"); false when KvPlaner does not know it.
bool ReadKnownOption(QString word, const QString& appPath, TPlanerCommandLine& cmd) {
  // On a match word is left with the value alone.
  if (CutOptionName(word, QStringLiteral("ini"))) {
    cmd.IniName = ResolveIniName(word, appPath);
    cmd.UseAltIni = true;
    return true;
  }
  if (word.startsWith(QStringLiteral("delay:"), Qt::CaseInsensitive)) {
    bool ok = false;
    // Skips the six characters of "delay:". A value that is no number sets 5 again, even after a
    // valid "-delay:12".
    const int seconds = word.mid(6).trimmed().toInt(&ok);
    cmd.Wait = ok ? seconds : 5;
    return true;
  }
  // Stands before "dark" because an empty word, from a lone "/", counts as an abbreviation here.
  if (IsOptionAbbrev(word, QStringLiteral("interactive"))) {
    cmd.IntAct = true;
    return true;
  }
  if (IsOptionAbbrev(word, QStringLiteral("dark"))) {
    cmd.Dark = true;
    return true;
  }
  return false;
}

}  // namespace

TPlanerCommandLine ParsePlanerCommandLine(const QStringList& args, const QString& appPath) {
  TPlanerCommandLine cmd;
  for (const QString& arg : args) {
    const bool isOption = arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-'));
    if (!isOption)
      cmd.SchedName = arg;
    else if (!ReadKnownOption(arg.mid(1), appPath, cmd))
      cmd.OtherOptions.append(arg);
  }
  return cmd;
}
