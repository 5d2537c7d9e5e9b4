/*
 * Turns the counters and flags of a finished restore into one of five endings, tested in the order
 * failure, cancel, clean, warnings, errors. The chosen branch fills the window texts and the
 * status and, where needed, sets the exit code; the common tail then shows the state, and writes
 * the same end and status lines to log and mail.
 */
#include "tools/restore_end.h"

#include "foundation/count_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "runkit/log_on_request.h"
#include "task/date_texts.h"

namespace {

constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kOkColour = 0xA07000;

QString DeletedText(int n) {
  return FormatCount(Tr("No files deleted"), Tr("1 file deleted"), Tr("%u files deleted"), true, n);
}

}  // namespace

QString RestoredText(int n) {
  return FormatCount(Tr("No files restored"), Tr("1 file restored"), Tr("%u files restored"), true,
                     n);
}

int ShowRestoreEnd(TToolRunFrame& frame, const TRestoreCounters& counters, const TRestoreEnd& end,
                   QString& statusText) {
  // Processed includes the failed files: 10 processed with 2 errors leaves 8 restored.
  const int restored = counters.Processed - counters.Errors;
  const QString deleted = end.SyncMode && end.Deleted > 0 ? DeletedText(end.Deleted) : QString();
  // Error and red are the starting values, which failures, warnings and errors keep; a cancel
  // changes the status alone.
  TResultStatus mode = TResultStatus::psError;
  quint32 colour = kRed;
  QString first;
  if (end.Failed) {
    first = statusText.isEmpty() ? Tr(" - Error on restore!") : statusText;
    if (statusText.isEmpty()) statusText = Tr(" - Error on restore!").trimmed();
    // An exit code set earlier in the run is kept.
    if (frame.ExitCode() == 0) frame.SetExitCode(4);
  } else if (counters.Errors == 0 && counters.Warnings == 0 && frame.Ui().Stopped()) {
    mode = TResultStatus::psCancel;
    first = Tr("Canceled by user") + QStringLiteral(" - ") + RestoredText(restored);
    statusText = Tr("Canceled by user");
    frame.SetExitCode(5);
  } else if (counters.Errors == 0 && counters.Warnings == 0) {
    mode = TResultStatus::psOK;
    colour = kOkColour;
    first = RestoredText(restored);
    statusText = Tr("OK");
    // Skipped files do not move the bar, so it may stand below 100 here.
    frame.Ui().UpdateTotalProgress(100);
  } else if (counters.Errors == 0) {
    first = SafeFormat(Tr("%u warning(s) during restore"), counters.Warnings) +
            QStringLiteral(" - ") + SafeFormat(Tr("%u files restored"), restored);
    statusText = SafeFormat(Tr("%u warning(s) during restore"), counters.Warnings);
    frame.SetExitCode(4);
  } else {
    first = RestoredText(restored) + QStringLiteral(" - ") +
            FormatCount(QString(), Tr("1 error"), Tr("%u errors"), true, counters.Errors);
    statusText = SafeFormat(Tr("%u error(s) during restore"), counters.Errors);
    frame.SetExitCode(4);
  }
  // The sign of the wait carries the quiet flag: 5 seconds become -5 in a quiet run.
  const int code = frame.Ui().ShowStatus(mode, Tr("Restore finished"), first, deleted, colour,
                                         end.Quiet ? -end.Wait : end.Wait);
  frame.Log().WriteErrorSummary();
  const QString endLine = QStringLiteral("  ==> ") + Tr("End") + QStringLiteral(": ") +
                          DateTimeToText(QtToDateTime(frame.Now()));
  frame.Log().WriteToLog(endLine);
  frame.Mail().AddToMail(end.MailMode, endLine);
  // For example "  Status: OK (3 files restored - 2 files deleted)".
  const QString statusLine = QStringLiteral("  ") + Tr("Status: ") + statusText +
                             QStringLiteral(" (") + RestoredText(restored) +
                             (deleted.isEmpty() ? QString() : QStringLiteral(" - ") + deleted) +
                             u')';
  frame.Log().WriteToLog(statusLine);
  frame.Mail().AddToMail(end.MailMode, statusLine);
  ShowLogOnRequest(code, frame.Log(), frame.Ui());
  return code;
}
