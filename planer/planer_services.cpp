/*
 * Connects the planner's core to child processes, a terminal stream and the system's event log.
 * Results of a child are folded into one number, in which kExitCodeFlag keeps exit codes apart
 * from start errors.
 */
#include "planer/planer_services.h"

#include "foundation/korvane_starter.h"
#include "foundation/string_utils.h"
#include "foundation/system_services.h"

namespace {
// The product's event source and KvPlaner's category of it.
const QString kEventSource = QStringLiteral("Korvane");
constexpr quint16 kPlanerCategory = 2;

// One line per line of text; names from the settings file cannot steer the terminal.
void WriteLines(std::FILE* out, const QString& text) {
  // Split before escaping, so that the text's own line breaks still separate lines.
  for (const QString& line : text.split(QStringLiteral("\r\n")))
    std::fprintf(out, "kvplaner: %s\n", EscapeLineControls(line).toUtf8().constData());
  std::fflush(out);
}
}  // namespace

std::uint32_t TChildProgramStarter::StartAndWait(const QString& program, const QStringList& args,
                                                 bool wait) {
  std::uint32_t error = 0;
  auto child = StartKorvane(program, args, error);
  if (!child) return error;
  if (!wait) return 0;
  child->waitFor(-1);
  // A child ended by a signal gets 128 plus its number, as in shells: signal 9 gives 137, never 0.
  const int code = child->exitedNormally() ? child->exitCode() : 128 + child->termSignal();
  // Exit code 2 becomes 0x20000002; 0 stays unflagged, since callers test for plain 0.
  return code == 0 ? 0 : (std::uint32_t(code) | kExitCodeFlag);
}

void TTerminalMessages::ShowError(const QString& text) { WriteLines(m_out, text); }

void TTerminalMessages::ShowInfo(const QString& text, int closeAfterSeconds) {
  Q_UNUSED(closeAfterSeconds);
  WriteLines(m_out, text);
}

bool TTerminalMessages::AskYesNo(const QString& question) {
  WriteLines(m_out, question);
  // For ConfirmRunAgain this means that no second run takes place.
  return false;
}

TEventLogEvents::TEventLogEvents() : m_sourceExists(EventSourceExists(kEventSource)) {}

void TEventLogEvents::WriteEvent(TEventType type, std::uint32_t id, const QStringList& strings) {
  // Without the event source the event is dropped and the caller is not told.
  if (m_sourceExists) WriteEventLog(kEventSource, quint16(type), kPlanerCategory, id, strings);
}
