/*
 * Sets times through a descriptor and turns errno into a Windows code.
 */
#include "platform/open_file_times.h"

#include "platform/win_error.h"

#include <sys/stat.h>

std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]) {
  return ::futimens(fd, times) == 0 ? kErrorSuccess : LastWinError();
}
