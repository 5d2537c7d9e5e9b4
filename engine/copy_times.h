#pragma once
// When the finishing steps of a copy give it its times. Set on the open new file
// before it gets its name, they cost no look-up of that name. But a file system that
// writes data when a file is closed (one in user space, a network one) gives the file
// a new write time at the close, after times set on it: there the times are set by
// name once the file is closed. Only a local file system that cannot stall
// (platform/stall_free_reads.h) is known to write nothing at the close; and only the
// worker's own new file is known to get no write after its data (the steps after the
// name change owner, mode, attributes and extended attributes, which leave the times
// alone, and a verification only reads).
#include <cstdint>

enum class TCopyTimesWhen : std::uint8_t {
  kNotSet,            // the copy keeps the times the file system gave it
  kOnOpenFile,        // on the open new file, before it gets its name
  kByNameAfterClose,  // by the copy's name, once the file is closed
};

// copyTimes: the options ask for the times; ownNewFile: the file put in place is the
// worker's new file, still open; destCannotStall: the destination's folder lies on a
// file system that cannot stall.
constexpr TCopyTimesWhen CopyTimesWhen(bool copyTimes, bool ownNewFile, bool destCannotStall) {
  if (!copyTimes) return TCopyTimesWhen::kNotSet;
  return ownNewFile && destCannotStall ? TCopyTimesWhen::kOnOpenFile
                                       : TCopyTimesWhen::kByNameAfterClose;
}
