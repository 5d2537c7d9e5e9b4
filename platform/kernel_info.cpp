/*
 * Copies the uname fields into Qt strings and judges the machine's word size from its name.
 */
#include "platform/kernel_info.h"

#include <sys/utsname.h>

bool ReadKernelInfo(TKernelInfo& info) {
  utsname u{};
  if (::uname(&u) != 0) return false;
  info.sysName = QString::fromUtf8(u.sysname);
  info.release = QString::fromUtf8(u.release);
  info.version = QString::fromUtf8(u.version);
  info.machine = QString::fromUtf8(u.machine);
  return true;
}

bool Is64BitMachine(const QString& machine) {
  // s390x is 64-bit although its name lacks the digits.
  return machine.contains(QLatin1String("64")) || machine == QLatin1String("s390x");
}
