/*
 * Carries out the task commands of the editor: new, open, save, save under another name, import
 * and export. Commands that replace the draft first call QuerySaveChanges and stop when it returns
 * 2. Saving passes through the checks to StoreTask for the current file or StoreNewTask for a new
 * one, and both write the draft through TTaskFile and set the status to saved. ActTaskName ties
 * the steps together: it is empty for a task without a file and decides which way a save goes.
 */
#include "editor/task_file_flows.h"

#include <QDir>
#include <QFileInfo>

#include "editor/editor_settings.h"
#include "editor/entry_counts.h"
#include "editor/source_entries.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/safe_format.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/task_file.h"

namespace {

const QString kTaskExt = QStringLiteral("buj");

QString SaveQuestion() { return Tr("Do you really want to save this task?"); }

}  // namespace

TTaskFileFlows::TTaskFileFlows(TEditorSession& session, IEditorHost& host)
    : m_session(session), m_host(host), m_checks(session) {}

// A missing file needs only a writable folder. An existing one must also be a regular file with
// the owner's write bit set; that bit is tested separately because isWritable can be true for root
// on a file with mode 0444.
bool IsWritableTaskTarget(const QString& fileName) {
  const QFileInfo file(fileName);
  const QFileInfo folder(file.absolutePath());
  if (!folder.isDir() || !folder.isWritable()) return false;
  if (!file.exists()) return true;
  return file.isFile() && file.permission(QFile::WriteOwner) && file.isWritable();
}

// Builds pairs of caption and pattern separated by bars; untranslated this gives "Backup
// tasks|*.buj|all|*.*".
QString TTaskFileFlows::FileFilter() const {
  return SafeFormat(Tr("Backup tasks|*.%s"), kTaskExt) + u'|' + Tr("all|*.*");
}

// A task without a file, or one whose folder has gone, falls back to the host's task folder.
QString TTaskFileFlows::InitialFolder() const {
  const QString folder = QFileInfo(m_session.ActTaskName).absolutePath();
  if (!m_session.ActTaskName.isEmpty() && QFileInfo(folder).isDir())
    return AddPathDelimiter(folder);
  return m_host.TaskFolder();
}

// Files in the task folder are listed by their relative name. The delimiter belongs to the
// comparison: with the folder "/t", "/t/a.buj" becomes "a.buj", while "/t2/a.buj" keeps its full
// path.
QString TTaskFileFlows::HistoryName(const QString& fileName) const {
  const QString folder = AddPathDelimiter(m_host.TaskFolder());
  return fileName.startsWith(folder) ? fileName.mid(folder.size()) : fileName;
}

void TTaskFileFlows::AddToTaskHistory(const QString& fileName) {
  PutOnTopOfRecentTasks(m_host.TaskHistory(), HistoryName(fileName));
}

// Returns 0 when the caller may go on, 1 when a task without a file was given up, and 2 when the
// caller must stop. The last covers a cancel as well as a check or save that failed after a Yes.
int TTaskFileFlows::QuerySaveChanges() {
  if (!m_session.Shown || m_session.EditStatus() != TEditStatus::esChanged) return 0;
  m_session.Env().Page = TEditorPage::epDirectories;
  const QString& name = m_session.ActTaskName;
  const QString text =
      name.isEmpty() ? Tr("Save new backup task?")
                     : SafeFormat(Tr("Save changed task to \"%s\"?"), QFileInfo(name).fileName());
  switch (m_session.Ui().AskYesNoCancel(text, TTaskChecks::ProcessAnchor())) {
    case TYesNoCancel::Cancel:
      return 2;
    case TYesNoCancel::No:
      if (name.isEmpty()) return 1;
      // Marked as saved so that the changes just given up are not asked about again.
      m_session.SetEditStatus(TEditStatus::esSaved);
      return 0;
    case TYesNoCancel::Yes:
      break;
  }
  // A task without a file runs the whole check once on its way to the save dialog.
  if (name.isEmpty()) return SaveTaskInteractive(false, false) ? 0 : 2;
  if (!m_checks.CheckDestination() ||
      !m_checks.ConfirmCriticalOptions(TTaskChecks::ProcessAnchor(), SaveQuestion()))
    return 2;
  return StoreTask() ? 0 : 2;
}

void TTaskFileFlows::NewTaskItemClick() {
  if (QuerySaveChanges() >= 2) return;
  const TBackupTask& t = m_session.Draft();
  StartNewTask(t.Destination, m_session.FtpPageActive, t.FtpPar);
}

TWizardResult TTaskFileFlows::StartNewTask(const QString& dir, bool ftp, const TFtpParams& ftpPar) {
  // Copy first: dir and ftpPar may refer into the draft, as they do when called from
  // NewTaskItemClick, and ResetTaskDisplay below resets that draft.
  TNewTaskAnswers answers;
  answers.TargetDir = dir;
  answers.FtpTarget = ftp;
  answers.FtpSettings = ftpPar;
  // Without the wizard the result is mrNo, which leads to an empty task with default settings.
  const TWizardResult result = m_host.UseWizard() ? m_host.RunWizard(answers) : TWizardResult::mrNo;
  // Leaves before anything was reset, so a cancelled wizard keeps the task that was open.
  if (result == TWizardResult::mrCancel) return result;
  ResetTaskDisplay();
  if (result == TWizardResult::mrYes) {
    // Needs the reset draft: the folders of the answers are added to an empty list and the options
    // replace the defaults.
    ApplyWizardAnswers(answers);
    StoreNewTask(answers.NewTaskName);
    if (answers.AutoNr >= 0) m_host.SetAutoTask(answers);
    // Must come after StoreNewTask, which sets the status to esSaved.
    m_session.SetEditStatus(TEditStatus::esNew);
  }
  return result;
}

void TTaskFileFlows::ApplyWizardAnswers(const TNewTaskAnswers& answers) {
  TBackupTask& t = m_session.Draft();
  const TKvSettings& program = m_session.State().ProgramSettings;
  t.BuFtp = answers.FtpTarget;
  m_session.FtpPageActive = t.BuFtp;
  if (t.BuFtp) {
    t.FtpPar = answers.FtpSettings;
    // The buffer size follows the kind of target, so it is taken from the program settings in the
    // same branch.
    t.TaskBufferSize = program.CopySettings.FTPBufferSize;
  } else {
    t.Destination = answers.TargetDir;
    t.TaskBufferSize = program.CopySettings.BufferSize;
  }
  t.DestMode = answers.TargetMode;
  // Layouts without a name of their own keep the default name for a later zip layout.
  if (!answers.ZipName.isEmpty()) t.ZipNameText = answers.ZipName;
  // Either kind of compression sets the general switch; CompressAsZip then tells zip from gz.
  t.Compress = answers.ZipComp || answers.GzComp;
  t.CompressAsZip = answers.ZipComp;
  t.Verify = answers.Verify;
  t.Encrypt = answers.Encrypt;
  t.EncKeyLength = TEncKeyLength::ekAuto;
  // Without a password in the answers, FixPassword and CryptPwd keep the values the draft already
  // has.
  if (!answers.EncPwd.isEmpty()) {
    t.FixPassword = true;
    t.CryptPwd = answers.EncPwd;
  }
  QString dirs = answers.DirList;
  do {
    // Each call takes one folder off the front of dirs, and the loop ends when nothing is left.
    // The body runs once even for an empty list, which is why an empty name is skipped.
    const QString dir = ReadNextQuotedStr(dirs, u',', u'"');
    if (!dir.isEmpty() && Sources) Sources->AddDirEntry(dir, false);
  } while (!dirs.isEmpty());
  (t.IsZipLayout() ? m_session.ZipLayout : m_session.SeparateLayout) = t.DestMode;
}

void TTaskFileFlows::ResetTaskDisplay() {
  TBackupTask& t = m_session.Draft();
  TEditorSession::TBusyScope busy(m_session);
  t.ClearDirList();
  TTaskFile(t, m_session.Services(), m_session.State()).SetTaskDefaults();
  // Comes after SetTaskDefaults, so this period is the one that stays.
  t.NewPeriod = TBackupTask::DefaultNewPeriod(m_session.Services().Today());
  // Both names have to be emptied; otherwise the next save would go to the file of the previous
  // task.
  m_session.ActTaskName.clear();
  t.ActTaskName.clear();
  m_session.ACaptType = TACaptionType::ctNew;
  // The list is empty now, so no index may point into it.
  m_session.ItemIndex = m_session.LastIndex = -1;
  m_session.FtpPageActive = false;
  m_session.Env().Page = TEditorPage::epDirectories;
  m_session.SetEditStatus(TEditStatus::esNew);
}

void TTaskFileFlows::TbTaskItemClick() {
  if (QuerySaveChanges() >= 2) return;
  m_session.Env().Page = TEditorPage::epDirectories;
  // A copy, because SelectSaveName empties its argument on a cancel and the session's own name
  // must survive that.
  QString name = m_session.ActTaskName;
  if (NewTbTask(name)) OpenTask(name, false);
}

// Asks for the profile, the destination and the file name in turn, then writes a task file of its
// own. The draft is only read here; the caller opens the new file afterwards. Each cancel ends the
// sequence before anything is written.
bool TTaskFileFlows::NewTbTask(QString& taskName) {
  TEditorEnv& env = m_session.Env();
  const QString home = env.HomeFolder.isEmpty() ? QDir::homePath() : env.HomeFolder;
  const auto profile = m_session.Ui().ChooseFolder(
      {Tr("Select Thunderbird profile folder to be backed up"), QString(),
       AddPathDelimiter(home) + QStringLiteral(".thunderbird/"), QString()});
  if (!profile) return false;
  // The proposed destination: the fixed part of the current one when its medium is there.
  QString start = PathBeforePlaceholder(m_session.Draft().Destination);
  // The empty path is tested first, so the volume is looked up only when there is a fixed part. If
  // its medium is not available, the documents folder is proposed instead.
  QString label;
  if (start.isEmpty() || ResolveVolumePath(start, label, true, m_session.Volumes(),
                                           m_session.Prompts()) == TVolumeResolve::vrNotAvailable)
    start = env.DocumentsFolder;
  else
    start = GetExistingDir(start, env.DocumentsFolder);
  const auto dest = m_session.Ui().ChooseFolder(
      {Tr("Select destination directory"), QString(), start, QString()});
  if (!dest) return false;
  if (!SelectSaveName(taskName)) return false;
  if (!WriteTbTaskFile(taskName, *profile, *dest, m_session.Draft().DriveId, m_session.Services()))
    return false;
  return true;
}

bool TTaskFileFlows::OpenTask(const QString& fileName, bool scan) {
  TBackupTask& t = m_session.Draft();
  TEditorSession::TBusyScope busy(m_session);
  // The old entries go before the load, and the indexes below with them, since they would refer to
  // entries that no longer exist.
  t.ClearDirList();
  m_session.ItemIndex = m_session.LastIndex = -1;
  m_session.ACaptType = TACaptionType::ctBuTask;
  if (!m_session.TaskFile().LoadTask(fileName, true, TInteraction::iaNone)) return false;
  // The names and the history change only after a successful load, so a file that could not be
  // read does not get into the list.
  m_session.ActTaskName = t.ActTaskName = fileName;
  AddToTaskHistory(fileName);
  m_session.FtpPageActive = t.BuFtp;
  (t.IsZipLayout() ? m_session.ZipLayout : m_session.SeparateLayout) = t.DestMode;
  // Needs both the caller's wish and the task's own option; the commands here that open a task
  // pass false.
  if (scan && t.ScanDirs) CountEntries(m_session, true);
  return true;
}

void TTaskFileFlows::OpenTaskDialog(const QString& folder) {
  if (QuerySaveChanges() == 2) return;
  const auto file =
      m_session.Ui().OpenFile({Tr("Select backup task"), FileFilter(), folder, QString()});
  if (file) OpenTask(*file, false);
}

void TTaskFileFlows::OpenTaskItemClick() { OpenTaskDialog(InitialFolder()); }

void TTaskFileFlows::OpenDefaultItemClick() { OpenTaskDialog(m_host.TaskFolder()); }

void TTaskFileFlows::LoadFromListClick(const QString& entry) {
  // Turns a relative entry back into a full path, the reverse of HistoryName.
  QString file = MakeAbsolutePath(m_host.TaskFolder(), entry);
  if (GetExtNoDot(file).isEmpty()) file = AddExt(file, kTaskExt, 0);
  // Tested before the question about unsaved changes, so an entry whose file is gone does not make
  // the user decide about the current task.
  if (!QFileInfo(file).isFile()) {
    m_session.Ui().ShowMessage(TMessageKind::mkError,
                               SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), file), {});
    // Removes both spellings, since the extension may have been added above: for the entry "daily"
    // the first call removes "daily.buj" and the second "daily".
    m_host.TaskHistory().removeAll(HistoryName(file));
    m_host.TaskHistory().removeAll(entry);
    return;
  }
  if (QuerySaveChanges() < 2) OpenTask(file, false);
}

bool TTaskFileFlows::SaveTaskItemClick() {
  if (!m_checks.CheckTaskSettings(SaveQuestion())) return false;
  const QString& name = m_session.ActTaskName;
  // The checks have just run, so true is passed for checked to keep their questions from appearing
  // twice.
  if (name.isEmpty()) return SaveTaskInteractive(false, true);
  // Only an existing file that may not be written leads to the save dialog. A missing one goes on
  // to StoreTask, which tests its folder.
  if (QFileInfo(name).exists() && !IsWritableTaskTarget(name)) {
    m_session.Ui().ShowMessage(
        TMessageKind::mkInformation,
        Tr("The loaded task file is read only, save task using another name!"), {});
    return SaveTaskInteractive(true, true);
  }
  return StoreTask();
}

bool TTaskFileFlows::CheckWritableTarget(const QString& fileName) {
  if (IsWritableTaskTarget(fileName)) return true;
  m_session.Ui().ShowMessage(TMessageKind::mkError,
                             Tr("The loaded task file is read only, save task using another name!"),
                             {});
  return false;
}

// The order is writable file, then password, then writing. The loaded name and the saved status
// follow only after the write succeeded, so after a failure the task still counts as changed.
bool TTaskFileFlows::StoreTask() {
  TBackupTask& t = m_session.Draft();
  if (!CheckWritableTarget(m_session.ActTaskName)) return false;
  if (!CheckTaskPassword()) {
    m_session.Ui().ShowMessage(TMessageKind::mkError,
                               Tr("Unauthorized attempt to overwrite the taskfile!"), {});
    return false;
  }
  if (!TTaskFile(t, m_session.Services(), m_session.State()).SaveTask(m_session.ActTaskName))
    return false;
  t.LoadedTaskName = m_session.ActTaskName;
  m_session.SetEditStatus(TEditStatus::esSaved);
  return true;
}

bool TTaskFileFlows::CheckTaskPassword() {
  const TBackupTask& t = m_session.Draft();
  if (t.TaskPwd.isEmpty()) return true;
  const auto typed = m_session.Ui().AskPassword(
      Tr("Save current task"),
      SafeFormat(Tr("To overwrite the task file:\r\n%s\r\nrequires a password!"),
                 m_session.ActTaskName),
      {});
  // A cancelled dialog counts as a wrong password, and StoreTask then shows its message.
  return typed && *typed == t.TaskPwd;
}

// Proposes the folder and file name of the name passed in and replaces it by the choice, or
// empties it on a cancel.
bool TTaskFileFlows::SelectSaveName(QString& name) {
  const QFileInfo info(name);
  const QString folder = !name.isEmpty() && QFileInfo(info.absolutePath()).isDir()
                             ? AddPathDelimiter(info.absolutePath())
                             : m_host.TaskFolder();
  const auto chosen =
      m_session.Ui().SaveFile({Tr("Save current task"), FileFilter(), folder, info.fileName()});
  if (!chosen || chosen->isEmpty()) {
    name.clear();
    return false;
  }
  // The extension is added only where there is none: "daily" becomes "daily.buj", while
  // "daily.txt" stays as typed.
  name = GetExtNoDot(*chosen).isEmpty() ? AddExt(*chosen, kTaskExt, 0) : *chosen;
  return true;
}

// Returns 0 for Retain, 1 for Edit and 2 for Clear, and 0 without asking when there is no fixed
// password. The callers take a negative value as a dialog closed without a choice.
int TTaskFileFlows::AskFixedPassword() {
  const TBackupTask& t = m_session.Draft();
  if (!t.FixPassword || t.CryptPwd.isEmpty()) return 0;
  return m_session.Ui().Choose(
      Tr("Backup task") + QStringLiteral(": ") + QFileInfo(m_session.ActTaskName).fileName(),
      Tr("This task is using a fixed password for encryption!\r\nHow should the password be "
         "processed?"),
      {Tr("Retain"), Tr("Edit"), Tr("Clear")},
      {QStringLiteral("sbSaveTaskAs"), TAnchorCorner::BottomRight});
}

void TTaskFileFlows::ApplyFixedPasswordChoice(int choice) {
  TBackupTask& t = m_session.Draft();
  if (choice == 1) {
    const auto password =
        m_session.Ui().AskNewPassword(Tr("File encryption"), m_session.Env().MinPasswordLength, {});
    // Cancelling the entry of a new password keeps the old one.
    if (password) t.CryptPwd = *password;
  } else if (choice == 2) {
    t.CryptPwd.clear();
    t.FixPassword = false;
  }
}

// With askPwd it first asks about a fixed password; checked tells that the task settings were
// already examined. It then asks for a file until one can be written or the user cancels, and
// stores the task there.
bool TTaskFileFlows::SaveTaskInteractive(bool askPwd, bool checked) {
  const int choice = askPwd ? AskFixedPassword() : 0;
  if (choice < 0) return false;
  if (!checked && !m_checks.CheckTaskSettings(SaveQuestion())) return false;
  QString name = m_session.ActTaskName;
  // A file the user may not replace is refused, also when chosen again.
  do {
    // A refused name stays in the variable, so the next dialog proposes it again.
    if (!SelectSaveName(name)) return false;
  } while (!CheckWritableTarget(name));
  // Applied only now, so a cancel in the file dialog leaves the password as it was.
  ApplyFixedPasswordChoice(choice);
  // Choosing the current file again is an ordinary save, with the question for the task password
  // in StoreTask.
  if (name == m_session.ActTaskName) return StoreTask();
  QList<int> slots;
  // Collects each slot that uses the old file. This has to happen before StoreNewTask, which
  // replaces ActTaskName by the new name.
  for (int i = m_host.AutoTaskIndexOf(m_session.ActTaskName, 0); i >= 0;
       i = m_host.AutoTaskIndexOf(m_session.ActTaskName, i + 1))
    slots << i;
  bool moveSlots = false;
  if (!slots.isEmpty()) {
    QStringList numbers;
    // Slots count from 0 but are shown from 1: slots 0 and 2 appear as "1,3".
    for (int slot : slots) numbers << QString::number(slot + 1);
    moveSlots = m_session.Ui().Ask(
        SafeFormat(Tr("The task \"%s\" is used for automatic backup %s.\r\nDo you want to replace "
                      "it by the new task \"%s\"?"),
                   HistoryName(m_session.ActTaskName), numbers.join(u','), HistoryName(name)),
        {});
  }
  // The copy has no task password; the task keeps its own when the copy is not written.
  TBackupTask& t = m_session.Draft();
  // SaveTask writes the draft, so the password has to be emptied there first and is put back if
  // the write fails.
  const QString taskPwd = t.TaskPwd;
  t.TaskPwd.clear();
  if (!StoreNewTask(name)) {
    t.TaskPwd = taskPwd;
    return false;
  }
  // The slots move only after the new file exists, so a failed save leaves them on the old one.
  if (moveSlots)
    for (int slot : slots) m_host.SetAutoTaskPath(slot, name);
  return true;
}

bool TTaskFileFlows::StoreNewTask(const QString& fileName) {
  TBackupTask& t = m_session.Draft();
  const int count = t.BackupCount;
  // The new file starts with a count of 1. It is set before the write because the draft is what
  // gets written, and the old value comes back on failure: 7 is 7 again.
  t.BackupCount = 1;
  if (!TTaskFile(t, m_session.Services(), m_session.State()).SaveTask(fileName)) {
    t.BackupCount = count;
    return false;
  }
  m_session.ActTaskName = t.ActTaskName = t.LoadedTaskName = fileName;
  AddToTaskHistory(fileName);
  m_host.AddBackupTask(fileName);
  m_session.ACaptType = TACaptionType::ctBuTask;
  m_session.SetEditStatus(TEditStatus::esSaved);
  return true;
}

void TTaskFileFlows::ResetCountItemClick() {
  if (m_session.Ui().Ask(Tr("Reset backup version count?"), {})) m_session.Draft().BackupCount = 1;
}

void TTaskFileFlows::ImportItemClick() {
  const auto file = m_session.Ui().OpenFile(
      {Tr("Import directories from other task"), FileFilter(), InitialFolder(), QString()});
  if (!file) return;
  // Unlike OpenTask, this neither clears the folder list first nor changes ActTaskName, so a later
  // save still goes to the current task's file.
  m_session.TaskFile().LoadTask(*file, false, TInteraction::iaNone);
  AddToTaskHistory(*file);
  m_session.SetEditStatus(TEditStatus::esChanged);
}

void TTaskFileFlows::ExportItemClick() {
  TBackupTask& t = m_session.Draft();
  QStringList items;
  for (const auto& entry : t.Dirs) items << entry->VPath;
  const auto ticked = m_session.Ui().SelectListItems(
      Tr("Select directories to be exported"),
      Tr("A new backup task containing all selected directories will be created"), items, true,
      {QStringLiteral("StartBtn"), TAnchorCorner::BottomLeft});
  if (!ticked) return;
  // An accepted dialog with nothing ticked gets a message, while a cancel above ends silently.
  if (ticked->isEmpty()) {
    m_session.Ui().ShowMessage(TMessageKind::mkError, Tr("No directories selected!"), {});
    return;
  }
  // Closing this question counts as Retain here and does not stop the export, unlike in
  // SaveTaskInteractive.
  const int choice = std::max(AskFixedPassword(), 0);
  auto file = m_session.Ui().SaveFile(
      {Tr("Save as new task for selected directories"), FileFilter(), InitialFolder(), QString()});
  if (!file || file->isEmpty()) return;
  if (GetExtNoDot(*file).isEmpty()) file = AddExt(*file, kTaskExt, 0);
  if (!CheckWritableTarget(*file)) return;
  ApplyFixedPasswordChoice(choice);
  // Passes the ticked items along with the name. ActTaskName stays as it is, so the editor goes on
  // with the current task and not with the exported one.
  TTaskFile(t, m_session.Services(), m_session.State()).SaveTask(*file, *ticked);
}
