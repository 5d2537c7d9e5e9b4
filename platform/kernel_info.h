#pragma once
// What uname(2) says about the running kernel and machine.
#include <QString>

struct TKernelInfo {
  QString sysName;  // "Linux"
  QString release;  // "6.1.0-18-amd64"
  QString version;  // "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)"
  QString machine;  // "x86_64"
};

// False when uname fails (info unchanged).
bool ReadKernelInfo(TKernelInfo& info);

// True when machine names a 64-bit architecture ("x86_64", "aarch64", ...).
bool Is64BitMachine(const QString& machine);
