#pragma once
// The small window that shows what a longer preparatory step is doing (scanning the
// source folders, reading an FTP folder, preparing a restore), with an optional bar
// and an optional Cancel button whose press the caller polls. One window is reused by
// every caller, who shows it, writes its texts while working and closes it. Main
// thread only.
#include <QPoint>
#include <QWidget>

class QLabel;
class QPushButton;
class TElidedLabel;
class TNewProgressBar;

class TStatusWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit TStatusWindow(QWidget* parent = nullptr);

  // Shows the window or updates the shown one. Stopped is cleared; allowBreak shows
  // Cancel; the caption becomes title when the window was hidden or title is not
  // empty; the information line is emptied and the status line shows stat whole.
  // Only a hidden window sets up its bar (interval >= 1 a block running through it,
  // a step every interval ms, < 0 an empty bar for SetProgress, 0 no bar) and its
  // place (at pos in
  // the work area; a negative coordinate centres it over the main window).
  void ShowStatus(const QPoint& pos, const QString& title, const QString& stat, bool allowBreak,
                  int interval);
  // The status and information lines, shortened in the middle to the bar's width.
  void SetStatus(const QString& text);
  void SetInfo(const QString& text);
  // The bar's position, held within its range.
  void SetProgress(int value);
  // True once Cancel was pressed since the last ShowStatus.
  bool Stopped() const { return m_stopped; }

 protected:
  // A hidden window's bar stops running.
  void hideEvent(QHideEvent* event) override;

 private:
  TElidedLabel* m_status;
  TElidedLabel* m_info;
  TNewProgressBar* m_bar;
  QPushButton* m_cancel;
  bool m_stopped = false;
};
