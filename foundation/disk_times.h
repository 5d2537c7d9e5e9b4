#pragma once
// The times of a file set through a disk seam (platform/file_system.h), as
// SetFileTimestamps (file_info.h) sets them on the real disk: for the copy workers,
// whose disk a test may make fail. Any thread.
#include "foundation/file_time.h"

#include <QString>

#include <cstdint>

class IFileSystem;

// SetFileTimestamps through disk; 0 or the Windows error code.
std::uint32_t SetFileTimestamps(IFileSystem& disk, const QString& path, const TFileTimestamps& ts,
                                bool check, bool followLink, bool allTimes);
