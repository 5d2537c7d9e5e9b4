/*
 * Walks the selected entries of a clean-up list and hands each one to a deletion supplied by the
 * caller, either file by file or one root folder's tree at a time. After each entry the display is
 * refreshed from counters shared by reference with their owner, and pending events are handled. A
 * stop request is looked at between entries, so a deletion already begun is not cut short from
 * here.
 */
#include "tools/cleanup_steps.h"

#include "foundation/count_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

const QString kGroup = QStringLiteral("C");

}  // namespace

TCleanupSteps::TCleanupSteps(IRunUi& ui, TTaskLog& log, TCleanupCounters& counters)
    : m_ui(ui), m_log(log), m_counters(counters) {}

// index is the number of entries passed, not a position counted from 0: entry 3 of 8 gives 37.5,
// rounded to 38. A count of 0 shows 100 instead of dividing by zero.
void TCleanupSteps::Progress(int index, int count, const QString& text) {
  m_ui.WriteStatus(1, text);
  m_ui.SetStepProgress(0);
  m_ui.UpdateTotalProgress(count > 0 ? qRound(100.0 * index / count) : 100);
  m_ui.ProcessMessages();
}

std::vector<int> TCleanupSteps::FileEntries(const TFileTransferList& list) {
  std::vector<int> files;
  for (int i = 0; i < list.Count(); ++i) {
    const TEntryFacts& e = list.Facts(i);
    if (e.FType == TFileType::ftFile && e.IsSelected) files.push_back(i);
  }
  return files;
}

void TCleanupSteps::ForEachFile(const TFileTransferList& list,
                                const std::function<void(const TFileTransferInfo&)>& deleteFile) {
  // A line per deleted file: the log takes them in batches and the count's texts are
  // translated once, so that a long list costs little more than its deletions.
  const TLogBatch batch(m_log);
  const QString none = Tr("No files deleted");
  const QString one = Tr("1 file deleted");
  const QString many = Tr("%u files deleted");
  // The indexes are gathered before the first deletion, so deleteFile must leave the list's length
  // and order alone. It also has to raise m_counters.Files itself, since the text shows that
  // counter and nothing here changes it.
  for (const int i : FileEntries(list)) {
    if (m_ui.Stopped()) break;
    deleteFile(list.GetFileTransferInfo(i));
    Progress(i + 1, list.Count(), FormatCount(none, one, many, true, m_counters.Files));
  }
}

void TCleanupSteps::ForEachRootDir(const TFileTransferList& list,
                                   const std::function<QString(const QString&)>& rel,
                                   const std::function<TTreeDeletion(const QString&)>& deleteTree) {
  const TLogBatch batch(m_log);
  for (int i = 0; i < list.Count() && !m_ui.Stopped(); ++i) {
    const TFileTransferInfo& e = list.GetFileTransferInfo(i);
    if (e.FType != TFileType::ftDir || !e.IsSelected) continue;
    const QString shown = rel(e.FSource);
    m_ui.UpdatePrompt(TSourceSelection::ssDir, QString(), shown + u' ' + Tr("is being deleted"), 0);
    m_log.WriteToLog(3,
                     QStringLiteral("   => ") + Tr("Subdirectory") + QStringLiteral(": ") + shown);
    ++m_counters.Dirs;
    const TTreeDeletion done = deleteTree(e.FSource);
    // Added before the result is checked: a tree that fails part way may still have lost files,
    // and those belong in the total.
    m_counters.Files += done.Files;
    if (!done.Ok) {
      ++m_counters.Errors;
      m_log.WriteErrorToLog(1, kGroup, SafeFormat(Tr("Error deleting directory: \"%s\""), shown),
                            done.ErrorDetail);
    } else {
      m_log.WriteToLog(2, QStringLiteral("      ") + SafeFormat(done.DoneText, shown) +
                              QStringLiteral(" (") +
                              FormatCount(Tr("No files deleted"), Tr("1 file deleted"),
                                          Tr("%u files deleted"), true, done.Files) +
                              u')');
    }
    Progress(i + 1, list.Count(),
             FormatCount(Tr("No directory deleted"), Tr("1 directory deleted"),
                         Tr("%u directories deleted"), true, m_counters.Dirs));
  }
}
