// A simulated run against a real one on the same tree: the simulated run logs each
// change and leaves the destination, the sources' archive bits, the task file and the
// external programs alone; the real run, as a control, does change them.
#include "backup/run_simulation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <thread>

#include "foundation/long_path.h"
#include "platform/file_attributes.h"
#include "platform/testing/file_fixture.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Stands in for the real programs and counts the calls that reach it. A simulated run must leave
// the count at 0, since its wrapper passes on just the expansion of placeholders.
class TCountingPrograms final : public IExternalPrograms {
 public:
  TProgramOutcome RunExternalProgram(const TExternalProg&, TInteraction, int) override {
    ++calls;
    return {1, 0};
  }
  QString ExpandProgramPlaceholders(const QString& command, const QString&) override {
    return command;
  }
  void CancelProgram() override {}
  int calls = 0;
};

// Gives each test a scratch tree with settings, tasks, logs, sources and destination, and runs
// backups on it with quiet services.
class RunSimulationTest : public FileFixture {
 protected:
  void SetUp() override {
    FileFixture::SetUp();
    m_root = Path("");
    for (const char* dir :
         {"/settings", "/tasks", "/logs", "/src", "/src/sub", "/dest", "/dest/sub"})
      MkDir(dir);
    m_state.SettingsFolder = m_root + "/settings/";
    m_state.TaskFolder = m_root + "/tasks/";
    m_state.ProgramLogName = m_root + "/logs/Korvane.log";
    m_state.ProgramSettings.LogSettings.LogMode = 3;
    m_state.ProgramSettings.OtherSettings.DefDriveId = QStringLiteral("Drv?");
    MakeTree();
  }

  // The sources, and a destination with an older copy and a file the sources lack.
  void MakeTree() {
    // Each file stands for one kind of change: new.txt and sub/deep.txt are missing at the
    // destination, changed.txt differs there, and gone.txt has no source and is to be deleted.
    Write("/src/new.txt", "new");
    Write("/src/changed.txt", "changed at the source");
    Write("/src/sub/deep.txt", "deep");
    Write("/dest/changed.txt", "old");
    Write("/dest/gone.txt", "only at the destination");
    QFile old(m_root + "/dest/changed.txt");
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // The old copy is dated back to 2020 so that the source is clearly newer. Files written
    // moments apart could otherwise pass as equal in a comparison of timestamps.
    ASSERT_TRUE(old.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)),
                                QFileDevice::FileModificationTime));
  }

  // Writes a task with one source folder and returns its path. The lines in global land in
  // [Global] until one of them opens another section, as "[Ftp]" does in the refusal test. The
  // file name is fixed, so a second call overwrites the first task.
  QString WriteTask(const QStringList& global) {
    QString text = QStringLiteral("[Global]\r\nLogFile=3\r\nDirCount=1\r\n");
    for (const QString& line : global) text += line + "\r\n";
    text += "[Dir000]\r\nEnabled=1\r\nBackupMode=1\r\nSource=" + m_root + "/src\r\n";
    const QString path = m_root + "/tasks/task.buj";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }

  // Every entry below dest and the task file: name, kind, size, write time, content.
  QStringList Snapshot() const {
    // Sources and logs are left out: the archive bits are checked by ArchiveSet, and the log is
    // meant to grow during a simulation.
    QStringList entries;
    for (const QString& top : {m_root + "/dest", m_root + "/tasks"}) {
      QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile f(info.filePath());
        const QByteArray hash =
            info.isFile() && f.open(QIODevice::ReadOnly)
                ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()
                : QByteArray("folder");
        // The write time is part of the entry, so a file rewritten with the same content still
        // shows as a change.
        entries << info.filePath() + ' ' + QString::number(info.size()) + ' ' +
                       QString::number(info.lastModified().toMSecsSinceEpoch()) + ' ' + hash;
      }
    }
    // QDirIterator promises no order, so the list is sorted to make two snapshots comparable.
    entries.sort();
    return entries;
  }

  bool ArchiveSet(const QString& rel) const {
    return (ExtFileGetAttr(RealFileSystem(), m_root + rel, false) & kFileAttributeArchive) != 0;
  }

  // Joins the logs found in the folder, so the tests need not know the name the run gives its
  // file.
  QString LogText() const {
    QString text;
    for (const QFileInfo& info : QDir(m_root + "/logs").entryInfoList({"*.log"}, QDir::Files)) {
      QFile f(info.filePath());
      if (f.open(QIODevice::ReadOnly)) text += QString::fromUtf8(f.readAll());
    }
    return text;
  }

  // Builds a new TBackupRun for each call, so the simulated and the real run share no run state,
  // just the fixture's program state, interface, log host and program counter.
  TBuResult Run(const QString& task, bool simulated, int* exitCode = nullptr) {
    TRunServices s;
    s.state = &m_state;
    s.ui = &m_ui;
    s.logHost = &m_logHost;
    s.programs = &m_programs;
    // The clock is fixed and the keep-awake functions are dummies, so the result does not depend
    // on the day and the machine's power settings are left alone.
    s.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); };
    s.inhibit = [](bool) { return 99; };
    s.releaseInhibit = [](int) {};
    TBackupRun run(std::move(s));
    run.SetSimulated(simulated);
    const TBuResult result =
        run.DoBackupJob(0, TInteraction::iaQuiet, TThreadPriority::tpNormal, task);
    if (exitCode) *exitCode = run.ExitCode();
    return result;
  }

  QString m_root;
  TProgramState m_state;
  TQuietRunUi m_ui;
  TQuietTaskLogHost m_logHost{Path("/logs/"), false};
  TCountingPrograms m_programs;
};

TEST_F(RunSimulationTest, LogsEveryChangeAndMakesNoneWhereTheRealRunMakesThem) {
  // An update with synchronisation, security copies of replaced files, a timestamp
  // file and programs around the run, and a full backup that empties the destination
  // and clears the sources' archive bits: each would change something.
  const QString dest = "Destination=" + m_root + "/dest";
  // Each case pairs the task's settings with the log lines expected from its simulation. The copy
  // and replace lines end after the source path, as the destination and size that follow are not
  // compared.
  const struct {
    QStringList global;
    std::vector<std::string> lines;
  } cases[] = {
      {{dest, "DestMode=2", "SyncMode=1", "BakFiles=1", "TimestampFile=1",
        "PreCommand=/bin/prepare", "PreWait=8192", "PostCommand=/bin/after", "PostWait=8192"},
       {"[Simulation] Copy: \"" + (m_root + "/src/new.txt").toStdString(),
        "[Simulation] Replace: \"" + (m_root + "/src/changed.txt").toStdString(),
        "[Simulation] Delete: " + (m_root + "/dest/gone.txt").toStdString(),
        "[Simulation] Start program: /bin/prepare", "[Simulation] Start program: /bin/after"}},
      {{dest, "DestMode=2", "ClearDest=1", "ArchBit=1"},
       {"[Simulation] Copy: \"" + (m_root + "/src/new.txt").toStdString(),
        "[Simulation] Delete: " + (m_root + "/dest/gone.txt").toStdString()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.global.join(' ').toStdString());
    for (const char* folder : {"/dest", "/src", "/logs"}) {
      // The real run of the previous case has changed these folders, and its log would satisfy the
      // searches below. Creating "/sub" brings back the parent folder as well.
      ASSERT_TRUE(QDir(m_root + folder).removeRecursively());
      ASSERT_TRUE(QDir().mkpath(m_root + folder + "/sub"));
    }
    MakeTree();
    m_programs.calls = 0;
    const QString task = WriteTask(c.global);
    // Taken after WriteTask, because the task file is part of the snapshot.
    const QStringList before = Snapshot();
    // Without the bit set beforehand, the later checks that the simulation kept it would prove
    // nothing.
    ASSERT_TRUE(ArchiveSet("/src/new.txt"));

    // The simulation has to come first: it leaves the tree as it was, so the real run then starts
    // from the same state.
    EXPECT_EQ(Run(task, true), TBuResult::brOK);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(ArchiveSet("/src/new.txt"));
    EXPECT_TRUE(ArchiveSet("/src/sub/deep.txt"));
    EXPECT_EQ(m_programs.calls, 0);
    const std::string log = LogText().toStdString();
    for (const std::string& line : c.lines) EXPECT_THAT(log, HasSubstr(line));

    // The same task for real changes what the simulation left alone.
    EXPECT_EQ(Run(task, false), TBuResult::brOK);
    EXPECT_NE(Snapshot(), before);
    EXPECT_EQ(Read("/dest/sub/deep.txt"), "deep");
    EXPECT_EQ(Read("/dest/changed.txt"), "changed at the source");
    EXPECT_FALSE(QFile::exists(m_root + "/dest/gone.txt"));
    // Only the second case resets the bit, so it must still be set after the first and be cleared
    // after the second.
    EXPECT_EQ(ArchiveSet("/src/new.txt"), !c.global.contains("ArchBit=1"));
    // The first case has a program before and one after the run, which makes 2 calls; the second
    // has none.
    EXPECT_EQ(m_programs.calls, c.global.contains("PreWait=8192") ? 2 : 0);
  }
}

TEST_F(RunSimulationTest, ZipAndFtpLayoutsAreRefusedWithoutWriting) {
  for (const QString& layout : {QStringLiteral("DestMode=4"), QStringLiteral("FtpBackup=1")}) {
    SCOPED_TRACE(layout.toStdString());
    // "[Ftp]" ends the [Global] section, so Host belongs to the server settings. The zip case gets
    // the same lines, and DestMode=4 alone decides there.
    const QString task = WriteTask(
        {"Destination=" + m_root + "/dest", layout, "ZipName=all.zip", "[Ftp]", "Host=127.0.0.1"});
    const QStringList before = Snapshot();
    int exitCode = 0;
    EXPECT_EQ(Run(task, true, &exitCode), TBuResult::brError);
    EXPECT_EQ(exitCode, 6);
    // The refusal must come before the destination or the task file is touched.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_THAT(LogText().toStdString(), HasSubstr("cannot be simulated"));
  }
}

// Tests TSimulatedWrites without a backup run: calls on its own thread have no effect on the disk,
// while another thread and the note function still write.
TEST(SimulatedWrites, HoldOnlyOnTheirThreadAndLetTheNoteWrite) {
  TScratchDir dir;
  const QString file = dir.path() + "/f.txt";
  QStringList notes;
  {
    TSimulatedWrites simulated([&](const QString& line) {
      notes << line;
      // The note's own writes (the log) are real.
      EXPECT_TRUE(ExtForceDirectories(RealFileSystem(), dir.path() + "/log"));
    });
    EXPECT_TRUE(ExtForceDirectories(RealFileSystem(), dir.path() + "/made"));
    // Deleting a missing file reports success, as the simulated call changes nothing.
    EXPECT_EQ(ExtDeleteFile(RealFileSystem(), dir.path() + "/missing", false), 0u);
    TFileDescriptor fd;
    // Opening a new file is refused with an error, so no descriptor is handed out through which
    // data could reach the disk.
    EXPECT_EQ(RealFileSystem().Open(file, TOpenMode::kCreateNew, fd), 5u);
    bool otherThreadWrites = false;
    // The worker is joined inside the block, so it runs while the simulation is active and its
    // result is complete before it is read.
    std::thread([&] {
      otherThreadWrites = ExtForceDirectories(RealFileSystem(), dir.path() + "/worker");
    }).join();
    EXPECT_TRUE(otherThreadWrites);
  }
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/made"));
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/log"));
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/worker"));
  // Three notes match the three simulated calls above: the folder, the deletion and the new file.
  // The worker's folder and the one made inside the note add none.
  EXPECT_EQ(notes.size(), 3);
  // The block has ended and with it the simulation, so the same thread writes to the disk again.
  EXPECT_TRUE(ExtForceDirectories(RealFileSystem(), dir.path() + "/after"));
  EXPECT_TRUE(QFileInfo::exists(dir.path() + "/after"));
}

}  // namespace
