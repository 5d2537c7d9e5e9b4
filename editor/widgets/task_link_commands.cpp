/*
 * Carries out the editor commands that reach beyond the task itself, in two groups. Schedules,
 * scheduled tasks and verifying are handed to the main program through m_commands, which may be
 * null, so Available is asked first. Shortcuts need no main program: the dialog edits a proposed
 * name, description and options, and WriteShortcut checks the name and creates the link. The task
 * comes from the session, by ActTaskName for the file and by Draft for the values being edited.
 */
#include "editor/widgets/task_link_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "backup/direct_start.h"
#include "backup/source_volume.h"
#include "editor/editor_commands.h"
#include "editor/editor_host.h"
#include "editor/editor_session.h"
#include "editor/task_file_flows.h"
#include "editor/task_shortcuts.h"
#include "editor/verify_location.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/safe_format.h"
#include "foundation/shell_folders.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "task/backup_task.h"
#include "ui/shortcut_options.h"
#include "ui/widgets/desktop_icon_dialog.h"

namespace {

const TUiAnchor kScheduleButton{QStringLiteral("sbAuto"), TAnchorCorner::BottomRight};

// Only wraps the text; quotes inside it stay as they are. The arguments of a link are therefore
// built from the plain paths, not from this result.
QString Quoted(const QString& text) { return u'"' + text + u'"'; }

}  // namespace

TTaskLinkCommands::TTaskLinkCommands(TEditorSession& session, TTaskFileFlows& flows,
                                     IEditorHost& host, IEditorCommands* commands)
    : m_session(session), m_flows(flows), m_host(host), m_commands(commands) {}

bool TTaskLinkCommands::Available() {
  // Tells the user itself when the answer is no, so callers just return.
  if (m_commands) return true;
  m_session.Ui().ShowMessage(TMessageKind::mkInformation,
                             Tr("The main program is not reachable from this editor."), {});
  return false;
}

bool TTaskLinkCommands::SavedForSchedule() {
  switch (m_session.EditStatus()) {
    case TEditStatus::esSaved:
      return true;
    case TEditStatus::esChanged:
      // Only 0 lets the schedule go on; with another result the command ends without a further
      // message.
      return m_flows.QuerySaveChanges() == 0;
    default:
      // Any other state, such as a new task that was never saved, has no saved file a schedule
      // could refer to.
      return false;
  }
}

bool TTaskLinkCommands::AutoSchedule(const QPoint& pos) {
  if (!SavedForSchedule() || !Available()) return false;
  // Read after SavedForSchedule, so that it is the name as it stands once any saving is done.
  const QString task = m_session.ActTaskName;
  const int slot = m_host.AutoTaskIndexOf(task, 0);
  bool noPrompt = false;
  // A slot from 0 up means the task has a schedule already. With slot 3, answer 1 (Edit) shows
  // slot 3 and returns true, answer 0 (Add) goes on to AddSchedule with noPrompt set, and any
  // other answer changes nothing and returns false.
  if (slot >= 0) {
    const int answer = m_session.Ui().Choose(
        Tr("Backup task") + QStringLiteral(": ") + QFileInfo(task).fileName(),
        Tr("This task has already a time schedule!\r\nAdd new or edit existing time schedule?"),
        {Tr("&Add"), Tr("&Edit")}, kScheduleButton);
    if (answer == 1) {
      m_commands->ShowAutoBackups(slot);
      return true;
    }
    if (answer != 0) return false;
    noPrompt = true;
  }
  return m_commands->AddSchedule(pos, task, noPrompt);
}

void TTaskLinkCommands::AddScheduledTask() {
  if (SavedForSchedule() && Available()) m_commands->NewScheduledTask(m_session.ActTaskName);
}

// Does not ask for a save, unlike the two methods above. The main program gets the folder and the
// bare file name apart, the name quoted only if it has a blank: Daily.buj stays as it is, My
// task.buj becomes "My task.buj".
void TTaskLinkCommands::EditScheduledTask() {
  if (!Available()) return;
  const QString task = m_session.ActTaskName;
  const QString name = QFileInfo(task).fileName();
  m_commands->EditScheduledTask(m_host.TaskFolder(), name.contains(u' ') ? Quoted(name) : name);
}

void TTaskLinkCommands::CreateShortcut(const QString& taskFile) {
  if (taskFile.isEmpty()) return;
  QString name = TaskShortcutName({taskFile});
  QString description = TaskShortcutDescription({taskFile});
  QString options;
  bool runAs = false;
  int autoTask = -1;
  // Without the main program the list of schedules is just empty; the shortcut for the task can
  // still be made.
  const QString schedules = m_commands ? AutoTaskItems(m_commands->AutoTasks()) : QString();
  if (!ShowDesktopIconDialogEx(Tr("Create Desktop shortcut to start backups"), Quoted(taskFile),
                               schedules, name, description, options, runAs, autoTask))
    return;
  WriteShortcut(name, TaskShortcutArguments(taskFile, autoTask, options), description, runAs);
}

void TTaskLinkCommands::SeveralTasks() {
  TFileDialog dialog;
  dialog.Title = Tr("Select one or more backup tasks for desktop shortcut");
  // The file type is filled in before the second part is added, giving "Backup
  // tasks|*.buj|all|*.*" when untranslated.
  dialog.Filter = SafeFormat(Tr("Backup tasks|*.%s"), QStringLiteral("buj")) + Tr("|all|*.*");
  dialog.Folder = m_host.TaskFolder();
  const std::optional<QStringList> files = m_session.Ui().OpenFiles(dialog);
  if (!files || files->isEmpty()) return;
  CreateMultiShortcut(TaskShortcutName(*files), TaskShortcutDescription(*files), *files);
}

void TTaskLinkCommands::CreateMultiShortcut(const QString& name, const QString& description,
                                            const QStringList& taskFiles) {
  QString shortcut = name;
  QString text = description;
  QString options;
  bool runAs = false;
  int autoTask = -1;
  QStringList quoted;
  // The quoted paths, joined by blanks, are only for the dialog. MultiShortcutArguments gets the
  // list itself, so a path with blanks stays one entry.
  for (const QString& file : taskFiles) quoted << Quoted(file);
  if (!ShowDesktopIconDialogEx(Tr("Create Desktop shortcut to start backups"), quoted.join(u' '),
                               QString(), shortcut, text, options, runAs, autoTask))
    return;
  WriteShortcut(shortcut, MultiShortcutArguments(taskFiles, options), text, runAs);
}

void TTaskLinkCommands::WriteShortcut(const QString& name, const QString& arguments,
                                      const QString& description, bool runAs) {
  // The edited name becomes a file name in the desktop folder and nowhere else.
  const QString trimmed = name.trimmed();
  // The test runs on the trimmed name: "  Daily  " passes as "Daily", while a name of blanks alone
  // is refused. The message shows the name as typed.
  if (trimmed.isEmpty() || !IsValidFileName(trimmed)) {
    m_session.Ui().ShowMessage(TMessageKind::mkError,
                               SafeFormat(Tr("\"%s\" contains invalid characters (%s)!"), name,
                                          QStringLiteral("* ? < > : \" / \\ |")),
                               {});
    return;
  }
  const QString desktop = GetShellFolder(CSIDL_DESKTOPDIRECTORY);
  // ShortcutFileName turns the .lnk name into the one really used, which can end in .desktop. The
  // replace question must look for that file, or an existing link would be overwritten unasked.
  const QString link = ShortcutFileName(QDir(desktop).filePath(trimmed + QStringLiteral(".lnk")));
  if (QFileInfo::exists(link) &&
      !m_session.Ui().Ask(SafeFormat(Tr("Replace existing desktop shortcut \"%s\"?"), trimmed), {}))
    return;
  QDir().mkpath(desktop);
  // The leading :: is needed, because the member CreateShortcut hides the global function of that
  // name. It returns 0 on success and otherwise a system error code, which becomes the message
  // text.
  const qint32 result = ::CreateShortcut(link, QCoreApplication::applicationFilePath(), arguments,
                                         m_host.TaskFolder(), description, runAs);
  if (result != 0) {
    m_session.Ui().ShowMessage(TMessageKind::mkError,
                               Tr("Error creating desktop shortcut!") + QStringLiteral("\r\n") +
                                   SystemErrorMessage(static_cast<std::uint32_t>(result)),
                               {});
    return;
  }
  RefreshDesktop();
}

void TTaskLinkCommands::VerifyBackup() {
  if (!Available()) return;
  // The values come from the draft, so changes not yet saved count as well.
  TBackupTask& task = m_session.Draft();
  TVerifyRequest request;
  request.taskFile = m_session.ActTaskName;
  request.driveId = task.DriveId;
  request.destMode = task.DestMode;
  request.unCompress = task.Compress;
  TVerifyInputs in;
  in.destMode = task.DestMode;
  // A task may have no sources, and front() must not be called on an empty list.
  in.firstSource = task.Dirs.empty() ? QString() : task.Dirs.front()->SPath;
  in.destination = task.Destination;
  in.zipPattern = task.ZipNameText;
  in.runZipName = TaskZipName(task, task.ZipNameText, TNameContext{});
  in.volumeLabel = FirstSourceVolumeLabel(task);
  in.backupCount = task.BackupCount;
  in.driveId = task.DriveId;
  in.documents = AddPathDelimiter(GetDocumentsDir());
  const TVerifyPlace place = VerifyPlaceOf(in);
  request.backup = place.backup;
  request.base = place.base;
  request.source = place.source;
  request.ftp = task.BuFtp;
  request.ftpParams = task.FtpPar;
  m_commands->Verify(request);
}
