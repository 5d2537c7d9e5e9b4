#pragma once
// The times of a file set and read through a disk seam (platform/file_system.h), as
// SetFileTimestamps and GetFileAge (file_info.h) do on the real disk: for the copy
// workers and runs, whose disk a test may make fail. Any thread.
#include <QString>
#include <cstdint>

#include "foundation/file_time.h"

class IFileSystem;

// SetFileTimestamps through disk; 0 or the Windows error code.
std::uint32_t SetFileTimestamps(IFileSystem& disk, const QString& path, const TFileTimestamps& ts,
                                bool check, bool followLink, bool allTimes);
// The same for the open file fd, whose name is not looked up.
std::uint32_t SetOpenFileTimestamps(IFileSystem& disk, int fd, const TFileTimestamps& ts,
                                    bool check, bool allTimes);

// GetFileAge through disk: the local modification time of path; 0 when it cannot be read.
TDateTime GetFileAge(IFileSystem& disk, const QString& path, bool followLink);
