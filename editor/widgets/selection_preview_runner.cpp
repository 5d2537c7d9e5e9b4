#include "editor/widgets/selection_preview_runner.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

#include "foundation/translate.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/file_preview_dialog.h"
#include "ui/widgets/kv_dialog.h"

namespace {

// How often the status line shows the folder being scanned.
constexpr int kStatusIntervalMs = 100;

const TExtensionList* EntryAt(TEditorSession& session, int index) {
  const auto& dirs = session.Draft().Dirs;
  return index >= 0 && index < static_cast<int>(dirs.size())
             ? dirs[static_cast<size_t>(index)].get()
             : nullptr;
}

}  // namespace

TPreviewResult ScanPreview(QWidget* window, TEditorSession& session, TPreviewKind kind,
                           int entryIndex) {
  const TPreviewPlan plan = PreviewPlan(kind, session.Draft(), EntryAt(session, entryIndex));
  TPreviewJob job(session.Draft(), entryIndex, plan, session.Services().Today());

  // The status window is not modal: the editor is disabled instead, so that the preview
  // that follows is the one modal window.
  TKvDialog status(window);
  status.setObjectName(QStringLiteral("PreviewScanStatus"));
  status.setWindowTitle(QStringLiteral("Korvane - ") + Tr("Scanning directories"));
  auto* layout = new QVBoxLayout(&status);
  auto* line = new TElidedLabel(&status);
  line->setObjectName(QStringLiteral("lbScanStatus"));
  line->setMinimumWidth(360);
  layout->addWidget(line);
  QPushButton* cancel = DialogButton(&status, Tr("Cancel"), "btnCancel", true);
  layout->addWidget(cancel, 0, Qt::AlignRight);
  QObject::connect(cancel, &QPushButton::clicked, &status, [&job] { job.Cancel(); });

  TPreviewResult result;
  QEventLoop loop;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, &status,
                   [&line, &job] { line->setFullText(job.Status()); });
  std::thread worker([&] {
    result = job.Run();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  if (window) window->setEnabled(false);
  status.setEnabled(true);
  status.show();
  status.placeAt(DefaultPos);
  ticks.start(kStatusIntervalMs);
  loop.exec();
  worker.join();
  ticks.stop();
  status.hide();
  if (window) window->setEnabled(true);
  if (result.Cancelled) return {{}, 0, 0, true};
  return result;
}

void ShowSelectionPreview(QWidget* window, TEditorSession& session, TPreviewKind kind,
                          int entryIndex) {
  const TExtensionList* entry = EntryAt(session, entryIndex);
  if (kind == TPreviewKind::pvTask ? session.Draft().Dirs.empty() : entry == nullptr) return;
  const TPreviewResult result = ScanPreview(window, session, kind, entryIndex);
  if (result.Cancelled) return;
  const TPreviewPlan plan = PreviewPlan(kind, session.Draft(), entry);
  ShowFilePreview(plan.Title, entry ? entry->SPath : Tr("All selected directories"),
                  PreviewSummary(result.Files, result.Bytes), plan.Options, result.Lines);
}
