#pragma once
// The rules of the external programs dialog: the controls a TExternalProg shows and the
// record they give back, the first field of a command, the quoting of a command taken
// from the history, and the names a program file may have. Pure functions on QtCore.
#include <QString>

#include "task/external_prog.h"

// Bits of TExternalProg::Wait beside the active bit.
inline constexpr std::uint32_t kProgSecondsMask = 0xFFF;
inline constexpr std::uint32_t kProgConsole = 0x1000;
inline constexpr std::uint32_t kProgIgnoreTimeout = 0x4000;
inline constexpr std::uint32_t kProgAsAdmin = 0x8000;
// The seconds field when the record waits without a limit.
inline constexpr int kProgDefaultSeconds = 5;
// How many commands each history keeps: before the backup, after it.
inline constexpr int kPreHistoryMax = 15;
inline constexpr int kPostHistoryMax = 8;

struct TProgForm {
  bool Active = false;
  QString Command;
  bool WaitLimited = false;  // "Wait at most" (else until the program ends)
  int Seconds = kProgDefaultSeconds;
  bool IgnoreTimeout = false;
  bool AsAdmin = false;
  bool Console = false;
  int ErrorLevel = 1;  // before: the lowest exit code that cancels; after: condition bits
  friend bool operator==(const TProgForm&, const TProgForm&) = default;
};

TProgForm ProgFormOf(const TExternalProg& prog);
// The record of a form; an empty command is never active.
TExternalProg ProgFrom(const TProgForm& form);

// The program of a command: the text up to the first blank outside double quotes,
// quotes removed.
QString CommandProgram(const QString& command);
// The command as it goes into the history: without the quotes that enclose it whole.
QString HistoryEntryOf(const QString& command);
// A history entry as it goes into the command field: quoted where it is a program path
// with blanks (the rules differ for the program before and after the backup).
QString CommandFromHistory(const QString& entry, bool after);
// A picked program file: quoted when it holds a blank.
QString CommandOfFile(const QString& file);
// A file name with "|" is refused: the command histories and task files separate their
// fields with it.
bool IsPickableProgram(const QString& file);
