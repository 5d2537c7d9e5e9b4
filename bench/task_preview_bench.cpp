// The editor's task preview ("Preview of files to be backed up") of a task with one
// source folder, as the editor's worker runs it: prints the files found and the seconds
// (wall and CPU) the scan took. Driven by bench/subdir_level. With a destination (a
// folder that holds no copies yet: the first backup of the tree) each file is judged
// as a compressing backup into it judges it, the packed types left uncompressed.
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>

#include "editor/selection_preview.h"
#include "foundation/file_time.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: kv_task_preview_bench <folder> [destination]\n");
    return 2;
  }
  const TDateTime today = CurrentLocalDateTime();
  TBackupTask task(today);
  auto entry = std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal);
  entry->SPath = entry->VPath = QString::fromLocal8Bit(argv[1]);
  task.AddDir(std::move(entry));
  if (argc == 3) {
    task.Destination = QString::fromLocal8Bit(argv[2]);
    task.Compress = true;
    task.AktNoComp =
        QStringLiteral("7z,bz2,gif,gz,jpeg,jpg,mp3,mp4,pdf,png,rar,webm,xz,zip").split(u',');
  }
  const double startCpu = CpuSeconds();
  QElapsedTimer timer;
  timer.start();
  TPreviewJob job(task, -1, PreviewPlan(TPreviewKind::pvTask, nullptr), today);
  const TPreviewResult result = job.Run();
  std::printf("%d files in %.6f s, cpu %.6f s\n", result.Files, timer.nsecsElapsed() / 1e9,
              CpuSeconds() - startCpu);
  return result.Files > 0 ? 0 : 1;
}
