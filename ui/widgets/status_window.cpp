/*
 * Shows two text lines, a bar and a Cancel button for work that runs in the caller's own code.
 * ShowStatus resets the texts and the stop flag each time, but sets up the bar and the place only
 * when the window was hidden. The caller then writes through the setters and polls Stopped, as
 * Cancel does nothing but set that flag.
 */
#include "ui/widgets/status_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/new_progress_bar.h"

// These flags give a title bar without a close box.
TStatusWindow::TStatusWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("StatusWindow"));
  setWindowTitle(DlgTr("Status"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 5);
  m_status = new TElidedLabel(this);
  // The tests look the child widgets up by these object names.
  m_status->setObjectName(QStringLiteral("StatusLabel"));
  m_info = new TElidedLabel(this);
  m_info->setObjectName(QStringLiteral("ProgLabel"));
  m_bar = new TNewProgressBar(this);
  m_bar->setObjectName(QStringLiteral("pbStatus"));
  m_bar->setFixedHeight(11);
  m_bar->SetBarWidth(50);
  m_bar->SetBorder(0);
  m_bar->SetTransparent(false);
  m_bar->SetBackColor(palette().color(QPalette::Light));
  m_cancel = DialogButton(this, DlgTr("Cancel"), "btnCancel", false);
  m_cancel->setMinimumSize(96, 31);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(m_cancel);
  row->addStretch(1);
  layout->addWidget(m_status);
  layout->addWidget(m_info);
  layout->addWidget(m_bar);
  layout->addLayout(row);
  setMinimumWidth(441);
  connect(m_cancel, &QPushButton::clicked, this, [this] { m_stopped = true; });
}

void TStatusWindow::ShowStatus(const QPoint& pos, const QString& title, const QString& stat,
                               bool allowBreak, int interval) {
  m_stopped = false;
  m_cancel->setVisible(allowBreak);
  // Read once before anything is shown, since caption, bar and place all depend on the state at
  // entry.
  const bool wasVisible = isVisible();
  if (!wasVisible || !title.isEmpty()) setWindowTitle(title);
  m_info->setFullText(QString());
  // The text given here shows whole; the label only shortens what SetStatus writes.
  m_status->setWholeText(stat);
  if (!wasVisible) {
    m_bar->setVisible(interval != 0);
    if (interval >= 1) {
      m_bar->SetStyle(TNewProgressBarStyle::npsContinuous);
      m_bar->SetInterval(interval);
      m_bar->Start();
    } else {
      // Both 0 and negative intervals come here; with 0 the bar is already hidden.
      m_bar->SetStyle(TNewProgressBarStyle::npsNormal);
      m_bar->Stop();
      m_bar->SetPosition(0);
    }
    // The size must be settled first, because PlaceRect works from size().
    adjustSize();
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> areas;
    for (const QScreen* s : screens) areas << s->availableGeometry();
    const QWidget* owner = MainWindow();
    // Without a main window the first screen's work area stands in for it.
    const QRect over = owner ? owner->frameGeometry() : (areas.isEmpty() ? QRect() : areas.first());
    move(PlaceRect(areas, over, size(), pos));
    show();
  }
  // Draws at once, as the caller may go on working without returning to the event loop.
  repaint();
}

void TStatusWindow::SetStatus(const QString& text) { m_status->setFullText(text); }

void TStatusWindow::SetInfo(const QString& text) { m_info->setFullText(text); }

void TStatusWindow::SetProgress(int value) { m_bar->SetPosition(qBound(0, value, 100)); }

void TStatusWindow::hideEvent(QHideEvent* event) {
  // Stopping here covers each way of hiding; the next ShowStatus sets the bar up again.
  m_bar->Stop();
  QWidget::hideEvent(event);
}
