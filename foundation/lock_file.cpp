#include "foundation/lock_file.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "foundation/file_time.h"
#include "platform/lock_file_handle.h"

QString LockFilePath;

namespace {

// Bytes of the file that the owner locks.
constexpr qint64 kLockedBytes = 10;

TLockFileHandle& HeldLock() {
  static TLockFileHandle handle;
  return handle;
}

QString LockPathIn(const QString& folder) { return folder + QString::fromLatin1(kLockFileName); }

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
  LockFilePath = LockPathIn(Folder);
  QByteArray content;
  QDateTime modified;
  if (TakeStaleLockFile(LockFilePath, kLockedBytes, content, modified) != TLockFileState::Taken)
    return false;
  Owner = FromUtf16Le(content);
  Time = FileTimeToLocalDateTime(
      UnixTimeToFileTime(static_cast<std::uint32_t>(modified.toSecsSinceEpoch())));
  return true;
}

bool LockFileExists(const QString& Folder) {
  const QFileInfo info(LockPathIn(Folder));
  return info.exists() || info.isSymLink();
}
