#pragma once
// kvrestore's questions and messages in windows: the password dialog (its text wiped
// as soon as it closes), Yes/No questions, message boxes and the detail dialog, all
// titled with the main window's caption, and the status area's file and count labels
// and progress bar.
// ProcessMessages lets the event loop run (at most every 30 ms: runs and scans ask after
// every file) and holds while the run is paused, so that Pause, Continue and Stop reach
// a run. Main thread.
#include <QPointer>
#include <functional>

#include "restore-program/restore_view.h"
#include "restore-program/widgets/throttled_turns.h"

class QLabel;
class QProgressBar;
class QWidget;

class TWindowRestoreView final : public IRestoreView {
 public:
  // owner gives the caption and the place of the boxes; paused tells whether the run
  // is to wait. The labels may be null.
  TWindowRestoreView(QWidget* owner, QLabel* fileLabel, QLabel* countLabel,
                     std::function<bool()> paused);

  TPasswordAnswer QueryPassword(const QString& prompt, bool offerSkip, QString& password) override;
  bool Confirm(const QString& question) override;
  void ShowError(const QString& text) override;
  void ShowInfo(const QString& text) override;
  void ShowDetails(const QString& text, const QStringList& details) override;
  void SetFileLabel(const QString& text) override;
  void SetCountLabel(const QString& text) override;
  void SetProgress(int percent) override;
  void ProcessMessages() override;
  // The status area's progress bar (0 to 100), once the window has made it; may be null.
  void SetProgressBar(QProgressBar* bar) { m_bar = bar; }

 private:
  QString Caption() const;

  QPointer<QWidget> m_owner;
  QPointer<QLabel> m_file;
  QPointer<QLabel> m_count;
  QPointer<QProgressBar> m_bar;
  std::function<bool()> m_paused;
  TThrottledTurns m_turns;
};
