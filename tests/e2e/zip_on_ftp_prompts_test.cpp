// A backup run in a zip layout to an FTP server that refuses the archive, run in the
// program itself with a window that can answer: the run asks whether to save the
// archive that could not go up, and where.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDirIterator>

#include "backup/testing/run_fixture.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "task/protected_text.h"
#include "tests/e2e/ftp_peer.h"

namespace {

const char* const kSaveQuestion =
    "Error copying zip archive to FTP server!\r\nSave temporary zip archive?";
const char* const kFolderQuestion = "Copy temporary zip archive file to";

class ZipOnFtpPrompts : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(m_dir.Write("src/a.txt", "alpha"));
    ASSERT_TRUE(m_dir.Write("src/sub/b.txt", "beta"));
    for (const char* dir : {"server", "peer", "chosen", "logs"})
      ASSERT_TRUE(QDir().mkpath(Path(dir)));
    TFtpPeerOptions options;
    options.root = Path("server");
    options.refuse = "Run.tmp.zip";
    m_server = std::make_unique<TFtpPeer>(options, Path("peer"));
    ASSERT_TRUE(m_server->ok()) << m_server->error().toStdString();
  }
  QString Path(const QString& rel) const { return m_dir.Path(rel); }

  // Runs a layout-4 task to the server with a window that answers as ui says; the
  // run's exit code.
  int Run() {
    const QString text =
        QStringLiteral(
            "[Global]\nLogFile=3\nLogName=%1\nDirCount=1\nFtpBackup=1\nDestMode=4\nCompress=1\n"
            "ZipDefault=Unused\nZipName=Run\n[Dir000]\nEnabled=1\nBackupMode=1\nSource=%2\n"
            "[Ftp]\nHost=127.0.0.1\nPort=%3\nUsername=user\nSubDir=backup\nConnTimeout=10000\n"
            "Timeout=20000\nChangeNames=0\nPassword=%4\n")
            .arg(Path("log.txt"), Path("src"))
            .arg(m_server->port())
            .arg(ProtectPassword("secret"));
    EXPECT_TRUE(m_dir.Write("task.buj", text.toUtf8()));
    TRunServices services;
    services.ui = &ui;
    services.logHost = &m_logHost;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    TBackupRun run(std::move(services));
    run.DoBackupJob(0, TInteraction::iaPrompt, TThreadPriority::tpNormal, Path("task.buj"));
    return run.ExitCode();
  }
  QString LogText() const {
    QFile f(Path("log.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  static QStringList ZipsBelow(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, {"*.zip"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
  }

  TScratchDir m_dir;
  TQuietTaskLogHost m_logHost{m_dir.Path("logs/"), true};
  TRecordingRunUi ui;
  std::unique_ptr<TFtpPeer> m_server;
};

TEST_F(ZipOnFtpPrompts, TheArchiveThatCouldNotGoUpIsSavedWhereTheUserChooses) {
  ui.canAsk = true;
  ui.confirmAnswer = true;
  ui.folderAnswer = Path("chosen");
  EXPECT_EQ(Run(), 4) << LogText().toStdString();
  EXPECT_THAT(ui.questions, testing::Contains(QString(kSaveQuestion)));
  EXPECT_THAT(ui.questions, testing::Contains(QString(kFolderQuestion)));
  const QString saved = Path("chosen/Run.zip");
  ASSERT_TRUE(QFile::exists(saved)) << LogText().toStdString();
  EXPECT_TRUE(RunTool("unzip", {"-tq", saved}).ok());
  EXPECT_THAT(LogText().toStdString(), testing::HasSubstr(saved.toStdString()));
  EXPECT_TRUE(ZipsBelow(Path("server")).isEmpty());
}

TEST_F(ZipOnFtpPrompts, AnArchiveTheUserDoesNotSaveStaysInTheRunsOwnFolder) {
  ui.canAsk = true;
  ui.confirmAnswer = false;
  ui.folderAnswer = Path("chosen");
  EXPECT_EQ(Run(), 4) << LogText().toStdString();
  EXPECT_THAT(ui.questions, testing::Contains(QString(kSaveQuestion)));
  EXPECT_THAT(ui.questions, testing::Not(testing::Contains(QString(kFolderQuestion))));
  EXPECT_TRUE(ZipsBelow(Path("chosen")).isEmpty());
  EXPECT_EQ(ZipsBelow(QDir::homePath() + "/.cache").size() +
                ZipsBelow(qEnvironmentVariable("XDG_CACHE_HOME")).size(),
            1);
}

TEST_F(ZipOnFtpPrompts, ARunNobodyCanAnswerAsksNothing) {
  ui.canAsk = false;
  ui.confirmAnswer = true;
  ui.folderAnswer = Path("chosen");
  EXPECT_EQ(Run(), 4) << LogText().toStdString() << ui.questions.join('|').toStdString();
  EXPECT_THAT(ui.questions, testing::Not(testing::Contains(QString(kSaveQuestion))));
  EXPECT_TRUE(ZipsBelow(Path("chosen")).isEmpty());
}

}  // namespace
