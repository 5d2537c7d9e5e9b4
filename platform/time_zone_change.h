#pragma once
// The process's local time zone (TZ) as the time conversions follow it. Conversions
// run several times for every file of a run, and looking the zone up in the
// environment each time costs more than converting with an hour already known, so
// they read TZ once and again only after a change announced here. Code that changes
// TZ within the process (the program's start, tests) calls NoteTimeZoneChange() once
// the new value is set. Thread-safe.
#include <cstdint>

void NoteTimeZoneChange();
// How many changes were announced so far; a reader compares it with the count it saw
// when it last read TZ.
std::uint64_t TimeZoneChanges();
