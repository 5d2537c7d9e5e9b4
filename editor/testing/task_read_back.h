#pragma once
// A task file as an independent reader sees it: iconv from UTF-16LE to UTF-8, then
// Python's configparser. Test helper.
#include <QStringList>

// "Section.key=value" lines of the keys named (comma-separated, lower case; "*" every
// key), sorted.
QStringList ReadBack(const QString& file, const QString& keys);

// Runs program with args as a batch run without a display; the exit code, with the
// error output in errors.
int RunWithoutDisplay(const QString& program, const QStringList& args, QString* errors = nullptr);
