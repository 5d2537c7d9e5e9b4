/*
 * Runs the backup job engine from end to end against a scratch folder and checks what it leaves
 * behind: exit code, result, log text, files and messages. A test writes a task file, takes a set
 * of services wired to recording fakes, builds a run from them and starts the job; the fakes then
 * hold what the run asked of its surroundings. Copying is replaced by a recorded step unless a
 * test clears it, while synchronisation deletes real files. Settings, logs and fakes are shared by
 * all runs of one test, so their effects add up.
 */
#include "backup/backup_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <functional>

#include "foundation/size_text.h"
#include "platform/testing/fake_volume_system.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "runkit/progress_state.h"
#include "task/date_texts.h"

namespace {

using testing::HasSubstr;

// Stands in for the progress window and passes calls on to the quiet base class, so the run gets
// the base's answers while the titles and first status lines are kept. The password query counts
// itself and refuses, which lets a test tell "was not asked" from "asked and got nothing".
class TRecordingUi final : public TQuietRunUi {
 public:
  void ShowProgress(IRunControl* control, const QString& task, const QString& desc,
                    const QString& dest, TProgressOptions options, int selectedAction, int wait,
                    bool swapped) override {
    Titles << task;
    TQuietRunUi::ShowProgress(control, task, desc, dest, options, selectedAction, wait, swapped);
  }
  bool QueryCryptPassword(const QString&, const QString&, QString&, int) override {
    ++PasswordPrompts;
    return false;
  }
  int ShowStatus(TResultStatus mode, const QString& hint, const QString& status1,
                 const QString& status2, quint32 colour, int wait) override {
    Statuses << status1;
    return TQuietRunUi::ShowStatus(mode, hint, status1, status2, colour, wait);
  }
  QStringList Titles;
  QStringList Statuses;
  int PasswordPrompts = 0;
};

// Keeps error messages with their closing delay. Lines of the live error list and its closing go
// into one list, so a test can check their order as well as their number.
class TRecordingLogHost final : public TQuietTaskLogHost {
 public:
  explicit TRecordingLogHost(const QString& folder) : TQuietTaskLogHost(folder, false) {}
  void ShowError(const QString& text, int autoCloseSeconds) override {
    Errors << qMakePair(text, autoCloseSeconds);
  }
  void AddErrorListLine(const QString& title, const QString& line) override {
    ErrorList << title + ": " + line;
  }
  void CloseErrorList() override { ErrorList << QStringLiteral("closed"); }
  QList<QPair<QString, int>> Errors;
  QStringList ErrorList;
};

// Answers for external programs without starting any. The sign of the status tells the two calls
// apart: a negative one is the program before the backup and gets Before, any other is the program
// after it and gets After. Each call is recorded with its status.
class TScriptedPrograms final : public IExternalPrograms {
 public:
  TProgramOutcome RunExternalProgram(const TExternalProg& prog, TInteraction, int status) override {
    Calls << qMakePair(prog.Command, status);
    return status < 0 ? Before : After;
  }
  QString ExpandProgramPlaceholders(const QString& command, const QString&) override {
    return command;
  }
  void CancelProgram() override {}
  TProgramOutcome Before{1, 0};
  TProgramOutcome After{1, 0};
  QList<QPair<QString, int>> Calls;
};

// Holds what a run needs and outlives it, since the services point into this fixture. Several runs
// of one test share the program state, the logs and the recorded steps, so a test that looks at a
// single run clears the lists itself.
class BackupRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes the framework skip the test body, so no test works with paths
    // below a scratch folder that was not made.
    ASSERT_TRUE(m_scratch.isValid());
    m_root = m_scratch.path();
    // The source folders are made empty: a test that needs files in them writes its own.
    // "src/a/sub" exists from the start, which the nested source test relies on.
    for (const char* dir : {"settings", "tasks", "logs", "src/a/sub", "src/b", "dest"})
      ASSERT_TRUE(QDir().mkpath(m_root + "/" + dir));
    m_state.SettingsFolder = m_root + "/settings/";
    m_state.TaskFolder = m_root + "/tasks/";
    m_state.ProgramLogName = m_root + "/logs/Korvane.log";
    m_state.ProgramSettings.LogSettings.LogMode = 3;
    // This value comes back as the closing delay of the error message in the test of missing task
    // files, so the two must change together.
    m_state.ProgramSettings.ViewSettings.AutoWaitTime = 7;
    // Names the folder for sources without a volume label. The question mark does not show up in
    // the path: the schedule test expects ".../Drv/..." in the destination.
    m_state.ProgramSettings.OtherSettings.DefDriveId = QStringLiteral("Drv?");
    // Made here and not as a plain member because its folder is known only once the scratch path
    // is.
    m_logHostOwner = std::make_unique<TRecordingLogHost>(m_root + "/logs/");
  }

  // Gives a fresh set of services whose pointers and lambdas refer to this fixture. A test may
  // change single entries of its copy, such as the disk or the user interface, before it builds
  // the run.
  TRunServices Services() {
    TRunServices s;
    s.state = &m_state;
    s.ui = &m_ui;
    s.logHost = m_logHostOwner.get();
    s.programs = &m_programs;
    s.clock = [this] { return m_now; };
    // Taking the inhibition counts up and releasing it counts down, so a count of 0 after a run
    // shows that whatever was taken was given back. The 99 is just a handle, which the release
    // ignores.
    s.inhibit = [this](bool) {
      ++m_inhibits;
      return 99;
    };
    s.releaseInhibit = [this](int) { --m_inhibits; };
    // Takes the place of the copying of one source folder: it records "source -> destination" and
    // copies nothing. Setting this entry to null brings back the real copying.
    s.folderStep = [this](const QString& source, const QString& dest, TExtensionList&,
                          TRunCounters& counters) {
      m_steps << source + " -> " + dest;
      // Called in the middle of the run, so a test can cancel it or start a second run while this
      // one is still at work.
      if (m_onStep) m_onStep(counters);
    };
    return s;
  }

  // A task file with the given [Global] lines and one [DirNNN] section per source.
  QString WriteTask(const QString& name, const QStringList& global, const QStringList& sources) {
    // DirCount has to match the number of [DirNNN] sections below, so it is taken from the list
    // and not left to the caller.
    QString text = QStringLiteral("[Global]\r\nDirCount=%1\r\n").arg(sources.size());
    // The default log mode is added only if no given line sets one; otherwise the section would
    // hold the key twice.
    if (!global.join(u'|').contains(QStringLiteral("LogFile="))) text += "LogFile=3\r\n";
    for (const QString& line : global) text += line + "\r\n";
    // Sections are numbered from 0 with three digits, so the first is [Dir000] and the second
    // [Dir001]. The source text goes in unchanged, which lets a caller append further keys to its
    // section after a line break.
    for (qsizetype i = 0; i < sources.size(); ++i)
      text += QStringLiteral("[Dir%1]\r\nEnabled=1\r\nBackupMode=1\r\nSource=%2\r\n")
                  .arg(i, 3, 10, QChar(u'0'))
                  .arg(sources[i]);
    const QString path = m_root + "/tasks/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }

  // Every log of the folder: a log that another run holds open is written beside it.
  QString LogText() {
    QString text;
    // Nothing clears the logs between runs, so the text holds those of every earlier run in the
    // same test. A text found here may stem from any of them; a test that loops needs wording that
    // tells its passes apart.
    for (const QFileInfo& info : QDir(m_root + "/logs").entryInfoList({"*.log"}, QDir::Files)) {
      QFile f(info.filePath());
      if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
    }
    return text;
  }

  // Starts the job quietly and without a job number unless told otherwise. The exit codes the
  // tests below expect: 0 for a clean run, 1 for a missing task file, 2 for an unavailable
  // destination, 3 for a missing source folder, 4 for other errors, 5 for a cancelled run and 6
  // for an invalid task. The returned result is separate: it can be brOK while the exit code is
  // not 0.
  TBuResult Run(TBackupRun& run, const QString& task, int nr = 0,
                TInteraction mode = TInteraction::iaQuiet) {
    return run.DoBackupJob(nr, mode, TThreadPriority::tpNormal, task);
  }

  // Declared first and so destroyed last, after the log host and the other members that work with
  // paths inside it.
  TScratchDir m_scratch;
  QString m_root;
  TProgramState m_state;
  TRecordingUi m_ui;
  std::unique_ptr<TRecordingLogHost> m_logHostOwner;
  TScriptedPrograms m_programs;
  // The fixed clock of the runs. Dated folder names and the timestamp file derive from it, so
  // their expected values do not depend on the day of the test.
  QDateTime m_now{QDate(2026, 3, 5), QTime(10, 0)};
  int m_inhibits = 0;
  QStringList m_steps;
  std::function<void(TRunCounters&)> m_onStep;
};

// The mode decides who hears of the failure: the quiet run writes an event, quiet with errors
// shows a message that closes after the 7 seconds set in the fixture, and the prompting run shows
// one with a delay of 0. In all three modes the result and exit code are the same.
TEST_F(BackupRunTest, MissingTaskFileIsReportedByMode) {
  TScopedEnv env("KORVANE_EVENT_LOG", QFile::encodeName(m_root + "/events.log"));
  m_state.EventSourceRegistered = true;
  const QString missing = m_root + "/tasks/nothere.buj";
  struct Case {
    int nr;
    TInteraction mode;
    int messages;
    int delay;
    bool event;
  } cases[] = {{0, TInteraction::iaQuiet, 0, 0, true},
               {0, TInteraction::iaQuietError, 1, 7, false},
               {3, TInteraction::iaPrompt, 1, 0, false}};
  for (const Case& c : cases) {
    m_logHostOwner->Errors.clear();
    // Removed before each case, or the event of the first one would still be there when the other
    // two are checked for none.
    QFile::remove(m_root + "/events.log");
    TBackupRun run(Services());
    EXPECT_EQ(Run(run, missing, c.nr, c.mode), TBuResult::brError);
    EXPECT_EQ(run.ExitCode(), 1);
    // Has to be fatal, because the lines below read the first entry.
    ASSERT_EQ(m_logHostOwner->Errors.size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(m_logHostOwner->Errors[0].second, c.delay);
      // Compares two truth values: the prefix must be there for job number 3 and must be missing
      // for number 0.
      EXPECT_EQ(m_logHostOwner->Errors[0].first.startsWith("Automatic backup 3: "), c.nr == 3);
    }
    EXPECT_EQ(QFile::exists(m_root + "/events.log"), c.event);
  }
  EXPECT_THAT(LogText().toStdString(), HasSubstr("File not found: " + missing.toStdString()));
  // The run's own code is also carried into the shared program state.
  EXPECT_EQ(m_state.ProgramExitCode, 1);
}

// One task without sources, one without a destination and one whose destination lies inside its
// source. All are refused before any work: no step, no progress window, and the folder inside the
// source is not even created.
TEST_F(BackupRunTest, InvalidTasksEndWithCode6AndNothingElse) {
  const QString src = m_root + "/src/a";
  const QString cases[] = {
      WriteTask("nosource.buj", {"Destination=" + m_root + "/dest"}, {}),
      WriteTask("nodest.buj", {}, {src}),
      WriteTask("inside.buj", {"Destination=" + src + "/backup"}, {src}),
  };
  for (const QString& task : cases) {
    TBackupRun run(Services());
    EXPECT_EQ(Run(run, task), TBuResult::brError);
    EXPECT_EQ(run.ExitCode(), 6) << task.toStdString();
  }
  EXPECT_TRUE(m_steps.isEmpty());
  EXPECT_TRUE(m_ui.Titles.isEmpty());
  EXPECT_EQ(m_inhibits, 0);
  EXPECT_THAT(LogText().toStdString(), HasSubstr("The destination lies inside a source directory"));
  EXPECT_FALSE(QDir(src + "/backup").exists());
}

// With encryption on and no password given, a quiet run has nobody to ask. It must end with an
// error before the first step, since going on would store the files unencrypted.
TEST_F(BackupRunTest, QuietRunWithoutPasswordStopsWithoutAsking) {
  const QString task =
      WriteTask("enc.buj", {"Destination=" + m_root + "/dest", "Encrypt=1"}, {m_root + "/src/a"});
  TBackupRun run(Services());
  EXPECT_EQ(Run(run, task), TBuResult::brError);
  EXPECT_EQ(run.ExitCode(), 4);
  EXPECT_EQ(m_ui.PasswordPrompts, 0);
  EXPECT_TRUE(m_steps.isEmpty());
  EXPECT_THAT(LogText().toStdString(), HasSubstr("No encryption password specified!"));
}

// The outcome of the program before the backup is scripted twice. With {3, 2} the run ends with
// code 4 and no step; with {4, 0} it goes on.
TEST_F(BackupRunTest, ProgramBeforeBackupDecidesWhetherTheRunGoesOn) {
  const QString task =
      WriteTask("pre.buj",
                {"Destination=" + m_root + "/dest/%date%", "PreCommand=/bin/prepare",
                 "PreWait=8192", "PostCommand=/bin/after", "PostWait=8192", "PostConditions=4"},
                {m_root + "/src/a"});
  m_programs.Before = {3, 2};
  {
    TBackupRun run(Services());
    EXPECT_EQ(Run(run, task), TBuResult::brError);
    EXPECT_EQ(run.ExitCode(), 4);
  }
  EXPECT_TRUE(m_steps.isEmpty());
  // Not even the dated folder may be left: the destination is made only after the first program
  // has let the run through.
  EXPECT_EQ(QDir(m_root + "/dest").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

  // Not found: the backup runs; nothing was copied, so the program after is skipped.
  m_programs.Before = {4, 0};
  // Drops the calls of the first run, so that the count of 1 below means the program before the
  // backup alone.
  m_programs.Calls.clear();
  TBackupRun run(Services());
  EXPECT_EQ(Run(run, task), TBuResult::brOK);
  EXPECT_EQ(m_steps.size(), 1);
  EXPECT_EQ(m_programs.Calls.size(), 1);
  EXPECT_THAT(LogText().toStdString(), HasSubstr("External program after backup was skipped [0]"));
}

// Each row gives the schedule's values and the folder and log suffix they must lead to. The step
// number takes two digits, but three when numZyk is 120: step 7 becomes "BD007I". Whether a step
// is a full backup depends on its place in the cycle: with smDiff2, step 6 at numZyk 10 is full
// (F), step 3 at numZyk 5 is a differential one (D).
TEST_F(BackupRunTest, StepsOfSchedulesPickModeAndFolder) {
  struct Case {
    int stepMode, numZyk, aktZyk, fullZyk;
    TSchedMode mode;
    const char* folder;
    const char* suffix;
  } cases[] = {
      {1, 14, 9, 0, TSchedMode::smNormal, "BD09", ""},
      {1, 10, 6, 0, TSchedMode::smDiff2, "BD06F", " (F)"},
      {1, 5, 3, 0, TSchedMode::smDiff2, "BD03D", " (D)"},
      {3, 4, 1, 0, TSchedMode::smIncr, "BW01F", " (F)"},
      {2, 7, 9, 2, TSchedMode::smIncr2, "BW09I", " (I)"},
      {1, 120, 7, 0, TSchedMode::smIncr, "BD007I", " (I)"},
  };
  const QString task =
      WriteTask("steps.buj", {"Destination=" + m_root + "/dest/%mode%"}, {m_root + "/src/a"});
  for (const Case& c : cases) {
    // Must outlive the run, which gets only a pointer to it. It is therefore declared before the
    // run in the same block.
    std::vector<TAutoTask> autoTasks{TAutoTask(task)};
    TSchedule& s = autoTasks[0].SchedProps;
    // Filled by position, in the order of the schedule's fields and not of the table's columns:
    // aktZyk comes third here and numZyk fifth.
    s = {c.stepMode, 0, c.aktZyk, 0, c.numZyk, c.fullZyk, c.mode};
    autoTasks[0].TaskName = QStringLiteral("Daily");
    m_steps.clear();
    TBackupRun run(Services());
    run.SetAutoTasks(&autoTasks);
    // Job numbers count from 1, so job 1 belongs to entry 0 of the list.
    EXPECT_EQ(Run(run, task, 1), TBuResult::brOK) << c.folder;
    ASSERT_EQ(m_steps.size(), 1) << c.folder;
    // Without a DestMode line the whole source path is rebuilt below the drive folder. Its leading
    // slash is cut off because the pattern already ends in one.
    EXPECT_TRUE(m_steps[0].endsWith(QStringLiteral("/%1/Drv/").arg(c.folder) +
                                    QString(m_root + "/src/a").mid(1)))
        << m_steps[0].toStdString();
    EXPECT_THAT(LogText().toStdString(),
                HasSubstr(std::string("Automatic backup 1: Daily") + c.suffix));
    // The finished run leaves the step it has just used in the task's schedule.
    EXPECT_EQ(autoTasks[0].SchedProps.LastZyk, c.aktZyk);
  }
}

// SpecMode 3 given on the command line turns %MODE% into "Incr" and adds "(I)" to the task's name
// in the log. With DestMode=2 the content of the source goes straight into the destination,
// without a folder named after the source.
TEST_F(BackupRunTest, CommandLineModeNamesTheDestination) {
  const QString task = WriteTask(
      "mode.buj", {"Destination=" + m_root + "/dest/%MODE%", "DestMode=2"}, {m_root + "/src/a"});
  TBackupRun run(Services());
  TJobCommandValues values;
  values.SpecMode = 3;
  run.SetCommandValues(values);
  EXPECT_EQ(Run(run, task), TBuResult::brOK);
  EXPECT_THAT(m_steps, testing::ElementsAre(m_root + "/src/a/ -> " + m_root + "/dest/Incr"));
  EXPECT_THAT(LogText().toStdString(), HasSubstr("Backup task: mode.buj (I)"));
}

// A missing source folder costs only itself: the other source is still backed up and the run ends
// with 3. With DestMode=3 the last part of the source path names the folder, here "dest/b". A
// destination that cannot be made stops the second run before its first step, with code 2.
TEST_F(BackupRunTest, MissingSourceFolderAndUnavailableDestination) {
  const QString task = WriteTask("two.buj", {"Destination=" + m_root + "/dest", "DestMode=3"},
                                 {m_root + "/src/gone", m_root + "/src/b"});
  {
    TBackupRun run(Services());
    EXPECT_EQ(Run(run, task), TBuResult::brOK);
    EXPECT_EQ(run.ExitCode(), 3);
  }
  EXPECT_THAT(m_steps, testing::ElementsAre(m_root + "/src/b/ -> " + m_root + "/dest/b"));
  EXPECT_THAT(LogText().toStdString(), HasSubstr("not found!"));

  // A plain file stands where a folder would be needed, so creating the path below it fails for
  // any user, whatever rights the test runs with.
  QFile blocker(m_root + "/blocker");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  m_steps.clear();
  const QString unreachable =
      WriteTask("nodest.buj", {"Destination=" + m_root + "/blocker/dest"}, {m_root + "/src/b"});
  TBackupRun run(Services());
  Run(run, unreachable);
  EXPECT_EQ(run.ExitCode(), 2);
  EXPECT_TRUE(m_steps.isEmpty());
  EXPECT_THAT(LogText().toStdString(), HasSubstr("not available for backup!"));
}

// A source stored on a medium with its label is backed up from wherever the medium is
// mounted now, into the folder named after the label; while the medium is missing the
// folder is not available (3) and nothing of it is backed up.
// The task's "error list" option lists each numbered error live under the task's
// name and closes the list with the log; without it nothing is listed.
TEST_F(BackupRunTest, TheLiveErrorListFollowsTheTasksOption) {
  // The same task with the same missing source runs with and without the option bit, so only the
  // bit can make the difference.
  for (const bool listed : {true, false}) {
    m_logHostOwner->ErrorList.clear();
    // The bit is part of the LogFile number. As this line sets LogFile itself, the helper adds no
    // default of its own.
    const int mode = 3 | kLogSummary | (listed ? TBackupTask::kShowErrorsBit : 0);
    const QString task = WriteTask(
        "listed.buj", {"Destination=" + m_root + "/dest", "LogFile=" + QString::number(mode)},
        {m_root + "/src/gone", m_root + "/src/b"});
    TBackupRun run(Services());
    Run(run, task);
    if (!listed) {
      EXPECT_TRUE(m_logHostOwner->ErrorList.isEmpty());
      continue;
    }
    const QStringList& list = m_logHostOwner->ErrorList;
    // At least one error and the closing entry, so the reads of the first entry below are valid.
    ASSERT_GE(list.size(), 2) << list.join("\n").toStdString();
    EXPECT_TRUE(list[0].startsWith("listed: (1) ")) << list[0].toStdString();
    EXPECT_TRUE(list[0].contains("gone")) << list[0].toStdString();
    // Looks for the first "closed" and wants it at the very end, which proves both that the list
    // is closed once and that no error follows.
    EXPECT_EQ(list.indexOf("closed"), list.size() - 1);
  }
}

// Two runs of one task with a change of the mounted volumes between them. The task names the path
// at /media/STICK; the second run must find the folder below the new mount point through the label
// alone.
TEST_F(BackupRunTest, SourceOnAMediumIsFoundByItsLabel) {
  // The folder is on the disk from the start, so the first run fails only because no mounted
  // volume carries the label yet.
  ASSERT_TRUE(QDir().mkpath(m_root + "/mnt/other/photos"));
  TFakeVolumeSystem volumes;
  volumes.Mount("/", "ext4", "/dev/sda2").Table(m_root + "/media/STICK");
  TQuietTaskServices taskServices(m_state, volumes);
  TRunServices services = Services();
  // Both runs are built from this one set of services, so the mount added later is seen by the
  // second run without any further setup.
  services.taskServices = &taskServices;
  // The section of the source gets the volume's label below its path.
  const QString task = WriteTask("stick.buj", {"Destination=" + m_root + "/dest", "DestMode=0"},
                                 {m_root + "/media/STICK/photos\r\nVolume=STICK"});
  {
    TBackupRun run(services);
    EXPECT_EQ(Run(run, task), TBuResult::brOK);
    EXPECT_EQ(run.ExitCode(), 3);
  }
  EXPECT_TRUE(m_steps.isEmpty());
  EXPECT_THAT(
      LogText().toStdString(),
      HasSubstr(
          ("Error accessing directory: \"" + m_root + "/media/STICK/photos/\"").toStdString()));

  // The medium turns up at another place. What lies below its old mount point, "photos", is now
  // looked for below the new one, and the label becomes the folder at the destination.
  volumes.Mount(m_root + "/mnt/other", "vfat", "/dev/sdc1").Label("STICK", "sdc1");
  TBackupRun run(services);
  EXPECT_EQ(Run(run, task), TBuResult::brOK);
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_THAT(m_steps, testing::ElementsAre(m_root + "/mnt/other/photos/ -> " + m_root +
                                            "/dest/STICK/photos"));
  EXPECT_THAT(
      LogText().toStdString(),
      HasSubstr(("Source: :STICK:/photos/ (" + m_root + "/mnt/other/photos/)").toStdString()));
}

// keep.txt is on both sides and gone.txt only at the destination, so exactly one file must go. The
// recorded step copies nothing; the deletion is the run's own work.
TEST_F(BackupRunTest, SynchronisationDeletionsAreCountedInTheStatus) {
  for (const char* file : {"src/a/keep.txt", "dest/keep.txt", "dest/gone.txt"}) {
    QFile f(m_root + "/" + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString task =
      WriteTask("sync.buj", {"Destination=" + m_root + "/dest", "DestMode=2", "SyncMode=1"},
                {m_root + "/src/a"});
  TBackupRun run(Services());
  EXPECT_EQ(Run(run, task, 0, TInteraction::iaPrompt), TBuResult::brOK);
  EXPECT_TRUE(QFile::exists(m_root + "/dest/keep.txt"));
  EXPECT_FALSE(QFile::exists(m_root + "/dest/gone.txt"));
  ASSERT_FALSE(m_ui.Statuses.isEmpty());
  // The last status is the final one, and the deletion must be told there as well as in the log.
  EXPECT_THAT(m_ui.Statuses.last().toStdString(), HasSubstr("(1 file deleted)"));
  EXPECT_THAT(LogText().toStdString(), HasSubstr("Synchronization: 1 file deleted"));
}

// A folder of the destination swapped for a link to an outside folder after the
// synchronisation began, while it deletes: no outside file goes, whether deleted or
// moved to the Trash, the link stays, and the run ends with its errors.
TEST_F(BackupRunTest, ASynchronisationNeverDeletesThroughAFolderSwappedForALink) {
  // The home Trash lies below this folder by the desktop standard, so the files moved there stay
  // inside the scratch folder and out of the user's own Trash.
  TScopedEnv data("XDG_DATA_HOME", (m_root + "/data").toUtf8());
  constexpr int kFiles = 80;
  for (const bool trash : {false, true}) {
    SCOPED_TRACE(trash ? "trash" : "delete");
    const QString dest = m_root + (trash ? "/dest-trash" : "/dest-delete");
    const QString outside = m_root + (trash ? "/outside-trash" : "/outside-delete");
    // Both folders exist at the source too, but empty. So the destination's folders stay and the
    // files in them are removed singly.
    for (const char* folder : {"x", "y"}) {
      ASSERT_TRUE(QDir().mkpath(m_root + "/src/a/" + folder));
      ASSERT_TRUE(QDir().mkpath(dest + "/" + folder));
    }
    ASSERT_TRUE(QDir().mkpath(outside));
    // The outside folder gets the same file names. A removal that followed the path through the
    // link would therefore hit a real file and be noticed.
    for (int i = 0; i < kFiles; ++i)
      for (const QString& file : {dest + "/x/f%1", dest + "/y/f%1", outside + "/f%1"}) {
        QFile f(file.arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      }
    TFaultFileSystem disk;
    bool swapped = false;
    // Runs just before a removal and swaps the folder that is not being worked on: a removal in x
    // replaces y and the other way round. The real folder is moved aside with its files and the
    // link takes its name.
    disk.BeforeRemove([&](const QString& path) {
      const QString other = dest + (path.contains("/x/") ? "/y" : "/x");
      ASSERT_TRUE(QDir().rename(other, other + "-aside"));
      ASSERT_TRUE(QFile::link(outside, other));
      swapped = true;
    });
    const QString task = WriteTask(QStringLiteral("swap-%1.buj").arg(trash),
                                   {"Destination=" + dest, "DestMode=2", "SyncMode=1",
                                    QStringLiteral("UseRecycler=%1").arg(trash)},
                                   {m_root + "/src/a"});
    TRunServices services = Services();
    services.disk = &disk;
    TBackupRun run(services);
    Run(run, task);
    // Without this check the test would also pass if no removal had ever reached the hook.
    ASSERT_TRUE(swapped);
    for (int i = 0; i < kFiles; ++i)
      EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/f%1").arg(i))) << i;
    // Which of the two was swapped depends on the order of the removals, so either may be the
    // link.
    EXPECT_TRUE(QFileInfo(dest + "/x").isSymLink() || QFileInfo(dest + "/y").isSymLink());
    // The other folder's removals may have begun, in the folder held open, before the
    // swap: then its files go too, from the real folder, never from the outside one.
    EXPECT_GE(run.Counters().DeletedFiles, kFiles);
    // 80 files go if only the folder at work was emptied, and 160 if the removals of the other one
    // had all begun before the swap.
    EXPECT_LE(run.Counters().DeletedFiles, 2 * kFiles);
    // A folder whose removals had not all begun met the link, refused it and says so.
    if (run.Counters().DeletedFiles < 2 * kFiles) {
      EXPECT_NE(run.ExitCode(), 0);
    }
  }
}

// The security folder of a synchronised file swapped for a link to an outside folder as
// the file's security copy is deleted: the copy goes from the folder that was listed,
// and neither the outside copy of the same name nor an outside folder left empty in the
// place of the emptied security folder goes.
TEST_F(BackupRunTest, ASynchronisationNeverDeletesSecurityCopiesThroughALink) {
  // The first pass has a file of the same name waiting behind the link, the second an empty
  // folder. They cover the deletion of the copy and the clearing away of its emptied folder.
  for (const bool outsideCopy : {true, false}) {
    SCOPED_TRACE(outsideCopy ? "outside copy" : "outside folder");
    const QString dest = m_root + (outsideCopy ? "/dest-copy" : "/dest-folder");
    const QString outside = m_root + (outsideCopy ? "/outside-copy" : "/outside-folder");
    ASSERT_TRUE(QDir().mkpath(outside + "/sub"));
    // t.txt is on both sides and keeps the folder "sub" in place. s.txt is only at the destination
    // and must go, and with it its security copy, which sits at the same relative path below
    // "~bak" with "bak" put before the extension.
    QStringList files{m_root + "/src/a/keep.txt", m_root + "/src/a/sub/t.txt",
                      dest + "/keep.txt",         dest + "/sub/t.txt",
                      dest + "/sub/s.txt",        dest + "/~bak/sub/s.bak.txt"};
    if (outsideCopy) files << outside + "/sub/s.bak.txt";
    for (const QString& file : files) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TFaultFileSystem disk;
    // The swap comes at the deletion of the security copy, whatever goes before it.
    std::function<void(const QString&)> swap = [&](const QString& path) {
      // Removals that come earlier, such as that of s.txt, put the hook back in place so that it
      // is still there for the security copy. The lambda needs a named function object for this,
      // since it has to refer to itself.
      if (!path.endsWith("/s.bak.txt")) return disk.BeforeRemove(swap);
      ASSERT_TRUE(QDir().rename(dest + "/~bak", dest + "/bak-aside"));
      ASSERT_TRUE(QFile::link(outside, dest + "/~bak"));
    };
    disk.BeforeRemove(swap);
    const QString task =
        WriteTask(QStringLiteral("copies-%1.buj").arg(outsideCopy),
                  {"Destination=" + dest, "DestMode=2", "SyncMode=1", "BakFiles=1", "BakSecMode=2",
                   "BakPrefix=~bak", "BakSuffix=bak", "EmptyDirs=1"},
                  {m_root + "/src/a"});
    TRunServices services = Services();
    services.disk = &disk;
    TBackupRun run(services);
    Run(run, task);
    EXPECT_FALSE(QFile::exists(dest + "/sub/s.txt"));
    // The copy must be gone from the real folder under its new name. Had the run merely refused to
    // delete after the swap, the file would still be here.
    EXPECT_FALSE(QFile::exists(dest + "/bak-aside/sub/s.bak.txt"));
    EXPECT_TRUE(QFileInfo(outside + "/sub").isDir());
    // In the first pass the outside copy must have survived; in the second it never existed and
    // must not have appeared.
    EXPECT_EQ(QFile::exists(outside + "/sub/s.bak.txt"), outsideCopy);
  }
}

// A terminal whose user presses Ctrl+C once the synchronisation has shown a given
// number of deletions.
class TCancelAfterDeletions final : public TQuietRunUi {
 public:
  // The number of deletion messages to let pass before the stop is requested.
  explicit TCancelAfterDeletions(int deletions) : m_left(deletions) {}
  void WriteStatus(int index, const QString& text) override {
    if (index == 2 && text.contains(QStringLiteral("deleted")) && --m_left == 0)
      CancelFlag().store(true);
  }

 private:
  int m_left;
};

TEST_F(BackupRunTest, ASynchronisationStoppedWhileDeletingLogsAndCountsEveryFileItRemoved) {
  // Enough files that their removals run ahead of the lines: in one folder, and spread
  // over folders, where the next folder's removals begin while one is in work. In the
  // nested layout each folder holds a folder of its own, whose files go first: a
  // folder's own files may go only once its inner folder is done.
  struct TLayout {
    const char* name;
    int folders;
    int files;
    bool nested;
  };
  // The first two layouts hold 1200 files each, the nested one 2400: 30 folders with 40 files of
  // their own and 40 in the inner folder.
  for (const TLayout& layout : {TLayout{"one", 1, 1200, false}, TLayout{"many", 30, 40, false},
                                TLayout{"nested", 30, 40, true}}) {
    SCOPED_TRACE(layout.name);
    const QString dest = m_root + "/dest-" + layout.name;
    for (const QString& file : {m_root + "/src/a/keep.txt", dest + "/keep.txt"}) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Relative paths of the files that exist only at the destination and so are due for deletion;
    // comparing them with the disk afterwards shows which ones really went.
    QStringList all;
    for (int d = 0; d < layout.folders; ++d) {
      // The names begin with the layout's name, as in "many07", so that the log lines of one pass
      // can be told from those of the passes before it.
      const QString folder =
          QLatin1String(layout.name) + QStringLiteral("%1").arg(d, 2, 10, QChar(u'0'));
      QStringList subs{folder};
      if (layout.nested) subs << folder + "/in";
      for (const QString& sub : subs) {
        // The folder is there at the source, empty: its copies go one by one.
        ASSERT_TRUE(QDir().mkpath(m_root + "/src/a/" + sub));
        ASSERT_TRUE(QDir().mkpath(dest + "/" + sub));
        for (int i = 0; i < layout.files; ++i) {
          all << sub + QStringLiteral("/f%1").arg(i);
          QFile f(dest + "/" + all.last());
          ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
      }
    }
    const QString task =
        WriteTask(QStringLiteral("sync-%1.buj").arg(layout.name),
                  {"Destination=" + dest, "DestMode=2", "SyncMode=1"}, {m_root + "/src/a"});
    TCancelAfterDeletions ui(20);
    TRunServices services = Services();
    services.ui = &ui;
    TBackupRun run(services);
    Run(run, task);
    EXPECT_EQ(run.ExitCode(), 5);
    QStringList gone;
    for (const QString& rel : all)
      if (!QFile::exists(dest + "/" + rel)) gone << rel;
    // At least the 20 deletions that were shown must have happened. More may be gone, as removals
    // run ahead of their messages, but not all of them.
    EXPECT_GE(gone.size(), 20);
    EXPECT_LT(gone.size(), all.size()) << "the synchronisation went on after the stop";
    // The disk is the measure here: files already removed when the stop came must be in the
    // counter too, whether or not their message was still to be shown.
    EXPECT_EQ(run.Counters().DeletedFiles, gone.size());
    const QString log = LogText();
    // The total is compared first and then each name, so neither a doubled nor a missing line can
    // pass.
    EXPECT_EQ(log.count(QStringLiteral("File was deleted: \"") + QLatin1String(layout.name)),
              gone.size());
    for (const QString& rel : gone)
      EXPECT_TRUE(log.contains(QStringLiteral("File was deleted: \"%1\"").arg(rel)))
          << rel.toStdString();
    for (int d = 0; layout.nested && d < layout.folders; ++d) {
      const QString folder =
          QLatin1String(layout.name) + QStringLiteral("%1").arg(d, 2, 10, QChar(u'0'));
      // Matches the folder's own files only: "nested07/f3" fits, "nested07/in/f3" does not. If a
      // single one of them is gone, all 40 files of the inner folder must be gone already.
      if (!gone.filter(QRegularExpression(u'^' + folder + QStringLiteral("/f"))).isEmpty()) {
        EXPECT_EQ(gone.filter(folder + QStringLiteral("/in/")).size(), layout.files)
            << folder.toStdString() << ": its files went before its inner folder was done";
      }
    }
  }
}

// The second source lies inside the first, so their destinations overlap as well. Clearing the
// destination for the second would delete what the first has just put there; the run leaves the
// folder alone, logs it and ends with 4, yet still works through both sources.
TEST_F(BackupRunTest, NestedSourceOfANewBackupIsNotEmptied) {
  const QString task = WriteTask(
      "nested.buj", {"Destination=" + m_root + "/dest", "DestMode=1", "ClearDest=1", "ArchBit=1"},
      {m_root + "/src/a", m_root + "/src/a/sub"});
  TBackupRun run(Services());
  EXPECT_EQ(Run(run, task), TBuResult::brOK);
  EXPECT_EQ(run.ExitCode(), 4);
  EXPECT_EQ(m_steps.size(), 2);
  EXPECT_THAT(LogText().toStdString(), HasSubstr("Overlapping directory was not deleted"));
  // A new backup leaves its timestamp: the run's start, 8 bytes.
  EXPECT_EQ(QFileInfo(m_root + "/dest/$TimeStamp.kvu").size(), 8);
  // The file holds the time as a number, so the clock's value must come back from it.
  EXPECT_DOUBLE_EQ(ReadTimestampFile(RealFileSystem(), m_root + "/dest"), QtToDateTime(m_now));
}

TEST_F(BackupRunTest, CancelThroughTheRunInterfaceGives5) {
  const QString task = WriteTask("cancel.buj", {"Destination=" + m_root + "/dest"},
                                 {m_root + "/src/a", m_root + "/src/b"});
  TBackupRun run(Services());
  // The stop is requested while the first source is at work, so the second never gets its step:
  // one step is recorded for two sources.
  m_onStep = [this](TRunCounters&) {
    m_ui.CancelFlag().store(true);
    m_ui.ProcessMessages();
  };
  // Nobody saw the final status of this quiet run: the preselected action stands.
  EXPECT_EQ(Run(run, task), TBuResult::brOK);
  EXPECT_EQ(run.ExitCode(), 5);
  EXPECT_EQ(m_steps.size(), 1);
  EXPECT_THAT(LogText().toStdString(), HasSubstr("Canceled by user"));
}

// The second run is started from inside a step of the first, when the task is certain to be in
// use. It must end with 4, and the first must finish with 0 as if nothing had happened.
TEST_F(BackupRunTest, SecondRunOfTheSameTaskIsKeptOut) {
  const QString task =
      WriteTask("lock.buj", {"Destination=" + m_root + "/dest"}, {m_root + "/src/b"});
  // -1 means that the inner run has not been started yet.
  int innerCode = -1;
  m_onStep = [&](TRunCounters&) {
    // Set to 0 before the inner run starts, the variable stops the hook from starting another run
    // within it, should the inner run get as far as a step.
    if (innerCode >= 0) return;
    innerCode = 0;
    TBackupRun inner(Services());
    Run(inner, task);
    innerCode = inner.ExitCode();
  };
  TBackupRun run(Services());
  EXPECT_EQ(Run(run, task), TBuResult::brOK);
  EXPECT_EQ(innerCode, 4);
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_THAT(LogText().toStdString(), HasSubstr("The task is already running"));
  // Released at the end: the next run goes ahead.
  innerCode = 1;
  // The first run object still exists at this point, so the task must have been released by the
  // end of the job and not by the object's destruction.
  TBackupRun again(Services());
  Run(again, task);
  EXPECT_EQ(again.ExitCode(), 0);
}

// The total bar's text as the progress window shows it, after every change of the total.
class TTotalsUi final : public TQuietRunUi {
 public:
  // Feeds a real progress state with what the run reports, so the test reads the same text that
  // the state composes for display.
  void SetTotalAmount(const QString& text) override {
    Amounts << text;
    m_state.SetTotalAmount(text);
    Note();
  }
  void SetTotalProgress(int percent) override {
    m_state.SetTotalProgress(percent);
    Note();
  }
  int ShowStatus(TResultStatus mode, const QString& hint, const QString& status1,
                 const QString& status2, quint32 colour, int wait) override {
    // The final status changes the text as well, so it has to reach the state before the text is
    // noted.
    m_state.FinalState(mode, hint, status1, status2);
    Note();
    return TQuietRunUi::ShowStatus(mode, hint, status1, status2, colour, wait);
  }
  QStringList Shown;
  QStringList Amounts;  // every total amount set, in order

 private:
  // Drops empty texts and repeats in a row, so Shown holds one entry per visible change. Amounts
  // has no such filter and shows when the same total is set twice.
  void Note() {
    const QString text = m_state.TotalPercentText();
    if (!text.isEmpty() && (Shown.isEmpty() || Shown.back() != text)) Shown << text;
  }
  TProgressState m_state;
};

// The file count a task saved from its last run is only an estimate: a source folder
// that has gained files since shows the true count as soon as the walk passes the
// estimate, never a full bar of fewer files than it has copied, and ends at 100 % of
// every file copied. The total rises with each file the walk meets, and no file counts
// twice.
TEST_F(BackupRunTest, TheTotalFollowsAFolderThatHasMoreFilesThanItsSavedCount) {
  // Each file holds its own name as content: five names of 3 bytes and two of 7 make 29 bytes. The
  // task claims 4 files and 12 bytes, as if only the first four had been there at its last run.
  const QStringList names = {"a/1", "a/2", "a/3", "a/4", "a/5", "a/sub/6", "a/sub/7"};
  std::int64_t bytes = 0;
  for (const QString& name : names) {
    QFile f(m_root + "/src/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    bytes += f.write(name.toUtf8());
  }
  const QString task = m_root + "/tasks/grown.buj";
  for (const bool bySize : {false, true}) {
    SCOPED_TRACE(bySize ? "by size" : "by files");
    // Written for each run: a run saves the counts it found.
    {
      QFile f(task);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(("[Global]\r\nDirCount=1\r\nLogFile=3\r\nDestination=" + m_root +
               "/dest\r\nDestMode=2\r\n[Dir000]\r\nEnabled=1\r\nBackupMode=1\r\nSource=" + m_root +
               "/src/a\r\nFileCount=4\r\nByteCountH=0\r\nByteCountL=12\r\n")
                  .toUtf8());
    }
    m_state.ProgramSettings.ViewSettings.SizeProgress = bySize;
    // Without this the second pass would find the files of the first already at the destination
    // and have nothing to copy.
    QDir(m_root + "/dest").removeRecursively();
    TTotalsUi ui;
    TRunServices services = Services();
    services.ui = &ui;
    // No recorded step here: the real walk over the folder and the real copying are what moves the
    // total.
    services.folderStep = nullptr;
    TBackupRun run(std::move(services));
    EXPECT_EQ(Run(run, task), TBuResult::brOK);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_TRUE(QFile::exists(m_root + "/dest/sub/7"));
    ASSERT_FALSE(ui.Shown.isEmpty());
    EXPECT_EQ(ui.Shown.back(),
              "100% of " + (bySize ? SizeToText(true, bytes) : QStringLiteral("7 files")));
    // Before the end the bar never filled up, while fewer files were expected either.
    for (const QString& text : ui.Shown.mid(0, ui.Shown.size() - 1))
      EXPECT_FALSE(text.startsWith("99%") || text.startsWith("100%")) << text.toStdString();
    // From the saved count the total rises as the walk meets the files, to the true
    // amount, which the end shows once more, and never past it.
    if (!bySize) {
      EXPECT_EQ(ui.Amounts, (QStringList{"4 files", "5 files", "6 files", "7 files", "7 files"}));
    } else {
      QStringList possible;
      // The steps between depend on the order in which the walk meets the files, so every total
      // from 12 up to the 29 bytes is allowed, and a larger one fails unless it reads the same.
      for (std::int64_t n = 12; n <= bytes; ++n) possible << SizeToText(true, n);
      ASSERT_GE(ui.Amounts.size(), 3);
      EXPECT_EQ(ui.Amounts.front(), SizeToText(true, 12));
      EXPECT_EQ(ui.Amounts.back(), SizeToText(true, bytes));
      for (const QString& amount : ui.Amounts)
        EXPECT_TRUE(possible.contains(amount)) << amount.toStdString();
    }
  }
}

// The program's exit code keeps the failure of an earlier run. This clean run reports 0 for itself
// but must leave the shared 3 as it is.
TEST_F(BackupRunTest, CleanRunKeepsAnEarlierFailureAndWritesNoErrorLog) {
  m_state.ProgramExitCode = 3;
  const QString task = WriteTask(
      "clean.buj", {"Destination=" + m_root + "/dest/%date%", "EmptyDirs=1"}, {m_root + "/src/b"});
  TBackupRun run(Services());
  EXPECT_EQ(Run(run, task), TBuResult::brOK);
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(m_state.ProgramExitCode, 3);
  EXPECT_FALSE(QFile::exists(m_root + "/logs/KvErrors.log"));
  // Nothing was written: the empty folders and the dated folder of the run are gone.
  EXPECT_EQ(QDir(m_root + "/dest").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);
  EXPECT_EQ(m_inhibits, 0);
}

// A missing file reads as 0, which therefore stands for "no earlier start known".
TEST(TimestampFile, HoldsTheStartAndCountsAsEmpty) {
  TScratchDir scratch;
  const QString dir = scratch.path();
  EXPECT_EQ(ReadTimestampFile(RealFileSystem(), dir), 0);
  EXPECT_TRUE(IsBackupDirEmpty(dir));
  // Days since 30 December 1899, with the time as a fraction: 0.4375 of 24 hours is 10.5 hours.
  // The fraction is 7/16, which a double holds exactly, so the checks below may compare for
  // equality.
  const TDateTime start = 46086.4375;  // 2026-03-05 10:30
  ASSERT_TRUE(WriteTimestampFile(RealFileSystem(), dir, start));
  // Written twice on purpose: the second write must replace the first, so the file still has 8
  // bytes and not 16.
  ASSERT_TRUE(WriteTimestampFile(RealFileSystem(), dir, start));
  QFile f(dir + "/$TimeStamp.kvu");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  ASSERT_EQ(bytes.size(), 8);
  double value;
  // The file is the plain memory image of a double, without any header or text.
  std::memcpy(&value, bytes.constData(), 8);
  EXPECT_EQ(value, start);
  // The file's modification time is set to the start too, not left at the moment of writing.
  EXPECT_EQ(QtToDateTime(QFileInfo(f).lastModified()), start);
  EXPECT_TRUE(IsBackupDirEmpty(dir));
  // The timestamp file alone does not make a folder count as used, but any other entry does, even
  // an empty folder.
  QDir().mkdir(dir + "/x");
  EXPECT_FALSE(IsBackupDirEmpty(dir));
}

// Both spellings in one path are replaced, and a path without the placeholder comes back
// unchanged.
TEST(ModePlaceholder, IsReplacedWithoutRegardToCase) {
  EXPECT_EQ(ReplaceModePlaceholder("/b/%Mode%-%mode%", 2), "/b/Diff-Diff");
  EXPECT_EQ(ReplaceModePlaceholder("/b/x", 1), "/b/x");
  EXPECT_EQ(ReplaceModePlaceholder("/b/%mode%", 0), "/b/Updt");
}

}  // namespace

namespace {

// An empty name falls back to a dated one. The extension is added only if it is missing, and the
// check ignores case, so "Weekly.ZIP" stays as it is. The services hold just a state and a clock,
// which is enough for making names without starting a job.
TEST(ZipName, DefaultsToTheDateAndEndsInZipOnce) {
  TProgramState state;
  TRunServices services;
  services.state = &state;
  services.clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); };
  TBackupRun run(services);
  EXPECT_EQ(run.MakeZipName(QString()), "KV-Zip-2024-03-05.zip");
  EXPECT_EQ(run.MakeZipName("Daily"), "Daily.zip");
  EXPECT_EQ(run.MakeZipName("Weekly.ZIP"), "Weekly.ZIP");
  EXPECT_EQ(run.MakeZipName("Run-%date%"), "Run-2024-03-05.zip");
}

}  // namespace
