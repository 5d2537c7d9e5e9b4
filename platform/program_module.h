#pragma once
// A program's windows may live in a module of their own beside the program file, so
// that a start without a display maps none of the window libraries. These find such a
// module and load one C entry from it. Main thread, before any application exists.
#include <QByteArray>
#include <QString>

// The file fileName beside the program file executable (bytes, as the system names
// it); empty when executable names no folder. Never a path that the working folder or
// the environment could choose.
QByteArray ModuleBeside(const QByteArray& executable, const char* fileName);

// The entry named entry of the module at path (an absolute path), loaded for the rest
// of the process; null with error set when it cannot be loaded or lacks the entry.
void* LoadModuleEntry(const QByteArray& path, const char* entry, QString& error);
