/*
 * Judges a task model against the path and layout rules and returns verdicts, where a
 * default-constructed verdict means the rule holds. Paths are reduced to a drive part or a last
 * folder name and these pieces are compared, while overlap of whole folders is left to IsInDir.
 * RunTaskRules chains the checks and stops at the first broken one. CheckDestination tests for
 * missing input first and then ends in the same CheckOverlap. No state is kept between calls, and
 * the task is only read.
 */
#include "task/task_rules.h"

#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/backup_task.h"

namespace {

constexpr QChar kDelimiter = u'/';

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString RealOf(const TRealPathOf& realPath, const QString& path) {
  // Calling an empty std::function throws, so a caller without a resolver gets the path back
  // unchanged.
  return realPath ? realPath(path) : path;
}

bool HasControlChar(const QString& text) {
  // The Unicode control category covers U+0000 to U+001F and U+007F to U+009F, so a tab or a line
  // break counts too.
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The two drive parts name one drive; labels compare without regard to case.
bool SameDrive(const QString& a, const QString& b) { return SameName(a, b); }

// The label of a drive part in the volume-label form, else empty.
QString LabelOfDrive(const QString& drive) {
  // "::" has only the two enclosing colons and no label between them, hence the minimum of three
  // characters.
  if (!drive.startsWith(u':') || drive.size() < 3) return QString();
  // Cuts the enclosing colons first, then undoes the doubling inside: ":a::b:" gives "a::b" and
  // then "a:b". The other order would merge an enclosing colon with a neighbour.
  return drive.mid(1, drive.size() - 2).replace(QStringLiteral("::"), QStringLiteral(":"));
}

TRuleVerdict UniqueNamesBroken() {
  // Serves both layouts with this rule: captions 3 and 5 have the same text, so 3 fits either.
  return TRuleVerdict::Broken(QStringLiteral("HasDuplicateLastDirNames"),
                              SafeFormat(Tr("The selected method \"%s\" requires\r\nunique names "
                                            "of the last subdirectory of each selected path!"),
                                         DestModeCaption(3)));
}

TRuleVerdict OneDriveBroken() {
  return TRuleVerdict::Broken(
      QStringLiteral("CheckMethodRules"),
      SafeFormat(Tr("If a task contains more than one source drive, you must use\r\neither the "
                    "method \"%s\" and \"%s\"\r\nor \"%s\" and \"%s\"!"),
                 Tr("Separate files"), DestModeCaption(0), Tr("Zip archive(s)"),
                 DestModeCaption(6)));
}

// The rule of unique last folder names for a folder path about to be added.
bool LastNameTaken(const TBackupTask& task, const QString& path, int skipIndex) {
  const QString name = GetLastDirName(path);
  // Entries without a last folder name do not clash with one another.
  if (name.isEmpty()) return false;
  for (size_t i = 0; i < task.Dirs.size(); ++i)
    if (static_cast<int>(i) != skipIndex && SameName(GetLastDirName(task.Dirs[i]->SPath), name))
      return true;
  return false;
}

// An entry lies on the reference drive, or carries the reference volume name.
bool FitsDrive(const TExtensionList& entry, const QString& drive, const QString& volume) {
  // The test for an empty volume matters: without it two entries that both lack a volume name
  // would match, and sources from different drives would pass as one.
  return SameDrive(DrivePartOf(entry.SPath), drive) ||
         (!volume.isEmpty() && SameName(volume, entry.VName));
}

}  // namespace

QString DestModeCaption(int destMode) {
  switch (destMode) {
    case 0:
      return Tr("Separate directories for drives");
    case 1:
      return Tr("Full original directory structure");
    case 2:
      return Tr("One directory without full path");
    case 3:
      return Tr("Separated by root directory");
    case 4:
      return Tr("All files into one zip archive");
    case 5:
      return Tr("Separated by root directory");
    case 6:
      return Tr("Separated by drive and subdirectory");
    // Every number outside 0 to 6, negative ones included, gets this caption instead of an error.
    default:
      return Tr("Separated by subdirectory");
  }
}

QString DrivePartOf(const QString& path) {
  QString root = GetPathRoot(path);
  // A root ":LABEL:/" is cut to ":LABEL:" so that drive parts compare equal; the size test keeps
  // the local root "/" from becoming empty.
  if (root.size() > 1 && root.endsWith(kDelimiter)) root.chop(1);
  return root;
}

bool IsLegalDestPath(const QString& path) {
  if (path.isEmpty()) return true;
  if (HasControlChar(path)) return false;
  // A path outside the volume-label form yields an empty label and passes. Otherwise the label is
  // judged after its doubled colons are undone.
  const QString label = LabelOfDrive(DrivePartOf(path));
  return label.isEmpty() || IsValidFileName(label);
}

QString NormalizeDestPath(const QString& path) {
  QString result;
  QString rest;
  // Exactly two leading slashes mark a network path. "///x" goes to the other branch and comes out
  // as "/x".
  if (path.size() > 2 && path.startsWith(QLatin1String("//")) && path[2] != kDelimiter) {
    result = QStringLiteral("//");
    rest = path.mid(2);
  } else {
    const qsizetype slash = path.indexOf(kDelimiter);
    // Holds what precedes the first slash: nothing for "/a", ":LABEL:" for the label form. This
    // piece skips the trimming below. For "/a /b//" the rest is "a /b//" and the result "/a/b".
    result = slash < 0 ? path : path.left(slash);
    rest = slash < 0 ? QString() : path.mid(slash + 1);
  }
  const QStringList parts = rest.split(kDelimiter, Qt::SkipEmptyParts);
  // With no component left the drive part still needs its slash: ":LABEL:" becomes ":LABEL:/", and
  // an empty path becomes "/".
  if (parts.isEmpty() && !result.endsWith(kDelimiter)) result += kDelimiter;
  for (QString part : parts) {
    while (!part.isEmpty() && part.back() == u' ') part.chop(1);
    // Dropping a component of blanks would silently make the path name its parent folder; "/x/  "
    // becomes "/x/NewDir".
    if (part.isEmpty()) part = QStringLiteral("NewDir");
    // The test keeps the "//" prefix from gaining a third slash before the server name.
    if (!result.endsWith(kDelimiter)) result += kDelimiter;
    result += part;
  }
  return result;
}

bool HasDuplicateLastDirNames(const TBackupTask& task) {
  // Layout 3 needs no count test of its own, since the loops below find no pair in a list of one.
  if (task.DestMode != 3 && !(task.DestMode == kZipPerRootDestMode && task.Dirs.size() >= 2))
    return false;
  for (size_t i = 0; i < task.Dirs.size(); ++i) {
    const QString name = GetLastDirName(task.Dirs[i]->SPath);
    if (name.isEmpty()) continue;
    for (size_t j = i + 1; j < task.Dirs.size(); ++j)
      if (SameName(name, GetLastDirName(task.Dirs[j]->SPath))) return true;
  }
  return false;
}

TRuleVerdict CheckMethodRules(const TBackupTask& task, const QString& path, const QString& volume,
                              int skipIndex) {
  // A first folder has nothing to clash with, and front() below requires an entry.
  if (task.Dirs.empty()) return {};
  if (task.DestMode == 3 || task.DestMode == kZipPerRootDestMode) {
    const bool taken =
        path.isEmpty() ? HasDuplicateLastDirNames(task) : LastNameTaken(task, path, skipIndex);
    if (taken) return UniqueNamesBroken();
  }
  if (task.DestMode == 0 || task.DestMode == 6) return {};
  const bool given = !path.isEmpty();
  const QString drive = DrivePartOf(given ? path : task.Dirs.front()->SPath);
  const QString refVolume = given ? volume : task.Dirs.front()->VName;
  // Without a given path the first entry is the reference, so judging starts at the second. In
  // layout 1, "/a" and ":USB:/b" have the drives "/" and ":USB:" and are refused unless both carry
  // the same volume name.
  for (size_t i = given ? 0 : 1; i < task.Dirs.size(); ++i)
    if (static_cast<int>(i) != skipIndex && !FitsDrive(*task.Dirs[i], drive, refVolume))
      return OneDriveBroken();
  return {};
}

bool DestIsSourceDriveRoot(const TBackupTask& task, const QString& destText) {
  if (task.BuFtp || task.DestMode == 0 || task.DestMode == 6 || task.Dirs.empty()) return false;
  const QString drive = DrivePartOf(destText);
  QString bare = destText;
  while (bare.size() > 1 && bare.endsWith(kDelimiter)) bare.chop(1);
  // Only the drive itself counts: ":USB:/" is trimmed to ":USB:" and equals its drive part, while
  // ":USB:/x" does not. A relative path has no drive part and passes.
  if (drive.isEmpty() || bare != drive) return false;
  const QString label = LabelOfDrive(drive);
  return std::any_of(task.Dirs.begin(), task.Dirs.end(), [&](const auto& entry) {
    // The second test catches a source written with an ordinary path, such as "/media/stick",
    // whose volume name is the label of the destination.
    return SameDrive(DrivePartOf(entry->SPath), drive) ||
           (!label.isEmpty() && SameName(label, entry->VName));
  });
}

TRuleVerdict CheckDestination(const TBackupTask& task, const QString& resolvedDest,
                              const TRealPathOf& realPath) {
  if (task.Dirs.empty())
    return TRuleVerdict::Broken(QStringLiteral("CheckDestination"),
                                Tr("You must select at least one directory for backup!"));
  if (task.BuFtp) {
    if (task.FtpPar.Host.isEmpty() || task.FtpPar.Username.isEmpty())
      return TRuleVerdict::Broken(QStringLiteral("CheckDestination"),
                                  Tr("Please specify FTP server and username"));
    return {};
  }
  // Must come before CheckOverlap, which treats an empty destination as no overlap.
  if (resolvedDest.isEmpty())
    return TRuleVerdict::Broken(QStringLiteral("CheckDestination"),
                                Tr("Please select a destination directory for your backup!"));
  return CheckOverlap(task, resolvedDest, realPath);
}

TRuleVerdict CheckOverlap(const TBackupTask& task, const QString& resolvedDest,
                          const TRealPathOf& realPath) {
  if (task.BuFtp || resolvedDest.isEmpty()) return {};
  // Source and destination both go through realPath, as a link on either side could hide an
  // overlap from a comparison of the written paths.
  const QString dest = RealOf(realPath, resolvedDest);
  const bool sourceBelowBreaks = task.DestMode != 0 && task.DestMode != 4;
  for (const auto& entry : task.Dirs) {
    const QString source = RealOf(realPath, entry->SPath);
    // IsInDir takes the outer folder first. With destination "/data" and source "/data/docs" this
    // breaks layout 1 but not layout 4.
    const bool sourceInDest = sourceBelowBreaks && IsInDir(dest, source);
    // An entry taking single files only may have the destination below it. If both are the same
    // folder, the test above still refuses it outside layouts 0 and 4.
    const bool destInSource = entry->SubDirMode != TSubDirMode::sdmFiles && IsInDir(source, dest);
    if (sourceInDest || destInSource)
      return TRuleVerdict::Broken(
          QStringLiteral("CheckDestination"),
          Tr("Overlapping of source and destination directories is not allowed!"));
  }
  return {};
}

int FindOverlappingDir(const TBackupTask& task, const QString& path, bool both, int skipIndex) {
  const int count = static_cast<int>(task.Dirs.size());
  for (int i = 0; i < count; ++i) {
    const TExtensionList& entry = *task.Dirs[static_cast<size_t>(i)];
    // This pass runs over the whole list before the second one, so an entry holding path wins over
    // an earlier one below it: for "/a/b" with entries "/a/b/c" and normal "/a", the result is 1.
    if (i != skipIndex && entry.SubDirMode == TSubDirMode::sdmNormal && IsInDir(entry.SPath, path))
      return i;
  }
  if (!both) return -1;
  for (int i = 0; i < count; ++i)
    if (i != skipIndex && IsInDir(path, task.Dirs[static_cast<size_t>(i)]->SPath)) return i;
  return -1;
}

bool SourcesOnOneDrive(const TBackupTask& task) {
  // Also guards front() and begin() + 1 below, which need a non-empty list.
  if (task.Dirs.size() < 2) return true;
  const TExtensionList& first = *task.Dirs.front();
  const QString drive = DrivePartOf(first.SPath);
  return std::all_of(task.Dirs.begin() + 1, task.Dirs.end(), [&](const auto& entry) {
    // Stricter than CheckMethodRules, which ignores case in drive parts: ":USB:" and ":usb:" pass
    // there but need a shared volume name here.
    return DrivePartOf(entry->SPath) == drive ||
           (!first.VName.isEmpty() && SameName(first.VName, entry->VName));
  });
}

QStringList CriticalOptionQuestions(const TBackupTask& task, const QString& question) {
  QStringList questions;
  if (task.DeleteFile)
    questions << Tr("You selected the option \"Delete source files after backup\"!\r\nAfter a "
                    "successful backup, the files will be deleted at source!\r\n") +
                     question;
  // Independent of the question above, so a task can raise both, the one about source files first.
  if (task.BackupModeIndex() > 0 && !task.IsZipLayout())
    questions
        << Tr("You selected one of the backup modes \"Full\", \"Differential\" or "
              "\"Incremental\"!\r\nThis will delete the destination directory before backup!\r\n") +
               question;
  return questions;
}

TRuleVerdict CheckZipName(const QString& name) {
  // The name before its extension counts too: ".." becomes "...zip".
  QString stem = name;
  // A name without the extension is judged whole. ".zip" leaves an empty stem and is refused.
  if (stem.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) stem.chop(4);
  // A slash would lead into another folder, and U+0000 would end the name early in a system call.
  if (stem.isEmpty() || !IsNotDotDir(stem) || name.contains(kDelimiter) || name.contains(QChar(0)))
    return TRuleVerdict::Broken(
        QStringLiteral("ZipName"),
        SafeFormat(Tr("The zip archive name \"%s\" names no file in the destination"), name));
  return {};
}

TRuleVerdict RunTaskRules(const TBackupTask& task, const QString& destText,
                          const QString& resolvedDest, const QStringList& zipNames,
                          const TRealPathOf& realPath) {
  // The FTP test stands here because IsLegalDestPath sees only the text; the next two rules look
  // at BuFtp themselves.
  if (!task.BuFtp && !IsLegalDestPath(destText))
    return TRuleVerdict::Broken(QStringLiteral("IsLegalDestPath"),
                                Tr("Illegal character in destination directory!"));
  if (DestIsSourceDriveRoot(task, destText))
    return TRuleVerdict::Broken(
        QStringLiteral("DestIsSourceDriveRoot"),
        SafeFormat(Tr("Your destination is the root directory of the source drive!\r\nSelect "
                      "another destination path or the backup method \"%s\"!"),
                   DestModeCaption(0)));
  // Takes the resolved destination, whereas the two rules above judge the text. An empty one
  // passes; CheckDestination is the rule that refuses it.
  if (TRuleVerdict v = CheckOverlap(task, resolvedDest, realPath); !v.Ok) return v;
  // Called without a path, so the whole source list is judged.
  if (TRuleVerdict v = CheckMethodRules(task); !v.Ok) return v;
  // Other layouts ignore zipNames, so a bad archive name does not stop them.
  if (task.IsZipLayout())
    for (const QString& name : zipNames)
      if (TRuleVerdict v = CheckZipName(name); !v.Ok) return v;
  return {};
}
