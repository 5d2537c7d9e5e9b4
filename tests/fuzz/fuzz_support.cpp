// The process set-up of the fuzz targets: a QCoreApplication (the workers of the
// readers report through queued calls and wait with an event loop), a fixed UTF-8
// locale, OpenSSL without its clean-up at exit, and a private scratch folder that is
// also the home and the XDG folders of the process, so that no reader reaches the
// real settings of the user who runs the fuzzer.
#include <openssl/crypto.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <clocale>
#include <cstdlib>

#include "tests/fuzz/fuzz_target.h"

namespace {

QString& ScratchDir() {
  static QString dir;
  return dir;
}

void RemoveScratch() {
  if (!ScratchDir().isEmpty()) QDir(ScratchDir()).removeRecursively();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // OpenSSL's clean-up at exit would free the state of worker threads still ending.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  for (const char* variable :
       {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
    const QString dir = FuzzPath(QString::fromLatin1(variable).toLower());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv(variable, QFile::encodeName(dir).constData(), 1);
  }
  // The application lives as long as the process; a reader's workers need it.
  static QCoreApplication* const app = new QCoreApplication(*argc, *argv);
  Q_UNUSED(app);
  return 0;
}

QString FuzzPath(const QString& name) {
  QString& dir = ScratchDir();
  if (dir.isEmpty()) {
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/kv-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = QFile::decodeName(pattern);
    std::atexit(RemoveScratch);
  }
  return dir + u'/' + name;
}

QString FuzzWriteFile(const QString& name, const QByteArray& bytes) {
  const QString path = FuzzPath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  if (file.write(bytes) != bytes.size()) return {};
  return path;
}

QList<QByteArray> FuzzParts(const QByteArray& input) {
  QList<QByteArray> parts;
  const QByteArray mark(kFuzzPartMark);
  qsizetype from = 0;
  for (qsizetype at = input.indexOf(mark); at >= 0; at = input.indexOf(mark, from)) {
    parts << input.mid(from, at - from);
    from = at + mark.size();
  }
  parts << input.mid(from);
  return parts;
}
