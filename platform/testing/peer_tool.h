#pragma once
// Runs an independent program (gzip, unzip, 7z, Python ...) that checks a file or
// stream we wrote.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct TToolResult {
  bool finished = false;  // the program started and ended within the time limit
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
  bool ok() const { return finished && exitCode == 0; }
};

// Runs program with args (no shell) and input on its standard input; waits up to
// five minutes.
TToolResult RunTool(const QString& program, const QStringList& args, const QByteArray& input = {});

// The first of the names found on PATH; empty when none is.
QString FindTool(const QStringList& names);
