/*
 * Runs a program to its end with the given input and gathers both of its output streams.
 */
#include "platform/testing/peer_tool.h"

#include <QProcess>
#include <QStandardPaths>

TToolResult RunTool(const QString& program, const QStringList& args, const QByteArray& input) {
  TToolResult result;
  QProcess process;
  process.start(program, args);
  // A program that does not start leaves finished false and exitCode -1, so ok() is false.
  if (!process.waitForStarted(30000)) return result;
  process.write(input);
  // Without this, a program that reads its input to the end would wait forever.
  process.closeWriteChannel();
  result.finished = process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

QString FindTool(const QStringList& names) {
  for (const QString& name : names) {
    const QString path = QStandardPaths::findExecutable(name);
    if (!path.isEmpty()) return path;
  }
  return {};
}
