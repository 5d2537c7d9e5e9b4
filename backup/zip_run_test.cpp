#include "backup/zip_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTimer>

#include "backup/testing/run_fixture.h"
#include "foundation/file_error.h"
#include "foundation/file_info.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"

namespace {

class ZipRunTest : public RunFixture {};

TEST_F(ZipRunTest, AnEntryThatTimesOutIsLeftOutAndTheArchiveStaysWhole) {
  MkDir("/src");
  Write("/src/a.txt", "alpha");
  Write("/src/b.txt", "beta");
  // A source whose reading never starts: a pipe that nobody writes.
  const QByteArray fifo = Raw("/src/pipe");
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  TBackupTask& t = run->Task();
  t.DestMode = kFirstZipDestMode;
  t.ZipName = "Run.zip";
  t.CopyTimeout = 1;
  t.Verify = true;
  run->BaseDir = Path("/dest");
  TZipRun zip(*run);
  QString shown;
  ASSERT_TRUE(zip.OpenForSource(Path("/src"), shown));
  int ratio = 0;
  QString message;
  TFileInfo info;
  info.Name = "a.txt";
  info.Size = 5;
  ASSERT_EQ(zip.AddFile(Path("/src/a.txt"), Path("/src/a.txt"), info, true, ratio, message), 2u);

  // The watchdog moves with every round of the writer's event loop, not with the
  // clock. Once the time-out has been seen (and the writer's wait, which checks it
  // every 10 ms, has had time to give the worker up), a writer of the pipe appears,
  // so that the worker held in its open() can end.
  QTimer tick;
  tick.setInterval(0);
  QElapsedTimer sinceTimeout;
  bool released = false;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    run->WatchdogTimer();
    if (released || !run->IsCopyTimeout()) return;
    if (!sinceTimeout.isValid()) sinceTimeout.start();
    if (sinceTimeout.elapsed() < 100) return;
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return;  // no reader yet
    ::close(fd);
    released = true;
  });
  tick.start();
  info.Name = "pipe";
  info.Size = 100;
  const std::uint32_t code = zip.AddFile(Path("/src/pipe"), Path("/src/pipe"), info, true, ratio, message);
  tick.stop();
  EXPECT_EQ(code & kFeKindMask, kFeTimeout) << code;
  EXPECT_EQ(code & kFeSeverityMask, kFeError) << code;

  // The run goes on: the next file is added, and the archive is complete without the
  // entry that timed out.
  run->WatchdogCount = 0;
  info.Name = "b.txt";
  info.Size = 4;
  ASSERT_EQ(zip.AddFile(Path("/src/b.txt"), Path("/src/b.txt"), info, true, ratio, message), 2u);
  EXPECT_TRUE(zip.FinishRunArchive().isEmpty());
  const QString archive = Path("/dest/Run.zip");
  EXPECT_TRUE(RunTool("unzip", {"-tq", archive}).ok());
  const QByteArray listed = RunTool("zipinfo", {"-1", archive}).out;
  const QString src = Path("/src").mid(1);
  EXPECT_EQ(listed, (src + "/a.txt\n" + src + "/b.txt\n").toUtf8());
}

}  // namespace
