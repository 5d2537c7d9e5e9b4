/*
 * Checks the task log end to end on real files in a scratch folder, with a fake host standing in
 * for the clock, messages, event log, printer and live error list. A test points the host at the
 * log folder with UseHost, opens a log with a mode word, writes through it, closes it and reads
 * the file back as raw bytes or lines. The fixture's program state is shared with the log by
 * reference, so a setting or exit code changed between two calls takes effect in the next one. The
 * last test compares whole files byte by byte, since batching must not change what is written.
 */
#include "runkit/task_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/locked_append_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "runkit/missing_task.h"

namespace {

// Records what the log asks of its surroundings, so that tests can check it afterwards without
// windows, a printer or real delays. Its fields are public because tests also steer it through
// them, such as portable and folder.
class TFakeLogHost : public ITaskLogHost {
 public:
  explicit TFakeLogHost(QString folder) : folder(std::move(folder)) {}
  QDateTime Now() override { return now; }
  QString LogFolder() override { return folder; }
  bool IsPortable() override { return portable; }
  // Both lists grow together, so entry n of autoCloses belongs to message n of errors.
  void ShowError(const QString& text, int autoClose) override {
    errors << text;
    autoCloses << autoClose;
  }
  void ReportErrorEvent(quint32 id, const QStringList& strings) override {
    events << id;
    eventStrings << strings;
  }
  void PrintFile(const QString& name) override { printed << name; }
  void AddErrorListLine(const QString& title, const QString& line) override {
    errorList << title + "|" + line;
  }
  void CloseErrorList() override { errorListClosed = true; }
  // Returns at once and adds up the requested time, so the retries on a locked error log cost the
  // tests no real delay.
  void Wait(int ms) override { waited += ms; }

  QString folder;
  // The clock stands still: time prefixes, the names of temporary copies and the dates of moved
  // logs can be compared as fixed text, and two rotations in one test fall on the same day.
  QDateTime now{QDate(2026, 5, 17), QTime(9, 30, 15, 250)};
  bool portable = false;
  QStringList errors, printed, errorList;
  QList<quint32> events;
  QList<int> autoCloses;
  QList<QStringList> eventStrings;
  bool errorListClosed = false;
  int waited = 0;
};

class TaskLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The trailing slash is part of what LogFolder promises; file names are appended to it
    // directly. The folder itself is not created here, so a test that places files in it before
    // opening a log calls mkpath first.
    folder = dir.path() + "/logs/";
    state.ProgramLogName = folder + "Korvane.log";
    state.TempFolder = dir.path() + "/tmp";
    state.DefaultTempFolder = dir.path() + "/deftmp";
    state.ProgramSettings.LogSettings.LogSize = 1;  // 1024 bytes
    state.ProgramSettings.LogSettings.MailLogPrefix = "KV";
  }

  // A file that is missing or cannot be opened gives an empty array, the same as an empty file;
  // where that matters, tests check existence or size separately.
  QByteArray Bytes(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The lines of a log without its byte-order mark; checks that every line ends with CR LF.
  QStringList Lines(const QString& name) {
    QByteArray b = Bytes(name);
    EXPECT_TRUE(b.startsWith("\xEF\xBB\xBF")) << name.toStdString();
    b.remove(0, 3);
    EXPECT_TRUE(b.endsWith("\r\n"));
    // Text that ends in CR LF splits into one empty element too many, which is dropped. The empty
    // line closing a run survives: "a", CR LF, CR LF gives "a", "", "" and then "a", "".
    QStringList lines = QString::fromUtf8(b).split("\r\n");
    lines.removeLast();
    // The split has used up the CR LF pairs, so a line feed still found here is one written
    // without its carriage return.
    for (const QString& l : lines) EXPECT_FALSE(l.contains('\n'));
    return lines;
  }

  TScratchDir dir;
  QString folder;
  TProgramState state;
  // Built with an empty folder because the scratch path is put into folder later, in SetUp.
  TFakeLogHost host{QString()};
  // Call this before opening a log: until then LogFolder returns an empty string, and relative log
  // names and "KvErrors.log" would not lie in the scratch folder.
  void UseHost() { host.folder = folder; }
};

TEST_F(TaskLogTest, RunSectionWithHeaderStartErrorsAndSummary) {
  UseHost();
  TTaskLog log(state, host);
  log.ShowErrors = true;
  log.TaskTitle = "Docs";
  // 0x82 is level 2 plus the error summary bit 0x80. Line mode 2 is therefore written, line mode 3
  // is dropped, and errors get numbers.
  ASSERT_EQ(log.OpenLogFile(0x82, "Task.log", false), 0);
  log.InitLog("Data backup");
  log.BeginLog(host.now, "Docs");
  log.WriteToLog(2, "  copied a.txt");
  log.WriteToLog(3, "  verbose only");
  log.WriteErrorToLog(1, "B", "Error copying b.txt", "detail one", "");
  log.WriteErrorToLog(2, "S", "Error deleting c.txt", 5);
  // Line mode 6 is level 2 plus the detail flag 4. The line passes the level, but as a warning it
  // takes no number and appears neither in the summary nor in the live list.
  log.WriteErrorToLog(6, "B", "never numbered");
  log.WriteErrorSummary();
  log.CloseLogFile(true);

  const QStringList lines = Lines(folder + "Task.log");
  ASSERT_EQ(lines.size(), 13) << lines.join("\n").toStdString();
  EXPECT_TRUE(
      QRegularExpression(R"(^Korvane - (32|64)-bit \(Version 6\.0\.0\.0\) \[02\] - Data backup$)")
          .match(lines[0])
          .hasMatch())
      << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("  Operating system: "));
  EXPECT_TRUE(lines[2].startsWith("  ==> Start: ") && lines[2].endsWith(" 09:30:15 - Docs"))
      << lines[2].toStdString();
  EXPECT_EQ(lines[3], "  copied a.txt");
  EXPECT_EQ(lines[4], "  *** (1) B: Error copying b.txt");
  EXPECT_EQ(lines[5], "      -> detail one");
  EXPECT_EQ(lines[6], "  *** (2) S: Error deleting c.txt");
  EXPECT_TRUE(lines[7].startsWith("      -> System error: ")) << lines[7].toStdString();
  EXPECT_EQ(lines[8], "  *** never numbered");
  EXPECT_EQ(lines[9], "  *** Summary of errors:");
  EXPECT_EQ(lines[10], "      => (1) B: Error copying b.txt");
  EXPECT_EQ(lines[11], "      => (2) S: Error deleting c.txt");
  EXPECT_EQ(lines[12], "");
  // The live list carries the number without the group letter, and the title set in TaskTitle.
  EXPECT_EQ(host.errorList,
            (QStringList{"Docs|(1) Error copying b.txt", "Docs|(2) Error deleting c.txt"}));
  EXPECT_TRUE(host.errorListClosed);
  // A second run appends to the same file, without a second mark.
  TTaskLog again(state, host);
  ASSERT_EQ(again.OpenLogFile(1, "Task.log", false), 0);
  again.WriteToLog("second run");
  again.CloseLogFile(false);
  const QStringList all = Lines(folder + "Task.log");
  // The first run left 13 lines, so the second starts at index 13. It writes no header because
  // InitLog is not called; the empty line comes from closing.
  EXPECT_EQ(all.mid(13), (QStringList{"second run", ""}));
}

TEST_F(TaskLogTest, LinesAreFilteredByLevelAndDetailOption) {
  UseHost();
  // Without the detail option a line passes when its bits 0-1 do not exceed the level: 6 is 4 + 2
  // and needs level 2. With the option, lines carrying the detail flag pass whatever their level,
  // so mode 1 | 4 takes 6 and 7 but still drops 2 and 3.
  struct Case {
    int mode;
    QStringList written;  // of the line modes 1, 2, 3, 5, 6, 7
  } const cases[] = {
      {1, {"m1", "m5"}},
      {1 | 4, {"m1", "m5", "m6", "m7"}},
      {2, {"m1", "m2", "m5", "m6"}},
      {3, {"m1", "m2", "m3", "m5", "m6", "m7"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    const QString name = QString("levels%1.log").arg(run++);
    TTaskLog log(state, host);
    ASSERT_EQ(log.OpenLogFile(c.mode, name, false), 0);
    for (int m : {1, 2, 3, 5, 6, 7}) log.WriteToLog(m, QString("m%1").arg(m));
    log.CloseLogFile(false);
    EXPECT_EQ(Lines(folder + name), c.written + QStringList{""}) << c.mode;
  }
}

TEST_F(TaskLogTest, TimePrefixAtVerboseLevel) {
  UseHost();
  TTaskLog log(state, host);
  ASSERT_EQ(log.OpenLogFile(3, "t.log", false), 0);
  log.LogTime = true;
  log.WriteToLog("      six blanks");
  log.CloseLogFile(false);
  // The prefix takes up part of the indentation: of the six leading blanks, two stand before the
  // time and three remain after the colon.
  EXPECT_EQ(Lines(folder + "t.log")[0], "  09:30:15.250:   six blanks");
}

TEST_F(TaskLogTest, CommandLineLogMode) {
  UseHost();
  struct Case {
    int cmd;
    int level;
    bool deletes;
  } const cases[] = {{13, 3, true}, {10, 0, false}, {3, 3, false}, {11, 1, true}};
  for (const Case& c : cases) {
    const QString name = folder + QString("cmd%1.log").arg(c.cmd);
    QDir().mkpath(folder);
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The mark and the CR LF are needed because Lines checks for both, and at level 0 the file is
    // read back just as it was written here.
    old.write("\xEF\xBB\xBFold line\r\n");
    old.close();
    TTaskLog log(state, host);
    log.CmdProtMode = c.cmd;
    ASSERT_EQ(log.OpenLogFile(0x101, name, false),
              0);  // the task asks for deletion; the command line decides
    EXPECT_EQ(log.CurrentLogMode(), c.level) << c.cmd;
    log.CloseLogFile(false);
    EXPECT_EQ(Lines(name).contains("old line"), !c.deletes) << c.cmd;
  }
}

TEST_F(TaskLogTest, RotationBySizeOncePerDay) {
  UseHost();
  QDir().mkpath(folder);
  const QString name = folder + "Task.log";
  // Replaces the log with exactly size bytes, three of them the mark. There is no line end, so
  // files that still hold this filling are checked by size and not with Lines.
  auto fill = [&](qint64 size) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("\xEF\xBB\xBF") + QByteArray(size - 3, 'x'));
  };
  fill(1024);  // exactly the limit: no rotation
  {
    TTaskLog log(state, host);
    ASSERT_EQ(log.OpenLogFile(1, name, false), 0);
    log.CloseLogFile(false);
  }
  EXPECT_FALSE(QFile::exists(folder + "Task 2026-05-17.log"));

  fill(1025);
  {
    TTaskLog log(state, host);
    ASSERT_EQ(log.OpenLogFile(1, name, false), 0);
    log.WriteToLog("fresh");
    log.CloseLogFile(false);
  }
  EXPECT_EQ(QFileInfo(folder + "Task 2026-05-17.log").size(), 1025);
  EXPECT_EQ(Lines(name), (QStringList{"Continuation of \"" + folder + "Task 2026-05-17.log\"", "",
                                      "fresh", ""}));

  // The name for this day is already taken by the 1025-byte file. That file must not be
  // overwritten, and the run must still get its line into the current log.
  fill(2000);  // a second rotation on the same day fails: the log grows on
  {
    TTaskLog log(state, host);
    ASSERT_EQ(log.OpenLogFile(1, name, false), 0);
    log.WriteToLog("more");
    log.CloseLogFile(false);
  }
  EXPECT_EQ(QFileInfo(folder + "Task 2026-05-17.log").size(), 1025);
  EXPECT_GT(QFileInfo(name).size(), 2000);
}

TEST_F(TaskLogTest, LockedLogFallsBackToNumberedNames) {
  UseHost();
  QDir().mkpath(folder);
  TLockedAppendFile other1, other2;
  // Holding both names open makes the log pass over "Task.log" and "Task-1.log" and settle on
  // "Task-2.log", which LastLogFile then reports.
  ASSERT_EQ(other1.open(folder + "Task.log", true), 0);
  ASSERT_EQ(other2.open(folder + "Task-1.log", true), 0);
  TTaskLog log(state, host);
  ASSERT_EQ(log.OpenLogFile(1, "Task.log", false), 0);
  EXPECT_EQ(log.LastLogFile(), folder + "Task-2.log");
  // While this run writes, a second one is kept off the file too.
  TLockedAppendFile probe;
  EXPECT_EQ(probe.open(folder + "Task-2.log", false), 33);
  log.CloseLogFile(false);
  EXPECT_EQ(probe.open(folder + "Task-2.log", false), 0);
}

TEST_F(TaskLogTest, LogNames) {
  UseHost();
  TTaskLog log(state, host);
  ASSERT_EQ(log.OpenLogFile(1, "", false), 0);
  EXPECT_EQ(log.LastLogFile(), state.ProgramLogName);
  log.CloseLogFile(false);
  ASSERT_EQ(log.OpenLogFile(1, "sub/Task.log", false), 0);
  EXPECT_EQ(log.LastLogFile(), folder + "sub/Task.log");
  log.CloseLogFile(false);
  const QString absolute = dir.path() + "/elsewhere/x.log";
  ASSERT_EQ(log.OpenLogFile(1, absolute, false), 0);
  EXPECT_EQ(log.LastLogFile(), absolute);
  log.CloseLogFile(false);
  EXPECT_TRUE(QFile::exists(absolute));
}

TEST_F(TaskLogTest, FailedOpenSwitchesLoggingOffAndIsReported) {
  UseHost();
  QDir().mkpath(folder);
  QFile blocker(folder + "dir");  // a file where the log's folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TTaskLog log(state, host);
  // The error code is returned and the level drops to 0, so the write that follows is harmless and
  // callers need no check of their own before each line.
  const int code = log.OpenLogFile(2, "dir/Task.log", false);
  EXPECT_NE(code, 0);
  EXPECT_EQ(log.CurrentLogMode(), 0);
  log.WriteToLog("goes nowhere");
  log.CheckLogError(code, true);
  ASSERT_EQ(host.errors.size(), 1);
  EXPECT_TRUE(host.errors[0].startsWith("Error opening log file!\n"));
  EXPECT_TRUE(host.errors[0].endsWith("\n" + folder + "dir/Task.log"));
  log.CheckLogError(code, false);
  EXPECT_TRUE(host.events.isEmpty());
  // The same call without a prompt reported nothing before this flag was set. The log reads the
  // flag at the time of the call, so it need not be built again.
  state.EventSourceRegistered = true;
  log.CheckLogError(code, false);
  EXPECT_EQ(host.events, (QList<quint32>{0xC000000D}));
  log.CloseLogFile(false);
}

TEST_F(TaskLogTest, SummaryStopsAtOneHundredEntries) {
  UseHost();
  TTaskLog log(state, host);
  ASSERT_EQ(log.OpenLogFile(2 | kLogSummary, "many.log", false), 0);
  // No header is written, so the 250 error lines take indexes 0 to 249 and the summary's heading
  // lands on 250. Heading, 100 entries, the line for the other 150 and the closing empty line make
  // head + 103 lines.
  for (int i = 0; i < 250; ++i) log.WriteErrorToLog(2, "V", QString("e%1").arg(i + 1));
  log.WriteErrorSummary();
  log.CloseLogFile(false);
  const QStringList lines = Lines(folder + "many.log");
  const qsizetype head = lines.indexOf("  *** Summary of errors:");
  ASSERT_EQ(head, 250);
  EXPECT_EQ(lines[head + 1], "      => (1) V: e1");
  EXPECT_EQ(lines[head + 100], "      => (100) V: e100");
  EXPECT_EQ(lines[head + 101], "      => 150 more errors");
  EXPECT_EQ(lines.size(), head + 103);
}

TEST_F(TaskLogTest, ErrorLogGetsFourLinesPerFailedRun) {
  UseHost();
  auto run = [&](int exitCode) {
    // Set before closing, since CloseLogFile takes the exit code from the state at that moment and
    // picks the third line of the section by it.
    state.ProgramExitCode = exitCode;
    TTaskLog log(state, host);
    ASSERT_EQ(log.OpenLogFile(1, "", false), 0);
    log.InitLog("Data backup");
    log.BeginLog(host.now, "Docs");
    log.CloseLogFile(true);
  };
  run(0);
  EXPECT_FALSE(QFile::exists(folder + "KvErrors.log"));
  run(4);
  run(1);
  // Two failed runs of four lines each: the second section starts at index 4, so its reason is at
  // index 6. The run with exit code 0 added nothing.
  const QStringList lines = Lines(folder + "KvErrors.log");
  ASSERT_EQ(lines.size(), 8);
  EXPECT_TRUE(lines[0].endsWith("] - Data backup"));
  EXPECT_TRUE(lines[1].startsWith("  ==> Start: "));
  EXPECT_EQ(lines[2], "  *** Errors during backup!");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[6], "  *** Task not found!");

  host.portable = true;
  const QByteArray before = Bytes(folder + "KvErrors.log");
  run(4);
  EXPECT_EQ(Bytes(folder + "KvErrors.log"), before);
}

TEST_F(TaskLogTest, LockedErrorLogIsTriedTwiceThenGivenUp) {
  UseHost();
  QDir().mkpath(folder);
  TLockedAppendFile other;
  ASSERT_EQ(other.open(folder + "KvErrors.log", true), 0);
  state.ProgramExitCode = 4;
  TTaskLog log(state, host);
  ASSERT_EQ(log.OpenLogFile(1, "", false), 0);
  log.CloseLogFile(true);
  // The host sums up its waits, so this is the total over all attempts. The size of 0 then shows
  // that nothing was written to the file the other holder created.
  EXPECT_EQ(host.waited, 4000);
  EXPECT_EQ(QFileInfo(folder + "KvErrors.log").size(), 0);
}

TEST_F(TaskLogTest, TemporaryCopyHoldsTheRunAndIsPrintedThenDeleted) {
  UseHost();
  TTaskLog log(state, host);
  // The print bit alone brings about the temporary copy, though mailLog is false. The copy follows
  // the log's level 1 here, so the line at mode 2 is in neither file.
  ASSERT_EQ(log.OpenLogFile(kLogPrint | 1, "p.log", false), 0);
  const QString temp = log.TempLogName();
  EXPECT_EQ(temp, state.TempFolder + "/KV 26-05-17 09-30-15.log");
  log.WriteToLog(1, "short line");
  log.WriteToLog(2, "long line");
  // Read before the log is closed, because closing deletes the copy; the closing empty line is
  // therefore not in it yet.
  EXPECT_EQ(Lines(temp), (QStringList{"short line"}));
  log.CloseLogFile(false);
  EXPECT_EQ(host.printed, (QStringList{temp}));
  EXPECT_FALSE(QFile::exists(temp));

  // A mail copy without a log: level 0 keeps level-1 lines in the copy only.
  TTaskLog mail(state, host);
  ASSERT_EQ(mail.OpenLogFile(0, "none.log", true), 0);
  mail.WriteToLog(1, "for the mail");
  EXPECT_EQ(Lines(mail.TempLogName()), (QStringList{"for the mail"}));
  EXPECT_FALSE(QFile::exists(folder + "none.log"));
  mail.CloseLogFile(false);
}

TEST_F(TaskLogTest, MissingTaskFileIsLoggedAndReported) {
  UseHost();
  state.TaskFolder = dir.path() + "/tasks/";
  state.ProgramSettings.ViewSettings.AutoWaitTime = 7;
  state.EventSourceRegistered = true;
  TTaskLog log(state, host);
  const QString task = state.TaskFolder + "Daily.buj";

  // The quiet run shows no message and leaves its traces in the event log, the default log and the
  // error log. Exit code 1 is what selects the "Task not found!" line there.
  EXPECT_EQ(ReportMissingTask(log, host, state, -1, QString(), TInteraction::iaQuiet, task),
            TBuResult::brError);
  EXPECT_EQ(state.ProgramExitCode, 1);
  EXPECT_TRUE(host.errors.isEmpty());
  EXPECT_EQ(host.events, (QList<quint32>{0xC000000E}));
  EXPECT_EQ(host.eventStrings, (QList<QStringList>{{task}}));
  QStringList lines = Lines(state.ProgramLogName);
  // Header, start line, error line and closing empty line; at this level the operating-system line
  // is left out.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].endsWith("[01] - Data backup"));
  EXPECT_TRUE(lines[1].endsWith(" - Backup task: Daily.buj")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("  *** ") && lines[2].endsWith(" - File not found: " + task))
      << lines[2].toStdString();
  EXPECT_EQ(Lines(folder + "KvErrors.log")[2], "  *** Task not found!");

  // This mode shows a message that closes itself after the 7 seconds set in AutoWaitTime. Its log
  // section follows the four lines of the first call, which puts its start line at index 5.
  ReportMissingTask(log, host, state, 3, "Photos", TInteraction::iaQuietError, task);
  ASSERT_EQ(host.errors.size(), 1);
  EXPECT_EQ(host.errors[0], "Automatic backup 3: File\n\"" + task + "\"\nnot found!");
  EXPECT_EQ(host.autoCloses, QList<int>{7});
  EXPECT_TRUE(Lines(state.ProgramLogName)[5].endsWith(" - Automatic backup 3: Photos"));

  ReportMissingTask(log, host, state, 0, QString(), TInteraction::iaPrompt, task);
  EXPECT_EQ(host.autoCloses.last(), 0);  // waits for the user
}

}  // namespace

// A batch holds lines back and writes them in large pieces, yet the log and the mail
// copy get the same bytes as from lines written one by one: held lines reach the file
// when the batch ends, when 64 KiB are pending, and before the log is released for
// another program to read.
TEST_F(TaskLogTest, BatchedLinesKeepTheirBytesAndOrder) {
  UseHost();
  const auto size = [&](const QString& name) { return QFileInfo(folder + name).size(); };
  const auto write = [](TTaskLog& log, int from, int to) {
    for (int i = from; i < to; ++i)
      log.WriteToLog(2, QString("      File was deleted: \"d/f%1\"").arg(i));
    log.WriteErrorToLog(1, "C", "Error deleting file", 5);
  };
  // Uses EXPECT throughout because an ASSERT returns without a value and cannot stand in a lambda
  // that returns the two files.
  const auto run = [&](const QString& name, bool batched) {
    TTaskLog log(state, host);
    EXPECT_EQ(log.OpenLogFile(0x82, name, true), 0);
    // Taken after opening, so whatever opening itself writes is not mistaken for a batched line.
    const qint64 opened = size(name);
    if (batched) log.BeginBatch();
    write(log, 0, 10);
    if (batched) {
      EXPECT_EQ(size(name), opened) << "the lines wait for the end of the batch";
    }
    log.ReleaseLogFile(1);
    const qint64 released = size(name);
    EXPECT_GT(released, opened) << "a released log holds every line";
    log.ReopenLogFile(1);
    // These 1990 lines have 33 to 35 bytes each with their line ends, 68570 bytes together. That
    // is just over the 65536 that may wait, so a large piece must reach the file before EndBatch,
    // which writes the rest.
    write(log, 10, 2000);  // more than 64 KiB
    EXPECT_GE(size(name), released + 64 * 1024);
    if (batched) log.EndBatch();
    // Read after the batch has ended, so the copy is complete, and before the log is closed, which
    // deletes it.
    const QByteArray mail = Bytes(log.TempLogName());
    log.CloseLogFile(false);
    return std::make_pair(Bytes(folder + name), mail);
  };
  const auto plain = run("plain.log", false);
  const auto batched = run("batched.log", true);
  EXPECT_GT(plain.second.size(), 64 * 1024);
  // Compared inside EXPECT_TRUE so that a mismatch does not print two logs of more than 64 KiB.
  EXPECT_TRUE(batched.first == plain.first);
  EXPECT_TRUE(batched.second == plain.second);
}
