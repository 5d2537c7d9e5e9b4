#pragma once
// Every text the user sees goes through the message catalogue of the text domain
// "korvane". The catalogue is bound by the language set-up; until then, and for
// texts without a translation, the original English text is returned.
#include <QString>

namespace kv {
inline constexpr const char* kTextDomain = "korvane";
}

// Returns the translation of msgid (UTF-8) in the current language.
// Thread-safe; never returns a null string for a non-null msgid.
QString Tr(const char* msgid);
