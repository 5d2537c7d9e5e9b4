/*
 * Lets the user pick one task file and hands it back through the same string that supplied the
 * preset.
 */
#include "app/widgets/default_task_choice.h"

#include <QFileInfo>

#include "app/task_list_rules.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/file_choice.h"

bool GetDefaultTask(const QString& taskFolder, QString& task) {
  TFileChoice choice;
  choice.title = Tr("Select default backup task");
  choice.folder = StartFolderOf(task, taskFolder);
  choice.fileName = task.isEmpty() ? QString() : QFileInfo(task).fileName();
  // Joined, the filter reads "Backup tasks|*.buj|all|*.*": two pairs of label and pattern.
  choice.filter = SafeFormat(Tr("Backup tasks|*.%s"), QStringLiteral("buj")) + Tr("|all|*.*");
  const QStringList chosen = ChooseFiles(choice);
  if (chosen.isEmpty()) return false;
  task = chosen.first();
  return true;
}
