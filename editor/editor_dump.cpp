/*
 * Builds the JSON without a window: a local task and a session with a quiet UI load the file, then
 * the caption, the entry texts and the control states are gathered into one object. InitTask comes
 * first, as everything after it reads the loaded draft.
 */
#include "editor/editor_dump.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "editor/dir_entry_text.h"
#include "editor/editor_session.h"
#include "editor/source_list.h"
#include "foundation/destinations.h"

namespace {

QJsonObject ControlsJson(const TControlStates& states) {
  QJsonObject controls;
  for (const auto& [name, s] : states.All()) {
    QJsonObject o{{"enabled", s.Enabled}, {"visible", s.Visible}, {"checked", s.Checked}};
    // A control without a value gets no "value" key at all, rather than an empty one.
    if (!s.Value.isEmpty()) o.insert("value", s.Value);
    controls.insert(name, o);
  }
  return controls;
}

}  // namespace

bool DumpTaskAsJson(const QString& taskFile, ITaskServices& services, const TEditorEnv& env,
                    std::optional<TFileSystem> targetType, QByteArray& json) {
  json.clear();
  TBackupTask task(services.Today());
  TQuietEditorUi ui;
  TEditorSession session(task, ui, services);
  session.Env() = env;
  session.ActTaskName = taskFile;
  if (!session.InitTask()) return false;
  // Normalize follows the override so that the control states read below are those for the given
  // file system.
  if (targetType) {
    task.TargetType = *targetType;
    session.Normalize();
  }
  // Must come before the loop, which reads IsAvailable of each entry.
  CheckDirsAvailable(task, services);
  const TTaskCaption caption = session.TaskCaption();
  QJsonArray items;
  const TDirTextContext context{task.NoVolCheck, 0, {}, {}, {}};
  for (const auto& entry : task.Dirs)
    items.append(QJsonObject{{"short", DirEntryText(*entry, true, false, context)},
                             {"long", DirEntryText(*entry, false, true, context)},
                             {"available", entry->IsAvailable}});
  const QJsonObject root{
      {"caption", caption.Label},      {"targetFileSystem", FileSystemTypeName(task.TargetType)},
      {"hint", caption.Hint},          {"items", items},
      {"total", DirSummaryText(task)}, {"controls", ControlsJson(session.Controls())}};
  json = QJsonDocument(root).toJson(QJsonDocument::Indented);
  return true;
}
