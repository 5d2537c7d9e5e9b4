/*
 * Lets a run go on with nobody at the screen and converts between action indexes, after-run codes
 * and run results. ShowProgress stores the run's control and its preselected action; ShowStatus,
 * Terminate and CloseProgress drop the control again, the first two also returning an after-run
 * code. In between, ProcessMessages, also reached through Sleep, turns a raised cancel flag into a
 * single CancelRun call.
 */
#include "task/run_ui.h"

#include <QThread>

#include "foundation/translate.h"
#include "task/backup_log.h"

int ActionIndexToModalResult(int index) {
  switch (index) {
    case 1:
      return 9;
    case 2:
      return 10;
    case 3:
      return 11;
    case 4:
      return 12;
    default:
      return kAfterRunNone;
  }
}

TBuResult ModalResultToActionIndex(int code) {
  // The log flag is masked off first, so 0x109 is treated as 9 and gives brShutdown.
  switch (code & ~kShowLogFlag) {
    case kAfterRunCancelled:
      return TBuResult::brError;
    case 9:
      return TBuResult::brShutdown;
    case 10:
      return TBuResult::brLogOff;
    case 11:
      return TBuResult::brStandby;
    case 12:
      return TBuResult::brHibernate;
    case kAfterRunRepeat:
      return TBuResult::brRepeat;
    default:
      return TBuResult::brOK;
  }
}

TQuietRunUi::TQuietRunUi(TLineSink lines) : m_lines(std::move(lines)) {}

void TQuietRunUi::Line(const QString& text) {
  if (m_lines)
    m_lines(text);
  else
    qCInfo(lcBackup).noquote() << text;
}

void TQuietRunUi::ShowProgress(IRunControl* control, const QString&, const QString&, const QString&,
                               TProgressOptions, int selectedAction, int, bool) {
  m_control = control;
  m_selectedAction = selectedAction;
  m_stopped = false;
  m_actionRefused = false;
  // Delivers a cancel raised before the control was known, so CancelRun may be called before
  // ShowProgress returns. It comes last because the resets above would otherwise wipe the
  // m_stopped it sets.
  ProcessMessages();
}

int TQuietRunUi::ShowStatus(TResultStatus mode, const QString&, const QString&, const QString&,
                            quint32, int) {
  m_control = nullptr;
  // Nobody can tick "Repeat" or pick another action: the preselected one stands.
  return mode == TResultStatus::psCancel ? kAfterRunCancelled : PreselectedAction();
}

int TQuietRunUi::Terminate() {
  m_control = nullptr;
  return PreselectedAction();
}

int TQuietRunUi::PreselectedAction() {
  const int code = ActionIndexToModalResult(m_selectedAction);
  // The check is asked only about a real action, never about kAfterRunNone.
  if (code == kAfterRunNone || !m_actionCheck || m_actionCheck(code)) return code;
  const bool suspend = code == 11 || code == 12;
  Line(
      QStringLiteral("  *** ") +
      (suspend ? Tr("Error on suspending system!") : Tr("Error on shutting down or logging off!")) +
      u' ' + Tr("The session manager refused the request."));
  // The returned kAfterRunNone looks the same as a run without any action; this flag lets the
  // caller tell them apart.
  m_actionRefused = true;
  return kAfterRunNone;
}

void TQuietRunUi::CloseProgress() { m_control = nullptr; }

bool TQuietRunUi::Confirm(const QString& text) {
  Line(QStringLiteral("  ?  ") + text);
  return false;
}

void TQuietRunUi::ShowProgressError(const QString& text) { Line(QStringLiteral("  !  ") + text); }

void TQuietRunUi::ErrorMsg(const QString& text, int) { Line(QStringLiteral("  !  ") + text); }

bool TQuietRunUi::ConfirmMsg(const QString& text) { return Confirm(text); }

bool TQuietRunUi::ConfirmRetryMsg(const QString& text) { return Confirm(text); }

int TQuietRunUi::ShowSelectDialog(const QString&, const QString& text, const QStringList&) {
  Line(QStringLiteral("  ?  ") + text);
  return -1;
}

bool TQuietRunUi::QueryNewPassword(const QString&, QString&, int) { return false; }

int IRunUi::QueryRunPassword(const QString& title, const QString& prompt, bool, QString& password) {
  // Asked first because a quiet run's QueryCryptPassword returns false at once, which would
  // otherwise pass for a skip that somebody chose.
  if (!CanAsk()) return kRunPasswordNoAnswer;
  return QueryCryptPassword(title, prompt, password, 0) ? kRunPasswordOk : kRunPasswordSkip;
}

bool TQuietRunUi::QueryCryptPassword(const QString&, const QString&, QString&, int) {
  return false;
}

bool TQuietRunUi::QueryPassword(const QString&, const QString&, QString&) { return false; }

bool TQuietRunUi::ShowTimeSlotDialog(TTimePeriod&) { return false; }

void TQuietRunUi::ProcessMessages() {
  if (!m_cancelRequest.load() || m_cancelDelivered) return;
  // Set even without a control, so that a run polling Stopped sees the request already.
  m_stopped = true;
  if (!m_control) return;  // delivered once the progress window is open
  // Marked before the call, so that a ProcessMessages made from within CancelRun does not deliver
  // it twice.
  m_cancelDelivered = true;
  m_control->CancelRun(false);
}

void TQuietRunUi::Sleep(int milliseconds) {
  // A negative value would become a huge unsigned wait, so only positive ones sleep.
  if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
  ProcessMessages();
}
