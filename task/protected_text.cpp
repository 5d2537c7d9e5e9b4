#include "task/protected_text.h"

#include "engine/stored_password.h"

namespace {

constexpr int kStoredPasswordLength = 64;

// A stored password keeps at most 64 bytes; the cut falls between characters, so
// that the stored part reads back as whole characters.
QByteArray StoredBytes(const QString& password) {
  QByteArray bytes = password.toUtf8();
  if (bytes.size() > kStoredPasswordLength) {
    qsizetype cut = kStoredPasswordLength;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.truncate(cut);
  }
  return bytes;
}

}  // namespace

QString ProtectPassword(const QString& password) {
  if (password.isEmpty()) return QString();
  return QString::fromLatin1(
      EncryptToLength(ProgramKey(), StoredBytes(password), kStoredPasswordLength, false));
}

QString UnprotectPassword(const QString& stored) {
  return QString::fromUtf8(DecryptString(ProgramKey(), stored.toLatin1(), false));
}

QString ProtectCommand(const QString& command) {
  if (command.isEmpty()) return QString();
  return QString::fromLatin1(EncryptString(ProgramKey(), command.toUtf8(), true));
}

QString UnprotectCommand(const QString& stored) {
  return QString::fromUtf8(DecryptText(ProgramKey(), stored.toLatin1(), true));
}
