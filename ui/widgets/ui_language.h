#pragma once
// Switches the language of the kit's windows: the dialogs domain of our catalogues
// and Qt's own catalogue for the texts of Qt's dialogs. Main thread only.
#include <QString>
#include <QStringList>

// Binds the dialogs domain to localeDir (locale/<code>/LC_MESSAGES/dialogs.mo), selects
// code ("de"; "en" or a code without catalogue: the English texts) and installs Qt's
// catalogue of that language where the system has one.
void UseDialogLanguage(const QString& code, const QString& localeDir);

// The language of a program that shows windows, chosen before its first window is made:
// the option "lang" of args, else "Korvane.cfg" in the settings folder, else the user's
// locale. The program's own texts, the kit's dialogs and Qt's dialogs all speak it.
void StartProgramLanguage(const QStringList& args);

// After the program's language was set or changed (CurrentLangCode, empty for the
// user's own): the kit's dialogs and Qt's dialogs follow it.
void FollowProgramLanguage();
