#pragma once
// Which file systems serve reads that cannot stall: local disks and memory, whose reads
// end (with data or an error) in about the time the data take. Reads of network file
// systems, of file systems in user space and of anything not known here may wait for
// a peer without end, so work on them is never done where nothing can time it out.
#include <cstdint>

// Whether the file system type (statfs f_type) is one of them.
bool IsStallFreeFileSystem(std::int64_t type);

// Which entries of such a file system count: regular files and folders (a pipe or a
// device may wait for its other end without end).
bool IsStallFreeEntry(std::uint16_t mode);
