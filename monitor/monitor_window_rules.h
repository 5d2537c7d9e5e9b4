#pragma once
// The decisions of KvMon's window: the texts of its folder rows, the change boxes and
// the options they stand for, the interval field's range per unit, where the
// information window opens beside the desktop's panel, and the logon entry's
// arguments. Pure; any thread.
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>

#include "monitor/countdown.h"
#include "monitor/watch_types.h"

// A folder row: its number from 1 as two digits, ": " and the folder; a folder that
// does not exist adds " (not found)" (translated).
QString FolderRowText(int row, const QString& dir, bool missing);

// The five change boxes in their order: "Filenames", "File attributes", "File sizes",
// "File last write-time", "File creation-time".
inline constexpr std::array<TWatchOption, 5> kChangeBoxOptions{
    TWatchOption::woFileName, TWatchOption::woAttributes, TWatchOption::woSize,
    TWatchOption::woLastWrite, TWatchOption::woCreation};
// The options of exactly the checked boxes.
TWatchOptions WatchesOfBoxes(const std::array<bool, 5>& checked);
std::array<bool, 5> BoxesOfWatches(TWatchOptions watches);

struct TIntervalRange {
  int Minimum;
  int Maximum;
  int Step;
  int Value;  // the value shown when the unit is switched to
};
// Seconds: 5 to 295 in steps of 5, 30; minutes: 1 to 360, 5.
TIntervalRange IntervalRange(TIntervalUnit unit);

// The logon entry's arguments: "-hide -force".
QString LogonEntryArguments();
// The logon entry's file: "KvMon.desktop" in the autostart folder.
QString LogonEntryName(const QString& autostartDir);
