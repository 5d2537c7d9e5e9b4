#include "backup/sync_examine.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "backup/backup_run.h"
#include "backup/dest_sync.h"
#include "backup/sync_removals.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/simulated_writes.h"

namespace {

// Fewer removals than this in one folder are not worth handing over to other threads.
constexpr std::size_t kAheadFrom = 16;
// How far the removals may run ahead of the examination, and so how many files a
// stopped run still removes (each logged and counted).
constexpr int kAheadWindow = 512;

// Level-3 lines of a file that stays.
QString StaysLine(const TSyncFolderPass& pass, const TSyncVerdict& v, const QString& path) {
  return QStringLiteral("        ") + (v.SourceName.isEmpty()
                                           ? SafeFormat(Tr("Excluded file: \"%s\""), path)
                                           : SafeFormat(Tr("Existing source file: \"%s\""),
                                                        JoinPath(pass.SrcDir, v.SourceName)));
}

// The files of the folder that are examined, decided all at once: a decision reads no
// disk, so none depends on what went before it.
std::vector<TExaminedSyncFile> DecideFiles(const TBackupTask& t, const TSyncFolderPass& pass,
                                           const TSyncSelect& select) {
  std::vector<TExaminedSyncFile> files;
  for (qsizetype i = 0; i < pass.Dest.size(); ++i) {
    const TSyncEntry& d = pass.Dest[i];
    if (d.IsDir && !d.IsLink) continue;
    TSyncVerdict v = DecideSyncEntry(d, *pass.Sources, pass.Folder, t, pass.Entry, select);
    if (v.Reason != TSyncReason::srProgramFile) files.push_back({i, std::move(v)});
  }
  return files;
}

// The positions in files of the files removed ahead: none where too few go.
std::vector<int> RemovedAhead(const std::vector<TExaminedSyncFile>& files,
                              const TSyncFileExamination& how) {
  std::vector<int> ahead;
  // A simulated run notes its changes on its own thread only.
  if (!how.Remove || !how.Removed || TSimulatedWrites::Active()) return ahead;
  for (std::size_t k = 0; k < files.size(); ++k)
    if (files[k].Verdict.Action == TSyncAction::saGoes) ahead.push_back(static_cast<int>(k));
  if (ahead.size() < kAheadFrom) ahead.clear();
  return ahead;
}

// The lines, removal and counts of one file; removed: the result of its removal when
// it was removed ahead.
void ExamineFile(TBackupRun& run, TSyncFolderPass& pass, const TSyncFileExamination& how,
                 const TExaminedSyncFile& file, std::optional<std::uint32_t> removed) {
  TTaskLog& log = run.Log();
  const TSyncEntry& d = pass.Dest[file.Index];
  const TSyncVerdict& v = file.Verdict;
  ++pass.FilesSeen;
  ++pass.Examined;
  // The path is put together only for the lines that need it.
  if (log.Takes(3)) {
    const QString path = JoinPath(pass.DestDir, d.Name);
    log.WriteToLog(3, QStringLiteral("      ") + SafeFormat(how.ExaminedText, path));
    if (v.Action != TSyncAction::saGoes) log.WriteToLog(3, StaysLine(pass, v, path));
  }
  if (v.Action != TSyncAction::saGoes) return;
  const bool done = removed ? how.Removed(d, v, *removed) : how.Take(d, v);
  pass.Ok &= done;
  if (done) ++pass.FilesRemoved;
  IRunUi& ui = run.Ui();
  ui.WriteStatus(2, SyncDeletedText(run.Counters().DeletedFiles));
  if (pass.Entry.SyncCount > 0)
    ui.SetStepProgress(static_cast<int>(
        std::min<std::int64_t>(100, pass.Examined * 100LL / pass.Entry.SyncCount)));
}

}  // namespace

TSyncFileExam::TSyncFileExam(TBackupRun& run, TSyncFolderPass& pass, TSyncFileExamination how)
    : m_run(run), m_pass(pass), m_how(std::move(how)) {
  m_files = DecideFiles(run.Task(), pass, m_how.Select);
  m_ahead = RemovedAhead(m_files, m_how);
  if (m_ahead.empty()) return;
  // Read-only for the removing threads, which run several at once.
  const QList<TSyncEntry>& dest = pass.Dest;
  m_removals = std::make_unique<TSyncRemovals>(
      static_cast<int>(m_ahead.size()), kAheadWindow, [this, &dest](int n) {
        return m_how.Remove(dest[m_files[std::size_t(m_ahead[std::size_t(n)])].Index]);
      });
}

TSyncFileExam::~TSyncFileExam() = default;

bool TSyncFileExam::RemovesAhead() const { return m_removals != nullptr; }

void TSyncFileExam::Run() {
  IRunUi& ui = m_run.Ui();
  std::size_t taken = 0;
  for (std::size_t k = 0; k < m_files.size(); ++k) {
    if (ui.Stopped()) break;
    ui.ProcessMessages();
    std::optional<std::uint32_t> removed;
    if (taken < m_ahead.size() && m_ahead[taken] == static_cast<int>(k))
      removed = m_removals->Take(static_cast<int>(taken++));
    ExamineFile(m_run, m_pass, m_how, m_files[k], removed);
  }
  if (!m_removals) return;
  // A stopped examination still owes the lines and counts of what was removed beyond
  // it.
  const int done = m_removals->Stop();
  for (; static_cast<int>(taken) < done; ++taken)
    ExamineFile(m_run, m_pass, m_how, m_files[std::size_t(m_ahead[taken])],
                m_removals->Take(static_cast<int>(taken)));
  m_removals.reset();
}

void ExamineSyncFiles(TBackupRun& run, TSyncFolderPass& pass, const TSyncFileExamination& how) {
  TSyncFileExam(run, pass, how).Run();
}

void LogKeptSecurityFolder(TBackupRun& run, const TSyncFolderPass& pass, const TSyncEntry& d,
                           const TSyncVerdict& v) {
  if (v.Reason != TSyncReason::srSecurityFolder) return;
  run.Log().WriteToLog(
      3, QStringLiteral("      ") +
             SafeFormat(Tr("Directory \"%s\" contains security copies and was not deleted"),
                        JoinPath(pass.DestDir, d.Name)));
}
