#pragma once
// korvane's windows live in a module of their own, korvane-windows.so beside the
// program, so that a start without a display maps none of the window libraries: a
// batch run starts with Qt's Core, Network, Sql and DBus libraries only. The module is
// entered through one C function that runs the whole windowed start (its application,
// the windowed interfaces and RunKorvane) with its own copy of the program's code, so
// that no state is shared across the two. Main thread, before any application exists.
#include <QByteArray>
#include <QString>
#include <cstdio>

extern "C" {
// The module's entry: korvane's start with argc and argv as main received them,
// writing its texts to out; the exit code. argc and argv must outlive the call.
int KorvaneWindowedMain(int* argc, char** argv, std::FILE* out);
}
using TWindowedMain = decltype(&KorvaneWindowedMain);

// The module's file beside the program file executable (bytes, as the system names
// it); empty when executable names no folder. Never a path that the working folder or
// the environment could choose.
QByteArray WindowedModuleBeside(const QByteArray& executable);

// The module's file beside this running program; empty when the program's file
// cannot be read.
QByteArray WindowedModulePath();

// The entry of the module at path, loaded for the rest of the process; null with
// error set when it cannot be loaded or lacks the entry.
TWindowedMain LoadWindowedMain(const QByteArray& path, QString& error);
