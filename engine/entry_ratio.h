#pragma once
// The compression ratio that a run's log shows for a zip entry.
#include <cstdint>

// packed * 1000 / plain in per mille, rounded to the nearest value (halves to even),
// for an entry stored compressed with data; -1 (no ratio shown) for a stored entry,
// an empty one, and one that compression did not make smaller (1000 and above).
int ZipEntryRatio(bool compressed, std::int64_t packed, std::int64_t plain);
