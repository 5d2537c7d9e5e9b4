/*
 * Writes a shell script named systemctl into a scratch directory and puts that directory on PATH.
 * The object and the script share two files there: the script appends to calls.log, and the
 * presence of offline switches its answer.
 */
#include "winsched/testing/systemctl_stand_in.h"

#include <QFile>

namespace {

// The rest of PATH is kept because the script itself needs dirname.
QByteArray PathWith(const QString& dir) { return dir.toUtf8() + ':' + qgetenv("PATH"); }

}  // namespace

// m_path is built from m_dir, so m_dir must stay declared first.
TSystemCtlStandIn::TSystemCtlStandIn() : m_path("PATH", PathWith(m_dir.path())) {
  QFile script(m_dir.path() + QStringLiteral("/systemctl"));
  script.open(QIODevice::WriteOnly);
  // The call is logged before the offline test, so refused calls are listed too.
  script.write(
      "#!/bin/sh\n"
      "dir=$(dirname \"$0\")\n"
      "echo \"$*\" >> \"$dir/calls.log\"\n"
      "if [ -e \"$dir/offline\" ]; then echo offline; exit 1; fi\n"
      "if [ \"$2\" = is-system-running ]; then echo running; fi\n"
      "exit 0\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QStringList TSystemCtlStandIn::Calls() const {
  QFile log(m_dir.path() + QStringLiteral("/calls.log"));
  // No log file means no call yet.
  if (!log.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

void TSystemCtlStandIn::ClearCalls() const {
  QFile::remove(m_dir.path() + QStringLiteral("/calls.log"));
}

void TSystemCtlStandIn::SetOffline(bool offline) const {
  QFile flag(m_dir.path() + QStringLiteral("/offline"));
  if (offline) {
    flag.open(QIODevice::WriteOnly);
  } else {
    flag.remove();
  }
}
