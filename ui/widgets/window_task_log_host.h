#pragma once
// The task log's surroundings on a desktop: its messages (a log that cannot be opened,
// a task file that is missing) in message boxes, the printed copy of a run's lines on
// the printer of the program's printer settings, and the live list of a run's errors
// in the message list window. The rest (clock, folders, event log, waits) as without
// windows. UI thread only.
#include "foundation/program_state.h"
#include "runkit/task_log.h"

class QPrinter;

class TWindowTaskLogHost final : public TQuietTaskLogHost {
 public:
  // logFolder with a trailing "/"; state supplies the printer settings and must
  // outlive the object. printer, when given (not owned), takes the printed copies in
  // place of the printer the settings name.
  TWindowTaskLogHost(QString logFolder, bool portable, const TProgramState& state = ProgramState(),
                     QPrinter* printer = nullptr);

  void ShowError(const QString& text, int autoCloseSeconds = 0) override;
  void PrintFile(const QString& fileName) override;
  // The first line of a run opens the list titled title with the heading "Summary of
  // errors:"; later lines are added to it.
  void AddErrorListLine(const QString& title, const QString& line) override;
  void CloseErrorList() override;

 private:
  const TProgramState& m_state;
  QPrinter* m_printer;
  bool m_listOpen = false;
};
