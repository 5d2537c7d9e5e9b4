// Archives a folder (its files and subfolders, recursively) into one zip archive with
// the backup's archive writer, compressed, optionally encrypted with AES-256; the
// entries are deflated side by side on the deflate threads (KV_DEFLATE_THREADS sets
// their count, else the default). bench/zip_compare and bench/every_core time it
// against the standard zip tools.
//   kv_zip_bench FOLDER ARCHIVE [PASSWORD]
// Exit code 1 when the archive could not be made.
#include <QCoreApplication>
#include <QDirIterator>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "engine/deflate_pool.h"
#include "engine/zip_write.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: kv_zip_bench FOLDER ARCHIVE [PASSWORD]\n");
    return 2;
  }
  int rc = 0;
  SetDeflateThreads(qEnvironmentVariableIntValue("KV_DEFLATE_THREADS"));
  try {
    TZipWrite zip(args[2], args[1], args.size() > 3 ? args[3].toUtf8() : QByteArray(), 3, 0);
    QDirIterator it(args[1], QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (it.fileInfo().isDir())
        zip.AddDir(path);
      else {
        TFileData data;
        if (!GetFileData(path, data)) continue;
        zip.QueueFile(path, QDir(args[1]).relativeFilePath(path), data, true,
                      [&rc, path](int, const EZipError* e) {
                        if (!e) return;
                        std::fprintf(stderr, "%s: %s\n", qPrintable(path),
                                     qPrintable(e->SysErrorMsg()));
                        rc = 1;
                      });
      }
    }
    zip.WriteDirectory();
  } catch (const EZipError& e) {
    std::fprintf(stderr, "%s: error 0x%x %s\n", qPrintable(e.Message()), e.ZipError(),
                 qPrintable(e.SysErrorMsg()));
    rc = 1;
  }
  // As in the other benchmarks: no static destructors while worker threads end.
  std::fflush(stderr);
  std::_Exit(rc);
}
