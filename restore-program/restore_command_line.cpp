/*
 * Turns the arguments into a TRestoreCommandLine in two steps: the loop applies options at once
 * and collects the other words, and the collected names are read afterwards. The names have to
 * wait because a "path:" option may follow them and decides where relative names lie. The first
 * name then settles zip or directory mode, and a "path:" folder becomes the source by itself only
 * when no name was given and dirExists accepts it.
 */
#include "restore-program/restore_command_line.h"

#include <array>

#include "foundation/option_abbrev.h"
#include "foundation/path_utils.h"

namespace {

enum class TRestoreOption { roDir, roSched, roZip, roPath, roDark, roNone };

struct TKeyword {
  TRestoreOption Id;
  const char* Word;
};

// Tried in this order: the first keyword that a word abbreviates wins.
constexpr std::array<TKeyword, 5> kKeywords = {{{TRestoreOption::roDir, "dir"},
                                                {TRestoreOption::roSched, "sched"},
                                                {TRestoreOption::roZip, "zip"},
                                                {TRestoreOption::roPath, "path"},
                                                {TRestoreOption::roDark, "dark"}}};

// The option that word (without its "-" or "/") names. "path" is matched by the
// name before its ":", the others by the whole word.
TRestoreOption FindRestoreOption(const QString& word) {
  const qsizetype colon = word.indexOf(QLatin1Char(':'));
  for (const TKeyword& k : kKeywords) {
    const QString keyword = QString::fromLatin1(k.Word);
    if (k.Id == TRestoreOption::roPath) {
      if (colon >= 0 && IsOptionAbbrev(word.left(colon), keyword)) return k.Id;
      if (colon < 0 && IsOptionAbbrev(word, keyword)) return k.Id;
    } else if (IsOptionAbbrev(word, keyword)) {
      return k.Id;
    }
  }
  return TRestoreOption::roNone;
}

// True when param is an option rather than a file name.
bool IsRestoreOption(const QString& param) {
  // A word with "-" is an option even when no keyword fits, while "/bak" fits none and is a file
  // name.
  if (param.startsWith(QLatin1Char('-'))) return true;
  if (!param.startsWith(QLatin1Char('/')) || param.size() == 1) return false;
  // Cut at the first colon so that slashes in the folder do not count: "/path:/bak" leaves "path",
  // but "/dark/a.gz" stays whole and is a file.
  const QString word = param.mid(1).section(QLatin1Char(':'), 0, 0);
  return !word.contains(QLatin1Char('/')) &&
         FindRestoreOption(param.mid(1)) != TRestoreOption::roNone;
}

void ApplyOption(const QString& word, TRestoreCommandLine& cmd) {
  switch (FindRestoreOption(word)) {
    case TRestoreOption::roDir:
      cmd.RMode = kSourceWholeDir;
      break;
    case TRestoreOption::roSched:
      cmd.RMode = kSourceSchedule;
      break;
    case TRestoreOption::roZip:
      cmd.ZipMode = true;
      break;
    case TRestoreOption::roPath: {
      const qsizetype colon = word.indexOf(QLatin1Char(':'));
      // "path" without a folder is ignored.
      if (colon >= 0) cmd.PathDir = word.mid(colon + 1);
      break;
    }
    case TRestoreOption::roDark:
      cmd.Dark = true;
      break;
    case TRestoreOption::roNone:
      break;
  }
}

QString FileNamePart(const QString& name) {
  // Without a slash lastIndexOf gives -1 and the whole name is returned; a name that ends in a
  // slash gives an empty one.
  return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsZipName(const QString& name) {
  const QString file = FileNamePart(name);
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 && file.mid(dot).compare(QStringLiteral(".zip"), Qt::CaseInsensitive) == 0;
}

void ApplyFileNames(const QStringList& names, const QString& base, TRestoreCommandLine& cmd) {
  const QString first = MakeAbsolutePath(base, names.first());
  // The first name overrides "-zip": after "-zip /bak/a.gz" zip mode is off again.
  cmd.ZipMode = IsZipName(names.first());
  if (cmd.ZipMode) {
    cmd.SingleZip = true;
    cmd.ZipArchive = first;
    return;
  }
  cmd.Source = GetParentDir(first);
  // The other source kinds take just the folder of the first name.
  if (cmd.RMode != kSourceSelectedFiles) return;
  cmd.FileList.append(FileNamePart(first));
  for (qsizetype i = 1; i < names.size(); ++i) cmd.FileList.append(FileNamePart(names[i]));
  // Names ending in a slash, such as "/", left empty items that select nothing.
  cmd.FileList.removeAll(QString());
}

}  // namespace

TRestoreCommandLine ParseRestoreCommandLine(const QStringList& args, int settingsMode,
                                            const QString& cwd,
                                            const std::function<bool(const QString&)>& dirExists) {
  TRestoreCommandLine cmd;
  cmd.RMode = settingsMode;
  QStringList names;
  bool anyParam = false;
  for (const QString& arg : args) {
    if (arg.isEmpty()) continue;
    // Set before the first option is applied, so that "-dir" or "-sched" can still replace it.
    if (!anyParam) cmd.RMode = kSourceSelectedFiles;
    anyParam = true;
    if (IsRestoreOption(arg))
      ApplyOption(arg.mid(1), cmd);
    else
      names.append(arg);
  }
  // A relative "path:" folder is itself taken from cwd.
  const QString base = cmd.PathDir.isEmpty() ? cwd : MakeAbsolutePath(cwd, cmd.PathDir);
  if (!names.isEmpty()) {
    ApplyFileNames(names, base, cmd);
  } else if (!cmd.PathDir.isEmpty() && dirExists(base)) {
    if (cmd.ZipMode) {
      cmd.SingleZip = true;
      cmd.ZipArchive = JoinPath(base, QStringLiteral("*.zip"));
    } else {
      cmd.Source = base;
    }
  }
  return cmd;
}
