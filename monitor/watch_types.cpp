/*
 * Translates the chosen options into notification flags and those flags into the inotify events to
 * ask for.
 */
#include "monitor/watch_types.h"

#include <sys/inotify.h>

std::uint32_t OptionsToFilter(TWatchOptions options) {
  // A table, since the flags do not follow the ordinals throughout: woSecurity is 7, but its flag
  // is 0x100, not 1 << 7.
  static constexpr struct {
    TWatchOption option;
    std::uint32_t flag;
  } kFlags[] = {
      {TWatchOption::woFileName, kNotifyFileName},
      {TWatchOption::woDirName, kNotifyDirName},
      {TWatchOption::woAttributes, kNotifyAttributes},
      {TWatchOption::woSize, kNotifySize},
      {TWatchOption::woLastWrite, kNotifyLastWrite},
      {TWatchOption::woLastAccess, kNotifyLastAccess},
      {TWatchOption::woCreation, kNotifyCreation},
      {TWatchOption::woSecurity, kNotifySecurity},
  };
  std::uint32_t filter = 0;
  for (const auto& f : kFlags)
    if (options.contains(f.option)) filter |= f.flag;
  return filter;
}

std::uint32_t FilterToInotifyMask(std::uint32_t filter) {
  std::uint32_t mask =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
  // A filter of 0x10 adds IN_MODIFY and IN_CLOSE_WRITE, 0x8 only IN_MODIFY, and 0x40 nothing.
  if (filter & (kNotifySize | kNotifyLastWrite)) mask |= IN_MODIFY;
  if (filter & kNotifyLastWrite) mask |= IN_CLOSE_WRITE;
  if (filter & (kNotifyAttributes | kNotifySecurity)) mask |= IN_ATTRIB;
  if (filter & kNotifyLastAccess) mask |= IN_ACCESS;
  return mask;
}
