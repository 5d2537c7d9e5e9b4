/*
 * Finds the main program, makes task names absolute and starts the child process. Callers pass the
 * result of KorvaneExecutable to StartKorvane, which turns an empty path or a failed start into a
 * null pointer and a Windows error code.
 */
#include "foundation/korvane_starter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "foundation/companion_program.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/win_error.h"

QString KorvaneExecutable() {
  const QString self = QCoreApplication::applicationFilePath();
  if (QFileInfo(self).fileName() == QLatin1String(kMainProgramFile)) return self;
  return LocateMainProgram();
}

QString KorvaneNotFoundText() {
  return SafeFormat(Tr("\"%s\" not found on this system!"), QString::fromLatin1(kMainProgramFile));
}

// For example, "sub/a.buj" in "/jobs/" becomes "/jobs/sub/a.buj".
QString KorvaneTaskArgument(const QString& task, const QString& jobDir) {
  // An empty jobDir is the current folder.
  return QFileInfo(task).isAbsolute() ? task : QDir(jobDir).absoluteFilePath(task);
}

std::unique_ptr<TChildProcess> StartKorvane(const QString& program, const QStringList& args,
                                            std::uint32_t& error) {
  // Cleared first, so a successful start leaves 0 whatever the caller passed in.
  error = 0;
  if (program.isEmpty()) {
    error = WinErrorFromErrno(ENOENT);
    return nullptr;
  }
  TStartStep step = TStartStep::kSpawn;
  int err = 0;
  auto child = TChildProcess::Start(ChildSpecOf(program, args, TChildOutput::kInherit), step, err);
  // err is an errno value and is translated just when no child came back.
  if (!child) error = WinErrorFromErrno(err);
  return child;
}
