/*
 * Sets up what a run shares in the order clock, log, interface, task, so the quiet interface can
 * write to the log and the new task is dated by the clock.
 */
#include "backup/run_context.h"

#include "task/date_texts.h"

TRunContext::TRunContext(TProgramState& state, ITaskLogHost& logHost, IRunUi* ui, TClock clock)
    : m_state(state),
      m_systemClock(!clock),
      m_clock(clock ? std::move(clock) : TClock([] { return QDateTime::currentDateTime(); })),
      m_log(std::make_unique<TTaskLog>(state, logHost)),
      m_ui(ui) {
  if (!m_ui) {
    // The log is declared before m_ownUi, so it outlives the interface that writes to it.
    m_ownUi =
        std::make_unique<TQuietRunUi>([this](const QString& line) { m_log->WriteToLog(1, line); });
    m_ui = m_ownUi.get();
  }
  m_task = std::make_unique<TBackupTask>(NowDateTime());
}

TRunContext::~TRunContext() = default;

TDateTime TRunContext::NowDateTime() const { return QtToDateTime(m_clock()); }

qint64 TRunContext::NowMSecs() const {
  return m_systemClock ? QDateTime::currentMSecsSinceEpoch() : m_clock().toMSecsSinceEpoch();
}
