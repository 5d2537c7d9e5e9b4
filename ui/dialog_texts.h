#pragma once
// The texts of the kit's dialogs come from the message catalogue of the text domain
// "dialogs" (locale/dialogs/<code>.po), bound beside the program's own domain.
#include <QString>

namespace kv {
inline constexpr const char* kDialogsDomain = "dialogs";
}

// Marks a text for the catalogue where it is kept untranslated (tables); DlgTr
// translates it when it is shown.
constexpr const char* DlgText(const char* msgid) { return msgid; }

// The translation of msgid (UTF-8) in the dialogs domain; msgid itself without one.
// Thread-safe.
QString DlgTr(const char* msgid);
