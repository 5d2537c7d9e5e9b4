#pragma once
// Texts of system error codes (the codes of platform/win_error.h) for logs and
// messages, and the conversion between "/" and "\" separators of paths.
#include <QString>
#include <cstdint>

// The system's text for code, translated, without the code; empty when there is none.
QString SystemErrorText(std::uint32_t code);

// The text of code followed by " (0x%.8x)" with the code, or, when there is no text,
// "Error code" followed by " = 0x%.8x". Never empty, never throws.
QString SystemErrorMessage(std::uint32_t code);

// The text with every "/" replaced by "\".
QString UnixPathToDosPath(const QString& path);
// The text with every "\" replaced by "/".
QString DosPathToUnixPath(const QString& path);
