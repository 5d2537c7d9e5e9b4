// Compresses each file named on the command line into "<file>.gz" beside it, one file
// at a time, with the backup's gzip worker; a large file is deflated in blocks on the
// deflate threads (KV_DEFLATE_THREADS sets their count, else the default).
// bench/gzip_compare and bench/every_core time it against the standard gzip tools.
// Exit code 1 when a file could not be compressed.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "engine/copy_thread.h"
#include "engine/deflate_pool.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  constexpr std::uint32_t kBufferSize = 0x80000;
  int failures = 0;
  SetDeflateThreads(qEnvironmentVariableIntValue("KV_DEFLATE_THREADS"));
  for (const QString& file : app.arguments().mid(1)) {
    TGZipThread worker(file, file + QStringLiteral(".gz"), nullptr, kBufferSize);
    worker.SetOverwrite(true);
    worker.Start();
    while (!worker.WaitFor(60000)) {
    }
    if (worker.ErrorCode() != 0) {
      std::fprintf(stderr, "%s: error 0x%x %s\n", qPrintable(file), worker.ErrorCode(),
                   qPrintable(worker.SysErrorMsg()));
      ++failures;
    }
  }
  // A worker's thread may still be running its thread-local clean-up (the archive
  // store's connections) when the last worker object is gone; ending without the
  // static destructors keeps that clean-up from meeting libraries being unloaded.
  std::fflush(stderr);
  std::_Exit(failures == 0 ? 0 : 1);
}
