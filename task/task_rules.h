#pragma once
// The consistency rules of a backup task: a destination path that can be used, a
// destination that is not the root of a source drive, sources that fit the
// destination layout, and source and destination folders that do not overlap. Each
// rule is a pure function of the task model (and of paths the caller has already
// resolved); it shows nothing and returns a verdict whose message the caller shows
// or logs. The editor applies all of them before saving or starting a task; a run
// applies RunTaskRules, the subset whose breach would overwrite or lose backups.
//
// Paths are native "/" paths; the drive part of a path is "/" for a local path,
// ":LABEL:" for the volume-label form and "//server/share" for a network path
// (foundation/volume_paths.h). Folder names compare exactly, as the file system
// does; last folder names of layouts 3 and 5 and volume names compare without regard
// to case, as media and archive readers may fold them. Any thread.
#include <QString>
#include <QStringList>
#include <functional>

class TBackupTask;

// The outcome of a rule: Ok, or the name of the broken rule and the user's message.
struct TRuleVerdict {
  bool Ok = true;
  QString Rule;
  QString Message;
  static TRuleVerdict Broken(const QString& rule, const QString& message) {
    return {false, rule, message};
  }
};

// Turns a path as the user wrote it into the real path of the folder it names (for
// example by resolving links); the identity when not given.
using TRealPathOf = std::function<QString(const QString&)>;

// The caption of a destination layout's button in the editor, for messages.
QString DestModeCaption(int destMode);

// The drive part of path: "/", ":LABEL:" or "//server/share"; empty for a relative
// path.
QString DrivePartOf(const QString& path);

// False when path holds a control character, or when its volume label (the form
// ":LABEL:/...") is not a valid file name. An empty path is legal.
bool IsLegalDestPath(const QString& path);

// path rebuilt component by component: blanks at the end of a component are cut, a
// component of blanks only becomes "NewDir", an empty component is dropped ("//" is
// "/") and a trailing "/" goes. The drive part stays as written ("//server" keeps its
// network form, ":LABEL:" gets its "/").
QString NormalizeDestPath(const QString& path);

// Layouts 3 and 5 with two or more entries: two entries have the same non-empty last
// folder name (compared without regard to case), so that their backups would land
// in one folder or one archive.
bool HasDuplicateLastDirNames(const TBackupTask& task);

// Whether the sources fit the task's layout. With path empty every entry is judged:
// unique last folder names in layouts 3 and 5 and, outside layouts 0 and 6, one
// source drive (the first entry's, or its volume name). With path given (a folder
// about to be added with its volume name volume), path is judged against every entry
// except skipIndex (-1 none).
TRuleVerdict CheckMethodRules(const TBackupTask& task, const QString& path = QString(),
                              const QString& volume = QString(), int skipIndex = -1);

// The destination (destText, its placeholders expanded) is the bare root of its
// drive ("/" or ":LABEL:") while a source lies on that drive (a source with the
// label as its volume name included). Never for an FTP destination or in layouts 0
// and 6.
bool DestIsSourceDriveRoot(const TBackupTask& task, const QString& destText);

// The source list is not empty and source and destination do not overlap: outside
// layouts 0 and 4 no source equals the destination or lies below it, and in every
// layout the destination does not equal a source or lie below it unless that entry
// takes single files only. Paths are compared as realPath gives them. An FTP
// destination is judged only for its server and user name.
TRuleVerdict CheckDestination(const TBackupTask& task, const QString& resolvedDest,
                              const TRealPathOf& realPath = {});
// The overlap part of CheckDestination alone; never broken for an FTP destination.
TRuleVerdict CheckOverlap(const TBackupTask& task, const QString& resolvedDest,
                          const TRealPathOf& realPath = {});

// The first entry other than skipIndex in normal subfolder mode that equals path or
// holds it; with both, else the first entry of any mode that equals path or lies
// below it. -1 when none.
int FindOverlappingDir(const TBackupTask& task, const QString& path, bool both, int skipIndex);

// Every entry lies on the first entry's drive (drive parts compared exactly) or, when
// the first entry has a volume name, carries the same one. True with fewer than two
// entries. The editor offers a snapshot of the sources only then.
bool SourcesOnOneDrive(const TBackupTask& task);

// The questions to confirm before a task is saved or started, each ending with
// question: deleting the source files after the backup, and emptying the
// destination for a new backup in a layout of single files. Empty: nothing to ask.
QStringList CriticalOptionQuestions(const TBackupTask& task, const QString& question);

// An archive name, after its placeholders were expanded, that names one file in the
// destination: without "/", and neither it nor its name before ".zip" is empty,
// "." or "..".
TRuleVerdict CheckZipName(const QString& name);

// The rules a run applies before it writes anything, in this order: the destination
// path is legal, is not the root of a source drive, does not overlap a source; the
// sources fit the layout; and in zip layouts every archive name the run will use
// (zipNames) is usable. The first broken rule is returned.
TRuleVerdict RunTaskRules(const TBackupTask& task, const QString& destText,
                          const QString& resolvedDest, const QStringList& zipNames,
                          const TRealPathOf& realPath = {});
