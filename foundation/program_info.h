#pragma once
// The suite's name and version, shown in headers, logs and the usage text.
#include <QString>

namespace kv {
inline constexpr const char* kProductName = "Korvane";
inline constexpr const char* kVersionText = "6.0.0";
}  // namespace kv
