#pragma once
// The suite's name and version, shown in headers, logs and the usage text.
#include <QString>

namespace kv {
inline constexpr const char* kProductName = "Korvane";
// The one version of the suite, in four parts: the log header and the report mail's
// first line show all four, the mail's User-Agent three. The build takes its project
// version from this line.
inline constexpr const char* kVersionText = "6.0.0.0";
}  // namespace kv
