#pragma once
// Every text the user sees goes through the message catalogue of the text domain
// "korvane". The catalogue is bound by the language set-up
// (foundation/language_setup.h); until then, and for texts without a translation,
// the original English text is returned.
#include <QString>

namespace kv {
inline constexpr const char* kTextDomain = "korvane";
}

// Returns the translation of msgid (UTF-8) in the current language.
// Thread-safe; never returns a null string for a non-null msgid.
QString Tr(const char* msgid);

// Looks up the texts of domain in folder/<code>/LC_MESSAGES/<domain>.mo, as UTF-8.
// Main thread, before the texts are used.
void BindTextDomain(const QString& domain, const QString& folder);

// Switches every bound domain to the catalogues of the language code ("de"); a code
// without a catalogue gives the English texts. Changes the process environment
// (LANGUAGE), so call it on the main thread while no other thread starts programs.
void UseLanguage(const QString& code);
