/*
 * Builds the name, description and arguments of task shortcuts from the values passed in, and
 * keeps no state. Task paths and schedule entries go through the same quoting helper, so blanks
 * and quotes inside them do not split an argument or a list entry.
 */
#include "editor/task_shortcuts.h"

#include <QFileInfo>

#include "foundation/auto_task.h"
#include "foundation/process_execution.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"

namespace {

// One argument of the command-line text, in double quotes with its own quotes doubled.
QString Quoted(const QString& text) { return JoinCommandLine({text}); }

}  // namespace

// An empty list gives a null name. Only the last extension is cut, so "a.b.buj" gives "Kv-Bu-a.b".
QString TaskShortcutName(const QStringList& taskFiles) {
  return taskFiles.isEmpty()
             ? QString()
             : QStringLiteral("Kv-Bu-") + QFileInfo(taskFiles.first()).completeBaseName();
}

QString TaskShortcutDescription(const QStringList& taskFiles) {
  QStringList names;
  for (const QString& file : taskFiles) names << QFileInfo(file).completeBaseName();
  return Tr("Backup: ") + names.join(QStringLiteral(", "));
}

// Schedule numbers start at 1, so 0 and negative values choose the quoted path.
QString TaskShortcutArguments(const QString& taskFile, int autoTask, const QString& options) {
  return (autoTask >= 1 ? u'#' + QString::number(autoTask) : Quoted(taskFile)) +
         AddOption(QStringLiteral("force")) + options;
}

QString MultiShortcutArguments(const QStringList& taskFiles, const QString& options) {
  QStringList quoted;
  for (const QString& file : taskFiles) quoted << Quoted(file);
  return quoted.join(u' ') + AddOption(QStringLiteral("f")) + options;
}

QString AutoTaskItems(const std::vector<TAutoTask>& slots) {
  QStringList items;
  // Empty slots are skipped but still counted: tasks in slots 0 and 2 are offered as 1 and 3.
  for (std::size_t slot = 0; slot < slots.size(); ++slot)
    if (!slots[slot].TaskPath.isEmpty())
      items << Quoted(QString::number(slot + 1) + QStringLiteral(": ") + slots[slot].TaskName);
  return items.join(u',');
}
