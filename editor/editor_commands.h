#pragma once
// What the editor's schedule and verify items reach beyond the editor: the automatic
// schedules and the scheduled tasks of the main program, and the verify dialog. The
// program implements it (app/widgets); tests record the calls. UI thread only.
#include <QPoint>
#include <QString>
#include <vector>

#include "engine/net/ftp_settings.h"
#include "foundation/auto_task.h"

// A verify of the editor's task, local or on its FTP server.
struct TVerifyRequest {
  bool ftp = false;
  TFtpParams ftpParams;  // ftp: the server
  QString taskFile;
  QString backup;  // local: the folder or archive to verify
  QString base;
  QString source;
  QString driveId;
  int destMode = 0;
  bool unCompress = false;  // local: the backup is compressed
};

class IEditorCommands {
 public:
  virtual ~IEditorCommands() = default;

  // The automatic schedule slots, in order (for the shortcut dialog's list).
  virtual std::vector<TAutoTask> AutoTasks() const = 0;
  // Adds an automatic schedule for taskFile (with the main program's question unless
  // noPrompt), placed at pos; true when one was added and saved.
  virtual bool AddSchedule(const QPoint& pos, const QString& taskFile, bool noPrompt) = 0;
  // Shows the automatic schedules with slot selected.
  virtual void ShowAutoBackups(int slot) = 0;
  // Makes a new scheduled task that runs taskFile.
  virtual void NewScheduledTask(const QString& taskFile) = 0;
  // The scheduled-task dialog on the backup of taskFile in taskFolder (its name quoted
  // when it holds a blank); opened again while it asks to.
  virtual void EditScheduledTask(const QString& taskFolder, const QString& taskArgument) = 0;
  // Opens the verify dialog on the request's backup.
  virtual void Verify(const TVerifyRequest& request) = 0;
};
