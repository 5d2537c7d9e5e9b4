#pragma once
// The real seams of KvMon's core: korvane started as a child process whose end is
// seen through its process descriptor, and messages and log lines on standard error
// (there is no window yet). Main thread.
#include <cstdio>

#include "monitor/monitor_seams.h"

class TChildKvStarter final : public IKvStarter {
 public:
  // Standard input from /dev/null, both outputs KvMon's; no working folder of its own.
  std::unique_ptr<IKvProcess> Start(const QString& program, const QStringList& args,
                                    QString& error) override;
};

class TTerminalMonitorMessages final : public IMonitorMessages {
 public:
  explicit TTerminalMonitorMessages(std::FILE* out) : m_out(out) {}
  void ShowError(const QString& text) override;
  void Log(const QString& text) override;

 private:
  std::FILE* m_out;
};
