#pragma once
// The report mail of a run: a short text that the run builds line by line while it
// works, sent over SMTP when the run ends, optionally with the run's log lines
// attached (as they are, zipped, or zipped and encrypted) and further files.
//
// The backup run calls InitMail when it starts, AddToMail for its lines, and SendMail
// from its completion step (restore, verify and clean-up do the same). SendMail
// always closes the task log's temporary copy; whether a mail goes out follows the
// mail mode. Every failure is written to the task log and never changes the run's
// result; the user is asked only in the interactive modes.
//
// UI thread only: sending blocks it, and the progress handlers let the event loop run.
#include <QDateTime>
#include <QString>

#include "foundation/program_state.h"
#include "foundation/settings_types.h"
#include "task/mail_data.h"

class TSendrix;
class TTaskLog;

// What the report mail needs from windows. The quiet implementation shows nothing.
class IReportMailUi {
 public:
  virtual ~IReportMailUi() = default;
  // Shows the status window with caption and text and disables the task window.
  virtual void ShowMailStatus(const QString& caption, const QString& text) = 0;
  virtual bool MailStatusVisible() = 0;
  virtual void SetMailProgress(int percent) = 0;
  // Closes the status window and enables the task window again.
  virtual void CloseMailStatus() = 0;
  // An error message for the user.
  virtual void ShowError(const QString& text) = 0;
  // Lets the event loop run.
  virtual void ProcessMessages() = 0;
};

class TQuietReportMailUi : public IReportMailUi {
 public:
  void ShowMailStatus(const QString&, const QString&) override {}
  bool MailStatusVisible() override { return false; }
  void SetMailProgress(int) override {}
  void CloseMailStatus() override {}
  void ShowError(const QString& text) override;
  void ProcessMessages() override {}
};

// Makes the zipped form of the log attachment.
class ILogZipper {
 public:
  virtual ~ILogZipper() = default;
  // Writes zipName, a zip archive that holds logFile under its name part, deflated,
  // and AES-encrypted with password when that is not empty. False with a reason in
  // error on failure (zipName may then be missing or incomplete).
  virtual bool ZipLog(const QString& logFile, const QString& zipName, const QString& password,
                      QString& error) = 0;
};

// The default: the archive of one file that the copy workers write for a
// single-file zip copy, which every zip reader opens.
class TSingleZipLogZipper final : public ILogZipper {
 public:
  explicit TSingleZipLogZipper(const TProgramState& state = ProgramState()) : m_state(state) {}
  bool ZipLog(const QString& logFile, const QString& zipName, const QString& password,
              QString& error) override;

 private:
  const TProgramState& m_state;
};

class TReportMail final {
 public:
  // mailer and log must outlive the object; ui and zipper (not owned) default to the
  // quiet windows and the single-file zip.
  TReportMail(TSendrix& mailer, TTaskLog& log, const TProgramState& state = ProgramState(),
              IReportMailUi* ui = nullptr, ILogZipper* zipper = nullptr);
  TReportMail(const TReportMail&) = delete;
  TReportMail& operator=(const TReportMail&) = delete;

  // Caption of the status window while sending.
  QString Caption;

  // Unless mm is mmNone: clears the body and begins it with the program line (plus
  // " - " + action) and the start line "  ==> Start: <dt> - <text>".
  void InitMail(TMailMode mm, const QDateTime& dt, const QString& action, const QString& text);
  // Adds a line unless mm is mmNone.
  void AddToMail(TMailMode mm, const QString& text);

  // Closes the log's temporary copy, then sends the report when mm is mmAlways, or
  // mmError and error. aSubj is the subject's prefix ("Backup on "), aText a closing
  // line for the body, aStat the status text ("Status: ..."), error whether the run
  // had errors or was aborted.
  void SendMail(TMailMode mm, const TMailData& mailData, const QDateTime& aTime,
                const QDateTime& eTime, const QString& aTask, const QString& aSubj,
                const QString& aText, const QString& aStat, bool error, TInteraction iaMode);
  // The same; prompt true stands for iaPrompt, false for iaQuiet.
  void SendMail(TMailMode mm, const TMailData& mailData, const QDateTime& aTime,
                const QDateTime& eTime, const QString& aTask, const QString& aSubj,
                const QString& aText, const QString& aStat, bool error, bool prompt);

 private:
  void MailStart(qint64 total);
  void MailProgress(qint64 count);
  void MailEnd();
  // The steps of SendMail: the "Preparing mail delivery" line (log mode 3), the
  // mailer's addresses and server, the attachments (logToAttach empty: no log; the
  // name of a zipped log to remove after sending, else empty), and the failure's
  // lines and message.
  void LogMailPreparation(TMailMode mm, const TMailData& mailData, bool error, bool attachLog);
  void AddressMailer(const TMailData& mailData, const QString& recipients, bool error);
  QString AttachFiles(const TMailData& mailData, const QString& logToAttach);
  void ReportMailFailure(const TMailData& mailData, TInteraction iaMode);
  // The zipped log, or an empty name when it could not be made.
  QString ZipAttachment(const TMailData& mailData, const QString& tempLog);

  TSendrix& m_mailer;
  TTaskLog& m_log;
  const TProgramState& m_state;
  TQuietReportMailUi m_quietUi;
  TSingleZipLogZipper m_defaultZipper;
  IReportMailUi& m_ui;
  ILogZipper& m_zipper;
  qint64 m_total = 0;
};

// The recipients of a report: the items of recipients (split at ","), without empty
// ones and those beginning with "*"; one beginning with "#" only when error (without
// its "#"); "%username%" replaced by userName. Joined with ",".
QString ReportRecipients(const QString& recipients, bool error, const QString& userName);

// subject with the mail placeholders replaced (any case, every occurrence): task name,
// user, computer, start and end ("yyyy-mm-dd hh:nn"), duration ("h:nn:ss"), status.
QString ExpandMailPlaceholders(const QString& subject, const QString& taskFile,
                               const QString& userName, const QDateTime& start,
                               const QDateTime& end, const QString& status);
