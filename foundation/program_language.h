#pragma once
// The language a program of the suite starts in, chosen before its first text: the
// option "lang" of its arguments, else "Korvane.cfg" in the settings folder ("Korvane6/"
// below the application-data folder unless the registry stand-in names another), else
// the user's locale. Main thread.
#include <QStringList>

// InitLanguage with that configuration file and the program's text domain.
void InitProgramLanguage(const QStringList& args);
