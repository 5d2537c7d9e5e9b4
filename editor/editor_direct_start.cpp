/*
 * Carries one start by hand from the checks to the results. Start passes this object, as the
 * editor's side, to a local TDirectStart, which calls back into the methods below for questions,
 * the file to run and the results. TaskFileForRun and TakeRunResults are joined by m_runFile: the
 * first sets it, the second loads that file again for the counts and the run number. A private
 * copy lives in m_copyDir until StartDirectBackup returns, so the results must be taken within
 * that call.
 */
#include "editor/editor_direct_start.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

#include "editor/entry_counts.h"
#include "foundation/translate.h"
#include "platform/private_folder.h"
#include "task/task_file.h"

TEditorDirectStart::TEditorDirectStart(TEditorSession& session, TTaskFileFlows& flows,
                                       IEditorRunHost& host, std::function<void()> refresh,
                                       std::function<void()> reloadViewer)
    : m_session(session),
      m_flows(flows),
      m_host(host),
      m_refresh(std::move(refresh)),
      m_reloadViewer(std::move(reloadViewer)) {}

TEditorDirectStart::~TEditorDirectStart() = default;

TBuResult TEditorDirectStart::Start(bool doBackup) {
  // Without this, a start that stops before TaskFileForRun would leave the file of an earlier run
  // for TakeRunResults.
  m_runFile.clear();
  const TProgramState& state = m_session.State();
  const IVolumeSystem& volumes = m_session.Volumes();
  TDirectStart start(
      *this,
      [this](const QString& file, const QString& zipName, bool simulate, int priority) {
        return m_host.RunTaskFile(file, zipName, simulate, priority);
      },
      [this, &state, &volumes](const QString& pattern) {
        // The clock is read at each call, and the name is made from the draft, unsaved changes
        // included.
        return TaskZipName(m_session.Draft(), pattern,
                           TNameContext{&state, &volumes, QDateTime::currentDateTime()});
      });
  const TBuResult result = start.StartDirectBackup(QPoint(), QString(), doBackup);
  // QTemporaryDir deletes its folder and the copy here; m_runFile may then name a missing file
  // until the next Start clears it.
  m_copyDir.reset();
  if (m_refresh) m_refresh();
  return result;
}

bool TEditorDirectStart::OpenTask(const QString& path) {
  const bool opened = m_flows.OpenTask(path, true);
  if (m_refresh) m_refresh();
  return opened;
}

void TEditorDirectStart::RescanSources() { CountEntries(m_session, true); }

bool TEditorDirectStart::UsedByAlternatingSchedule(const QString& path) {
  return !path.isEmpty() && m_host.UsedByAlternatingSchedule(path);
}

bool TEditorDirectStart::CheckTaskSettings(QPoint) {
  return TTaskChecks(m_session).CheckTaskSettings(Tr("Do you really want to execute this task?"));
}

bool TEditorDirectStart::SaveTaskInteractive() {
  const bool saved = m_flows.SaveTaskInteractive(true, true);
  if (m_refresh) m_refresh();
  return saved;
}

QString TEditorDirectStart::TaskFileForRun() {
  const QString own = m_session.ActTaskName;
  // A changed daily.buj fails this test and runs as a copy, also named daily.buj, in a new folder;
  // so does a task whose file is gone from the disk. A task without a name runs as NewTask.buj.
  if (!Changed() && !own.isEmpty() && QFileInfo(own).isFile()) return m_runFile = own;
  const QString base = PrivateTempBase();
  m_copyDir = std::make_unique<QTemporaryDir>((base.isEmpty() ? QDir::tempPath() + u'/' : base) +
                                              QStringLiteral("korvane-run-XXXXXX"));
  const QString name = own.isEmpty() ? QStringLiteral("NewTask.buj") : QFileInfo(own).fileName();
  m_runFile = m_copyDir->filePath(name);
  // A copy that cannot be written leaves no file: the run then says the task is missing.
  TTaskFile(m_session.Draft(), m_session.Services(), m_session.State()).SaveTask(m_runFile);
  return m_runFile;
}

void TEditorDirectStart::StoreTask() {
  // A new task the user chose not to save before the run is not asked about again
  // before the after-run action.
  if (!m_session.ActTaskName.isEmpty()) m_flows.StoreTask();
}

void TEditorDirectStart::ShowDirSummary() {
  TakeRunResults();
  if (m_refresh) m_refresh();
}

void TEditorDirectStart::ReloadViewer() {
  if (m_reloadViewer) m_reloadViewer();
  if (m_refresh) m_refresh();
}

void TEditorDirectStart::TakeRunResults() {
  TBackupTask ran(m_session.Services().Today());
  if (m_runFile.isEmpty() || !TTaskFile(ran, m_session.Services(), m_session.State())
                                  .LoadTask(m_runFile, true, TInteraction::iaNone))
    return;
  TBackupTask& t = m_session.Draft();
  const size_t common = std::min(t.Dirs.size(), ran.Dirs.size());
  // Entries are paired by position and only up to the shorter list: with 3 and 2 entries, indexes
  // 0 and 1 take the counts.
  for (size_t i = 0; i < common; ++i) {
    t.Dirs[i]->ICount = ran.Dirs[i]->ICount;
    t.Dirs[i]->IBytes = ran.Dirs[i]->IBytes;
    t.Dirs[i]->SyncCount = ran.Dirs[i]->SyncCount;
  }
  const QString own = m_session.ActTaskName;
  // Only the copy of a task that has a file goes this way. A run of the task's own file, or of a
  // copy when there is no own file, goes on to the assignments below.
  if (m_runFile != own && !own.isEmpty() && QFileInfo(own).isFile()) {
    // The copy's run leaves its results in the task's own file as a run of it would.
    TTaskFile(t, m_session.Services(), m_session.State()).UpdateTaskFile(own, ran.LastBackupTime);
    return;
  }
  t.BackupCount = ran.BackupCount;
  t.LastBackupTime = ran.LastBackupTime;
  t.LastBackupText = ran.LastBackupText;
}

void TEditorDirectStart::ShowError(const QString& text, QPoint) {
  m_session.Ui().ShowMessage(TMessageKind::mkError, text, StartAnchor());
}

// Gives 1 for Yes, 0 for No and -1 for Cancel, which leaves the switch by its break.
int TEditorDirectStart::AskYesNoCancel(const QString& text, QPoint) {
  switch (m_session.Ui().AskYesNoCancel(text, StartAnchor())) {
    case TYesNoCancel::Yes:
      return 1;
    case TYesNoCancel::No:
      return 0;
    case TYesNoCancel::Cancel:
      break;
  }
  return -1;
}

bool TEditorDirectStart::AskYesNo(const QString& text, QPoint) {
  return m_session.Ui().Ask(text, StartAnchor());
}

// text is the proposal on entry and changes only when the dialog is confirmed; a cancel leaves it
// as it was.
bool TEditorDirectStart::AskText(const QString& title, const QString& label, QString& text) {
  const auto answer = m_session.Ui().EditText(title, label, text, StartAnchor());
  if (!answer) return false;
  text = *answer;
  return true;
}
