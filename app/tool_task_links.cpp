/*
 * Derives scheduler action and desktop shortcut texts from one table row per task kind, so that
 * what belongs to a kind is kept in one place. Nothing is written here; the caller learns the link
 * name, arguments and question.
 */
#include "app/tool_task_links.h"

#include <QFileInfo>

#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

struct TKindLinks {
  TKvAction action;
  const char* prefix;
  const char* description;
  const char* option;
  const char* title;
};

// The rows must stand in the order of TToolKind, whose value is the index.
const TKindLinks& LinksOf(TToolKind kind) {
  static const TKindLinks kLinks[] = {
      {TKvAction::paRestore, "Kv-Rest-", "Restore: ", " -r -h", "Restore task"},
      {TKvAction::paVerify, "Kv-Ver-", "Verify: ", " -v -h", "Verify task"},
      {TKvAction::paCleanup, "Kv-Clean-", "Cleanup: ", " -c -h", "Cleanup task"},
  };
  return kLinks[static_cast<int>(kind)];
}

}  // namespace

TKvAction ToolScheduleAction(TToolKind kind) { return LinksOf(kind).action; }

TToolShortcut ToolShortcutOf(TToolKind kind, const QString& taskFile, bool exists) {
  const TKindLinks& links = LinksOf(kind);
  const QString name = QFileInfo(taskFile).completeBaseName();
  TToolShortcut s;
  s.linkName = QString::fromLatin1(links.prefix) + name;
  s.description = Tr(links.description) + name;
  // The quotes keep a path with spaces together as one argument.
  s.arguments = u'"' + taskFile + u'"' + QString::fromLatin1(links.option);
  s.question = Tr(links.title) + QStringLiteral("\r\n") +
               (exists ? SafeFormat(Tr("Replace existing desktop shortcut \"%s\"?"), s.linkName)
                       : SafeFormat(Tr("Create desktop shortcut for \"%s\"?"), name));
  return s;
}
