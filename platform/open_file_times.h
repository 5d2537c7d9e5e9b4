#pragma once
// Times of a file that is open: set through its descriptor, so that a file just written
// gets its write time before it is given its name and without looking that name up again.
#include <cstdint>

struct timespec;

// Sets access and write time of the open file fd as utimensat does (UTIME_OMIT leaves
// one as it is); 0 or the Windows error code.
std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]);
