#pragma once
// The progress of a run on the program's button in the task bar: the states the
// progress window sets (0 none, 1 indeterminate, 2 normal, 8 paused) and the value it
// reports, turned into what the button shows (a fraction, shown or not), and sent
// only when that changes, so that the window's timer may report as often as it ticks.
// Main thread.
#include <QtGlobal>
#include <functional>

// What the button shows.
struct TTaskBarShown {
  double progress = 0;
  bool visible = false;
  friend bool operator==(const TTaskBarShown&, const TTaskBarShown&) = default;
};

class TTaskBarProgress final {
 public:
  // send receives each change; it reports whether the button can be reached (false:
  // the change is sent again the next time).
  explicit TTaskBarProgress(std::function<bool(const TTaskBarShown&)> send)
      : m_send(std::move(send)) {}

  // 0 no progress, 1 indeterminate, 2 normal, 8 paused; other values count as 0. A
  // button without an indeterminate or paused look shows the bar at 0 or stands still.
  void SetTaskBarState(int state);
  // position of maxValue (maxValue 0 or less: nothing shown); an indeterminate bar
  // becomes a normal one, a paused bar keeps standing.
  void UpdateTaskBar(qint64 position, qint64 maxValue);

 private:
  void Show(TTaskBarShown shown);

  std::function<bool(const TTaskBarShown&)> m_send;
  int m_state = 0;
  TTaskBarShown m_shown;
  bool m_sent = false;  // m_shown reached the button
};
