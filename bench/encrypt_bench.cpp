// Encrypts one file with the password-based stream encryption (AES-256), as the
// encrypted single files are written.
//
//   kv_encrypt_bench SOURCE DEST
#include <QCoreApplication>
#include <cstdio>

#include "engine/encryption.h"
#include "engine/file_stream.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: kv_encrypt_bench SOURCE DEST\n");
    return 2;
  }
  THandleStream source;
  if (source.OpenRead(args[0]) != 0) {
    std::fprintf(stderr, "%s\n", qPrintable(source.errorString()));
    return 1;
  }
  TWriteFileStream dest(args[1], true, kWriteModeSequential);
  TEncryption encryption("a benchmark password", 3, 0x400000);
  if (!encryption.EncryptStream(source, dest, false)) {
    std::fprintf(stderr, "encryption failed\n");
    return 1;
  }
  return 0;
}
