/*
 * Runs outside programs for the tests and waits for them, so that a task file is judged by a
 * parser other than the program's own.
 */
#include "editor/testing/task_read_back.h"

#include <QProcess>

QStringList ReadBack(const QString& file, const QString& keys) {
  QProcess iconv;
  iconv.start(QStringLiteral("iconv"), {"-f", "UTF-16LE", "-t", "UTF-8", file});
  // A failure is returned as a line of its own, so the caller's comparison shows which step broke.
  if (!iconv.waitForFinished(20000)) return {"iconv failed"};
  QProcess python;
  // Repeated keys are accepted and the last one wins; percent signs stay literal. The parser
  // lower-cases key names, so the names asked for must be lower case.
  python.start(QStringLiteral("/usr/bin/python3"),
               {"-c",
                "import configparser,sys\n"
                "c=configparser.ConfigParser(strict=False,interpolation=None)\n"
                "c.read_string(sys.stdin.read().lstrip('\\ufeff'))\n"
                "keys=sys.argv[1].split(',')\n"
                "print('\\n'.join(sorted(s+'.'+k+'='+c[s][k] for s in c.sections() for k in c[s] "
                "if k in keys or keys==['*'])))\n",
                keys});
  python.write(iconv.readAllStandardOutput());
  // Python reads its input to the end, so it would wait until the timeout if this channel stayed
  // open.
  python.closeWriteChannel();
  if (!python.waitForFinished(20000)) return {"python failed"};
  return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

int RunWithoutDisplay(const QString& program, const QStringList& args, QString* errors) {
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  run.setProcessEnvironment(env);
  run.start(program, args);
  // When the program does not start or finish in time, the result is -1 and errors is left as it
  // was.
  if (!run.waitForFinished(120000)) return -1;
  if (errors) *errors = QString::fromLocal8Bit(run.readAllStandardError());
  return run.exitCode();
}
