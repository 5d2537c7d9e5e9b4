#pragma once
// Switches the language of the kit's windows: the dialogs domain of our catalogues
// and Qt's own catalogue for the texts of Qt's dialogs. Main thread only.
#include <QString>

// Binds the dialogs domain to localeDir (locale/<code>/LC_MESSAGES/dialogs.mo), selects
// code ("de"; "en" or a code without catalogue: the English texts) and installs Qt's
// catalogue of that language where the system has one.
void UseDialogLanguage(const QString& code, const QString& localeDir);
