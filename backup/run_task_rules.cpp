// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The task rules a run applies before it writes anything (task/task_rules.h), and
// the names of the zip archives the run will write, which those rules judge.
#include "backup/backup_run.h"
#include "foundation/path_utils.h"
#include "foundation/task_placeholders.h"
#include "foundation/volume_paths.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "task/task_rules.h"

namespace {

// The real path of path: its nearest existing folder with links resolved, and the
// components that do not exist yet as written.
QString RealPathOnDisk(const QString& path) {
  QString existing = path;
  QString rest;
  while (!existing.isEmpty()) {
    const QByteArray key = ArchiveKey(existing, true);
    if (!key.isEmpty())
      return rest.isEmpty() ? DecodeFileName(key) : JoinPath(DecodeFileName(key), rest);
    const QString parent = GetParentDir(existing);
    if (parent == existing) break;
    const QString last = GetLastDirName(existing);
    rest = rest.isEmpty() ? last : JoinPath(last, rest);
    existing = parent;
  }
  return path;
}

}  // namespace

QString TBackupRun::RootZipName(const QString& sourcePath) {
  const TBackupTask& t = Task();
  QString name = GetLastDirName(sourcePath);
  if (name.isEmpty()) {
    name = VolumeRelativePath(t.DriveId, GetPathRoot(sourcePath));
    while (name.endsWith(u'/')) name.chop(1);
  }
  const QString pattern = m_command.CmdZip.isEmpty() ? t.ZipNameText : m_command.CmdZip;
  const qsizetype dash = pattern.indexOf(u'-');
  if (dash >= 0)
    name += ReplaceVolumePlaceholders(pattern.mid(dash), SourceVolumeLabel(), t.BackupCount,
                                      TNameContext{&State(), &DefaultVolumeSystem(), Now()});
  return AddExt(name, QStringLiteral("zip"), 0);
}

TRuleVerdict TBackupRun::CheckRunRules() {
  TBackupTask& t = Task();
  if (t.IsZipLayout() && t.ZipName.isEmpty())
    t.ZipName = MakeZipName(m_command.CmdZip.isEmpty() ? t.ZipNamePattern() : m_command.CmdZip);
  QStringList names;
  if (t.DestMode == kZipPerRootDestMode) {
    for (const auto& entry : t.Dirs)
      if (entry->Selected) names << RootZipName(entry->SPath);
  } else {
    names << t.ZipName;
  }
  const QString destText =
      t.BuFtp
          ? QString()
          : ReplaceModePlaceholder(ReplaceVolumePlaceholders(t.Destination, SourceVolumeLabel(),
                                                             t.BackupCount, TNameContext{&State()}),
                                   t.BackupModeIndex());
  return RunTaskRules(t, destText, ResolveVolumePathStr(destText, false), names, RealPathOnDisk);
}
