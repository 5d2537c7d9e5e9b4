/*
 * Creates, finds and removes lock files through one process-wide handle, so a process holds at
 * most one lock. CreateLockFile and LockFileExists use the path that LockFileInstance selects,
 * while ReadLockFile tries the files of all instances and takes the first stale one.
 */
#include "foundation/lock_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "foundation/file_time.h"
#include "platform/lock_file_handle.h"

QString LockFilePath;
int LockFileInstance = 0;

namespace {

// Bytes of the file that the owner locks.
constexpr qint64 kLockedBytes = 10;

TLockFileHandle& HeldLock() {
  static TLockFileHandle handle;
  return handle;
}

QString LockPathIn(const QString& folder) {
  if (LockFileInstance <= 0) return folder + QString::fromLatin1(kLockFileName);
  return folder + QStringLiteral("Korvane-%1.lock").arg(LockFileInstance);
}

// The lock files a run may have left in folder: the plain one, then those of runs
// side by side.
QStringList LockPathsIn(const QString& folder) {
  // The pattern below needs the "-", so the plain file is not listed twice. Name order is textual:
  // Korvane-10.lock comes before Korvane-2.lock.
  QStringList paths = {folder + QString::fromLatin1(kLockFileName)};
  for (const QString& name :
       QDir(folder).entryList({QStringLiteral("Korvane-*.lock")},
                              QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
    paths << folder + name;
  return paths;
}

QByteArray Utf16Le(const QString& text) {
  QStringEncoder encoder(QStringEncoder::Utf16LE);
  return encoder.encode(text);
}

// size / 2 code units; a trailing odd byte is dropped.
QString FromUtf16Le(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes.left(bytes.size() & ~qsizetype(1)));
}

}  // namespace

bool CreateLockFile(const QString& Folder, const QString& Owner) {
  LockFilePath = LockPathIn(Folder);
  return HeldLock().create(LockFilePath, Utf16Le(Owner), kLockedBytes) == 0;
}

void ReleaseLockFile() { HeldLock().release(); }

bool ReadLockFile(const QString& Folder, QString& Owner, TDateTime& Time) {
  Owner.clear();
  Time = CurrentLocalDateTime();
  for (const QString& path : LockPathsIn(Folder)) {
    LockFilePath = path;
    QByteArray content;
    QDateTime modified;
    // A file that cannot be taken, such as that of a live run, does not end the search. One call
    // takes one file, so a caller repeats it until false to get them all.
    if (TakeStaleLockFile(LockFilePath, kLockedBytes, content, modified) != TLockFileState::Taken)
      continue;
    Owner = FromUtf16Le(content);
    Time = FileTimeToLocalDateTime(
        UnixTimeToFileTime(static_cast<std::uint32_t>(modified.toSecsSinceEpoch())));
    return true;
  }
  // The loop left the last path tried here; this puts back the path of this run.
  LockFilePath = LockPathIn(Folder);
  return false;
}

bool LockFileExists(const QString& Folder) {
  const QFileInfo info(LockPathIn(Folder));
  // exists() follows links and is false for a dangling one, so the link itself is checked too.
  return info.exists() || info.isSymLink();
}
