#pragma once
// A clean-up's access to a backup on an FTP or FTPS server (a task with FtpBackup): the
// connection (opened for the scan, closed while the run decides, opened again for the
// deletions), the listing the clean-up scan walks (tools/cleanup_scan.h, by absolute
// paths below the task's folder), and the deletions: selected files by their paths,
// then the folders left empty (unless kept), or selected root folders as whole trees.
// Every failure is an error line of group "C" with the client's error text, counted.
//
// Names from a listing that are not one plain component are never walked or deleted:
// each is an error line of group "C" and one error. UI thread.
#include <QString>
#include <QStringList>

#include "runkit/report_mail.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"
#include "tools/cleanup_delete.h"
#include "tools/cleanup_scan.h"
#include "tools/cleanup_steps.h"
#include "tools/cleanup_task.h"
#include "tools/file_transfer_list.h"
#include "tools/ftp_tool_session.h"

class TFtpCleanup final {
 public:
  // All references must outlive the object.
  TFtpCleanup(const TCleanupTask& task, IRunUi& ui, TTaskLog& log, TCleanupCounters& counters);

  // Connects and enters the task's folder; false when that fails.
  bool Open();
  // The task's folder on the server, with a trailing "/" (valid after Open).
  const QString& Root() const { return m_root; }
  // The listing for the clean-up scan.
  TCleanupSource Source();
  void Close() { m_session.Close(); }
  // The connection for the deletions: the scan's where it still stands, else a new
  // one; false when that fails.
  bool Resume() { return m_session.Resume(); }
  void LogSecureMode(TReportMail& mail, TMailMode mailMode) {
    m_session.LogSecureMode(m_log, mail, mailMode);
  }
  // The error lines of the names the listings refused; each counts one error.
  void WriteRefused();

  // The selected ftFile entries, then (unless empty folders are kept) the empty folders.
  void DeleteFiles(const TFileTransferList& list);
  // The selected ftDir entries as whole trees.
  void DeleteRootDirs(const TFileTransferList& list);

 private:
  bool List(const QString& folder, QList<TFolderItem>& items);
  QString Rel(const QString& path) const;

  const TCleanupTask& m_task;
  IRunUi& m_ui;
  TTaskLog& m_log;
  TCleanupCounters& m_counters;
  TFtpToolSession m_session;
  QString m_root;
  QStringList m_refused;
  TCleanupSteps m_steps;
};
