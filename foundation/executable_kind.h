#pragma once
// What kind of program a file is, to decide for instance whether the output of
// an external program is worth showing. Thread-safe; nothing throws.
#include <QString>

// Kinds of GetExeType.
constexpr int kExeUnknown = 0;   // not a program (also scripts, like batch files)
constexpr int kExeShortcut = 1;  // a desktop entry: a shortcut, no program
constexpr int kExeDos = 2;       // kept for the numbering; there are none here
constexpr int kExe16Bit = 3;     // kept for the numbering; there are none here
constexpr int kExeWindowed = 4;  // a program that links a window toolkit
constexpr int kExeConsole = 5;   // any other program

// The kind of FileName (links followed): an ELF executable is windowed when it
// needs a library of Qt's GUI, GTK, X11, Wayland or SDL, else a console program.
int GetExeType(const QString& FileName);
// GetExeType(FileName) is kExeConsole.
bool IsConsoleApp(const QString& FileName);

// The interpreter that the "#!" line at the start of the script FileName names, as
// the kernel reads it: the path up to the first blank or tab, and the rest of the
// line, trimmed, as one optional Argument. False (both cleared) when the file cannot
// be read or does not begin with "#!" and a path.
bool GetScriptInterpreter(const QString& FileName, QString& Interpreter, QString& Argument);
