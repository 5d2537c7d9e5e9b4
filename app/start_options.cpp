/*
 * Derives window choices from the command line: the progress window's place comes from the parsed
 * TCommandLine, the scaling from the raw parameters.
 */
#include "app/start_options.h"

#include "app/command_line.h"
#include "foundation/command_options.h"

std::optional<bool> ProgressOnTopOf(const TCommandLine& cmd) {
  switch (cmd.StatusStyle) {
    case TStatusStyle::ssOnTop:
      return true;
    case TStatusStyle::ssNormal:
    case TStatusStyle::ssBehind:
      return false;
    case TStatusStyle::ssDefault:
      break;
  }
  // Reached only for ssDefault, so "-status:ontop" still wins in instance 2 or more.
  if (cmd.KvInstance >= 2) return false;
  return std::nullopt;
}

bool ProgressBehindOf(const TCommandLine& cmd) { return cmd.StatusStyle == TStatusStyle::ssBehind; }

bool AsksNoScale(const QStringList& args) {
  for (const QString& arg : args) {
    if (!IsOptionParam(arg)) continue;
    QString value;
    const TCommandOption* option = FindOption(arg.mid(1), value);
    if (option && option->Id == TOptionId::oiNoScale) return true;
  }
  return false;
}
