/*
 * Tests the monitor, its countdown, its clock and the korvane command line with fakes in place of
 * processes and messages. The fixture turns the monitor's own timer off and calls the tick by
 * hand, so an interval of five seconds passes in five calls. The tick tests hand changes straight
 * to the monitor for folders that do not exist; the last one watches real folders and lets the
 * event loop deliver the reports.
 */
#include "monitor/monitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include "monitor/clk_progress_state.h"
#include "monitor/countdown.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

class TFakeProcess final : public IKvProcess {
 public:
  // The flag is shared: the monitor owns the process object, while the test keeps the flag and can
  // end the process from outside.
  explicit TFakeProcess(std::shared_ptr<bool> ended) : m_ended(std::move(ended)) {}
  bool Finished(int) override { return *m_ended; }

 private:
  std::shared_ptr<bool> m_ended;
};

// Records each start; a start succeeds unless `fail` holds, and its process runs
// until the test sets its flag.
class TFakeStarter final : public IKvStarter {
 public:
  std::unique_ptr<IKvProcess> Start(const QString& program, const QStringList& args,
                                    QString& error) override {
    EXPECT_EQ(program, QStringLiteral("/opt/kv/korvane"));
    // A failed start is not recorded, so the two lists stay in step: the process of starts[i] ends
    // with ended[i].
    if (fail) {
      error = QStringLiteral("Access denied");
      return nullptr;
    }
    starts.append(args.value(0));
    ended.append(std::make_shared<bool>(false));
    return std::make_unique<TFakeProcess>(ended.last());
  }
  bool fail = false;
  QStringList starts;  // the task files
  QList<std::shared_ptr<bool>> ended;
};

class TRecordingMessages final : public IMonitorMessages {
 public:
  void ShowError(const QString& text) override { errors.append(text); }
  void Log(const QString& text) override { log.append(text); }
  QStringList errors;
  QStringList log;
};

TEST(KvMonCountdown, TextsAndIntervalUnits) {
  // Below 60 seconds no minutes are shown, and from 600 on the seconds are dropped: 659 gives 10m.
  struct {
    std::uint32_t seconds;
    const char* text;
  } texts[] = {{0, "0s"},       {59, "59s"},  {60, "1m 0s"}, {125, "2m 5s"},
               {599, "9m 59s"}, {600, "10m"}, {659, "10m"}};
  for (const auto& t : texts)
    EXPECT_EQ(CountdownText(t.seconds), QLatin1String(t.text)) << t.seconds;

  // Below 300 seconds, whole minutes are kept as minutes and other values go down to a step of
  // five, so 299 gives 295. From 300 on the value is cut to minutes: 359 gives 5, which is 300
  // seconds. The limits are 5 seconds and 360 minutes.
  struct {
    std::uint32_t seconds;
    TIntervalUnit unit;
    int value;
    std::uint32_t back;
  } fields[] = {
      {30, TIntervalUnit::Seconds, 30, 30},         {60, TIntervalUnit::Minutes, 1, 60},
      {120, TIntervalUnit::Minutes, 2, 120},        {240, TIntervalUnit::Minutes, 4, 240},
      {90, TIntervalUnit::Seconds, 90, 90},         {295, TIntervalUnit::Seconds, 295, 295},
      {299, TIntervalUnit::Seconds, 295, 295},      {300, TIntervalUnit::Minutes, 5, 300},
      {359, TIntervalUnit::Minutes, 5, 300},        {3, TIntervalUnit::Seconds, 5, 5},
      {100000, TIntervalUnit::Minutes, 360, 21600},
  };
  for (const auto& f : fields) {
    const TIntervalField field = IntervalFieldFromSeconds(f.seconds);
    EXPECT_EQ(field.unit, f.unit) << f.seconds;
    EXPECT_EQ(field.value, f.value) << f.seconds;
    EXPECT_EQ(field.Seconds(), f.back) << f.seconds;
  }
}

TEST(KvMonClock, AnglesPositionsAndTheColourSwap) {
  TClkProgressState clock;
  struct {
    int position;
    int angle;
  } cases[] = {{0, 0}, {25, 90}, {50, 180}, {75, 270}, {1, 4}, {99, 356}};
  // A hundred positions make a full turn, rounded to whole degrees: 1 is 3.6 and gives 4, 99 is
  // 356.4 and gives 356.
  for (const auto& c : cases) {
    clock.SetPosition(c.position);
    EXPECT_EQ(clock.Angle(), c.angle) << c.position;
    EXPECT_EQ(clock.Position(), c.position) << c.position;
  }
  // Relies on 99 being the last case above.
  EXPECT_FALSE(clock.SetPosition(99));  // unchanged: no repaint
  EXPECT_TRUE(clock.SetPosition(100));
  EXPECT_EQ(clock.Angle(), 360);
  EXPECT_TRUE(clock.DiscIsFore());
  // At a full turn the angle goes back to 0 and the fore colour passes from the disc to the pie.
  clock.NormalizeForPaint();
  EXPECT_EQ(clock.Angle(), 0);
  EXPECT_FALSE(clock.DiscIsFore());
  EXPECT_TRUE(clock.PieIsFore());
  // Half a turn is left as it is, and the colours stay exchanged until Reset.
  clock.SetPosition(50);
  clock.NormalizeForPaint();
  EXPECT_EQ(clock.Angle(), 180);
  EXPECT_FALSE(clock.DiscIsFore());
  clock.Reset();
  EXPECT_EQ(clock.Angle(), 0);
  EXPECT_TRUE(clock.DiscIsFore());

  // Both results are odd and smaller than the size given: 25 skips 24 and gives 23.
  EXPECT_EQ(TClkProgressState::DiscSize(26), 25);
  EXPECT_EQ(TClkProgressState::DiscSize(25), 23);
}

TEST(KvMonCommand, KorvaneArgumentsOfAFolder) {
  TMonTask task;
  task.BuTask = QStringLiteral("docs.buj");
  struct {
    bool quiet;
    bool prompt;
    QStringList tail;
  } cases[] = {
      {false, false, {}},
      {true, false, {"-quiet"}},
      {false, true, {"-prompt:error"}},
      {true, true, {"-prompt:silent"}},
  };
  // The seven leading arguments are the same in all four cases. Quiet and error prompt together
  // give one argument of their own, not the two single ones.
  for (const auto& c : cases) {
    task.Quiet = c.quiet;
    task.ErrorPrompt = c.prompt;
    EXPECT_EQ(KorvaneArguments(task, QStringLiteral("/home/ann/Korvane")),
              QStringList({"/home/ann/Korvane/docs.buj", "-startapp:kvmon", "-force", "-hide",
                           "-status:behind", "-nosound", "-wait:2"}) +
                  c.tail);
  }
}

// A monitor whose tick the test drives, with rows on task files that exist.
class KvMonTick : public ::testing::Test {
 protected:
  void SetUp() override {
    // Five ticks make an interval; the tick counts in the tests below depend on it.
    Monitor.SetInterval({TIntervalUnit::Seconds, 5});
    for (const char* name : {"a.buj", "b.buj"})
      ASSERT_TRUE(WriteTestFile(Dir.filePath(QLatin1String(name)), "[Global]\n"));
  }
  // The reference stays good when more rows are added, because the list holds pointers to the
  // tasks. The folder is not created here.
  TMonTask& Row(const char* folder, const char* task) {
    TMonTask* row = Monitor.AddDirectory(Dir.filePath(QLatin1String(folder)));
    row->BuTask = Dir.filePath(QLatin1String(task));
    return *row;
  }
  // Starts monitoring without watches (the rows' folders do not exist).
  void Start() { ASSERT_TRUE(Monitor.StartMonitoring()); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) Monitor.TimerTimer();
  }

  // Monitor is declared last and so destroyed first, while the starter and the messages it refers
  // to still exist.
  QTemporaryDir Dir;
  TFakeStarter Starter;
  TRecordingMessages Messages;
  TMonitor Monitor{QStringLiteral("/opt/kv/korvane"), QStringLiteral("/home/ann/Korvane"), Starter,
                   Messages, false};
};

TEST_F(KvMonTick, AChangeIsBackedUpOnceAtTheEndOfItsInterval) {
  TMonTask& row = Row("src", "a.buj");
  Start();
  QStringList labels;
  QList<int> angles;
  for (int i = 0; i < 4; ++i) {
    Monitor.TimerTimer();
    labels.append(Monitor.CountdownLabel());
    angles.append(Monitor.Clock().Angle());
    // Both changes have the same name, so they make one entry in FileList but two lines in
    // ChangedFiles.
    if (i == 0) {
      Monitor.DirWatchNotify(row, QStringLiteral("x.txt"), TWatchAction::waAdded);
      Monitor.DirWatchNotify(row, QStringLiteral("x.txt"), TWatchAction::waModified);
    }
  }
  EXPECT_EQ(labels, (QStringList{"4s", "3s", "2s", "1s"}));
  // Each of the five seconds is 360 / 5 = 72 degrees.
  EXPECT_EQ(angles, (QList<int>{72, 144, 216, 288}));
  EXPECT_TRUE(Starter.starts.isEmpty());
  EXPECT_EQ(row.FileList.size(), 1);
  EXPECT_EQ(Monitor.ChangedFiles(), (QStringList{"01: x.txt (A)", "01: x.txt (M)"}));
  Monitor.TimerTimer();
  EXPECT_EQ(Starter.starts, QStringList{Dir.filePath("a.buj")});
  EXPECT_EQ(Monitor.ClockFore(), kClockStarting);
  // The fifth tick both starts the backup and sets the count back to the full interval.
  EXPECT_EQ(Monitor.TimeCountForTests(), 5u);
  EXPECT_TRUE(row.FileList.isEmpty());
  EXPECT_TRUE(Monitor.ChangedFiles().isEmpty());
  EXPECT_EQ(Monitor.RunningTasksForTests(), QStringList{Dir.filePath("a.buj")});
  // No change in the next interval: nothing started; the ended korvane is seen.
  *Starter.ended[0] = true;
  Monitor.TimerTimer();
  EXPECT_EQ(Monitor.ClockFore(), kClockFore);
  // With the tick above, these four complete the second interval.
  Ticks(4);
  EXPECT_EQ(Starter.starts.size(), 1);
  EXPECT_TRUE(Monitor.RunningTasksForTests().isEmpty());
}

TEST_F(KvMonTick, ABusyTaskKeepsItsChangesUntilItsKorvaneEnded) {
  TMonTask& row = Row("src", "a.buj");
  Start();
  // This change is used up by the first start, so the one entry found later is the change named
  // two.
  Monitor.DirWatchNotify(row, QStringLiteral("one"), TWatchAction::waAdded);
  Ticks(5);
  ASSERT_EQ(Starter.starts.size(), 1);
  Monitor.DirWatchNotify(row, QStringLiteral("two"), TWatchAction::waAdded);
  Ticks(10);  // still running: two intervals pass
  EXPECT_EQ(Starter.starts.size(), 1);
  EXPECT_EQ(row.FileList.size(), 1);
  *Starter.ended[0] = true;
  Ticks(5);
  EXPECT_EQ(Starter.starts.size(), 2);
  EXPECT_TRUE(row.FileList.isEmpty());
}

TEST_F(KvMonTick, TwoFoldersOfOneTaskStartItOnce) {
  TMonTask& first = Row("src1", "a.buj");
  TMonTask& second = Row("src2", "a.buj");
  TMonTask& other = Row("src3", "b.buj");
  Start();
  for (TMonTask* row : {&first, &second, &other})
    Monitor.DirWatchNotify(*row, QStringLiteral("f"), TWatchAction::waAdded);
  Ticks(5);
  EXPECT_EQ(Starter.starts, (QStringList{Dir.filePath("a.buj"), Dir.filePath("b.buj")}));
  // The second folder's changes wait until the task is free.
  EXPECT_EQ(second.FileList.size(), 1);
  // In this interval first has nothing left and second still waits for a.buj to end, so the count
  // stays 2.
  Ticks(5);
  EXPECT_EQ(Starter.starts.size(), 2);
  *Starter.ended[0] = true;
  Ticks(5);
  EXPECT_EQ(Starter.starts.size(), 3);
  EXPECT_EQ(Starter.starts.last(), Dir.filePath("a.buj"));
  EXPECT_TRUE(second.FileList.isEmpty());
}

TEST_F(KvMonTick, AFailingStartAffectsOnlyItsRow) {
  TMonTask& failing = Row("src1", "a.buj");
  TMonTask& missing = Row("src2", "gone.buj");
  TMonTask& fine = Row("src3", "b.buj");
  Start();
  for (TMonTask* row : {&failing, &missing, &fine})
    Monitor.DirWatchNotify(*row, QStringLiteral("f"), TWatchAction::waAdded);
  // Holds for both task files, so fine cannot start in this interval either and keeps its change.
  Starter.fail = true;
  Ticks(5);
  EXPECT_EQ(Messages.log.size(), 2);
  EXPECT_TRUE(Messages.log.value(0).startsWith(QStringLiteral("Error Access denied on starting")))
      << Messages.log.value(0).toStdString();
  EXPECT_EQ(failing.FileList.size(), 1);
  EXPECT_TRUE(missing.FileList.isEmpty());  // a task that is gone drops its changes
  EXPECT_EQ(fine.FileList.size(), 1);
  EXPECT_TRUE(Monitor.RunningTasksForTests().isEmpty());
  Starter.fail = false;
  Ticks(5);
  // The kept changes are tried again an interval later, in row order; gone.buj is not among the
  // starts, as its row has no changes left.
  EXPECT_EQ(Starter.starts, (QStringList{Dir.filePath("a.buj"), Dir.filePath("b.buj")}));
}

TEST_F(KvMonTick, AnOverflowCountsAsAChangeOfItsFolder) {
  TMonTask& row = Row("src", "a.buj");
  Start();
  // No file name is reported in this test, so the start below comes from the errors alone, and two
  // of them still make one start.
  Monitor.DirWatchError(row, 1022, QStringLiteral("too many changes"));
  Monitor.DirWatchError(row, 1022, QStringLiteral("too many changes"));
  EXPECT_EQ(Messages.log.size(), 2);
  Ticks(5);
  EXPECT_EQ(Starter.starts, QStringList{Dir.filePath("a.buj")});
}

TEST_F(KvMonTick, FilterSeesTheLastPartDisabledRowsWaitAndTheRowsAreLimited) {
  TMonTask& row = Row("src", "a.buj");
  row.FileFilter.SetMode(TFilterMode::fmInclude);
  row.FileFilter.SetFilter(QStringLiteral("*.txt"));
  TMonTask& off = Row("src2", "b.buj");
  off.Enabled = false;
  Start();
  // The folder part would match *.txt, but a.doc does not, so no line appears for it. The next
  // name matches in spite of its capitals.
  Monitor.DirWatchNotify(row, QStringLiteral("sub.txt/a.doc"), TWatchAction::waAdded);
  Monitor.DirWatchNotify(row, QStringLiteral("sub/a.TXT"), TWatchAction::waRenamedNew);
  // A disabled row still records a change and shows its line; it is the start that is left out.
  Monitor.DirWatchNotify(off, QStringLiteral("x"), TWatchAction::waAdded);
  EXPECT_EQ(Monitor.ChangedFiles(), (QStringList{"01: sub/a.TXT (N)", "02: x (A)"}));
  Ticks(5);
  EXPECT_EQ(Starter.starts, QStringList{Dir.filePath("a.buj")});

  // Two rows exist already, so counting from 2 brings the list to 32.
  for (int i = 2; i < kMaxMonitoredFolders; ++i)
    ASSERT_NE(Monitor.AddDirectory(QStringLiteral("/d%1").arg(i)), nullptr);
  EXPECT_EQ(Monitor.AddDirectory(QStringLiteral("/d33")), nullptr);
  EXPECT_EQ(Messages.errors, QStringList{"The maximum number of watched directories is 32!"});
  EXPECT_EQ(Monitor.Rows().size(), size_t(kMaxMonitoredFolders));
}

TEST_F(KvMonTick, WatchesOfTheRowsAndTheirErrors) {
  EXPECT_FALSE(Monitor.StartMonitoring());
  EXPECT_EQ(Messages.errors, QStringList{"Please specify at least one directory to be monitored!"});
  ASSERT_TRUE(QDir().mkpath(Dir.filePath("one")) && QDir().mkpath(Dir.filePath("two/sub")));
  TMonTask& one = Row("one", "a.buj");
  // Without a folder this row gets no watch and no number in the text, so the third row is listed
  // as 2nd Directory.
  Row("missing", "a.buj");
  TMonTask& two = Row("two/sub", "b.buj");
  Start();
  EXPECT_TRUE(one.IsRunning());
  EXPECT_TRUE(two.IsRunning());
  EXPECT_EQ(Monitor.MonitoredFoldersText(),
            QStringLiteral("Directories to be monitored\r\n1st Directory: %1\r\n2nd Directory: %2")
                .arg(Dir.filePath("one"), Dir.filePath("two/sub")));
  // A real change reaches its row.
  ASSERT_TRUE(WriteTestFile(Dir.filePath("two/sub/new.txt"), "x"));
  // Reports reach the row through the event loop, so the test must process events while it waits;
  // the 60 seconds are an upper limit.
  QDeadlineTimer deadline(60000);
  while (two.FileList.isEmpty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_EQ(two.FileList.size(), 1);
  EXPECT_EQ(two.FileList[0].first, QStringLiteral("new.txt"));
  // A folder that goes away: the error is logged, the watch cannot start again, and
  // only this row is left without one.
  ASSERT_TRUE(QDir(Dir.filePath("two")).removeRecursively());
  deadline = QDeadlineTimer(60000);
  while (two.IsRunning() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_FALSE(two.IsRunning());
  EXPECT_TRUE(one.IsRunning());
  ASSERT_EQ(Messages.log.size(), 2);
  EXPECT_TRUE(Messages.log[0].startsWith(QStringLiteral("Error 3 watching")))
      << Messages.log[0].toStdString();
  EXPECT_TRUE(TMonitor::FolderMissing(two));
  // It comes back: the next second watches it again, and its changes count again.
  Ticks(1);
  EXPECT_FALSE(two.IsRunning());
  ASSERT_TRUE(QDir().mkpath(Dir.filePath("two/sub")));
  EXPECT_FALSE(TMonitor::FolderMissing(two));
  // Keep the ticks of this test below five: the fifth would end the interval and start b.buj,
  // which empties the list checked below.
  Ticks(1);
  ASSERT_TRUE(two.IsRunning());
  ASSERT_TRUE(WriteTestFile(Dir.filePath("two/sub/back.txt"), "x"));
  deadline = QDeadlineTimer(60000);
  // The list still holds new.txt from before, so the wait is for a second name.
  while (two.FileList.size() < 2 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_EQ(two.FileList.size(), 2);
  EXPECT_EQ(two.FileList[1].first, QStringLiteral("back.txt"));
  // An error that ended a worker: the watch starts again and goes on reporting.
  Monitor.DirWatchError(one, 5, QStringLiteral("Access denied"));
  EXPECT_TRUE(one.IsRunning());
  // The rows change places while monitoring: changes stay with their folder.
  std::swap(Monitor.Rows()[0], Monitor.Rows()[2]);
  // The swap moved the pointers and not the tasks, so one still refers to the same task, now at
  // index 2.
  ASSERT_TRUE(WriteTestFile(Dir.filePath("one/after.txt"), "x"));
  deadline = QDeadlineTimer(60000);
  while (one.FileList.isEmpty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_EQ(one.FileList.size(), 1);
  EXPECT_EQ(one.FileList[0].first, QStringLiteral("after.txt"));
  // The check follows with no wait and no events processed: the watches must be gone when
  // StopMonitoring returns.
  Monitor.StopMonitoring();
  EXPECT_FALSE(one.IsRunning());
  EXPECT_EQ(Monitor.MonitoredFoldersText(),
            QStringLiteral("Directories to be monitored\r\nThe monitoring is not active!"));
}

}  // namespace
