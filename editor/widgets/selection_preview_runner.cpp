#include "editor/widgets/selection_preview_runner.h"

#include <memory>
#include <thread>

#include "editor/widgets/scan_wait.h"
#include "foundation/program_state.h"
#include "foundation/translate.h"
#include "ui/widgets/file_preview_dialog.h"

namespace {

const TExtensionList* EntryAt(TEditorSession& session, int index) {
  const auto& dirs = session.Draft().Dirs;
  return index >= 0 && index < static_cast<int>(dirs.size())
             ? dirs[static_cast<size_t>(index)].get()
             : nullptr;
}

}  // namespace

TPreviewResult ScanPreview(QWidget* window, TEditorSession& session, TPreviewKind kind,
                           int entryIndex, const std::function<void()>& meanwhile) {
  const TPreviewPlan plan = PreviewPlan(kind, EntryAt(session, entryIndex));
  // The job and its result are shared with the worker, which a cancel leaves behind.
  auto job =
      std::make_shared<TPreviewJob>(session.Draft(), entryIndex, plan, session.Services().Today());
  auto result = std::make_shared<TPreviewResult>();
  TScanWait wait(window);
  std::thread([job, result, inbox = wait.Inbox(), finish = [&wait] { wait.Finish(); }] {
    *result = job->Run();
    inbox->Post(finish);
  }).detach();
  if (meanwhile) meanwhile();
  if (!wait.Wait([job] { return job->Status(); })) {
    job->Cancel();
    return {{}, 0, 0, true};
  }
  if (result->Cancelled) return {{}, 0, 0, true};
  return *result;
}

void ShowSelectionPreview(QWidget* window, TEditorSession& session, TPreviewKind kind,
                          int entryIndex) {
  const TExtensionList* entry = EntryAt(session, entryIndex);
  if (kind == TPreviewKind::pvTask ? session.Draft().Dirs.empty() : entry == nullptr) return;
  // The preview window is built while the worker scans: once the list is found, only
  // the list is left to show. Its placement is read then, so that a cancel stores none.
  std::unique_ptr<TShowFilePreview> preview;
  const TPreviewResult result = ScanPreview(window, session, kind, entryIndex, [&preview] {
    preview = std::make_unique<TShowFilePreview>(MainWindow());
    preview->BuildAhead();
  });
  if (result.Cancelled) return;
  const TPreviewPlan plan = PreviewPlan(kind, entry);
  preview->Init(ProgramState().SettingsFileName);
  preview->Execute(plan.Title, entry ? entry->SPath : Tr("All selected directories"),
                   PreviewSummary(result.Files, result.Bytes), plan.Options, result.Lines);
}
