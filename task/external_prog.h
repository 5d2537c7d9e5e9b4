#pragma once
// A program that a backup task runs before or after its run.
#include <QString>
#include <cstdint>

struct TExternalProg {
  QString Command;
  std::int32_t ErrorLevel = 1;
  std::uint32_t Wait = 0;  // flags word; kProgActive marks the program as switched on

  static constexpr std::uint32_t kProgActive = 0x2000;

  friend bool operator==(const TExternalProg&, const TExternalProg&) = default;
};

// Empties the record: no command, no flags, the given error level.
inline void InitExternalProg(std::int32_t errorLevel, TExternalProg& prog) {
  prog.Command.clear();
  prog.Wait = 0;
  prog.ErrorLevel = errorLevel;
}
