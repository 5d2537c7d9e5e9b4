#pragma once
// The kinds of change a folder watch looks for and the actions it reports. The
// ordinals are stored in KvMon's settings (a bit mask of the options). Pure.
#include <cstdint>

#include "foundation/enum_set.h"

enum class TWatchOption : std::uint8_t {
  woFileName = 0,    // files made, removed or renamed
  woDirName = 1,     // folders made, removed or renamed
  woAttributes = 2,  // mode, owner, extended attributes, times set
  woSize = 3,        // contents written
  woLastWrite = 4,   // contents written, a file written and closed
  woLastAccess = 5,  // contents read
  woCreation = 6,    // a file's birth time cannot change on Linux: nothing more than woFileName
  woSecurity = 7,    // mode, owner and access lists
};
using TWatchOptions = TEnumSet<TWatchOption>;

// The reported action; its code in notifications is the ordinal + 1.
enum class TWatchAction : std::uint8_t {
  waAdded = 0,
  waRemoved = 1,
  waModified = 2,
  waRenamedOld = 3,
  waRenamedNew = 4,
};
using TWatchActions = TEnumSet<TWatchAction>;

// The change-notification flags of the options (woFileName 0x1, woDirName 0x2,
// woAttributes 0x4, woSize 0x8, woLastWrite 0x10, woLastAccess 0x20, woCreation 0x40,
// woSecurity 0x100), ORed.
std::uint32_t OptionsToFilter(TWatchOptions options);

// The notification flags as they are defined for filters.
inline constexpr std::uint32_t kNotifyFileName = 0x1;
inline constexpr std::uint32_t kNotifyDirName = 0x2;
inline constexpr std::uint32_t kNotifyAttributes = 0x4;
inline constexpr std::uint32_t kNotifySize = 0x8;
inline constexpr std::uint32_t kNotifyLastWrite = 0x10;
inline constexpr std::uint32_t kNotifyLastAccess = 0x20;
inline constexpr std::uint32_t kNotifyCreation = 0x40;
inline constexpr std::uint32_t kNotifySecurity = 0x100;

// The inotify bits that serve filter: always the name changes (the tree of watches
// follows them), and the content and attribute changes the filter asks for.
std::uint32_t FilterToInotifyMask(std::uint32_t filter);
