// The verify and clean-up runs cancelled through the quiet interface's cancel flag (as a
// terminal's Ctrl+C reaches them): the run ends as cancelled with exit code 5, and a
// cancelled clean-up has deleted nothing; one cancelled while it deletes has logged and
// counted every file that is gone. A restore's speed display lasts as long as its copying.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "tools/cleanup_run.h"
#include "tools/restore_run.h"
#include "tools/verify_run.h"

namespace {

class ToolRuns : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    Write("bk/a.txt", "a");
    Write("bk/sub/b.txt", "b");
    Write("ref/a.txt", "a");
    Write("ref/sub/b.txt", "b");
  }
  QString Path(const QString& rel) const { return m_dir.Path(rel); }
  void Write(const QString& rel, const QString& text) {
    ASSERT_TRUE(m_dir.Write(rel, text.toUtf8()));
  }
  TRestoreServices Services() {
    TRestoreServices services;
    services.ui = &m_ui;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    return services;
  }
  TScratchDir m_dir;
  TQuietRunUi m_ui;
};

TEST_F(ToolRuns, ACancelledVerifyEndsWithFive) {
  Write("v.vfj", "[Verify]\nSource=" + Path("bk") + "\nOrigin=0\nDestDir=" + Path("ref") + "\n");
  TVerifyRun run(Services());
  EXPECT_EQ(StartVerifyJob(run, Path("v.vfj"), 0, 0, 0, TInteraction::iaQuiet), TBuResult::brOK);
  EXPECT_EQ(run.ExitCode(), 0) << run.StatusText.toStdString();
  EXPECT_EQ(run.Counters.Verified, 2);
  m_ui.CancelFlag().store(true);
  StartVerifyJob(run, Path("v.vfj"), 0, 0, 0, TInteraction::iaQuiet);
  EXPECT_EQ(run.ExitCode(), 5);
  EXPECT_EQ(run.StatusText, "Canceled by user");
}

TEST_F(ToolRuns, ACancelledCleanupDeletesNothing) {
  Write("c.cuj", "[Cleanup]\nDirectory=" + Path("bk") + "\nMode=0\nTimeCount=1\n");
  TCleanupRun run(Services());
  m_ui.CancelFlag().store(true);
  EXPECT_EQ(StartCleanupJob(run, Path("c.cuj"), 0, 0, TInteraction::iaQuiet), TBuResult::brError);
  EXPECT_EQ(run.ExitCode(), 5);
  EXPECT_EQ(run.StatusText, "Canceled by user");
  EXPECT_TRUE(QFile::exists(Path("bk/a.txt")));
  EXPECT_TRUE(QFile::exists(Path("bk/sub/b.txt")));
}

// A terminal whose user presses Ctrl+C once the run has shown a given number of files.
class TCancelAfterFiles final : public TQuietRunUi {
 public:
  explicit TCancelAfterFiles(int files) : m_left(files) {}
  void UpdatePrompt(TSourceSelection kind, const QString&, const QString&, qint64) override {
    if (kind == TSourceSelection::ssFile && --m_left == 0) CancelFlag().store(true);
  }

 private:
  int m_left;
};

TEST_F(ToolRuns, ACleanupCancelledWhileDeletingLogsEveryFileItRemoved) {
  // Enough files that removals run ahead of the walk that logs them.
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i) Write(QStringLiteral("many/d%1/f%2").arg(i / 300).arg(i), "x");
  Write("c.cuj", "[Cleanup]\nDirectory=" + Path("many") +
                     "\nMode=0\nEmptyDirs=0\nLogFile=3\nLogName=" + Path("c.log") + "\n");
  TCancelAfterFiles ui(20);
  TRestoreServices services = Services();
  services.ui = &ui;
  TCleanupRun run(services);
  StartCleanupJob(run, Path("c.cuj"), 0, 0, TInteraction::iaQuiet);
  EXPECT_EQ(run.ExitCode(), 5);
  int gone = 0;
  QStringList missing;
  for (int i = 0; i < kFiles; ++i) {
    const QString rel = QStringLiteral("d%1/f%2").arg(i / 300).arg(i);
    if (QFile::exists(Path("many/" + rel))) continue;
    ++gone;
    missing << rel;
  }
  EXPECT_GE(gone, 20);
  EXPECT_LT(gone, kFiles) << "the run went on after the cancel";
  EXPECT_EQ(run.Counters.Files, gone);
  QFile log(Path("c.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("File was deleted: "))), gone);
  for (const QString& rel : missing)
    EXPECT_TRUE(text.contains("\"" + rel + "\"")) << rel.toStdString();
}

// A restore shows its speed while it copies and clears it when the copying is done.
TEST_F(ToolRuns, TheSpeedShowsOnlyWhileARestoreCopies) {
  class TSpeedRecorder final : public TQuietRunUi {
   public:
    void SetSpeed(const QString& text) override { Speeds << text; }
    QStringList Speeds;
  } ui;
  Write("r.rsj", "[Restore]\nSource=" + Path("bk") +
                     "\nOrigin=0\nOverwrite=0\nSyncMode=1\nDestDir=" + Path("out") + "\n");
  TRestoreServices services = Services();
  services.ui = &ui;
  TRestoreRun run(services);
  StartRestoreJob(run, Path("r.rsj"), 0, 0, TInteraction::iaQuiet);
  EXPECT_EQ(run.ExitCode(), 0) << run.StatusText.toStdString();
  ASSERT_GE(ui.Speeds.size(), 2);
  EXPECT_TRUE(ui.Speeds.first().endsWith("/s")) << ui.Speeds.first().toStdString();
  EXPECT_EQ(ui.Speeds.last(), QString());
}

// The restore log names the age selection and, when one is set, the name filter.
TEST_F(ToolRuns, TheRestoreLogsSelectionLineIsTheAgeAndTheFilter) {
  for (const QString& filter : {QString(), QStringLiteral("FilterMode=1\nFilter=*.txt\n")}) {
    Write("r.rsj", "[Restore]\nSource=" + Path("bk") + "\nOrigin=0\nOverwrite=0\nDestDir=" +
                       Path("out") + "\nLogFile=3\nLogName=" + Path("r.log") + "\n" + filter);
    TRestoreRun run(Services());
    StartRestoreJob(run, Path("r.rsj"), 0, 0, TInteraction::iaQuiet);
    QFile log(Path("r.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QRegularExpression("\r?\n")).filter("  Selection: ");
    ASSERT_EQ(lines.size(), 1);
    const QString line = lines.first().mid(lines.first().indexOf("  Selection: "));
    if (filter.isEmpty())
      EXPECT_EQ(line, QStringLiteral("  Selection: All files"));
    else
      EXPECT_TRUE(line.startsWith("  Selection: All files [") && line.contains("*.txt"))
          << line.toStdString();
    ASSERT_TRUE(log.remove());
  }
}

// Leaving the final status with "Log" shows the run's own log, holding the run's last
// line; any other answer shows none.
TEST_F(ToolRuns, TheLogAnswerOfTheFinalStatusShowsTheRunsLog) {
  class TLogAnswer final : public TQuietRunUi {
   public:
    int ShowStatus(TResultStatus, const QString&, const QString&, const QString&, quint32,
                   int) override {
      return Answer;
    }
    void ErrorMsg(const QString& text, int) override { Shown << text; }
    void ShowLogFile(const QString& fileName) override {
      QFile file(fileName);
      Shown << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : fileName);
    }
    int Answer = kAfterRunNone;
    QStringList Shown;
  };
  Write("v.vfj", "[Verify]\nSource=" + Path("bk") + "\nOrigin=0\nDestDir=" + Path("ref") +
                     "\nLogFile=1\nLogName=" + Path("v.log") + "\n");
  Write("r.rsj", "[Restore]\nSource=" + Path("bk") + "\nOrigin=0\nOverwrite=0\nDestDir=" +
                     Path("out") + "\nLogFile=1\nLogName=" + Path("r.log") + "\n");
  Write("c.cuj", "[Cleanup]\nDirectory=" + Path("ref") +
                     "\nMode=0\nTimeCount=1\nLogFile=1\nLogName=" + Path("c.log") + "\n");
  const std::function<void(TRestoreServices)> runs[] = {
      [&](TRestoreServices services) {
        TVerifyRun run(services);
        StartVerifyJob(run, Path("v.vfj"), 0, 0, 0, TInteraction::iaQuiet);
      },
      [&](TRestoreServices services) {
        TRestoreRun run(services);
        StartRestoreJob(run, Path("r.rsj"), 0, 0, TInteraction::iaQuiet);
      },
      [&](TRestoreServices services) {
        TCleanupRun run(services);
        StartCleanupJob(run, Path("c.cuj"), 0, 0, TInteraction::iaQuiet);
      }};
  for (const auto& run : runs) {
    SCOPED_TRACE(&run - runs);
    for (const int answer : {kAfterRunNone, kAfterRunNone | kShowLogFlag}) {
      TLogAnswer ui;
      ui.Answer = answer;
      TRestoreServices services = Services();
      services.ui = &ui;
      // Each run finds its work again (a restore into an empty folder, files to delete)
      // and starts its log afresh, so that a line shown is this run's.
      ASSERT_TRUE(QDir(Path("out")).removeRecursively());
      for (const char* log : {"v.log", "r.log", "c.log"}) QFile::remove(Path(log));
      Write("ref/a.txt", "a");
      Write("ref/sub/b.txt", "b");
      run(services);
      if (!(answer & kShowLogFlag)) {
        EXPECT_TRUE(ui.Shown.isEmpty());
        continue;
      }
      ASSERT_EQ(ui.Shown.size(), 1);
      EXPECT_TRUE(ui.Shown.first().contains("  Status: OK (")) << ui.Shown.first().toStdString();
    }
  }
}

// A prompting start where no window can show the confirmation list (no display)
// writes and deletes nothing, and fails with its error line; a quiet clean-up deletes
// as the task says without asking.
TEST_F(ToolRuns, AListNobodyCanSeeIsNoConfirmation) {
  Write("c.cuj", "[Cleanup]\nDirectory=" + Path("bk") +
                     "\nMode=0\nTimeCount=1\nLogFile=3\nLogName=" + Path("c.log") + "\n");
  Write("r.rsj", "[Restore]\nSource=" + Path("bk") + "\nOrigin=0\nOverwrite=0\nDestDir=" +
                     Path("out") + "\nLogFile=3\nLogName=" + Path("r.log") + "\n");
  QStringList errors;
  {
    TCleanupRun run(Services());
    run.Log().ErrorLineSink = [&errors](const QString& line) { errors << line; };
    StartCleanupJob(run, Path("c.cuj"), 0, 0, TInteraction::iaPrompt);
    EXPECT_EQ(run.ExitCode(), 4);
    EXPECT_EQ(run.StatusText, "The list of files to confirm could not be shown!");
    EXPECT_TRUE(QFile::exists(Path("bk/a.txt")));
    EXPECT_TRUE(QFile::exists(Path("bk/sub/b.txt")));
  }
  {
    TRestoreRun run(Services());
    run.Log().ErrorLineSink = [&errors](const QString& line) { errors << line; };
    StartRestoreJob(run, Path("r.rsj"), 0, 0, TInteraction::iaPrompt);
    EXPECT_EQ(run.ExitCode(), 4);
    EXPECT_FALSE(QFile::exists(Path("out/a.txt")));
  }
  EXPECT_EQ(errors.filter("The list of files to confirm could not be shown!").size(), 2)
      << errors.join('\n').toStdString();
  TCleanupRun quiet(Services());
  StartCleanupJob(quiet, Path("c.cuj"), 0, 0, TInteraction::iaQuiet);
  EXPECT_EQ(quiet.ExitCode(), 0) << quiet.StatusText.toStdString();
  EXPECT_FALSE(QFile::exists(Path("bk/a.txt")));
}

}  // namespace
