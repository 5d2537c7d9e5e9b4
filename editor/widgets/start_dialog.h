#pragma once
// The start dialog: what is to be done with a backup task file given without an
// action - start the backup, edit the task, show it on the control panel, or nothing.
// It describes the task from its file (editor/start_view.h), so it serves a later
// start before the first one's windows are reached. Main thread.
#include <QString>

#include "editor/start_view.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class TStartDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TStartDialog(QWidget* parent = nullptr);

  // Shows the view of taskName under the caption title without running the dialog.
  void Prepare(const QString& title, const QString& taskName, const TStartView& view);
  // Runs the dialog on taskName (its automatic schedule looked up in settingsFile):
  // mrOk "Start backup", mrYes "Edit", mrNo "Control Panel", mrCancel. A task file
  // that does not exist is reported and gives mrCancel without the dialog.
  int Execute(const QString& title, const QString& taskName, const QString& settingsFile);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowTaskName();

  QString m_taskName;
  QLabel* m_name;
  QLabel* m_process;
  QLabel* m_security;
  QLabel* m_mail;
  QLabel* m_scheduler;
  QLabel* m_auto;
  QLabel* m_exec;
  QPlainTextEdit* m_note;
  QLabel* m_lastBackup;
  QLineEdit* m_destination;
  QLabel* m_method;
  QLabel* m_mode;
  QWidget* m_top;
  QWidget* m_info;
  QWidget* m_buttons;
};

// Creates the dialog, runs Execute and frees it.
int ShowStartDialog(const QString& title, const QString& taskName, const QString& settingsFile);
