/*
 * Marks the running instance by a lock file that holds its process id, and clears away a stale one
 * before trying again.
 */
#include "app/instance_lock.h"

#include <QCoreApplication>

#include "platform/private_folder.h"

namespace {

constexpr char kLockName[] = "instance.lock";
constexpr int kErrorExists = 80;

}  // namespace

TInstanceLock::TInstanceLock(QString folder) : m_folder(std::move(folder)) {
  if (m_folder.isEmpty() && !PrivateTempBase().isEmpty())
    m_folder = PrivateTempBase() + QStringLiteral("korvane/");
}

bool TInstanceLock::Acquire() {
  // Without this, a second call would run into this process's own lock file.
  if (m_handle.isHeld()) return true;
  if (m_folder.isEmpty() || !MakePrivateFolder(m_folder)) return false;
  const QString path = m_folder + QLatin1String(kLockName);
  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  // Twice at most: a stale lock of a killed instance is removed between the tries.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int error = m_handle.create(path, pid, 1);
    if (error == 0) return true;
    // Clearing a stale lock helps only when the file already exists, so other errors end the
    // attempt.
    if (error != kErrorExists) return false;
    QByteArray content;
    QDateTime modified;
    if (TakeStaleLockFile(path, 1, content, modified) == TLockFileState::Held) return false;
  }
  return false;
}
