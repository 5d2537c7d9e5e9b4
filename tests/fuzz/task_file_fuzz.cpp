// The task-file reader: the whole task is loaded as a quiet run loads it, then saved
// and loaded again.
#include "task/task_file.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString file = FuzzWriteFile(QStringLiteral("task.buj"), FuzzBytes(data, size));
  TBackupTask task(45000);
  TQuietTaskServices services;
  TTaskFile reader(task, services);
  if (!reader.LoadTask(file, true, TInteraction::iaQuiet)) return 0;
  const QString saved = FuzzPath(QStringLiteral("saved.buj"));
  if (!reader.SaveTask(saved)) return 0;
  TBackupTask again(45000);
  TTaskFile(again, services).LoadTask(saved, true, TInteraction::iaQuiet);
  return 0;
}
