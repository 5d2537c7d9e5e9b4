#pragma once
// The options of korvane's command line as one table: each row names the option's
// keyword, whether it takes a value ("-ini:/home/me/k.ini") and what the start
// pre-scan makes of it. The command-line parser, the option-or-path test, the start
// pre-scan and the language set-up all look options up here.
//
// Any leading part of a keyword names the option (IsOptionAbbrev), and the rows are
// tried in table order, so the first row that a word abbreviates wins ("-s" is
// "sched", "-e" is "edit"). An empty word names no option: "/" alone is a path.
// Pure; any thread.
#include <QString>
#include <cstdint>
#include <span>

// Bits of the start flags that the pre-scan of the command line collects.
inline constexpr std::uint8_t kStartBatch =
    0x01;  // force, clean, restore, verify, showlog, directory
inline constexpr std::uint8_t kStartAuto = 0x02;      // auto
inline constexpr std::uint8_t kStartIniNamed = 0x04;  // ini, portable
inline constexpr std::uint8_t kStartSecond = 0x08;    // run the given task as a second instance
inline constexpr std::uint8_t kStartEnd = 0x10;       // end
inline constexpr std::uint8_t kStartEdit = 0x20;      // edit
inline constexpr std::uint8_t kStartElevate = 0x40;   // elevate

enum class TOptionId : std::uint8_t {
  oiPortable,
  oiEnd,
  oiSuspend,
  oiSched,
  oiStartApp,
  oiSpeed,
  oiIni,
  oiZipName,
  oiTaskDir,
  oiBackupDir,
  oiDirectory,
  oiTempDir,
  oiDelay,
  oiTimeSlot,
  oiGap,
  oiStatus,
  oiWait,
  oiXInst,
  oiMode,
  oiLang,
  oiLogMode,
  oiLogDir,
  oiNoAction,
  oiErrActions,
  oiEdit,
  oiPrompt,
  oiQuiet,
  oiHide,
  oiNoSound,
  oiNoUpdate,
  oiDark,
  oiNoScale,
  oiStay,
  oiDisable,
  oiParallel,
  oiUser,
  oiAuto,
  oiShowLog,
  oiForce,
  oiClean,
  oiVerify,
  oiRestore,
  oiVerbose,
  oiReplDrive,
  oiRetain,
  oiReset,
  oiElevate,
};

struct TCommandOption {
  TOptionId Id;
  const char* Keyword;      // lower case
  bool Valued;              // written "keyword:value"; the ":" must be there
  std::uint8_t StartFlags;  // what the pre-scan collects for it; 0: passed over
};

// Every option, in the order in which they are tried.
std::span<const TCommandOption> CommandOptions();

// The row of the first option that word (a parameter without its "-" or "/") names,
// or nullptr. value receives the text after the ":" of an option with a value, or
// the word itself for an option without one.
const TCommandOption* FindOption(const QString& word, QString& value);

// The row of the first option with start flags that word names, or nullptr. Rows
// without start flags are passed over, so here "-s" is "showlog" although the parser
// reads it as "sched".
const TCommandOption* FindStartOption(const QString& word);

// True when param is an option: it starts with "-", or with "/" and the word up to
// the first ":" holds no "/" and abbreviates a known option (also "elevate").
bool IsOptionParam(const QString& param);
