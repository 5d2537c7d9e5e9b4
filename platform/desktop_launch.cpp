#include "platform/desktop_launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QByteArray>
#include <QFile>
#include <thread>

#include "platform/file_name_codec.h"
#include "platform/logging.h"

extern char** environ;

bool OpenWithDesktop(const QString& target) {
  QByteArray program("xdg-open");
  QByteArray argument = EncodeFileName(target);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, program.constData(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    qCWarning(lcPlatform) << "xdg-open could not be started:" << rc;
    return false;
  }
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}
