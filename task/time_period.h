#pragma once
// The time filter of a source folder and the time slot of a run.
#include <cstdint>

#include "foundation/date_time.h"
#include "foundation/enum_set.h"

// Which files a time filter selects. Task files store the ordinal of the first
// eight values; the last three only come from the command line.
enum class TTimeMode : std::uint8_t {
  tmAll = 0,       // every file
  tmNewer = 1,     // written on or after Dat1
  tmOlder = 2,     // written before Dat2
  tmSpan = 3,      // from Dat1 to the end of the day Dat2
  tmToday = 4,     // today from DayTime on
  tmLastDays = 5,  // not older than Days days
  tmPrevDays = 6,  // older than Days days
  tmUpdate = 7,    // newer than the last recorded backup
  tmOff = 8,       // no time slot was given on the command line
  tmError = 9,     // the command line gave an invalid time slot
  tmPrompt = 10,   // the command line asks the user for a time slot
};

// Which time stamp of a file the filter tests.
enum class TTimeRef : std::uint8_t { trModify = 0, trCreate = 1, trBoth = 2 };

struct TTimePeriod {
  TTimeMode Mode = TTimeMode::tmAll;
  TTimeRef TmRef = TTimeRef::trModify;
  int Days = 1;
  TDateTime DayTime = 0.25;  // a time of day (06:00)
  TDateTime Dat1 = 0;        // from (local time)
  TDateTime Dat2 = 0;        // to (local time)

  friend bool operator==(const TTimePeriod&, const TTimePeriod&) = default;
};
