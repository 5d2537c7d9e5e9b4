/*
 * Takes a start by hand through two gates, first the task and then the zip archive's name; a false
 * from either ends it with brError before m_run is called. The second gate leaves the name in
 * m_zipName, which the run loop then reads. After the run the editor is refreshed before an
 * after-run action goes to the main window.
 */
#include "backup/direct_start.h"

#include <utility>

#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

TDirectStart::TDirectStart(IDirectStartEditor& editor, TDirectRun run,
                           std::function<QString(const QString&)> makeZipName, IFileSystem& disk)
    : m_editor(editor),
      m_run(std::move(run)),
      m_makeZipName(std::move(makeZipName)),
      m_disk(disk) {}

bool TDirectStart::PrepareTask(QPoint pos, const QString& taskName) {
  if (taskName.isEmpty()) {
    if (m_editor.Task().ScanDirs) m_editor.RescanSources();
  } else if (!m_editor.OpenTask(taskName)) {
    return false;
  }
  // The path is read after OpenTask, so the check covers the task just opened.
  if (m_editor.UsedByAlternatingSchedule(m_editor.TaskPath())) {
    m_editor.ShowError(Tr("This backup task is in use as automatic task for alternating "
                          "schedules!\r\nStarting manually is not allowed!"),
                       pos);
    return false;
  }
  if (!m_editor.CheckTaskSettings(pos)) return false;
  if (!m_editor.TaskPath().isEmpty()) return true;
  switch (m_editor.AskYesNoCancel(Tr("Save new backup task?"), pos)) {
    case 1:
      return m_editor.SaveTaskInteractive();
    case 0:
      // No goes on unsaved; TaskFileForRun then has to supply a file for the run.
      return true;
    default:
      return false;
  }
}

bool TDirectStart::SettleZipName(QPoint pos) {
  const TBackupTask& t = m_editor.Task();
  const QString field = m_editor.ZipNameField();
  m_zipName.clear();
  // These layouts never ask, even with an empty field; layouts below kFirstZipDestMode leave
  // m_zipName empty.
  if (t.DestMode > kFirstZipDestMode) {
    m_zipName = m_makeZipName(field);
    return true;
  }
  if (t.DestMode != kFirstZipDestMode) return true;
  const QString title = Tr("Backup to zip archive");
  if (field.isEmpty()) {
    QString answer;
    if (!m_editor.AskText(title, Tr("Filename:"), answer)) return false;
    m_zipName = m_makeZipName(answer);
    return true;
  }
  m_zipName = m_makeZipName(field);
  if (t.BuFtp)
    return m_editor.AskYesNo(
        title + QStringLiteral("\r\n") + Tr("Write to zip archive: ") + m_zipName, pos);
  // With BakFiles set the disk is not looked at, as nobody would be asked anyway.
  if (t.BakFiles || !ExtFileExists(m_disk, JoinPath(m_editor.DestinationField(), m_zipName), true))
    return true;
  return m_editor.AskYesNo(
      title + QStringLiteral("\r\n") +
          SafeFormat(Tr("Archive \"%s\" already exists.\r\nDo you want to replace it?"), m_zipName),
      pos);
}

TBuResult TDirectStart::StartDirectBackup(QPoint pos, const QString& taskName, bool doBackup) {
  if (!PrepareTask(pos, taskName) || !SettleZipName(pos)) return TBuResult::brError;
  // Fetched after PrepareTask, because saving a new task there can give it its path.
  const QString file = m_editor.TaskFileForRun();
  TBuResult result;
  do {
    result = m_run(file, m_zipName, !doBackup, m_editor.Task().TaskPriority);
  } while (result == TBuResult::brRepeat);
  if (result != TBuResult::brError && doBackup) m_editor.ShowDirSummary();
  m_editor.ReloadViewer();
  // brError and brOK carry no after-run action, so neither stores the task here.
  if (result == TBuResult::brError || result == TBuResult::brOK) return result;
  if (m_editor.Changed()) m_editor.StoreTask();
  m_editor.PerformAction(result);
  return result;
}
