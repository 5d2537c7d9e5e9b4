#pragma once
// KvPlaner's command line. A parameter that begins with "/" or "-" is an option;
// every other one is a schedule name (the last one counts). Pure, any thread.
#include <QString>
#include <QStringList>

struct TPlanerCommandLine {
  QString SchedName;
  QString IniName;  // the settings file named by "ini:", else empty
  bool UseAltIni = false;
  int Wait = 5;         // seconds after which information messages close
  bool IntAct = false;  // "interactive"
  bool Dark = false;    // "dark"
  // The options KvPlaner does not know, each one argument as given (with its "/"
  // or "-"); they are handed on to korvane in place of the default options.
  QStringList OtherOptions;
};

// Reads args (without the program name). The settings file of "ini:" has its path
// placeholders expanded, a relative name lies below appPath, and a name without
// extension gets ".ini".
TPlanerCommandLine ParsePlanerCommandLine(const QStringList& args, const QString& appPath);
