#pragma once
// The pre-scan of the command line, made before anything else at start-up: it
// decides whether this start is a batch start, an automatic start, names a
// settings file, edits a task, acts on the computer after the runs or asks for a
// restart with administrator rights. Batch starts never take part in the
// single-instance hand-over. Main thread, start-up only.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "app/command_line.h"

// Bits of the start flags.
inline constexpr std::uint8_t kStartBatch = 0x01;     // force, clean, restore, verify, showlog, directory
inline constexpr std::uint8_t kStartAuto = 0x02;      // auto
inline constexpr std::uint8_t kStartIniNamed = 0x04;  // ini, portable
inline constexpr std::uint8_t kStartSecond = 0x08;    // run the given task as a second instance
inline constexpr std::uint8_t kStartEnd = 0x10;       // end
inline constexpr std::uint8_t kStartEdit = 0x20;      // edit
inline constexpr std::uint8_t kStartElevate = 0x40;   // elevate

// Adds the flag that one parameter sets and returns the parameter to pass on to an
// elevated restart (empty for "elevate" itself). The pre-scan uses a shorter list
// than the full parser: "-s" counts as showlog here, and "-" alone as force and auto.
QString ScanStartParam(const QString& param, std::uint8_t& flags);

// The start flags of all parameters in order; the options of "@file" parameters are
// read with reader and scanned one by one. params receives the parameters for an
// elevated restart: option files expanded, "elevate" left out.
std::uint8_t ScanStartParams(const QStringList& args, TOptionFileReader& reader,
                             QStringList& params);

// The first parameter that is neither an option nor an option file; empty when none.
QString GetFirstTaskParam(const QStringList& args);
