// kv_editor_dump <task.buj> [<file system>]: the task's captions, item texts and control
// states as JSON on standard output, optionally for a destination on the named file
// system ("Ext4", "FAT/FAT32", ...); exit code 1 when the task cannot be loaded, 2 for
// wrong arguments.
#include <QCoreApplication>
#include <cstdio>

#include "editor/editor_dump.h"
#include "foundation/destinations.h"
#include "task/task_services.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  std::optional<TFileSystem> targetType;
  if (args.size() == 3) {
    for (int fs = 0; fs <= static_cast<int>(TFileSystem::fsFat); ++fs)
      if (FileSystemTypeName(static_cast<TFileSystem>(fs)) == args[2])
        targetType = static_cast<TFileSystem>(fs);
  }
  if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && !targetType)) {
    std::fputs("usage: kv_editor_dump <task.buj> [<file system>]\n", stderr);
    return 2;
  }
  TQuietTaskServices services;
  QByteArray json;
  if (!DumpTaskAsJson(args[1], services, TEditorEnv{}, targetType, json)) {
    std::fprintf(stderr, "kv_editor_dump: cannot load %s\n", qPrintable(args[1]));
    return 1;
  }
  std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
  return 0;
}
