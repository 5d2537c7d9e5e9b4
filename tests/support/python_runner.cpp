/*
 * Runs Python to its end with the given input and collects exit state and output; both public
 * functions differ only in the arguments they hand to Run.
 */
#include "tests/support/python_runner.h"

#include <QProcess>

namespace {

TPythonResult Run(const QStringList& arguments, const QByteArray& input) {
  TPythonResult result;
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), arguments);
  if (!process.waitForStarted(30000)) return result;
  process.write(input);
  // Gives the script its end of input; one that reads stdin to the end would otherwise wait.
  process.closeWriteChannel();
  // False after five minutes without an end, or after a crash.
  result.finished = process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

}  // namespace

TPythonResult RunPython(const QString& script, const QStringList& args, const QByteArray& input) {
  return Run(QStringList{QStringLiteral("-c"), script} + args, input);
}

TPythonResult RunPythonFile(const QString& file, const QStringList& args,
                            const QByteArray& input) {
  return Run(QStringList{file} + args, input);
}
