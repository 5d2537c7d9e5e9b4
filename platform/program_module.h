#pragma once
// A program's windows may live in a module of their own beside the program file, so
// that a start without a display maps none of the window libraries. These find such a
// module and load one C entry from it. Main thread, before any application exists.
#include <QByteArray>
#include <QString>
#include <cstdio>

// The file fileName beside the program file executable (bytes, as the system names
// it); empty when executable names no folder. Never a path that the working folder or
// the environment could choose.
QByteArray ModuleBeside(const QByteArray& executable, const char* fileName);

// The entry named entry of the module at path (an absolute path), loaded for the rest
// of the process; null with error set when it cannot be loaded or lacks the entry.
void* LoadModuleEntry(const QByteArray& path, const char* entry, QString& error);

// The entry named entry of the module fileName beside this running program: ModuleBeside
// of the program's own file, then LoadModuleEntry; null with error set (empty when the
// program's file cannot be read).
void* LoadModuleBesideProgram(const char* fileName, const char* entry, QString& error);

// The entry of a program's windows module: the whole windowed start with argc and argv as
// main received them, writing its texts to out; the exit code.
using TWindowedEntry = int (*)(int* argc, char** argv, std::FILE* out);
