/*
 * Builds the report mail of a run in the body of a mailer it does not own and sends it when the
 * run ends. InitMail starts the body, AddToMail extends it, and SendMail decides from the mail
 * mode and the run's outcome whether it goes out, then fills in recipients, server, attachments
 * and headers. SendMail reads the temporary copy that TTaskLog wrote, so it has to run before
 * TTaskLog::CloseLogFile, which deletes that copy. While the mailer works, its callbacks move the
 * progress display; afterwards the outcome is written to the task log. Two free functions work out
 * the recipient list and the subject.
 */
#include "runkit/report_mail.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "engine/net/sendrix.h"
#include "foundation/date_format.h"
#include "foundation/path_utils.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/string_utils.h"
#include "foundation/system_services.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "runkit/task_log.h"
#include "task/backup_log.h"
#include "task/date_texts.h"

namespace {

constexpr std::uint32_t kZipBufferSize = 256 * 1024;
constexpr int kZipWaitMs = 10 * 60 * 1000;

QString StartText(const QDateTime& dt) { return DateTimeToText(QtToDateTime(dt)); }

// In this format nn stands for the minutes, because mm is the month.
QString MinuteText(const QDateTime& dt) {
  return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), QtToDateTime(dt));
}

QString DurationText(const QDateTime& start, const QDateTime& end) {
  // An end before the start counts as no time at all. The hours are neither padded nor wrapped at
  // a day: 3725 seconds give "1:02:05" and 90000 give "25:00:00".
  const qint64 seconds = std::max<qint64>(0, start.secsTo(end));
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Decides only about the status window. The message box after a failure has its own test in
// ReportMailFailure.
bool IsQuiet(TInteraction mode) {
  return mode == TInteraction::iaQuiet || mode == TInteraction::iaQuietError;
}

// A text for the mail body, escaped as the logs escape their lines
// (foundation/string_utils.h EscapeLineControls) but for CR LF, the break that the
// program's own mail texts are made with: a name cannot disguise itself there.
QString MailText(const QString& text) {
  // Splitting at the pair CR LF leaves a lone LF inside its piece, where it is escaped:
  // "first\r\nsecond\n  *** forged" becomes two pieces, and the second reads "second\x0A  ***
  // forged".
  QStringList lines = text.split(QStringLiteral("\r\n"));
  for (QString& line : lines) line = EscapeLineControls(line);
  return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

void TQuietReportMailUi::ShowError(const QString& text) { qCWarning(lcBackup).noquote() << text; }

bool TSingleZipLogZipper::ZipLog(const QString& logFile, const QString& zipName,
                                 const QString& password, QString& error) {
  // Declared before the worker, which gets only a raw pointer to it, so that it is destroyed after
  // the worker. It stays null without a password, and the archive is then not encrypted.
  std::unique_ptr<TEncryption> encryption;
  if (!password.isEmpty())
    encryption = std::make_unique<TEncryption>(password.toUtf8(), 0, kZipBufferSize);
  TWinCopyThread worker(
      logFile, zipName, encryption.get(),
      {TCopyOption::coZipCompress, TCopyOption::coCompress, TCopyOption::coOverwrite},
      kZipBufferSize);
  worker.SetTempDir(m_state.TempFolder);
  worker.Start();
  // The caller is blocked here for up to ten minutes. If the time runs out, the thread is
  // cancelled and gets as long again to wind down before its result is read.
  if (!worker.WaitFor(kZipWaitMs)) {
    worker.CancelThread();
    worker.WaitFor(kZipWaitMs);
  }
  if (worker.Done() && worker.ErrorCode() == 0) return true;
  // Without a system message the code itself becomes the reason, in at least four hex digits: 5
  // gives "0x0005".
  error = worker.SysErrorMsg().isEmpty()
              ? QStringLiteral("0x%1").arg(worker.ErrorCode(), 4, 16, QLatin1Char('0'))
              : worker.SysErrorMsg();
  return false;
}

// m_ui and m_zipper may refer to members of this same object. That works because the header
// declares m_quietUi and m_defaultZipper before the two references, so they are built first; keep
// that order. It is also why a copy would be wrong: its references would point into the other
// object.
TReportMail::TReportMail(TSendrix& mailer, TTaskLog& log, const TProgramState& state,
                         IReportMailUi* ui, ILogZipper* zipper)
    : m_mailer(mailer),
      m_log(log),
      m_state(state),
      m_defaultZipper(state),
      m_ui(ui ? *ui : m_quietUi),
      m_zipper(zipper ? *zipper : m_defaultZipper) {}

void TReportMail::InitMail(TMailMode mm, const QDateTime& dt, const QString& action,
                           const QString& text) {
  // With mmNone the mailer's body is left as it is, not emptied.
  if (mm == TMailMode::mmNone) return;
  m_mailer.ClearBody();
  m_mailer.AddToBody(ProgramTitleWithBuild(4) +
                     (action.isEmpty() ? QString() : QStringLiteral(" - ") + action));
  m_mailer.AddToBody(QStringLiteral("  ==> ") + Tr("Start: ") + StartText(dt) +
                     QStringLiteral(" - ") + MailText(text));
}

void TReportMail::AddToMail(TMailMode mm, const QString& text) {
  if (mm != TMailMode::mmNone) m_mailer.AddToBody(MailText(text));
}

void TReportMail::SendMail(TMailMode mm, const TMailData& mailData, const QDateTime& aTime,
                           const QDateTime& eTime, const QString& aTask, const QString& aSubj,
                           const QString& aText, const QString& aStat, bool error, bool prompt) {
  SendMail(mm, mailData, aTime, eTime, aTask, aSubj, aText, aStat, error,
           prompt ? TInteraction::iaPrompt : TInteraction::iaQuiet);
}

// Runs in a fixed order: close the log copy, decide, find recipients, fill the mailer, send,
// report, tidy up. The body is not cleared here, so a further mail needs its own InitMail or it
// would repeat the earlier lines.
void TReportMail::SendMail(TMailMode mm, const TMailData& mailData, const QDateTime& aTime,
                           const QDateTime& eTime, const QString& aTask, const QString& aSubj,
                           const QString& aText, const QString& aStat, bool error,
                           TInteraction iaMode) {
  // Comes before the mode test because the copy has to be complete and closed whether or not a
  // mail goes out. Lines logged from here on, such as the mail's own outcome, reach only the main
  // log.
  m_log.CloseTempLog();
  if (mm != TMailMode::mmAlways && !(mm == TMailMode::mmError && error)) return;

  const QString tempLog = m_log.TempLogName();
  // The log has a mode of its own: with mm mmAlways and LogMode mmError, a run without errors
  // sends a mail but no log. The name is empty when no copy was asked for or it could not be
  // created.
  const bool attachLog = !tempLog.isEmpty() && (mailData.LogMode == TMailMode::mmAlways ||
                                                (mailData.LogMode == TMailMode::mmError && error));
  LogMailPreparation(mm, mailData, error, attachLog);

  const QString recipients = ReportRecipients(mailData.Recipients, error, m_state.LoginName);
  // A list can be filled in and still end up empty, for example "#admin" after a run without
  // errors. This ends before the mailer is set up and before a zip is made, so nothing has to be
  // undone.
  if (recipients.isEmpty()) {
    m_log.WriteToLog(QStringLiteral("  *** ") +
                     Tr("No recipients specified to receive a mail after backup without errors"));
    return;
  }

  const bool showStatus = !IsQuiet(iaMode);
  if (showStatus) m_ui.ShowMailStatus(Caption, Tr("Sending mail"));

  // The handlers capture this, while the mailer outlives this object. They must be taken off again
  // after sending, or a later send by another user of the mailer would call into a destroyed
  // object.
  m_mailer.OnBeginSend = [this](qint64 total) { MailStart(total); };
  m_mailer.OnSending = [this](qint64 count) { MailProgress(count); };
  m_mailer.OnEndSend = [this] { MailEnd(); };
  m_mailer.ContinueOnFailedRecipient = true;

  // Without a subject of its own the mail gets the product prefix, aSubj and the start time;
  // placeholders are expanded only in a subject from the mail settings.
  m_mailer.Subject =
      mailData.Subject.isEmpty()
          ? QStringLiteral("Korvane: ") + aSubj + StartText(aTime)
          : ExpandMailPlaceholders(mailData.Subject, aTask, m_state.LoginName, aTime, eTime, aStat);
  if (!aText.isEmpty()) m_mailer.AddToBody(MailText(aText));
  // Must come before the headers below, since the Sender header reads the From address that is set
  // in this call.
  AddressMailer(mailData, recipients, error);
  const QString zipName = AttachFiles(mailData, attachLog ? tempLog : QString());

  // The mailer is shared, so headers left from an earlier mail are dropped before this mail's are
  // added.
  m_mailer.ClearExtraHeaders();
  m_mailer.AddExtraHeader(QStringLiteral("User-Agent"), ProgramTitleWithBuild(3));
  m_mailer.AddExtraHeader(QStringLiteral("Sender"), m_mailer.From.Address);
  m_mailer.AddExtraHeader(QStringLiteral("Reply-To"), mailData.ReplyTo);

  // ContinueOnFailedRecipient lets delivery go on past a refused recipient, so the error list is
  // checked as well: a mail that reached only some of its recipients is reported as a failure.
  const bool sent = m_mailer.Send() && m_mailer.ErrorList().isEmpty();
  // Closed before ReportMailFailure, so that an error message does not appear while the status
  // window is still open.
  if (showStatus) m_ui.CloseMailStatus();
  m_mailer.OnBeginSend = nullptr;
  m_mailer.OnSending = nullptr;
  m_mailer.OnEndSend = nullptr;

  if (sent) {
    m_log.WriteToLog(QStringLiteral("  ==> ") +
                     SafeFormat(Tr("Mail notifications were sent to: %s"), recipients));
  } else {
    ReportMailFailure(mailData, iaMode);
  }
  // Ends the SMTP log that AddressMailer may have switched on for this mail.
  m_mailer.SetWriteLogFile(false);
  // Only the zip made for this mail is deleted. The plain log copy belongs to TTaskLog, which
  // removes it in CloseLogFile.
  if (!zipName.isEmpty()) QFile::remove(zipName);
}

void TReportMail::LogMailPreparation(TMailMode mm, const TMailData& mailData, bool error,
                                     bool attachLog) {
  if (m_log.CurrentLogMode() < 3) return;
  // Four is added to the mode number after a run with errors, so the one number printed carries
  // both facts.
  QString line = QStringLiteral("  ==> ") +
                 SafeFormat(Tr("Preparing mail delivery (Mode: %u - SMTP: %s:%u - Security: %s)"),
                            static_cast<int>(mm) + (error ? 4 : 0), mailData.SMTP, mailData.Port,
                            MailSecurityName(mailData.SecureMode));
  if (attachLog) {
    line += QLatin1Char(' ') + Tr("with attached log");
    if (mailData.ZipMode != TZipMode::zmNo)
      line += QStringLiteral(" (") + Tr("zip") + QLatin1Char(')');
  }
  m_log.WriteToLog(3, line);
}

void TReportMail::AddressMailer(const TMailData& mailData, const QString& recipients, bool error) {
  m_mailer.Recipients = recipients;
  m_mailer.Host = mailData.SMTP;
  m_mailer.Port = mailData.Port;
  m_mailer.UserId = mailData.Username;
  m_mailer.Password = mailData.Password;
  m_mailer.SetSecureTransfer(mailData.SecureMode);
  m_mailer.ConnectTimeout = mailData.Timeout;
  m_mailer.ReadTimeout = mailData.Timeout;
  m_mailer.HeloName = QString::fromLatin1(kv::kProductName);
  m_mailer.Priority = error ? TMessagePriority::mpHigh : TMessagePriority::mpNormal;
  m_mailer.SetLogname(GetLogFolder(m_state) + QStringLiteral("KvSmtp.log"));
  m_mailer.SetWriteLogFile(m_state.ProgramSettings.OtherSettings.SMTPLog);

  // A sender containing "@" is taken as the address and shown under the product name. Otherwise it
  // is only a display name, and the reply address serves as the From address.
  if (mailData.Sender.contains(QLatin1Char('@')))
    m_mailer.From = {QString::fromLatin1(kv::kProductName), mailData.Sender};
  else
    m_mailer.From = {mailData.Sender, mailData.ReplyTo};
}

QString TReportMail::AttachFiles(const TMailData& mailData, const QString& logToAttach) {
  // Attachments of an earlier mail would otherwise go out again with this one.
  m_mailer.Attachments.Clear();
  QString zipName;
  if (!logToAttach.isEmpty()) {
    if (mailData.ZipMode != TZipMode::zmNo) {
      // When the zip fails, the mail goes without any log. It does not fall back to the plain
      // file, which matters when encryption was asked for.
      zipName = ZipAttachment(mailData, logToAttach);
      if (!zipName.isEmpty())
        m_mailer.Attachments.AttachedFiles << zipName + QStringLiteral("|zip");
    } else {
      m_mailer.Attachments.AttachedFiles
          << logToAttach + QStringLiteral("|text/plain; charset=utf-8");
    }
  }
  for (QString item : SplitQuotedCommaText(mailData.Attachments)) {
    item = item.trimmed();
    // Takes off one pair of enclosing quotes. The size test keeps a lone quote from counting as
    // both the opening and the closing one.
    if (item.size() >= 2 && item.startsWith(u'"') && item.endsWith(u'"'))
      item = item.mid(1, item.size() - 2);
    // Folders and names that do not exist are left out without a log line.
    if (QFileInfo(item).isFile()) m_mailer.Attachments.AttachedFiles << item;
  }
  return zipName;
}

void TReportMail::ReportMailFailure(const TMailData& mailData, TInteraction iaMode) {
  const QString failure =
      SafeFormat(Tr("Error during mail delivery (SMTP: %s:%u)"), mailData.SMTP, mailData.Port);
  m_log.WriteToLog(QStringLiteral("  *** ") + failure);
  // The mailer's single errors are listed only in a log of level 3; shorter logs get just the
  // summary line above.
  if (m_log.CurrentLogMode() >= 3) {
    for (const TSendError& entry : m_mailer.ErrorList()) {
      m_log.WriteToLog(3, QStringLiteral("      - ") +
                              (entry.ErrType == TSendErrorType::seFailedRecipient
                                   ? SafeFormat(Tr("Could not deliver mail to %s!"), entry.ErrMsg)
                                   : entry.ErrMsg));
    }
  }
  if (iaMode == TInteraction::iaPrompt || iaMode == TInteraction::iaErrorPrompt)
    m_ui.ShowError(failure);
}

QString TReportMail::ZipAttachment(const TMailData& mailData, const QString& tempLog) {
  // The zip lies beside the log copy under the same base name, so "run.log" gives "run.zip".
  const QString zipName = RemoveExt(tempLog) + QStringLiteral(".zip");
  const QString password = mailData.ZipMode == TZipMode::zmEncrypt ? mailData.CryptKey : QString();
  QString reason;
  // Success needs both the zipper's word and a file on disk, because the mailer is handed only the
  // name.
  if (m_zipper.ZipLog(tempLog, zipName, password, reason) && QFileInfo::exists(zipName))
    return zipName;
  // A failed attempt may leave part of an archive behind. The empty name returned means SendMail
  // will not delete it later.
  QFile::remove(zipName);
  m_log.WriteToLog(
      QStringLiteral("  *** ") +
      SafeFormat(Tr("Error creating zip compressed log file as mail attachment (%s)"), reason));
  return {};
}

void TReportMail::MailStart(qint64 total) { m_total = total; }

// Runs inside Send. ProcessMessages lets other events in at this point, so code they reach must
// cope with a mail that is half sent.
void TReportMail::MailProgress(qint64 count) {
  if (!m_ui.MailStatusVisible()) return;
  // A total of zero would divide by zero, so the bar then stays where it is while events are still
  // handled. With a total of 3, a count of 2 shows 67.
  if (m_total > 0)
    m_ui.SetMailProgress(static_cast<int>(
        std::lround(100.0 * static_cast<double>(count) / static_cast<double>(m_total))));
  m_ui.ProcessMessages();
}

void TReportMail::MailEnd() {
  if (m_ui.MailStatusVisible()) m_ui.SetMailProgress(100);
}

// Traced with "a, #b, *c,, %USERNAME%" and the user name user1: without errors the result is
// "a,user1", with errors "a,b,user1".
QString ReportRecipients(const QString& recipients, bool error, const QString& userName) {
  QStringList kept;
  for (QString item : recipients.split(QLatin1Char(','))) {
    item = item.trimmed();
    if (item.isEmpty() || item.startsWith(QLatin1Char('*'))) continue;
    if (item.startsWith(QLatin1Char('#'))) {
      if (!error) continue;
      item.remove(0, 1);
    }
    item.replace(QStringLiteral("%username%"), userName, Qt::CaseInsensitive);
    // Tested again because an item can become empty on the way: a bare "#" loses its only
    // character, and "%username%" may stand for an empty name.
    if (!item.isEmpty()) kept << item;
  }
  return kept.join(QLatin1Char(','));
}

QString ExpandMailPlaceholders(const QString& subject, const QString& taskFile,
                               const QString& userName, const QDateTime& start,
                               const QDateTime& end, const QString& status) {
  const QString computer = GetLocalComputerName();
  QString text = subject;
  // Replaced one after another in this order. "%computer%" does not match inside "%computername%",
  // since its closing percent sign is missing there. The task name loses only its last extension:
  // "Daily.data.xyz" gives "Daily.data".
  const std::pair<QString, QString> values[] = {
      {QStringLiteral("%taskname%"), QFileInfo(taskFile).completeBaseName()},
      {QStringLiteral("%username%"), userName},
      {QStringLiteral("%computername%"), computer},
      {QStringLiteral("%start%"), MinuteText(start)},
      {QStringLiteral("%end%"), MinuteText(end)},
      {QStringLiteral("%duration%"), DurationText(start, end)},
      {QStringLiteral("%status%"), status},
      {QStringLiteral("%computer%"), computer},
  };
  for (const auto& [placeholder, value] : values)
    text.replace(placeholder, value, Qt::CaseInsensitive);
  return text;
}
