#pragma once
// Showing and deleting task logs: the log in use (LastLogFile) in the text viewer with
// jumps between runs (a run's header line starts with the product name and " -") and
// error lines ("  *** "), a choice when that log is missing, any other log the user
// picks, and the deletion of the log in use. The viewer, the questions and the file
// dialog are reached through ILogViewHost, so that core code and tests need no window.
// Main thread.
#include <QPoint>
#include <QString>

#include "foundation/settings_types.h"
#include "runkit/text_view_request.h"

// What the user answers when the log in use is missing.
enum class TMissingLogChoice { mlClosed, mlSelect, mlDefault };

class ILogViewHost {
 public:
  virtual ~ILogViewHost() = default;
  // Shows the viewer as asked; false when the file does not exist.
  virtual bool ShowText(const TShowTextArgs& args) = 0;
  // Closes the viewer when it is open and visible.
  virtual void CloseViewer() = 0;
  // Whether the window the logs are shown from is visible (the viewer is then
  // modeless, else modal).
  virtual bool OwnerVisible() const = 0;
  // "Log file not found: <name> Show other log file?" with Select and Default.
  virtual TMissingLogChoice AskMissingLog(const QString& fileName) = 0;
  // A log file picked in a file dialog titled title that starts in folder; empty when
  // the dialog is cancelled.
  virtual QString SelectLogFile(const QString& title, const QString& folder) = 0;
  // A yes/no question at pos; true for Yes.
  virtual bool Confirm(const QPoint& pos, const QString& text) = 0;
  virtual void Error(const QPoint& pos, const QString& text) = 0;
  virtual void Info(const QString& text) = 0;
};

class TLogViewing final {
 public:
  // programLogName is the default log; logFolder where "Show other" starts; printer
  // the program's printer settings. host must outlive this object.
  TLogViewing(ILogViewHost& host, QString programLogName, QString logFolder,
              TPrinterSettings printer);

  // The log in use; empty: none.
  QString LastLogFile;

  // The viewer's request for a log: jumps, the log filter, the end of the text (the
  // latest run), and the erase button only with allowEdit.
  TShowTextArgs LogArgs(const QString& fileName, bool allowEdit) const;
  // Shows logName (empty: the default log) in the viewer, closing one that is open.
  // False when the file does not exist.
  bool ShowProt(const QString& logName, bool allowEdit);
  // Shows the log in use, asking for another one when it is missing. With checkMode and
  // no run's log open (logOpen false), or when nothing can be shown: "No log available!".
  void ProtView(bool checkMode, bool allowEdit, bool logOpen = true);
  // "Show other ...": a log picked in the log folder, shown with editing allowed.
  void ShowOther();
  // "Delete ...": deletes the log in use (else the default log) after the question;
  // the log in use becomes the default log when that exists, else none. A log that a
  // run holds, or that cannot be deleted, stays, and the error names it.
  void DeleteLog(const QPoint& windowPos);

 private:
  ILogViewHost& m_host;
  QString m_programLogName;
  QString m_logFolder;
  TPrinterSettings m_printer;
};
