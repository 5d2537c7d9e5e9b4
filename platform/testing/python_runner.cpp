/*
 * Both functions pass the same interpreter to RunTool; only what precedes the caller's arguments
 * differs, -c with the program's text or a script path.
 */
#include "platform/testing/python_runner.h"

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

}  // namespace

TPythonResult RunPython(const QString& script, const QStringList& args, const QByteArray& input) {
  return RunTool(kPython, QStringList{QStringLiteral("-c"), script} + args, input);
}

TPythonResult RunPythonFile(const QString& file, const QStringList& args, const QByteArray& input) {
  return RunTool(kPython, QStringList{file} + args, input);
}
