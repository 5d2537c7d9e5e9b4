// The run's use of a snapshot, against a stand-in whose "snapshot" is a folder made by
// the test: what is read from it, what is read live, the lines written, the document
// kept with the backup and the release on every way out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "backup/testing/run_fixture.h"
#include "platform/testing/scoped_env.h"

namespace {

using testing::HasSubstr;

// Declared ahead because each snapshot refers to its maker; the snapshot's methods read the
// maker's fields and so are defined after both classes.
class TFakeRunSnapshots;

// Holds no state of its own: answers come from the owner's fields at the moment of the call, and
// the calls worth checking are appended to the owner's events. The owner must outlive it.
class TFakeRunSnapshot final : public IRunSnapshot {
 public:
  explicit TFakeRunSnapshot(TFakeRunSnapshots& owner) : m_owner(owner) {}
  void WriteLineToLog(const QString& line) override;
  void Start() override;
  bool WaitFor(int ms) override;
  bool Success() const override;
  QString SnapshotPath() const override;
  QString ErrorText() const override;
  bool OnVolume(const QString& path) override;
  void SaveDocument(const QString& fileName) override;
  void Release() override;

 private:
  TFakeRunSnapshots& m_owner;
};

// Snapshots of the volume "drive", whose snapshot is the folder "snapshot"; folders
// outside drive are on other volumes. Every call is written to events.
class TFakeRunSnapshots final : public IRunSnapshots {
 public:
  QString DriveOf(const QString&) override { return drive; }
  std::unique_ptr<IRunSnapshot> Create(const QString& d, const QString& logFile, bool writeLog,
                                       std::function<void(const QString&)> status) override {
    // Only the file name of the log is kept, so the expected text does not depend on the settings
    // folder: "create <drive> log KvVss.log", or "nolog" when VssLog is off.
    events << "create " + d + (writeLog ? " log " : " nolog ") + QFileInfo(logFile).fileName();
    m_status = std::move(status);
    return std::make_unique<TFakeRunSnapshot>(*this);
  }
  void Abandon(std::unique_ptr<IRunSnapshot>) override { events << QStringLiteral("abandon"); }

  QString drive;
  QString snapshot;
  // False makes WaitFor report unfinished however often it is asked, which leads the run to its
  // time-out. The run looks at success and error only while this is true.
  bool finishes = true;
  bool success = true;
  QString error;
  // Must point to the run's clock before WaitFor is called; SetUp sees to it.
  TManualTicks* ticks = nullptr;
  QStringList events;
  QString docFolderMode;  // the permissions of the document's folder when it was saved
  std::function<void(const QString&)> m_status;
};

void TFakeRunSnapshot::WriteLineToLog(const QString& line) { m_owner.events << "log " + line; }
void TFakeRunSnapshot::Start() {
  m_owner.events << QStringLiteral("start");
  if (m_owner.m_status) m_owner.m_status(QStringLiteral("Creating the shadow copy ..."));
}
bool TFakeRunSnapshot::WaitFor(int ms) {
  // No real time passes: the clock moves by the slice asked for, so a time-out of 2000 ms is used
  // up after 40 calls of 50 ms.
  m_owner.ticks->now += static_cast<std::uint32_t>(ms);
  return m_owner.finishes;
}
bool TFakeRunSnapshot::Success() const { return m_owner.success; }
QString TFakeRunSnapshot::SnapshotPath() const { return m_owner.snapshot; }
QString TFakeRunSnapshot::ErrorText() const { return m_owner.error; }
bool TFakeRunSnapshot::OnVolume(const QString& path) {
  // The slash keeps out neighbours that merely share the prefix: with drive "/r/vol", "/r/vol/a"
  // matches and "/r/vol2/a" does not; nor does "/r/vol" itself.
  return path.startsWith(m_owner.drive + u'/');
}
void TFakeRunSnapshot::SaveDocument(const QString& fileName) {
  m_owner.events << "save " + QFileInfo(fileName).fileName();
  // Zeroed, so that a failed stat gives the mode "0", which cannot pass for the expected "700".
  struct stat st {};
  ::stat(QFile::encodeName(QFileInfo(fileName).path()).constData(), &st);
  m_owner.docFolderMode = QString::number(st.st_mode & 07777, 8);
  QFile f(fileName);
  // NewOnly refuses an existing file, so the run has to offer a fresh path. A failed ASSERT leaves
  // the method here, and the "doc at" event is then absent.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
  // The length is given because the bytes include zeros, at which a plain C string would end.
  f.write(QByteArray("<\0d\0/\0>\0", 8));
  m_owner.events << "doc at " + fileName;
}
void TFakeRunSnapshot::Release() { m_owner.events << QStringLiteral("release"); }

// Gives vol/a/file.txt and its namesake under snap different contents, so the bytes that reach
// dest tell which was read. vol and other lie under one root; only OnVolume's prefix test makes
// them different volumes.
class RunSnapshotTest : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    for (const char* dir : {"settings", "vol/a", "snap/a", "other/b", "dest", "runtime"})
      ASSERT_TRUE(QDir().mkpath(Root() + dir));
    // The XDG base directory rules want a runtime folder open to its owner alone, mode 0700.
    QFile::setPermissions(Root() + "runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_runtime = std::make_unique<TScopedEnv>("XDG_RUNTIME_DIR", (Root() + "runtime").toUtf8());
    m_state.SettingsFolder = Root() + "settings/";
    m_state.ProgramSettings.LogSettings.LogMode = 3;
    m_state.ProgramSettings.OtherSettings.VssLog = true;
    snapshots.drive = Root() + "vol";
    snapshots.snapshot = Root() + "snap";
    snapshots.ticks = &ticks;
    Write("vol/a/file.txt", "changed after the snapshot");
    Write("snap/a/file.txt", "as it was");
    Write("other/b/live.txt", "live");
  }
  QString Root() const { return m_logDir.path() + "/"; }
  void Write(const QString& rel, const QByteArray& bytes) {
    QFile f(Root() + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray Read(const QString& rel) {
    QFile f(Root() + rel);
    // A marker rather than empty bytes keeps a file that was not written apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Runs a task that copies vol/a and other/b into dest (folders only, no drive folder).
  TBuResult RunTask(const QStringList& extra = {}) {
    TRunServices services;
    services.state = &m_state;
    services.ui = &ui;
    services.logHost = &m_logHost;
    services.clock = [this] { return now; };
    services.snapshots = &snapshots;
    services.snapshotTaken = snapshotTaken;
    run = std::make_unique<TBackupRun>(std::move(services));
    // Must be the clock that WaitFor advances, or the run's time-out would not follow the slices.
    run->SetTicksForTests(ticks);
    QString text = QStringLiteral(
                       "[Global]\r\nLogFile=3\r\nLogName=%1\r\nDestination=%2\r\nDestMode=2\r\n"
                       "Compress=0\r\nUseVss=1\r\nDirCount=2\r\n")
                       .arg(Root() + "task.log", Root() + "dest");
    // Added before the [Dir000] header, so extra lines such as "Timeout=2" belong to [Global].
    for (const QString& line : extra) text += line + "\r\n";
    text += QStringLiteral("[Dir000]\r\nEnabled=1\r\nBackupMode=1\r\nSource=%1\r\n")
                .arg(Root() + "vol/a");
    text += QStringLiteral("[Dir001]\r\nEnabled=1\r\nBackupMode=1\r\nSource=%1\r\n")
                .arg(Root() + "other/b");
    QFile f(Root() + "task.buj");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();
    return run->DoBackupJob(0, TInteraction::iaQuiet, TThreadPriority::tpNormal,
                            Root() + "task.buj");
  }
  std::string TaskLog() { return QString::fromUtf8(Read("task.log")).toStdString(); }

  TFakeRunSnapshots snapshots;
  std::function<void(const QString&)> snapshotTaken;
  std::unique_ptr<TScopedEnv> m_runtime;
};

TEST_F(RunSnapshotTest, FilesOfTheVolumeComeFromTheSnapshotOthersAreReadLiveAndSaidSo) {
  RunTask();
  EXPECT_EQ(Read("dest/file.txt"), "as it was") << TaskLog();
  EXPECT_EQ(Read("dest/live.txt"), "live");
  const std::string log = TaskLog();
  EXPECT_THAT(
      log, HasSubstr("Creating a Volume Shadow Copy for drive " + snapshots.drive.toStdString()));
  EXPECT_THAT(log,
              HasSubstr("Volume Shadow Copy was created: " + snapshots.snapshot.toStdString()));
  EXPECT_THAT(log, HasSubstr("    [" + (Root() + "snap/a/").toStdString() + "]"));
  EXPECT_THAT(log, HasSubstr("read live: " + (Root() + "other/b").toStdString()));
  EXPECT_THAT(log, HasSubstr("Deleting Volume Shadow Copy for drive"));
  // Six events are the full course of a success: create, log, start, save, doc at, release. ASSERT
  // ends the test here before the indexes below reach past a shorter list.
  ASSERT_GE(snapshots.events.size(), 6);
  EXPECT_EQ(snapshots.events[0], "create " + snapshots.drive + " log KvVss.log");
  EXPECT_TRUE(snapshots.events[1].startsWith("log Korvane is creating a Volume Shadow Copy: "));
  EXPECT_EQ(snapshots.events[2], "start");
  EXPECT_EQ(snapshots.events[3], "save VssBackupDoc.xml");
  EXPECT_EQ(snapshots.docFolderMode, "700");
  EXPECT_EQ(snapshots.events.back(), "release");
  // The document went with the backup; the run's private copy of it did not stay.
  EXPECT_EQ(Read("dest/VssBackupDoc.xml"), QByteArray("<\0d\0/\0>\0", 8));
  // Cuts off the seven characters of "doc at ", which leaves the full path of the private copy.
  const QString doc = snapshots.events[4].mid(7);
  EXPECT_TRUE(doc.startsWith(Root() + "runtime/"));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(doc).path()));
}

TEST_F(RunSnapshotTest, AFailedSnapshotNamesItsReasonAndTheLiveFilesAreRead) {
  snapshots.success = false;
  snapshots.error = QStringLiteral("Access is denied.");
  // A snapshot folder of a parallel run in a live source is no part of the backup.
  ASSERT_TRUE(
      QDir().mkpath(Root() + "vol/a/.korvane-snapshot-{01234567-89ab-cdef-0123-456789abcdef}"));
  Write("vol/a/.korvane-snapshot-{01234567-89ab-cdef-0123-456789abcdef}/x.txt", "x");
  EXPECT_EQ(RunTask(), TBuResult::brOK);
  EXPECT_EQ(Read("dest/file.txt"), "changed after the snapshot");
  EXPECT_THAT(TaskLog(), HasSubstr("Creating of Volume Shadow Copy for drive " +
                                   snapshots.drive.toStdString() + " failed! (Access is denied.)"));
  EXPECT_TRUE(snapshots.events.contains("log \r\nSnapshot creation failed"));
  // StartSnapshot hands the snapshot to the run only on success, so there is nothing to release
  // later.
  EXPECT_FALSE(snapshots.events.contains("release"));
  EXPECT_FALSE(
      QFileInfo::exists(Root() + "dest/.korvane-snapshot-{01234567-89ab-cdef-0123-456789abcdef}"));
  EXPECT_FALSE(QFileInfo::exists(Root() + "dest/VssBackupDoc.xml"));
}

TEST_F(RunSnapshotTest, ASnapshotNotReadyWithinTheCopyTimeoutIsGivenUp) {
  snapshots.finishes = false;
  RunTask({"Timeout=2"});
  EXPECT_EQ(Read("dest/file.txt"), "changed after the snapshot");
  EXPECT_THAT(TaskLog(), HasSubstr(" failed! ("));
  EXPECT_TRUE(snapshots.events.contains("log \r\nSnapshot creation failed"));
  // Abandon takes ownership, so it follows the last line to the snapshot's log, and no release
  // comes after it.
  EXPECT_EQ(snapshots.events.back(), "abandon");
  EXPECT_GE(ticks.now, 1000u + 2000u);  // it waited the whole time-out
  // Leaves room for one 50 ms slice beyond the limit; a second would reach 2100 and fail.
  EXPECT_LT(ticks.now, 1000u + 2100u);  // and not longer
}

TEST_F(RunSnapshotTest, TheSnapshotIsReleasedWhenTheRunEndsByAnException) {
  // The run calls this after it has taken over the snapshot, so the throw leaves one that still
  // must be released.
  snapshotTaken = [](const QString&) { throw std::runtime_error("broken"); };
  RunTask();
  EXPECT_THAT(TaskLog(), HasSubstr("Unexpected error during backup"));
  EXPECT_EQ(snapshots.events.back(), "release");
  // ReleaseSnapshot resets its pointer, so a repeated call cannot release twice.
  EXPECT_EQ(snapshots.events.count("release"), 1);
}

TEST_F(RunSnapshotTest, WithoutASnapshotServiceTheRunSaysItIsNotAvailable) {
  TRunServices services;
  // The snapshots pointer is left unset, and StartSnapshot then returns before its wait loop,
  // which therefore needs no manual clock here.
  services.state = &m_state;
  services.ui = &ui;
  services.logHost = &m_logHost;
  run = std::make_unique<TBackupRun>(std::move(services));
  // Same task through the plain run.
  QFile f(Root() + "task.buj");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral(
              "[Global]\r\nLogFile=3\r\nLogName=%1\r\nDestination=%2\r\nDestMode=2\r\nUseVss=1\r\n"
              "DirCount=1\r\n[Dir000]\r\nEnabled=1\r\nBackupMode=1\r\nSource=%3\r\n")
              .arg(Root() + "task.log", Root() + "dest", Root() + "vol/a")
              .toUtf8());
  f.close();
  run->DoBackupJob(0, TInteraction::iaQuiet, TThreadPriority::tpNormal, Root() + "task.buj");
  EXPECT_THAT(TaskLog(), HasSubstr("failed! (not available)"));
  EXPECT_EQ(Read("dest/file.txt"), "changed after the snapshot");
}

}  // namespace
