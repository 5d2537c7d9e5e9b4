#pragma once
// The short version-and-usage text that a program prints for "-help", "-version"
// and, until it has a default job, when it is started without arguments.
#include <QString>

// programName: the executable's name; synopsis: one line of arguments.
QString ProgramUsageText(const QString& programName, const QString& synopsis);
