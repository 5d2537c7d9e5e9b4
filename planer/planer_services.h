#pragma once
// The real seams of KvPlaner's core: korvane started as a child process, messages
// on standard error (there is no message window yet, and nobody can answer a
// question there), and events in the system log. Main thread.
#include <cstdio>

#include "planer/planer_seams.h"

class TChildProgramStarter final : public IProgramStarter {
 public:
  // Standard input from /dev/null, both outputs ours. Without waiting the child
  // goes on after KvPlaner ends.
  std::uint32_t StartAndWait(const QString& program, const QStringList& args, bool wait) override;
};

class TTerminalMessages final : public IPlanerMessages {
 public:
  explicit TTerminalMessages(std::FILE* out) : m_out(out) {}
  void ShowError(const QString& text) override;
  void ErrorLine(const QString& text) override { ShowError(text); }
  void ShowInfo(const QString& text, int closeAfterSeconds) override;
  // Nobody can answer: No.
  bool AskYesNo(const QString& question) override;

 private:
  std::FILE* m_out;
};

class TEventLogEvents final : public IPlanerEvents {
 public:
  // Events are written only when the event source exists (checked once, here).
  TEventLogEvents();
  void WriteEvent(TEventType type, std::uint32_t id, const QStringList& strings) override;

 private:
  bool m_sourceExists;
};
