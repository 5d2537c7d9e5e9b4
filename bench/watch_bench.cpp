// Watches one folder with its whole tree as kvmon does and prints each change as a
// line ("<action code> <name>"), after the line "ready" once the watch has started.
// Runs until it is ended by a signal. Driven by bench/watch_compare.
#include <QCoreApplication>
#include <cstdio>

#include "monitor/directory_watch.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kv_watch_bench <folder>\n");
    return 2;
  }
  TDirectoryWatch watch(1);
  watch.SetDirectory(QString::fromLocal8Bit(argv[1]));
  watch.SetWatchOptions(
      {TWatchOption::woFileName, TWatchOption::woDirName, TWatchOption::woLastWrite});
  QObject::connect(&watch, &TDirectoryWatch::OnNotify,
                   [](TDirectoryWatch*, int, TWatchAction action, const QString& name) {
                     std::printf("%d %s\n", int(action) + 1, name.toUtf8().constData());
                     std::fflush(stdout);
                   });
  QObject::connect(&watch, &TDirectoryWatch::OnError,
                   [](TDirectoryWatch*, int code, const QString& text) {
                     std::fprintf(stderr, "error %d: %s\n", code, text.toUtf8().constData());
                   });
  try {
    watch.Start();
  } catch (const EDirectoryWatchError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return QCoreApplication::exec();
}
