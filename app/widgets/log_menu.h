#pragma once
// The submenu "Logs" of the main window: the log of the selected task (show, delete,
// edit its settings), any other log, the error log, the FTP and mail logs (show,
// delete), and the deletion of old logs chosen by age or date. Main thread.
#include <QObject>
#include <QString>
#include <functional>

#include "app/main_window_start.h"
#include "runkit/log_viewing.h"
#include "ui/widgets/window_log_view_host.h"

class QMenu;
class QWidget;

class TLogMenu final : public QObject {
  Q_OBJECT
 public:
  // selectedLog gives the log of the task selected on the shown page; editSettings
  // opens the selected backup task's log settings; anchor is where messages appear
  // (its bottom-left corner). All outlive the menu.
  TLogMenu(TMainWindowContext& context, std::function<QString()> selectedLog,
           std::function<void()> editSettings, QWidget* anchor, QObject* parent = nullptr);

  // Fills menu with the entries.
  void Fill(QMenu& menu);

  // Shows a log modeless; a missing one asks for another (empty: the program's log).
  void ShowLog(const QString& logName);
  void ShowSelectedLog();
  void DeleteSelectedLog();
  void ShowOtherLog();
  void ShowProgramLog(const char* fileName, int codePage);
  void DeleteProgramLog(const char* fileName, const char* question);
  void DeleteOldLogs();

 private:
  QPoint At() const;
  QString LogFolder() const;

  TMainWindowContext& m_context;
  std::function<QString()> m_selectedLog;
  std::function<void()> m_editSettings;
  QWidget* m_anchor;
  TWindowLogViewHost m_host;
};
