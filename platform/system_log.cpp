/*
 * Sends each event either to the file named by the environment, which is looked up anew on each
 * call, or to syslog. Only the syslog way takes the mutex; the file way relies on one appending
 * write.
 */
#include "platform/system_log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <mutex>

#include "platform/file_descriptor.h"
#include "platform/win_error.h"

namespace {

std::mutex& SyslogMutex() {
  static std::mutex m;
  return m;
}

// One append of the whole line, so that lines of parallel writers never mix.
int AppendLine(const QByteArray& path, const QByteArray& line) {
  const TFileDescriptor fd(
      ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (!fd) return static_cast<int>(LastWinError());
  const ssize_t written = ::write(fd.Get(), line.constData(), static_cast<size_t>(line.size()));
  // A short write sets no errno, so it gets a code of its own.
  return written < 0              ? static_cast<int>(LastWinError())
         : written != line.size() ? static_cast<int>(kErrorDiskFull)
                                  : 0;
}

}  // namespace

int WriteSystemLog(const QString& ident, TLogSeverity severity, const QString& text) {
  const QByteArray message = text.toUtf8();
  const QByteArray file = qgetenv("KORVANE_EVENT_LOG");
  if (!file.isEmpty()) return AppendLine(file, ident.toUtf8() + ": " + message + '\n');

  // openlog keeps the ident pointer, so the bytes live until closelog.
  const QByteArray identBytes = ident.toUtf8();
  // The ident set by openlog belongs to the whole process: without the lock, a parallel call could
  // replace it or close the log before this event is written.
  std::lock_guard<std::mutex> lock(SyslogMutex());
  openlog(identBytes.constData(), LOG_PID, LOG_USER);
  // The "%s" keeps percent signs in the message from being read as format directives.
  syslog(static_cast<int>(severity), "%s", message.constData());
  closelog();
  return 0;
}
