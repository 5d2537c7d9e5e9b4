// Copies a folder tree one file at a time through the backup's copy worker, as a
// backup run does: one worker per file, started and waited for with the event loop
// running, progress reported to this thread.
//
//   kv_copy_bench SOURCE DEST [--verify] [--buffer BYTES]
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <cstdio>

#include "engine/copy_thread.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const bool verify = args.removeAll("--verify") > 0;
  std::uint32_t buffer = 0x400000;  // the program's default buffer size
  if (const qsizetype at = args.indexOf("--buffer"); at >= 0 && at + 1 < args.size()) {
    buffer = args[at + 1].toUInt();
    args.remove(at, 2);
  }
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: kv_copy_bench SOURCE DEST [--verify] [--buffer BYTES]\n");
    return 2;
  }
  const QDir source(args[0]);
  const QString dest = args[1];
  TCopyOptions options{TCopyOption::coOverwrite, TCopyOption::coAttributes,
                       TCopyOption::coTimeStamp, TCopyOption::coCheckTime};
  if (verify)
    options = TCopyOptions::FromWord(options.ToWordForTests() |
                                     TCopyOptions{TCopyOption::coVerify}.ToWordForTests());

  qint64 files = 0, failures = 0, reported = 0;
  QDirIterator it(source.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString from = it.next();
    const QString to = dest + '/' + source.relativeFilePath(from);
    QDir().mkpath(QFileInfo(to).path());
    TWinCopyThread worker(from, to, nullptr, options, buffer);
    worker.SetOnProgress([&](TFileAction, qint64 count, bool) { reported += count > 0; });
    worker.Start();
    while (!worker.WaitFor(1000)) {
    }
    ++files;
    if (worker.ErrorCode() != 0) {
      ++failures;
      std::fprintf(stderr, "%s: %x %s\n", qPrintable(from), worker.ErrorCode(),
                   qPrintable(worker.SysErrorMsg()));
    }
  }
  std::printf("%lld files, %lld failed, %lld progress reports\n", files, failures, reported);
  return failures == 0 ? 0 : 1;
}
