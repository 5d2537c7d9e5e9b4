#pragma once
// What KvMon's core reaches outside itself: starting korvane and watching it end,
// and the messages for a user and the log. The program passes the real ones; tests
// pass fakes. Main thread.
#include <QString>
#include <QStringList>
#include <memory>

// A started korvane.
class IKvProcess {
 public:
  virtual ~IKvProcess() = default;
  // True once the process has ended; waits at most waitMs milliseconds for that.
  virtual bool Finished(int waitMs) = 0;
};

class IKvStarter {
 public:
  virtual ~IKvStarter() = default;
  // Starts program with the argument vector args (no shell). Null with error set to
  // the reason when it cannot be started.
  virtual std::unique_ptr<IKvProcess> Start(const QString& program, const QStringList& args,
                                            QString& error) = 0;
};

class IMonitorMessages {
 public:
  virtual ~IMonitorMessages() = default;
  // A message the user must see.
  virtual void ShowError(const QString& text) = 0;
  // A line for the log: what happened without the user's doing.
  virtual void Log(const QString& text) = 0;
};
