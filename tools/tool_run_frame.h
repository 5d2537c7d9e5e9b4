#pragma once
// What every tool run (verify, clean-up) holds around its work: the program state, the
// task log, the report mail, the run's window interface (the quiet one writing into the
// log when none is given), the confirmation list, the volumes, the clock and the
// keep-awake inhibitor, each from TRestoreServices or its default, and the run's exit
// code, which also sets the program's exit code when not 0. UI thread.
#include <QDateTime>
#include <QString>
#include <memory>

#include "backup/report_mail.h"
#include "backup/run_ui.h"
#include "backup/task_log.h"
#include "tools/restore_run.h"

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
  QDateTime Now() const { return m_services.clock(); }

  int ExitCode() const { return m_exitCode; }
  // A clean run (0) leaves the failure of an earlier task of the same start standing.
  void SetExitCode(int code);

  // Keeps the computer awake until Release.
  void Inhibit();
  void Release();

  // The trace of a run that did not take place: the start line desc, the line
  // "  *** " + message, and the report mail (action, subject) flagged as failed.
  void LeaveTrace(const QString& desc, const QString& message, TMailMode mailMode, const TMailData& mailData,
                  const QString& action, const QString& subject, const QString& taskFile,
                  TInteraction iaMode);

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
  int m_exitCode = 0;
  int m_inhibitor = -1;
};
