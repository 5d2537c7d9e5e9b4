#pragma once
// The one-line description of the running system that task logs write into their
// header and the program shows in its information box, built from the
// distribution's /etc/os-release and the kernel's uname:
//   "Debian GNU/Linux 12 (bookworm) (Version 6.1.0-18-amd64, Build 1, 64-bit Edition)"
// Thread-safe.
#include <QString>

struct TSysVersionInfo {
  QString Name;             // the distribution's PRETTY_NAME (or NAME; "Linux" without one)
  QString SubVersion;       // the kernel release ("6.1.0-18-amd64")
  qint32 MajorVersion = 0;  // kernel version numbers
  qint32 MinorVersion = 0;
  qint32 Build = 0;  // the kernel's build count ("#1" of its version text)
  qint32 ServicePackMajor = 0;
  qint32 ServicePackMinor = 0;
  quint32 ProductType = 0;  // no editions: 0
  quint16 SuiteMask = 0;
  bool IsX64 = false;  // the machine is a 64-bit architecture
};

// Fills Info; false only when the kernel cannot be asked.
bool GetSysVersionInfo(TSysVersionInfo& Info);
// The description of the running system; empty when GetSysVersionInfo fails.
QString GetWindowsVersionText();
// The description of Info: with a SubVersion the pattern "%s%s (Version %s, Build
// %d, %s)", else with or without a service pack as the classic patterns.
QString SysVersionText(const TSysVersionInfo& Info);
// Edition text of a product type, with a leading blank; empty for unknown types.
QString GetEditionName(quint32 ProductType);
// The kernel release; empty when it cannot be read.
QString GetDisplayVersion();
// Reads the distribution's name from /etc/os-release (or /usr/lib/os-release)
// into Info.Name; false when neither file can be read.
bool ReadRegistryVersion(TSysVersionInfo& Info);
// The distribution's name from an os-release text (PRETTY_NAME, else NAME, else
// empty); values may be quoted as in shell.
QString OsReleaseName(const QByteArray& osRelease);
// Linux has no server editions: false.
bool IsServer();
// True when the desktop's accessibility bus reports an active screen reader.
bool IsScreenReaderActive();
