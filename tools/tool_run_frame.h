#pragma once
// What every tool run (verify, clean-up) holds around its work: the program state, the
// task log, the report mail, the run's window interface (the quiet one writing into the
// log when none is given), the confirmation list, the volumes, the clock, the
// keep-awake inhibitor and the disk that its workers and finishing steps go through,
// each from TRestoreServices or its default, and the run's exit code, which also sets
// the program's exit code when not 0. UI thread.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

#include "engine/net/ftp_settings.h"
#include "foundation/program_state.h"
#include "platform/file_system.h"
#include "platform/volume_system.h"
#include "runkit/report_mail.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"
#include "tools/tool_run_ui.h"

class TSendrix;

struct TRestoreServices {
  TProgramState* state = nullptr;          // default ProgramState()
  IRunUi* ui = nullptr;                    // default: a quiet interface writing to the log
  IToolRunUi* toolUi = nullptr;            // default: the quiet confirmation list
  ITaskLogHost* logHost = nullptr;         // default: the quiet log host on the log folder
  TSendrix* mailer = nullptr;              // default: one of the run's own
  IReportMailUi* mailUi = nullptr;         // the report mail's windows; default: none
  const IVolumeSystem* volumes = nullptr;  // default DefaultVolumeSystem()
  std::function<QDateTime()> clock;        // default: the current local time
  // The keep-awake inhibitor: take and release.
  std::function<int(bool display)> inhibit;
  std::function<void(int)> releaseInhibit;
  IFileSystem* disk = nullptr;  // default RealFileSystem()
};

class TToolRunFrame final {
 public:
  // inhibitReason: the text the keep-awake inhibitor names.
  TToolRunFrame(TRestoreServices services, QString inhibitReason);
  ~TToolRunFrame();
  TToolRunFrame(const TToolRunFrame&) = delete;
  TToolRunFrame& operator=(const TToolRunFrame&) = delete;

  TProgramState& State() const { return *m_state; }
  TTaskLog& Log() const { return *m_log; }
  TReportMail& Mail() const { return *m_mail; }
  IRunUi& Ui() const { return *m_ui; }
  IToolRunUi& ToolUi() const { return *m_toolUi; }
  const IVolumeSystem& Volumes() const { return *m_volumes; }
  IFileSystem& Disk() const { return *m_disk; }
  QDateTime Now() const { return m_services.clock(); }

  int ExitCode() const { return m_exitCode; }
  // A clean run (0) leaves the failure of an earlier task of the same start standing.
  void SetExitCode(int code);

  // Keeps the computer awake until Release.
  void Inhibit();
  void Release();

  // Opens the log of a task file: mode logMode, logName expanded for taskFile, the
  // mail's copy when mailMode and mailData ask for the log; a failure is reported to
  // the user unless quiet. Then the header naming action.
  void OpenTaskLog(int logMode, const QString& logName, const QString& taskFile, TMailMode mailMode,
                   const TMailData& mailData, bool quiet, const QString& action);
  // A run shown in windows: the exit code cleared, the computer kept awake and the task
  // log open (as OpenTaskLog, not quiet) while run runs. run returns the result and
  // sets the message of a failure, which is shown unless the exit code is 5 (an
  // after-run action refused). Returns run's result.
  TBuResult RunInTaskLog(int logMode, const QString& logName, const QString& taskFile,
                         TMailMode mailMode, const TMailData& mailData, const QString& action,
                         const std::function<TBuResult(QString& message)>& run);
  // The message of a run whose connection to the server failed.
  static QString FtpConnectionFailed(const TFtpParams& ftp);

  // The trace of a run that did not take place: the start line desc, the line
  // "  *** " + message, and the report mail (action, subject) flagged as failed.
  void LeaveTrace(const QString& desc, const QString& message, TMailMode mailMode,
                  const TMailData& mailData, const QString& action, const QString& subject,
                  const QString& taskFile, TInteraction iaMode);

 private:
  TRestoreServices m_services;
  QString m_inhibitReason;
  TProgramState* m_state;
  std::unique_ptr<ITaskLogHost> m_ownLogHost;
  std::unique_ptr<TTaskLog> m_log;
  std::unique_ptr<TSendrix> m_ownMailer;
  std::unique_ptr<TReportMail> m_mail;
  std::unique_ptr<IRunUi> m_ownUi;
  TQuietToolRunUi m_quietToolUi;
  IRunUi* m_ui;
  IToolRunUi* m_toolUi;
  const IVolumeSystem* m_volumes;
  IFileSystem* m_disk;
  int m_exitCode = 0;
  int m_inhibitor = -1;
};
