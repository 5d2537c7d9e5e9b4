#include "platform/stall_free_reads.h"

#include <sys/stat.h>

#include <array>

namespace {

// statfs f_type values of local disk and memory file systems.
constexpr std::array<std::int64_t, 7> kStallFree = {
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0x0000EF53,  // ext2, ext3, ext4
    0x9123683E,  // btrfs
    0x58465342,  // xfs
    0xF2F52010,  // f2fs
    0x2FC12FC1,  // zfs
};

}  // namespace

bool IsStallFreeFileSystem(std::int64_t type) {
  for (std::int64_t t : kStallFree)
    if (t == type) return true;
  return false;
}

bool IsStallFreeEntry(std::uint16_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }
