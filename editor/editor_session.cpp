/*
 * Carries a draft task from loading to the state its window shows. InitTask fills the draft from a
 * file or with defaults and then normalises it, while the captions and control states are derived
 * from the draft on demand. The draft belongs to the caller and is changed in place. Busy scopes
 * and the Shown flag keep the editor's own filling of controls from counting as a user's change.
 */
#include "editor/editor_session.h"

#include <QFileInfo>

#include "editor/settings_rules.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/task_placeholders.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/task_file.h"

TEditorSession::TEditorSession(TBackupTask& draft, IEditorUi& ui, ITaskServices& services,
                               const TProgramState& state)
    : m_task(draft), m_ui(ui), m_services(services), m_state(state) {}

void TEditorSession::SetChanged() {
  if (!Shown || UpdateBusy()) return;
  SetEditStatus(TEditStatus::esChanged);
}

TTaskFile TEditorSession::TaskFile() {
  TTaskFile file(m_task, m_services, m_state);
  // The applier captures this, so the returned task file must not be used after the session is
  // gone.
  file.SetPatternApplier([this](TExtensionList& entry) {
    return m_ui.ApplyDirFilter(entry, Tr("Applying directory filters"));
  });
  return file;
}

bool TEditorSession::InitTask() {
  TBusyScope busy(*this);
  m_task.ClearDirList();
  LastIndex = -1;
  TTaskFile file = TaskFile();
  bool loaded = false;
  // A file that exists but fails to load takes the same way as a missing one: defaults, with
  // caption kind ctNewTask.
  if (!ActTaskName.isEmpty() && QFileInfo(ActTaskName).isFile())
    loaded = file.LoadTask(ActTaskName, true, TInteraction::iaNone);
  if (loaded) {
    ACaptType = TACaptionType::ctBuTask;
  } else {
    file.SetTaskDefaults();
    ACaptType = ActTaskName.isEmpty() ? TACaptionType::ctNew : TACaptionType::ctNewTask;
  }
  (m_task.IsZipLayout() ? ZipLayout : SeparateLayout) = m_task.DestMode;
  // Normalising is not an edit by the user: the status is put back so that a task just loaded
  // still counts as saved.
  const TEditStatus status = m_task.EditStatus;
  Normalize();
  m_task.EditStatus = status;
  return loaded;
}

// AltStreamsKept must be settled before NormalizeDraft reads the environment. An FTP destination
// counts as not keeping streams, without the callback being asked; without a callback the earlier
// value stays.
void TEditorSession::Normalize() {
  if (m_env.KeepsAltStreams)
    m_env.AltStreamsKept = !m_task.BuFtp && m_env.KeepsAltStreams(ExpandedDestination());
  NormalizeDraft(m_task, m_env);
}

TControlStates TEditorSession::Controls() const { return DeriveControls(m_task, m_env); }

QString TEditorSession::WindowCaption() {
  return GetCaptionWithTask(Tr("Configure backup task"), QString());
}

TTaskCaption TEditorSession::TaskCaption() const {
  TTaskCaption c;
  const QString name = RemoveExt(QFileInfo(ActTaskName).fileName());
  switch (ACaptType) {
    case TACaptionType::ctNew:
      c.Label = c.Hint = Tr("New backup task");
      break;
    case TACaptionType::ctNewTask:
      c.Label = Tr("New task: ") + name;
      c.Hint = Tr("New task: ") + ActTaskName;
      break;
    case TACaptionType::ctBuTask:
      c.Label = Tr("Backup task") + QStringLiteral(": ") + name;
      c.Hint = Tr("Backup task") + QStringLiteral(": ") + ActTaskName;
      // A note of "first line",second adds two lines below the path.
      if (!m_task.TaskNote.isEmpty())
        c.Hint +=
            QStringLiteral("\r\n") + SplitCommaText(m_task.TaskNote).join(QStringLiteral("\r\n"));
      break;
  }
  if (m_task.SyncMode > 0) c.Label += QStringLiteral(" (S)");
  return c;
}

const IVolumeSystem& TEditorSession::Volumes() const {
  return m_env.Volumes ? *m_env.Volumes : DefaultVolumeSystem();
}

IDrivePrompts& TEditorSession::Prompts() const {
  return m_env.Prompts ? *m_env.Prompts : m_prompts;
}

QString TEditorSession::ExpandedDestination() const {
  const QString volume = m_task.Dirs.empty() ? QString() : m_task.Dirs.front()->VName;
  // Without a source the volume name is empty. Placeholders are replaced first, so the volume form
  // is resolved on the finished text.
  const QString dest = ReplaceVolumePlaceholders(m_task.Destination, volume, m_task.BackupCount);
  return ResolveVolumePathStr(dest, false, Volumes(), Prompts());
}
