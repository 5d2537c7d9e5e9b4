#pragma once
// What the progress window shows, kept apart from the window: the run's writers only
// store here (they are called for every progress report of a copy worker), and the
// window's refresh timer paints from Shown(). Also the decision how long the final
// state waits. Pure QtCore; one thread (the UI thread).
#include <QString>

#include "task/run_ui.h"

// The values of the next refresh.
struct TUpdateStatus {
  QString Subject;             // kind of the current source ("File " ...)
  QString Action;              // what happens to it ("is being copied" ...)
  QString Hinweis;             // the current item
  QString Status1;             // first status line
  QString Status2;             // second status line
  QString Speed;               // transfer speed
  qint64 ElapsedSeconds = -1;  // -1: none shown; formatted only when painted
  QString TotAmount;           // the total amount shown after the total percentage
  qint64 FSize = 0;            // size of the current item, or a file count while a zip is verified
  int Single = 0;              // file bar position (0..100)
  int Total = 0;               // total bar position (0..100)
};

class TProgressState final {
 public:
  // The display reset before a run, after the final state and on Terminate: every
  // value empty or 0, the committed total 0, the first status line free again.
  void Reset();
  // Status line 2 instead of 1 is the primary line of this run.
  void SetSwapped(bool swapped) { m_swapped = swapped; }

  void SetPrompt(const QString& text) { m_status.Hinweis = text; }
  void SetSpeed(const QString& text) { m_status.Speed = text; }
  void SetTotalAmount(const QString& text) { m_status.TotAmount = text; }
  // A non-empty hint replaces the action text (the action is then acNone); an empty
  // one changes nothing.
  void SetActionHint(const QString& text);
  // A span in days, shown as whole hours (at least two digits), minutes and seconds.
  void SetElapsedTime(TDateTime elapsed);
  void SetStepProgress(int percent) { m_status.Single = qBound(0, percent, 100); }
  void SetStepAmount(qint64 size) { m_status.FSize = size; }
  // The committed total: above 98 shows 99 until the final state.
  void SetTotalProgress(int percent);
  // The committed total plus percent, shown without committing it.
  void SetTempTotalProgress(int percent);
  // Adds value to the committed total and shows it as it is.
  void UpdateTotalProgress(int value);
  void SetSourceType(TSourceSelection source);
  void SetAction(TFileAction action);
  // Writes status line index (1 or 2); the secondary text takes the first line until
  // the primary one has been written.
  void WriteStatus(int index, const QString& text);
  void UpdatePrompt(TSourceSelection source, const QString& hint, const QString& prompt,
                    qint64 size);
  // The final state: the total at 100 unless cancelled, the hint as action text, the
  // status lines (an empty second line keeps the last one). The primary line is free
  // again afterwards.
  void FinalState(TResultStatus mode, const QString& hint, const QString& status1,
                  const QString& status2);

  const TUpdateStatus& Shown() const { return m_status; }
  TFileAction Action() const { return m_action; }
  // The speed label: speed, elapsed time, or both joined by " - ".
  QString SpeedText() const;
  // "<n>% of <size>" for the file bar (a file count while a zip is verified); empty
  // without a size or an action.
  QString FilePercentText() const;
  // "<n>% of <amount>"; empty without an amount.
  QString TotalPercentText() const;

 private:
  TUpdateStatus m_status;
  TFileAction m_action = TFileAction::acNone;
  TSourceSelection m_source = TSourceSelection::ssNoSrc;
  int m_lastTotal = 0;
  bool m_swapped = false;
  bool m_useFirstStatus = true;
};

// How the final state waits: not at all, for the user, or a countdown of seconds.
struct TFinalWait {
  bool wait = false;
  int countdown = 0;  // > 0: seconds until the window closes by itself
  bool operator==(const TFinalWait&) const = default;
};

// The wait of a final state in mode for the caller's wait value: < 0 waits for the
// user only after a cancel or an error (and never for -1); 0 waits for the user; > 0
// counts down its low 12 bits, except that bit 0x1000 waits for the user after a cancel
// or an error. An after-run action that the user chose during the run (preselected
// none) replaces a non-negative wait by autoWaitTime.
TFinalWait FinalWaitOf(TResultStatus mode, int wait, bool userChoseAction, int autoWaitTime);
