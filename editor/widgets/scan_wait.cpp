#include "editor/widgets/scan_wait.h"

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/kv_dialog.h"

namespace {

// How often the status line shows the folder being scanned.
constexpr int kStatusIntervalMs = 100;

}  // namespace

TScanWait::TScanWait(QWidget* window, const QString& title)
    : m_window(window),
      m_title(title.isEmpty() ? Tr("Scanning directories") : title),
      m_loop(std::make_unique<QEventLoop>()),
      m_inbox(std::make_shared<TWorkerInbox>(m_loop.get())) {}

TScanWait::~TScanWait() { m_inbox->Close(); }

void TScanWait::Finish() {
  m_finished = true;
  m_loop->quit();
}

bool TScanWait::Wait(const std::function<QString()>& status) {
  if (m_finished) return true;
  // The status window is not modal: the editor is disabled instead, so that a window
  // that follows the scan is the one modal window.
  TKvDialog window(m_window);
  window.setObjectName(QStringLiteral("ScanStatus"));
  window.setWindowTitle(QStringLiteral("Korvane - ") + m_title);
  auto* layout = new QVBoxLayout(&window);
  auto* line = new TElidedLabel(&window);
  line->setObjectName(QStringLiteral("lbScanStatus"));
  line->setMinimumWidth(360);
  layout->addWidget(line);
  QPushButton* cancel = DialogButton(&window, Tr("Cancel"), "btnCancel", true);
  layout->addWidget(cancel, 0, Qt::AlignRight);
  QObject::connect(cancel, &QPushButton::clicked, m_loop.get(), &QEventLoop::quit);
  // Closing the status window cancels as well.
  QObject::connect(&window, &QDialog::rejected, m_loop.get(), &QEventLoop::quit);
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, &window, [&] { line->setFullText(status()); });
  if (m_window) m_window->setEnabled(false);
  window.setEnabled(true);
  window.show();
  window.placeAt(DefaultPos);
  ticks.start(kStatusIntervalMs);
  m_loop->exec();
  ticks.stop();
  window.hide();
  if (m_window) m_window->setEnabled(true);
  return m_finished;
}
