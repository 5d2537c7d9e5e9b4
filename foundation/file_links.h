#pragma once
// Symbolic links, which stand in for both junctions and symbolic links on Linux: tests
// for them, the final path a link leads to, the path of an open descriptor, and the
// creation of a link in place of an empty folder. Thread-safe.
#include <QString>
#include <cstdint>

class IFileSystem;

inline constexpr std::uint32_t kLinkKindNone = 0;
inline constexpr std::uint32_t kLinkKindJunction = 1;  // never met on Linux
inline constexpr std::uint32_t kLinkKindSymbolic = 2;

// The path itself (not followed) is a symbolic link.
bool IsReparsePoint(const QString& path);
// kLinkKindSymbolic for a symbolic link (a trailing "/" ignored), else 0.
std::uint32_t GetLinkKind(const QString& path);
// With valid attributes (not all bits set) that have the reparse-point bit: kind and
// final target of the link (target empty when it leads nowhere); true when the kind
// is not 0. Otherwise false with an empty target and kind 0.
bool GetLinkInfo(const QString& path, std::uint32_t attributes, QString& target,
                 std::uint32_t& kind);
bool IsLink(const QString& path, std::uint32_t attributes, QString& target);
// True with the final path the link leads to (every link of a chain resolved); false
// when path is no link or leads nowhere.
bool GetLinkTarget(const QString& path, QString& target);
// True with the path of the file open as fd.
bool GetFileNameFromHandle(int fd, QString& name);
// The kernel's name for fd (a path, or a text such as "pipe:[123]"); empty when
// unavailable.
QString GetObjectName(int fd);
// The path form of a kernel name: an absolute path stays, anything else gives "".
QString DevicePathToDrivePath(const QString& devicePath);
// Makes folder a link to the folder target, on disk. 145 when folder exists and is not empty;
// a missing folder is created with its parents first. When target (made absolute) is
// no existing folder the result is 0 and the empty folder stays. Else 0 or the
// Windows error code.
std::uint32_t CreateJunction(IFileSystem& disk, const QString& folder, const QString& target);
