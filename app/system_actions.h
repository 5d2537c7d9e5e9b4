#pragma once
// What the program control asks of the system and of the person at the desk: event
// log entries, messages and questions, showing a log, waiting, and the actions on the
// session and the computer after the runs. The quiet implementation serves runs
// without a display: messages go to standard error as one line each, questions get their "no"
// answer at once, and nothing waits for a person. UI thread.
#include <QString>
#include <QStringList>
#include <cstdio>

#include "platform/logind.h"

class ISystemActions {
 public:
  virtual ~ISystemActions() = default;
  // Writes an event (type 1 error, 4 information) under the source "Korvane".
  virtual void WriteEvent(int type, quint32 eventId, const QStringList& strings) = 0;
  virtual void ShowError(const QString& text) = 0;
  // A line on standard error for a start that may not show messages.
  virtual void WriteLine(const QString& text) = 0;
  // A yes/no question; false for no answer.
  virtual bool Confirm(const QString& text) = 0;
  // Lets the user pick the default backup task file, starting at task (or in
  // taskFolder); true and the file in task when one was chosen, false for no answer.
  virtual bool GetDefaultTask(const QString& taskFolder, QString& task) = 0;
  // Shows a log file; an empty name lets the user pick one. False when no log could
  // be shown (the reason is told to the user).
  virtual bool ShowLog(const QString& fileName) = 0;
  // A batch run of kind ("Backup task", "Restore task", ...) begins on tasks (the
  // command line's list): told where the program has an icon in the notification area.
  virtual void ShowRunStart(const QString& kind, const QString& tasks) = 0;
  virtual void WaitSeconds(int seconds) = 0;
  // Asks the session manager for an action; false when it was refused.
  virtual bool RequestPower(TPowerAction action) = 0;
  // Other users' sessions with processes; -1 when unknown.
  virtual int LoggedOnSessionCount() = 0;
  // Keeps the session manager from ending the session, with why as the reason shown,
  // until UnblockShutdown; a second call replaces the reason. False when refused.
  virtual bool BlockShutdown(const QString& why) = 0;
  virtual void UnblockShutdown() = 0;
  // Has the session manager announce a shut-down and wait a little for the program
  // before it goes on, never refusing it, until ReleaseShutdownDelay. False when refused.
  virtual bool DelayShutdown(const QString& why) = 0;
  virtual void ReleaseShutdownDelay() = 0;
};

class TQuietSystemActions : public ISystemActions {
 public:
  // out receives the logs shown.
  explicit TQuietSystemActions(std::FILE* out = stdout) : m_out(out) {}
  ~TQuietSystemActions() override {
    UnblockShutdown();
    ReleaseShutdownDelay();
  }
  TQuietSystemActions(const TQuietSystemActions&) = delete;
  TQuietSystemActions& operator=(const TQuietSystemActions&) = delete;
  void WriteEvent(int type, quint32 eventId, const QStringList& strings) override;
  void ShowError(const QString& text) override;
  void WriteLine(const QString& text) override;
  bool Confirm(const QString& text) override;
  bool GetDefaultTask(const QString&, QString&) override { return false; }
  // Writes the log to the output: the command line's way to show it. Without a
  // name, or for a log that cannot be read, one line on standard error says so.
  bool ShowLog(const QString& fileName) override;
  // Nothing to show without a desktop: the event of the batch start tells it.
  void ShowRunStart(const QString&, const QString&) override {}
  void WaitSeconds(int seconds) override;
  bool RequestPower(TPowerAction action) override;
  int LoggedOnSessionCount() override;
  // A block inhibitor of logind on shutdown, taken as "Korvane".
  bool BlockShutdown(const QString& why) override;
  void UnblockShutdown() override;
  // A delay inhibitor of logind on shutdown, taken as "Korvane".
  bool DelayShutdown(const QString& why) override;
  void ReleaseShutdownDelay() override;

 private:
  std::FILE* m_out;
  int m_inhibitor = -1;
  int m_delay = -1;
};
