/*
 * Both public methods end in Show, which remembers the last value and whether m_send accepted it,
 * so an equal value goes out again only after a failed send.
 */
#include "ui/task_bar_progress.h"

#include <algorithm>

namespace {

constexpr int kNone = 0, kIndeterminate = 1, kNormal = 2, kPaused = 8;

}  // namespace

void TTaskBarProgress::Show(TTaskBarShown shown) {
  if (m_sent && shown == m_shown) return;
  m_shown = shown;
  m_sent = m_send && m_send(shown);
}

void TTaskBarProgress::SetTaskBarState(int state) {
  if (state != kIndeterminate && state != kNormal && state != kPaused) state = kNone;
  m_state = state;
  switch (state) {
    case kNone:
      Show({0, false});
      break;
    case kIndeterminate:
      Show({0, true});
      break;
    default:
      // Keeps the last fraction: a run paused at 0.25 still shows 0.25.
      Show({m_shown.progress, true});
      break;
  }
}

void TTaskBarProgress::UpdateTaskBar(qint64 position, qint64 maxValue) {
  if (m_state == kNone || m_state == kPaused || maxValue <= 0) return;
  m_state = kNormal;
  // 300 of 200 is 1.5 and is cut to 1.
  const double fraction =
      std::clamp(static_cast<double>(position) / static_cast<double>(maxValue), 0.0, 1.0);
  Show({fraction, true});
}
