#include "backup/zip_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTimer>

#include "backup/testing/run_fixture.h"
#include "engine/deflate_pool.h"
#include "foundation/file_error.h"
#include "foundation/file_info.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"

namespace {

class ZipRunTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    TBackupTask& t = run->Task();
    t.DestMode = kFirstZipDestMode;
    t.ZipName = "Run.zip";
    t.CopyTimeout = 1;
    run->SetRunBaseFolderForTests(Path("/dest"));
    OpenLog();
  }
  void TearDown() override {
    SetDeflateThreads(0);
    RunFixture::TearDown();
  }

  // A pipe that nobody writes: a source whose reading never starts.
  QByteArray MakePipe(const char* rel) {
    const QByteArray fifo = Raw(rel);
    EXPECT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    return fifo;
  }

  // Walks the files of /src named in names as the folder walk does: each counted,
  // announced and handed to the archive; the entries still in work booked at the end.
  void Walk(TZipRun& zip, TDirCall& call, const QStringList& names) {
    for (const QString& name : names) {
      TCopyProps p;
      p.SName = p.RName = Path("/src/") + name;
      p.SInfo.Name = name;
      p.SInfo.Size = QFileInfo(p.SName).size();
      call.Counters.TotalBytes += p.SInfo.Size;
      ++call.Counters.TotalFiles;
      run->Log().WriteToLog(3, "walk: " + name);
      if (!zip.QueueFile(call, p, true)) return;
      if (ui.Stopped()) {
        zip.FlushEntries();
        return;
      }
    }
    zip.FlushEntries();
  }

  // Moves the watchdog with every round of the writer's event loop while when() holds,
  // not with the clock. Once the time-out has been seen (and the writer's wait, which
  // checks it every 10 ms, has had time to give the worker up), a writer of the pipe
  // appears, so that the worker held in its open() can end.
  void WatchPipe(QTimer& tick, const QByteArray& fifo, const std::function<bool()>& when) {
    tick.setInterval(0);
    auto sinceTimeout = std::make_shared<QElapsedTimer>();
    auto released = std::make_shared<bool>(false);
    QObject::connect(&tick, &QTimer::timeout, [=, this] {
      if (!when()) return;
      run->Copies().WatchdogTimer();
      if (*released || !run->Copies().IsCopyTimeout()) return;
      if (!sinceTimeout->isValid()) sinceTimeout->start();
      if (sinceTimeout->elapsed() < 100) return;
      const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return;  // no reader yet
      ::close(fd);
      *released = true;
    });
    tick.start();
  }

  TExtensionList list{TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal};
};

TEST_F(ZipRunTest, AnEntryThatTimesOutIsLeftOutAndTheArchiveStaysWhole) {
  MkDir("/src");
  Write("/src/a.txt", "alpha");
  Write("/src/b.txt", "beta");
  const QByteArray fifo = MakePipe("/src/pipe");
  run->Task().Verify = true;
  run->Copies().SetTimeOutsLeftForTests(5);  // the run goes on after a time-out
  TZipRun zip(*run);
  QString shown;
  ASSERT_TRUE(zip.OpenForSource(Path("/src"), shown));
  TRunCounters counters;
  TDirCall call{Path("/src"), Path("/dest"), QString(), list, counters, false, {}};
  QTimer tick;
  WatchPipe(tick, fifo, [&] { return counters.CopiedFiles == 1; });
  Walk(zip, call, {"a.txt", "pipe", "b.txt"});
  tick.stop();
  EXPECT_EQ(counters.CopiedFiles, 2);
  EXPECT_EQ(counters.Errors, 1);
  EXPECT_FALSE(ui.Stopped());

  // The archive is complete without the entry that timed out.
  EXPECT_TRUE(zip.FinishRunArchive().isEmpty());
  const QString archive = Path("/dest/Run.zip");
  EXPECT_TRUE(RunTool("unzip", {"-tq", archive}).ok());
  const QByteArray listed = RunTool("zipinfo", {"-1", archive}).out;
  const QString src = Path("/src").mid(1);
  EXPECT_EQ(listed, (src + "/a.txt\n" + src + "/b.txt\n").toUtf8());
}

// A time-out that ends the run while later entries are in work: whatever the number
// of deflate threads, the run stops right after that entry, with the log and counts
// of a run that adds one entry at a time.
TEST_F(ZipRunTest, ARunEndedInTheMiddleStopsAtTheSameEntryWithAnyNumberOfThreads) {
  MkDir("/src");
  QStringList names;
  for (int i = 0; i < 14; ++i) {
    const QString name = QStringLiteral("s%1").arg(i, 2, 10, QChar('0'));
    if (i == 10) {
      MakePipe("/src/s10");
    } else {
      Write("/src/" + name.toUtf8(), QByteArray::number(i).repeated(100 + 500 * i));
    }
    names << name;
  }
  MkDir("/dest");
  QString firstLog;
  TRunCounters first;
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    SetDeflateThreads(threads);
    ui.SetStopped(false);
    run->SetRunStatus(TBuStatus::bsOK);
    run->Copies().SetTimeOutsLeftForTests(1);  // the first time-out ends the run
    run->Copies().ResetWatchdog();
    const qsizetype before = LogLines().size();
    TRunCounters counters;
    {
      TZipRun zip(*run);
      QString shown;
      ASSERT_TRUE(zip.OpenForSource(Path("/src"), shown));
      TDirCall call{Path("/src"), Path("/dest"), QString(), list, counters, false, {}};
      QTimer tick;
      WatchPipe(tick, Raw("/src/s10"), [&] { return counters.CopiedFiles == 10; });
      Walk(zip, call, names);
      tick.stop();
      EXPECT_TRUE(ui.Stopped());
      EXPECT_TRUE(zip.FinishRunArchive().isEmpty());
    }
    const QString log = LogLines().mid(before).join(u'\n');
    EXPECT_EQ(counters.TotalFiles, 11);
    EXPECT_EQ(counters.CopiedFiles, 10);
    EXPECT_EQ(counters.Errors, 1);
    EXPECT_TRUE(log.contains("walk: s10")) << log.toStdString();
    EXPECT_FALSE(log.contains("walk: s11")) << log.toStdString();
    if (threads == 1) {
      firstLog = log;
      first = counters;
      continue;
    }
    EXPECT_EQ(log.toStdString(), firstLog.toStdString());
    EXPECT_EQ(counters.TotalBytes, first.TotalBytes);
    EXPECT_EQ(counters.CopiedBytes, first.CopiedBytes);
    EXPECT_EQ(counters.BytesNotCopied, first.BytesNotCopied);
  }
  // Nothing of a stopped run is left under a temporary name.
  EXPECT_FALSE(QFileInfo::exists(Path("/dest/Run.tmp.zip")));
}

}  // namespace
