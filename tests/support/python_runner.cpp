#include "tests/support/python_runner.h"

#include <QProcess>

TPythonResult RunPython(const QString& script, const QStringList& args, const QByteArray& input) {
  TPythonResult result;
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
  if (!process.waitForStarted(30000)) return result;
  process.write(input);
  process.closeWriteChannel();
  result.finished = process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}
