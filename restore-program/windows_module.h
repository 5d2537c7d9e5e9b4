#pragma once
// kvrestore's window lives in a module of its own, kvrestore-windows.so beside the
// program, so that a start without a display maps no window library. The module is
// entered through one C function that runs the whole windowed start. Main thread,
// before any application exists.
#include <QByteArray>
#include <QString>
#include <cstdio>

extern "C" {
// The module's entry: kvrestore's start with argc and argv as main received them,
// writing its texts to out; the exit code. argc and argv must outlive the call.
int KvRestoreWindowedMain(int* argc, char** argv, std::FILE* out);
}
using TRestoreWindowedMain = decltype(&KvRestoreWindowedMain);

// The module beside this running program; empty when the program's file cannot be read.
QByteArray RestoreWindowsModulePath();

// The module's entry, loaded for the rest of the process; null with error set.
TRestoreWindowedMain LoadRestoreWindowedMain(const QByteArray& path, QString& error);
