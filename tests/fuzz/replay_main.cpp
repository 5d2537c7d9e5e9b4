// The replay runner of a fuzz target in the normal build: hands every file named on
// the command line, and every file in every folder named there, to the target once,
// in name order. A crash or sanitizer report ends the process with its report, so
// ctest fails on the input that caused it; the runner itself fails only when it
// finds no input at all or cannot read one.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "tests/fuzz/fuzz_target.h"

namespace {

QStringList InputsOf(const QString& path) {
  if (!QFileInfo(path).isDir()) return {path};
  QStringList files;
  const QDir dir(path);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
    files << dir.filePath(name);
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  QStringList inputs;
  for (int i = 1; i < argc; ++i) inputs << InputsOf(QFile::decodeName(argv[i]));
  if (inputs.isEmpty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 2;
  }
  for (const QString& input : inputs) {
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(input));
      return 2;
    }
    const QByteArray bytes = file.readAll();
    std::fprintf(stderr, "replaying %s (%lld bytes)\n", qPrintable(input),
                 static_cast<long long>(bytes.size()));
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
  }
  std::printf("%lld inputs replayed\n", static_cast<long long>(inputs.size()));
  return 0;
}
