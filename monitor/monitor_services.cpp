/*
 * Connects the monitor to the real system: a started korvane becomes an object that owns the child
 * process and can be asked for its end, and a failed start becomes null with the error code turned
 * into text. Messages for the user and log lines take the same path to one output stream.
 */
#include "monitor/monitor_services.h"

#include "foundation/korvane_starter.h"
#include "foundation/string_utils.h"
#include "foundation/system_error.h"

namespace {

class TChildKvProcess final : public IKvProcess {
 public:
  explicit TChildKvProcess(std::unique_ptr<TChildProcess> child) : m_child(std::move(child)) {}
  bool Finished(int waitMs) override { return m_child->waitFor(waitMs); }

 private:
  std::unique_ptr<TChildProcess> m_child;
};

void WriteLines(std::FILE* out, const QString& text) {
  // Split first, so that each part of a CR LF text gets its own prefix.
  for (const QString& line : text.split(QStringLiteral("\r\n")))
    std::fprintf(out, "kvmon: %s\n", EscapeLineControls(line).toUtf8().constData());
  std::fflush(out);
}

}  // namespace

std::unique_ptr<IKvProcess> TChildKvStarter::Start(const QString& program, const QStringList& args,
                                                   QString& error) {
  std::uint32_t code = 0;
  auto child = StartKorvane(program, args, code);
  if (!child) {
    error = SystemErrorText(code);
    return nullptr;
  }
  return std::make_unique<TChildKvProcess>(std::move(child));
}

void TTerminalMonitorMessages::ShowError(const QString& text) { WriteLines(m_out, text); }

void TTerminalMonitorMessages::Log(const QString& text) { WriteLines(m_out, text); }
