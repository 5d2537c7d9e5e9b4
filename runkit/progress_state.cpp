/*
 * Turns the calls of a run into the values and texts of the progress display, without touching a
 * window. The setters write into one status record, and the text functions join its fields only
 * when asked. Beside the record it keeps the committed total, on which temporary totals build, the
 * current action and source, so that a repeated one is skipped, and whether the first status line
 * is still free. FinalState closes a run's display, and FinalWaitOf separately works out how long
 * it stays.
 */
#include "runkit/progress_state.h"

#include <cmath>

#include "foundation/count_texts.h"
#include "foundation/number_text.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

namespace {

QString ActionText(TFileAction action, const QString& current) {
  switch (action) {
    case TFileAction::acCopy:
    case TFileAction::acSegmentCopy:
      return Tr("is being copied");
    case TFileAction::acCompress:
      return Tr("is being compressed");
    case TFileAction::acUnCompress:
      return Tr("is being decompressed");
    case TFileAction::acEncrypt:
      return Tr("is being encrypted");
    case TFileAction::acDecrypt:
      return Tr("is being decrypted");
    case TFileAction::acVerify:
    case TFileAction::acZipVerify:
      return Tr("is being verified");
    case TFileAction::acAddVerify:
      // Extends the text shown so far, "is being copied" to "is being copied and verified";
      // SetAction skips a repeated action, so the addition is not appended twice.
      return current + Tr(" and verified");
    case TFileAction::acFtpWrite:
      return Tr("is being written via FTP");
    case TFileAction::acFtpRead:
      return Tr("is being read via FTP");
    case TFileAction::acScan:
      return Tr("is being scanned");
    default:
      return QString();
  }
}

QString SourceText(TSourceSelection source) {
  switch (source) {
    case TSourceSelection::ssFile:
      return Tr("File") + u' ';
    case TSourceSelection::ssDir:
      return Tr("Directory") + u' ';
    case TSourceSelection::ssZip:
      return Tr("Zip archive") + u' ';
    case TSourceSelection::ssTempZip:
      return Tr("Temporary zip archive") + u' ';
    default:
      return QString();
  }
}

bool FailedMode(TResultStatus mode) {
  return mode == TResultStatus::psCancel || mode == TResultStatus::psError;
}

}  // namespace

void TProgressState::Reset() {
  m_status = TUpdateStatus{};
  m_action = TFileAction::acNone;
  m_source = TSourceSelection::ssNoSrc;
  m_lastTotal = 0;
}

void TProgressState::SetActionHint(const QString& text) {
  if (text.isEmpty()) return;
  m_status.Action = text;
  // Without this, a SetAction that names the action shown before the hint would be skipped and the
  // hint would stay.
  m_action = TFileAction::acNone;
}

// Rounds to whole seconds because a fraction of a day is rarely exact in floating point; cutting
// off could lose a second.
void TProgressState::SetElapsedTime(TDateTime elapsed) {
  // Stored as a number: the run reports the time with every progress report, the
  // window paints ten times a second.
  m_status.ElapsedSeconds = static_cast<qint64>(std::llround(elapsed * 86400.0));
}

void TProgressState::SetTotalProgress(int percent) {
  m_lastTotal = qMin(percent, 99);
  m_status.Total = qBound(0, m_lastTotal, 100);
}

// With 30 committed, 10 shows 40 and 90 shows 99 instead of 120; the base stays 30.
void TProgressState::SetTempTotalProgress(int percent) {
  m_status.Total = qBound(0, qMin(m_lastTotal + percent, 99), 100);
}

void TProgressState::UpdateTotalProgress(int value) {
  m_lastTotal += value;
  m_status.Total = m_lastTotal;
}

void TProgressState::SetSourceType(TSourceSelection source) {
  if (source == m_source) return;
  m_source = source;
  m_status.Subject = SourceText(source);
}

void TProgressState::SetAction(TFileAction action) {
  if (action == m_action) return;
  m_action = action;
  m_status.Action = ActionText(action, m_status.Action);
}

// index counts the run's lines, not those of the display: when swapped, index 2 goes to Status1
// and, once that has been written, index 1 to Status2.
void TProgressState::WriteStatus(int index, const QString& text) {
  const int primary = m_swapped ? 2 : 1;
  if (index == primary) {
    m_status.Status1 = text;
    m_useFirstStatus = false;
  } else if (m_useFirstStatus) {
    m_status.Status1 = text;
  } else {
    m_status.Status2 = text;
  }
}

void TProgressState::UpdatePrompt(TSourceSelection source, const QString& hint,
                                  const QString& prompt, qint64 size) {
  SetSourceType(source);
  SetActionHint(hint);
  m_status.FSize = size;
  m_status.Hinweis = prompt;
}

void TProgressState::FinalState(TResultStatus mode, const QString& hint, const QString& status1,
                                const QString& status2) {
  if (mode != TResultStatus::psCancel) m_status.Total = 100;
  SetSourceType(TSourceSelection::ssNoSrc);
  SetAction(TFileAction::acNone);
  // Has to follow SetAction, which empties the action text when an action was still set.
  m_status.Action = hint;
  m_status.Hinweis.clear();
  m_status.Status1 = status1;
  if (!status2.isEmpty()) m_status.Status2 = status2;
  m_status.Single = 0;
  m_useFirstStatus = true;
}

QString TProgressState::SpeedText() const {
  const qint64 seconds = m_status.ElapsedSeconds;
  if (seconds < 0) return m_status.Speed;
  // 3725 seconds give 01:02:05; hours are not carried into days, so they can exceed 23.
  const QString elapsed =
      IntToZeroStr(2, seconds / 3600) + QStringLiteral(":%1:%2")
                                            .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
                                            .arg(seconds % 60, 2, 10, QChar(u'0'));
  if (m_status.Speed.isEmpty()) return elapsed;
  return m_status.Speed + QStringLiteral(" - ") + elapsed;
}

QString TProgressState::FilePercentText() const {
  if (m_status.FSize <= 0 || m_action == TFileAction::acNone) return QString();
  const QString of = QString::number(m_status.Single) + u'%' + Tr(" of ");
  if (m_action == TFileAction::acZipVerify)
    return of + FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, m_status.FSize);
  return of + SizeToText(true, m_status.FSize);
}

QString TProgressState::TotalPercentText() const {
  if (m_status.TotAmount.isEmpty()) return QString();
  return QString::number(m_status.Total) + u'%' + Tr(" of ") + m_status.TotAmount;
}

TFinalWait FinalWaitOf(TResultStatus mode, int wait, bool userChoseAction, int autoWaitTime) {
  // The replaced value goes through the rules below as well, so an autoWaitTime of 0 waits for the
  // user.
  if (mode != TResultStatus::psCancel && wait >= 0 && userChoseAction) wait = autoWaitTime;
  if (wait < 0) return {FailedMode(mode) && wait != -1, 0};
  if (wait == 0) return {true, 0};
  // 0x1000 + 10 waits for the user after an error, but after a warning the mask leaves a countdown
  // of 10 seconds.
  if ((wait & 0x1000) && FailedMode(mode)) return {true, 0};
  return {true, wait & 0xFFF};
}
