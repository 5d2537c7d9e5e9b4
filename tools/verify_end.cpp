/*
 * Turns the counters of a finished verify run into one outcome and reports it everywhere at once.
 * The outcomes are tested in a fixed order: nothing paired, problems counted, stopped by the user,
 * success. The chosen branch fills the status text, and the end and status lines, the log and the
 * mail are then built from it. Only the success branch leaves the frame's exit code as it finds
 * it, so the caller has to start from a suitable one.
 */
#include "tools/verify_end.h"

#include "foundation/count_texts.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "runkit/log_on_request.h"
#include "task/date_texts.h"

namespace {

constexpr quint32 kRed = 0x0000FF;
constexpr quint32 kOkColour = 0xA07000;

QString VerifiedText(int n) {
  return FormatCount(Tr("No files verified"), Tr("1 file verified"), Tr("%u files verified"), true,
                     n);
}

// A count of zero yields an empty part, and the dash appears only between two non-empty parts: 2
// and 0 give "2 files not found", 2 and 1 give "2 files not found - 1 error".
QString ErrorCountText(int notFound, int errors) {
  const QString a =
      FormatCount(QString(), Tr("1 file not found"), Tr("%u files not found"), true, notFound);
  const QString b = FormatCount(QString(), Tr("1 error"), Tr("%u errors"), true, errors);
  return a.isEmpty() || b.isEmpty() ? a + b : a + QStringLiteral(" - ") + b;
}

}  // namespace

int ShowVerifyEnd(TToolRunFrame& frame, const TVerifyCounters& counters, const TVerifyEnd& end,
                  QString& statusText) {
  const bool paired = end.Paired;
  const int wait = end.Wait;
  IRunUi& ui = frame.Ui();
  ui.SetSpeed(QString());
  // Problems are tested before the stop flag, so a run cancelled after its first difference ends
  // with exit code 4, not 5.
  const int problems = counters.NotFound + counters.Errors;
  bool error = true;
  int code = 0;
  if (!paired) {
    const QString text =
        Tr("No information found concerning with which source the files are to be compared!");
    statusText = Tr("Verification failed") + QStringLiteral(" - ") + text;
    code = ui.ShowStatus(TResultStatus::psOK, Tr("Verification completed"), text, QString(),
                         kOkColour, wait);
    frame.SetExitCode(3);
  } else if (problems > 0) {
    code = ui.ShowStatus(TResultStatus::psError, Tr("Verification completed"),
                         VerifiedText(counters.Verified),
                         ErrorCountText(counters.NotFound, counters.Errors), kRed, wait);
    // Here both counters are summed as errors: 2 files not found and 1 error give "3 errors during
    // verification", while the window lists them separately.
    statusText = SafeFormat(Tr("%s during verification"),
                            FormatCount(QString(), Tr("1 error"), Tr("%u errors"), true, problems));
    frame.SetExitCode(4);
  } else if (ui.Stopped()) {
    // No final state is shown after a cancel, so the window is closed here and code stays 0.
    ui.CloseProgress();
    statusText = Tr("Canceled by user");
    frame.SetExitCode(5);
  } else {
    code = ui.ShowStatus(
        TResultStatus::psOK, Tr("Verification completed"),
        counters.Verified > 0 ? VerifiedText(counters.Verified) : Tr("No files found"),
        counters.Verified > 0 ? Tr("No errors") : QString(), kOkColour, wait);
    statusText = Tr("OK");
    error = false;
  }
  TTaskLog& log = frame.Log();
  log.WriteErrorSummary();
  const QString endLine = QStringLiteral("  ==> ") + Tr("End") + QStringLiteral(": ") +
                          DateTimeToText(QtToDateTime(frame.Now()));
  frame.Mail().AddToMail(end.MailMode, endLine);
  log.WriteToLog(endLine);
  const QString status = QStringLiteral("  ") + Tr("Status: ") + statusText + QStringLiteral(" (") +
                         VerifiedText(counters.Verified) + u')';
  log.WriteToLog(status);
  // Comes after the last log line, so a log opened at this point already holds the end and status
  // lines.
  ShowLogOnRequest(code, log, ui);
  frame.Mail().SendMail(end.MailMode, end.MailData, end.StartTime, frame.Now(), end.Job,
                        Tr("Verified on "), status,
                        QStringLiteral("  ") + Tr("Status: ") + statusText, error, end.Interactive);
  return code;
}
