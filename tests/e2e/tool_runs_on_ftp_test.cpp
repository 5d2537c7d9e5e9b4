// Restore, verify and clean-up runs on an FTP server, driven in the program itself so
// that a test can step in where no quiet run can: a cancel in the middle of the
// clean-up's scan of the server, an exception that reaches the restore's transfer loop,
// and a local disk that refuses what the runs do to it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "task/protected_text.h"
#include "tests/e2e/ftp_peer.h"
#include "tools/cleanup_run.h"
#include "tools/restore_run.h"
#include "tools/testing/recording_tool_ui.h"
#include "tools/verify_run.h"

namespace {

// The quiet interface with hooks where a person at the window could act.
class THookedRunUi final : public TQuietRunUi {
 public:
  void ProcessMessages() override {
    if (onMessages) onMessages();
    TQuietRunUi::ProcessMessages();
  }
  void SetStopped(bool stopped) override {
    if (onSetStopped) onSetStopped(stopped);
    TQuietRunUi::SetStopped(stopped);
  }
  void WriteStatus(int index, const QString& text) override {
    if (onStatus) onStatus(text);
    TQuietRunUi::WriteStatus(index, text);
  }
  // Every line is shown: the counts a run writes for each file as well.
  void WriteStatusWhenShown(int index, const TStatusText& text) override {
    WriteStatus(index, text());
  }
  std::function<void()> onMessages;
  std::function<void(bool)> onSetStopped;
  std::function<void(const QString&)> onStatus;
};

class ToolRunsOnFtp : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(Path("peer")));
    ASSERT_TRUE(m_dir.Write("server/bk/a.txt", "alpha"));
    ASSERT_TRUE(m_dir.Write("server/bk/b.txt", "beta"));
    ASSERT_TRUE(m_dir.Write("server/bk/sub/c.txt", "gamma"));
    // Old enough for any age limit.
    for (const char* rel : {"a.txt", "b.txt", "sub/c.txt"}) {
      QFile f(Path("server/bk/") + rel);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      f.setFileTime(QDateTime::currentDateTime().addYears(-2), QFileDevice::FileModificationTime);
    }
    TFtpPeerOptions options;
    options.root = Path("server");
    m_server = std::make_unique<TFtpPeer>(options, Path("peer"));
    ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
  }
  QString Path(const QString& rel) const { return m_dir.Path(rel); }
  QByteArray Read(const QString& rel) const {
    QFile f(Path(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  TRestoreServices Services() {
    TRestoreServices services;
    services.ui = &m_ui;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    services.disk = &m_disk;
    services.volumes = &m_volumes;
    return services;
  }
  // A task file of section with lines, FtpBackup=1, its log at tlog.txt and the server's
  // folder sub.
  QString TaskFile(const QString& name, const QString& section, const QStringList& lines,
                   const QString& sub = QStringLiteral("bk")) {
    QString text = "[" + section + "]\nFtpBackup=1\nLogFile=3\nLogName=" + Path("tlog.txt") + "\n";
    for (const QString& line : lines) text += line + "\n";
    text += QStringLiteral(
                "[Ftp]\nHost=127.0.0.1\nPort=%1\nUsername=user\nSubDir=%3\nConnTimeout=10000\n"
                "Timeout=20000\nChangeNames=0\nPassword=%2\n")
                .arg(m_server->port())
                .arg(ProtectPassword("secret"), sub);
    EXPECT_TRUE(m_dir.Write(name, text.toUtf8()));
    return Path(name);
  }

  TScratchDir m_dir;
  THookedRunUi m_ui;
  TFaultFileSystem m_disk;
  TFakeVolumeSystem m_volumes;
  std::unique_ptr<TFtpPeer> m_server;
};

TEST_F(ToolRunsOnFtp, ACleanUpCancelledDuringItsScanOfTheServerEndsWithFiveAndLeavesNoTrace) {
  const QString task = TaskFile("c.cuj", "Cleanup", {"Mode=0", "TimeCount=1"});
  TCleanupRun run(Services());
  // The run clears its stop flag right before the scan; the next round of the event
  // loop brings the Cancel button's call.
  bool armed = false;
  bool cancelled = false;
  m_ui.onSetStopped = [&](bool stopped) { armed = !stopped && !cancelled; };
  m_ui.onMessages = [&] {
    if (!armed) return;
    armed = false;
    cancelled = true;
    run.CancelRun(false);
  };
  StartCleanupJob(run, task, 0, 0, TInteraction::iaQuiet);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(run.ExitCode(), 5);
  for (const char* rel : {"a.txt", "b.txt", "sub/c.txt"})
    EXPECT_TRUE(QFile::exists(Path("server/bk/") + rel)) << rel;
  EXPECT_EQ(m_server->CommandVerbs().filter("DELE"), QStringList());
  // The log holds its heading only: no start line, no deletion.
  EXPECT_FALSE(Read("tlog.txt").contains("==>")) << Read("tlog.txt").toStdString();
  // The same task without the cancel deletes every file: the test above did stop it.
  m_ui.onSetStopped = nullptr;
  m_ui.onMessages = nullptr;
  EXPECT_EQ(StartCleanupJob(run, task, 0, 0, TInteraction::iaQuiet), TBuResult::brOK);
  EXPECT_EQ(run.ExitCode(), 0) << run.StatusText.toStdString();
  EXPECT_FALSE(QFile::exists(Path("server/bk/a.txt")));
}

// A prompting restore shows its scan of the server in the status window, a line for
// each folder entered; a cancel there ends the run with 5 before anything is fetched.
TEST_F(ToolRunsOnFtp, ThePromptingRestoreShowsItsScanOfTheServer) {
  const QString task = TaskFile("r.rsj", "Restore", {"DestDir=" + Path("out")});
  TRecordingToolUi status;
  TRestoreServices services = Services();
  services.toolUi = &status;
  TRestoreRun run(services);
  StartRestoreJob(run, task, 0, 0, TInteraction::iaPrompt);
  EXPECT_EQ(status.Titles, QStringList{"Scanning directories"});
  EXPECT_EQ(status.Lines, QStringList{"sub"});
  EXPECT_EQ(status.Info, "Found: 3 files");
  EXPECT_EQ(status.Closed, 1);
  EXPECT_EQ(status.Lists, 1);

  status = TRecordingToolUi();
  status.StopAtLine = 0;
  StartRestoreJob(run, task, 0, 0, TInteraction::iaPrompt);
  EXPECT_EQ(run.ExitCode(), 5);
  EXPECT_EQ(status.Lists, 0);
  EXPECT_EQ(m_server->CommandVerbs().filter("RETR"), QStringList());
}

TEST_F(ToolRunsOnFtp, AnExceptionDuringTheTransfersEndsTheRestoreWithFour) {
  const QString task = TaskFile("r.rsj", "Restore", {"DestDir=" + Path("out")});
  TRestoreRun run(Services());
  int restored = 0;
  m_ui.onStatus = [&](const QString& text) {
    if (text == "was restored" && ++restored == 1) throw std::runtime_error("broken by the test");
  };
  StartRestoreJob(run, task, 0, 0, TInteraction::iaQuiet);
  EXPECT_EQ(run.ExitCode(), 4);
  EXPECT_EQ(run.StatusText, "broken by the test");
  EXPECT_EQ(restored, 1);
  // The file done before the exception is complete; nothing was fetched after it.
  EXPECT_EQ(m_server->CommandVerbs().filter("RETR").size(), 1);
  QStringList files;
  QDirIterator it(Path("out"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(Path("out/").size());
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(Read("out/" + files[0]), Read("server/bk/" + files[0]));
}

// A download whose time stamp cannot be set is no restored file: an error each, and
// the copy is not left behind.
TEST_F(ToolRunsOnFtp, DownloadsWhoseTimesCannotBeSetAreErrorsAndRemoved) {
  const QString task = TaskFile("r.rsj", "Restore", {"DestDir=" + Path("out")});
  m_disk.FailTimes(kErrorAccessDenied);
  TRestoreRun run(Services());
  StartRestoreJob(run, task, 0, 0, TInteraction::iaQuiet);
  EXPECT_EQ(run.ExitCode(), 4) << run.StatusText.toStdString();
  EXPECT_EQ(run.Counters.Warnings, 0);
  EXPECT_EQ(run.Counters.Errors, 3);
  EXPECT_EQ(run.StatusText, "3 error(s) during restore");
  for (const char* rel : {"a.txt", "b.txt", "sub/c.txt"})
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("out/") + rel))) << rel;
  // The same restore where times can be set is clean: the warnings came from the disk.
  m_disk.FailTimes(0);
  TRestoreRun again(Services());
  StartRestoreJob(again, TaskFile("r2.rsj", "Restore", {"DestDir=" + Path("out2")}), 0, 0,
                  TInteraction::iaQuiet);
  EXPECT_EQ(again.ExitCode(), 0) << again.StatusText.toStdString();
  EXPECT_EQ(QFileInfo(Path("out2/sub/c.txt")).lastModified().toSecsSinceEpoch(),
            QFileInfo(Path("server/bk/sub/c.txt")).lastModified().toSecsSinceEpoch());
}

TEST_F(ToolRunsOnFtp, TheVerifyComparesWithTheReferencesOnTheRunsDisk) {
  ASSERT_TRUE(m_dir.Write("ref/a.txt", "alpha"));
  ASSERT_TRUE(m_dir.Write("ref/b.txt", "beta"));
  ASSERT_TRUE(m_dir.Write("ref/sub/c.txt", "gamma"));
  const QString task = TaskFile("v.vfj", "Verify", {"Origin=0", "DestDir=" + Path("ref")});
  // A reference cut while it is read reports a difference; one the disk does not find
  // is missing.
  m_disk.Vanish(Path("ref/b.txt"), 2);
  TVerifyRun cut(Services());
  StartVerifyJob(cut, task, 0, 0, 0, TInteraction::iaQuiet);
  EXPECT_EQ(cut.ExitCode(), 4);
  EXPECT_EQ(cut.Counters.Errors, 1);
  EXPECT_EQ(cut.Counters.NotFound, 0);
  m_disk.Vanish(Path("ref/sub/c.txt"));
  TVerifyRun missing(Services());
  StartVerifyJob(missing, task, 0, 0, 0, TInteraction::iaQuiet);
  EXPECT_EQ(missing.ExitCode(), 4);
  EXPECT_EQ(missing.Counters.Errors, 0);
  EXPECT_EQ(missing.Counters.NotFound, 1);
}

// A backup of a volume found by its label keeps it in a folder named after the label; on
// the server as on a local disk, that folder goes back to where the volume is mounted now.
TEST_F(ToolRunsOnFtp, AVolumeFolderOnTheServerGoesWithWhereTheVolumeIsMountedNow) {
  ASSERT_TRUE(m_dir.Write("server/lb/STICK/docs/a.txt", "alpha"));
  ASSERT_TRUE(m_dir.Write("server/lb/STICK/docs/sub/b.txt", "beta"));
  ASSERT_TRUE(QDir().mkpath(Path("mnt")));
  m_volumes.Label("STICK", "sdz1").Mount(Path("mnt"), "ext4", "/dev/sdz1");
  // The backup's root, which holds the label folder, and a folder inside it.
  for (const char* sub : {"lb", "lb/STICK/docs"}) {
    SCOPED_TRACE(sub);
    QDir(Path("mnt/docs")).removeRecursively();
    TRestoreRun restore(Services());
    StartRestoreJob(restore, TaskFile("r.rsj", "Restore", {"Origin=1"}, sub), 0, 0,
                    TInteraction::iaQuiet);
    EXPECT_EQ(restore.ExitCode(), 0) << restore.StatusText.toStdString();
    EXPECT_EQ(Read("mnt/docs/a.txt"), "alpha");
    EXPECT_EQ(Read("mnt/docs/sub/b.txt"), "beta");
    TVerifyRun verify(Services());
    StartVerifyJob(verify, TaskFile("v.vfj", "Verify", {"Origin=1"}, sub), 0, 0, 0,
                   TInteraction::iaQuiet);
    EXPECT_EQ(verify.ExitCode(), 0) << verify.StatusText.toStdString();
    EXPECT_EQ(verify.Counters.Verified, 2);
  }
  // A difference at the origin is found there.
  ASSERT_TRUE(m_dir.Write("mnt/docs/a.txt", "alpHa"));
  TVerifyRun verify(Services());
  StartVerifyJob(verify, TaskFile("v.vfj", "Verify", {"Origin=1"}, "lb"), 0, 0, 0,
                 TInteraction::iaQuiet);
  EXPECT_EQ(verify.ExitCode(), 4);
  EXPECT_EQ(verify.Counters.Errors, 1);
}

TEST_F(ToolRunsOnFtp, AVolumeThatIsNotMountedStopsTheRestoreAndIsAMissingReferenceOfTheVerify) {
  ASSERT_TRUE(m_dir.Write("server/lb/STICK/docs/a.txt", "alpha"));
  m_volumes.Label("STICK", "sdz1");
  for (const char* sub : {"lb", "lb/STICK/docs"}) {
    SCOPED_TRACE(sub);
    TRestoreRun restore(Services());
    EXPECT_EQ(StartRestoreJob(restore, TaskFile("r.rsj", "Restore", {"Origin=1"}, sub), 0, 0,
                              TInteraction::iaQuiet),
              TBuResult::brError);
    EXPECT_EQ(restore.ExitCode(), 3);
    EXPECT_TRUE(restore.StatusText.contains(":STICK:")) << restore.StatusText.toStdString();
    EXPECT_EQ(m_server->CommandVerbs().filter("RETR"), QStringList());
    TVerifyRun verify(Services());
    StartVerifyJob(verify, TaskFile("v.vfj", "Verify", {"Origin=1"}, sub), 0, 0, 0,
                   TInteraction::iaQuiet);
    EXPECT_EQ(verify.ExitCode(), 4);
    EXPECT_EQ(verify.Counters.Errors, 1);
    EXPECT_TRUE(Read("tlog.txt").contains("Directory \":STICK:\" not found!"))
        << Read("tlog.txt").toStdString();
  }
}

}  // namespace
