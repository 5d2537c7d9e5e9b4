#include "backup/external_programs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <optional>

#include "backup/backup_run.h"
#include "foundation/process_execution.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "platform/win_error.h"
#include "runkit/testing/run_log_fixture.h"
#include "task/run_ui.h"

namespace {

constexpr std::uint32_t kActive = TExternalProg::kProgActive;

// Answers the password prompt with a fixed password (or cancels it) and records what
// was put to the user.
class TRecordingUi final : public TQuietRunUi {
 public:
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override {
    asked << title + u'|' + prompt;
    if (!answer) return false;
    password = *answer;
    return true;
  }
  void ErrorMsg(const QString& text, int) override { shown << text; }
  bool ConfirmMsg(const QString& text) override {
    shown << text;
    return confirm;
  }
  std::optional<QString> answer;
  bool confirm = false;
  QStringList asked;
  QStringList shown;
};

class ExternalProgramsTest : public RunLogFixture {
 protected:
  void SetUp() override {
    RunLogFixture::SetUp();
    OpenLog(3);
    MkDir("/task");
    MkDir("/prog");
    m_context.TaskName = Path("/task/daily.buj");
    m_context.Destination = Path("/dest");
    m_context.TaskFolder = Path("/task");
    m_context.ProgramFolder = Path("/prog");
    m_context.UserName = QStringLiteral("alice");
    m_context.LogFile = m_logPath;
    m_context.Now = QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6));
    // A script in the task folder that writes each of its arguments on a line of
    // "args.txt" in its working folder and ends with the exit code in EXIT_WITH.
    WriteScript("/task/record.sh",
                "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\nexit ${EXIT_WITH:-0}\n");
  }

  void WriteScript(const QByteArray& rel, const QByteArray& text) {
    Write(rel, text);
    ASSERT_EQ(::chmod(Raw(rel).constData(), 0755), 0);
  }

  TProgramOutcome Run(const QString& command, int status = -1, std::uint32_t wait = kActive,
                      std::int32_t errorLevel = 1, TInteraction mode = TInteraction::iaPrompt) {
    return m_programs.RunExternalProgram({command, errorLevel, wait}, mode, status);
  }
  // The arguments the recording script was given.
  QStringList RecordedArgs() {
    QStringList lines = QString::fromUtf8(Read("/task/args.txt")).split(u'\n');
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  // The "  ### " lines of the log.
  QStringList ProgramLines() { return LogLines().filter(QRegularExpression("^  ### ")); }

  TProgramContext m_context;
  TRecordingUi m_ui;
  TExternalPrograms m_programs{m_log, m_ui, [this] { return m_context; }};
};

TEST_F(ExternalProgramsTest, JudgesTheExitCodeByTheErrorLevel) {
  const QString cmd = QStringLiteral("record.sh");
  struct TCase {
    int exitCode;
    int status;  // -1 before the backup
    std::int32_t errorLevel;
    TProgramOutcome outcome;
    QString line;
  } const cases[] = {
      {0, -1, 1, {1, 0}, "  ### External program was successful: record.sh"},
      {2, -1, 3, {1, 2}, "  ### External program (record.sh) returned accepted errorlevel: 2"},
      {3, -1, 3, {3, 3}, "  ### Error executing: record.sh -> Returned errorlevel = 3"},
      {1, -1, 1, {3, 1}, "  ### Error executing: record.sh -> Returned errorlevel = 1"},
      // After the backup the error level holds conditions; bit 8 accepts every code.
      {7, 0, 8, {1, 7}, "  ### External program (record.sh) returned accepted errorlevel: 7"},
      {7, 0, 4, {3, 7}, "  ### Error executing: record.sh -> Returned errorlevel = 7"},
  };
  for (const TCase& c : cases) {
    TScopedEnv exitWith("EXIT_WITH", QByteArray::number(c.exitCode));
    const qsizetype before = LogLines().size();
    const TProgramOutcome outcome = Run(cmd, c.status, kActive, c.errorLevel);
    EXPECT_EQ(outcome.Status, c.outcome.Status) << c.exitCode;
    EXPECT_EQ(outcome.Code, c.outcome.Code) << c.exitCode;
    EXPECT_EQ(LogLines().mid(before),
              QStringList({"  ### Starting external program: record.sh", c.line}));
  }
  // A failing code is also put to the user when the run may ask.
  EXPECT_EQ(m_ui.shown.size(), 3);
  EXPECT_EQ(m_ui.shown.first(), "Error executing:\r\nrecord.sh\r\nReturned errorlevel = 3");
}

TEST_F(ExternalProgramsTest, PlaceholderValuesStayOneArgumentEach) {
  // Values that a shell would take as commands, as further placeholders or as
  // several words: each arrives as one argument, and nothing else runs.
  m_context.Destination = Path("/src/a;touch x");
  m_context.TaskName = QStringLiteral("$(touch y) `touch z`");
  m_context.ZipName = QStringLiteral("%taskname% \"q\" %HOME%");
  m_context.LogFile = QStringLiteral("| touch w");
  TScopedEnv home("HOME", "/home/alice");
  const TProgramOutcome outcome =
      Run("\"%taskdir%/record.sh\" %dest% %taskname% --zip=%zipname% %logfile% %HOME%/x %status% "
          "%date%");
  EXPECT_EQ(outcome.Status, 1);
  EXPECT_EQ(RecordedArgs(), QStringList({Path("/src/a;touch x"), "$(touch y) `touch z`",
                                         "--zip=%taskname% \"q\" %HOME%", "| touch w",
                                         "/home/alice/x", "", "2026-03-09"}));
  for (const char* made : {"/task/x", "/task/y", "/task/z", "/task/w", "/src"})
    EXPECT_FALSE(Exists(made)) << made;
}

TEST_F(ExternalProgramsTest, ThePasswordGoesOnlyToTheProgram) {
  const QString password = QStringLiteral("s3cr%et pass\"word");
  m_ui.answer = password;
  TScopedEnv exitWith("EXIT_WITH", "5");
  const TProgramOutcome outcome = Run("record.sh --pw=%PASSWORD% %dest%");
  EXPECT_EQ(outcome.Status, 3);
  EXPECT_EQ(RecordedArgs(), QStringList({"--pw=" + password, Path("/dest")}));
  ASSERT_EQ(m_ui.asked.size(), 1);
  EXPECT_EQ(m_ui.asked.first(),
            "External program before backup|Executing the external program:\r\nrecord.sh "
            "--pw=<password prompt> " +
                Path("/dest") + "\r\nrequires a password!");
  EXPECT_EQ(ProgramLines(),
            QStringList({"  ### Starting external program: record.sh --pw=<password prompt> " +
                             Path("/dest"),
                         "  ### Error executing: record.sh --pw=<password prompt> " +
                             Path("/dest") + " -> Returned errorlevel = 5"}));
  EXPECT_FALSE(LogText().contains(QStringLiteral("s3cr")));
  EXPECT_FALSE(m_ui.shown.join(u'\n').contains(QStringLiteral("s3cr")));
  EXPECT_EQ(m_programs.ExpandProgramPlaceholders("x %password%", QString()), "x <password prompt>");
}

TEST_F(ExternalProgramsTest, APasswordNobodyGivesStopsTheProgram) {
  // Cancelled by the user: nothing runs and nothing is logged.
  EXPECT_EQ(Run("record.sh %password%").Status, 2);
  EXPECT_EQ(m_ui.asked.size(), 1);
  EXPECT_TRUE(ProgramLines().isEmpty());
  // A quiet run asks nobody; the log says why the program did not run.
  for (TInteraction mode : {TInteraction::iaQuiet, TInteraction::iaQuietError}) {
    m_ui.asked.clear();
    const TProgramOutcome outcome = Run("record.sh %password%", -1, kActive, 1, mode);
    EXPECT_EQ(outcome.Status, 2);
    EXPECT_EQ(outcome.Code, kErrorCancelled);
    EXPECT_TRUE(m_ui.asked.isEmpty());
  }
  EXPECT_EQ(
      ProgramLines().last(),
      "  ### Executing the external program: record.sh <password prompt> requires a password!");
  EXPECT_FALSE(Exists("/task/args.txt"));
}

TEST_F(ExternalProgramsTest, ATimeOutIsLoggedAndJudgedByTheTask) {
  // No time limit: the cancel of the progress window ends the wait as a time-out.
  WriteScript("/task/hang.sh", "#!/bin/sh\nexec sleep 600\n");
  struct TCase {
    std::uint32_t wait;
    TInteraction mode;
    bool confirm;
    int status;
    int questions;
  } const cases[] = {
      {kActive, TInteraction::iaQuiet, true, 2, 0},
      {kActive | 0x4000, TInteraction::iaPrompt, false, 1, 0},  // time-outs are accepted
      {kActive, TInteraction::iaPrompt, true, 1, 1},            // the user goes on
      {kActive, TInteraction::iaErrorPrompt, false, 2, 1},      // the user stops
  };
  for (const TCase& c : cases) {
    m_ui.shown.clear();
    m_ui.confirm = c.confirm;
    // 0x1000: the program is ended after the wait, so that none stays behind.
    QTimer::singleShot(0, [this] { m_programs.CancelProgram(); });
    const TProgramOutcome outcome = Run("hang.sh", -1, c.wait | 0x1000, 1, c.mode);
    EXPECT_EQ(outcome.Status, c.status) << c.wait;
    EXPECT_EQ(outcome.Code, kWaitTimeout);
    EXPECT_EQ(ProgramLines().last(), "  ### Time out executing external program: hang.sh");
    ASSERT_EQ(m_ui.shown.size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(m_ui.shown.first(),
                "Time out executing external program: hang.sh\r\nContinue backup?");
    }
  }
}

TEST_F(ExternalProgramsTest, ProgramsThatCannotRun) {
  Write("/task/report.vbs", "WScript.Echo 1\n");
  struct TCase {
    QString command;
    TProgramOutcome outcome;
    QString line;
  } const cases[] = {
      {"missing.sh -x", {4, kErrorFileNotFound}, "  ### External program not found: missing.sh -x"},
      {"   ", {4, kErrorFileNotFound}, "  ### External program not found:    "},
      {"no-such-program-korvane",
       {4, kErrorFileNotFound},
       "  ### External program not found: no-such-program-korvane"},
      {"report.vbs",
       {2, kErrorNotSupported},
       "  ### Error executing: report.vbs -> The request is not supported."},
  };
  for (TInteraction mode : {TInteraction::iaPrompt, TInteraction::iaQuiet}) {
    m_ui.shown.clear();
    for (const TCase& c : cases) {
      const TProgramOutcome outcome = Run(c.command, -1, kActive, 1, mode);
      EXPECT_EQ(outcome.Status, c.outcome.Status) << c.command.toStdString();
      EXPECT_EQ(outcome.Code, c.outcome.Code) << c.command.toStdString();
      EXPECT_EQ(ProgramLines().last(), c.line);
    }
    // Messages only where the run may ask.
    EXPECT_EQ(m_ui.shown.size(), mode == TInteraction::iaPrompt ? 4 : 0);
  }
  // Switched off or empty: not run, not logged.
  const qsizetype lines = LogLines().size();
  EXPECT_EQ(Run("record.sh", -1, 0).Status, 0);
  EXPECT_EQ(Run("", -1, kActive).Status, 0);
  EXPECT_EQ(LogLines().size(), lines);
  EXPECT_FALSE(Exists("/task/args.txt"));
}

TEST_F(ExternalProgramsTest, ScriptsRunThroughTheirInterpreters) {
  // Not executable and without "#!": a ".sh" script runs in the shell.
  Write("/task/plain.sh", "printf '%s\\n' \"$0\" \"$@\" > args.txt\n");
  EXPECT_EQ(Run("plain.sh \"two words\"").Status, 1);
  EXPECT_EQ(RecordedArgs(), QStringList({Path("/task/plain.sh"), "two words"}));

  // A script with "#!" runs by its interpreter even without the executable bit.
  Write("/task/kvtool", "#!/bin/sh -e\nprintf '%s\\n' \"$0\" \"$@\" > args.txt\n");
  EXPECT_EQ(Run("kvtool a").Status, 1);
  EXPECT_EQ(RecordedArgs(), QStringList({Path("/task/kvtool"), "a"}));

  // ".ps1" runs by "pwsh" from PATH with the script's path below the task folder.
  MkDir("/bin");
  WriteScript("/bin/pwsh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n");
  Write("/task/my script.ps1", "Write-Output 1\n");
  TScopedEnv path("PATH", Raw("/bin") + ":/usr/bin:/bin");
  EXPECT_EQ(Run("\"my script.ps1\" -Name %username%").Status, 1);
  EXPECT_EQ(RecordedArgs(),
            QStringList({"-NoProfile", "-File", Path("/task/my script.ps1"), "-Name", "alice"}));
}

TEST_F(ExternalProgramsTest, FindsProgramsWhereTheyAreExpected) {
  WriteScript("/prog/helper", "#!/bin/sh\n");
  WriteScript("/task/helper", "#!/bin/sh\n");
  WriteScript("/task/local", "#!/bin/sh\n");
  Write("/task/run.sh", "true\n");
  Write("/task/start.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
  const QString task = Path("/task");
  const QString prog = Path("/prog");
  struct TCase {
    QString field;
    bool exists;
    TProgramKind kind;
    QString path;
  } const cases[] = {
      {"helper", true, TProgramKind::pkProgram, Path("/prog/helper")},  // program folder first
      {"sh", true, TProgramKind::pkProgram, "/usr/bin/sh"},             // then PATH
      {"local", true, TProgramKind::pkProgram, Path("/task/local")},    // then the task folder
      {"run.sh", true, TProgramKind::pkShellScript, Path("/task/run.sh")},
      {"RUN.sh", false, TProgramKind::pkShellScript, ""},
      {"start.lnk", true, TProgramKind::pkShortcut, Path("/task/start.desktop")},
      {Path("/task/local"), true, TProgramKind::pkProgram, Path("/task/local")},
      {"/bin/no-such-program-korvane", false, TProgramKind::pkProgram, ""},
      {"", false, TProgramKind::pkProgram, ""},
  };
  for (const TCase& c : cases) {
    const TProgramFile file = CheckExternalProgram(c.field, task, prog);
    EXPECT_EQ(file.Exists, c.exists) << c.field.toStdString();
    EXPECT_EQ(file.Kind, c.kind) << c.field.toStdString();
    if (c.field != "sh") {
      EXPECT_EQ(file.Path, c.path) << c.field.toStdString();
    }
  }
  EXPECT_TRUE(CheckExternalProgram("run.sh", task, prog).Console);  // its shell is one
}

TEST_F(ExternalProgramsTest, DisplayFormOfACommand) {
  TScopedEnv home("HOME", "/home/alice");
  struct TCase {
    QString command;
    QString status;
    QString shown;
  } const cases[] = {
      {"x %TaskName% %status%", "3", "x " + Path("/task/daily.buj") + " 3"},
      {"%date%_%time% %dom%", "", "2026-03-09_140506 09"},
      // Environment variables are expanded only for running.
      {"%HOME% 100% %unknown%%taskdir%", "", "%HOME% 100% %unknown%" + Path("/task")},
      {"%password%", "", "<password prompt>"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(m_programs.ExpandProgramPlaceholders(c.command, c.status), c.shown);
}

TEST_F(ExternalProgramsTest, TheLogIsFreeWhileAProgramThatNamesItRuns) {
  WriteScript("/task/append.sh", "#!/bin/sh\nprintf 'from the program\\r\\n' >> \"$1\"\n");
  EXPECT_EQ(Run("append.sh %logfile%").Status, 1);
  const QStringList lines = LogLines();
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines.mid(lines.size() - 2),
            QStringList({"from the program",
                         "  ### External program was successful: append.sh " + m_logPath}));
}

// The programs a run starts when it is given none: the values of the run reach the
// program, and a failing program before the backup stops the run before anything
// is written.
TEST(ExternalProgramsInARun, AFailingProgramBeforeTheBackupStopsTheRun) {
  TScratchDir scratch;
  const QString root = scratch.path();
  for (const char* dir : {"settings", "tasks", "logs", "src", "dest"})
    ASSERT_TRUE(QDir().mkpath(root + "/" + dir));
  TProgramState state;
  state.SettingsFolder = root + "/settings/";
  state.TaskFolder = root + "/tasks/";
  state.ProgramLogName = root + "/logs/Korvane.log";
  state.ProgramSettings.LogSettings.LogMode = 3;
  state.ProgramSettings.OtherSettings.DefDriveId = QStringLiteral("Drv?");
  TQuietTaskLogHost logHost(root + "/logs/", false);
  {
    QFile script(root + "/tasks/pre.sh");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("printf '%s\\n' \"$@\" > args.txt\nexit $1\n");
  }
  const QString task = root + "/tasks/pre.buj";
  {
    QFile file(task);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("[Global]\r\nLogFile=3\r\nDirCount=1\r\nDestination=" + root +
                "/dest\r\nPreCommand=pre.sh %status%3 %dest% %taskname%\r\nPreWait=8192\r\n" +
                "[Dir000]\r\nEnabled=1\r\nSource=" + root + "/src\r\n")
                   .toUtf8());
  }
  int steps = 0;
  TRunServices services;
  services.state = &state;
  services.logHost = &logHost;
  services.inhibit = [](bool) { return -1; };
  services.releaseInhibit = [](int) {};
  services.folderStep = [&steps](const QString&, const QString&, TExtensionList&, TRunCounters&) {
    ++steps;
  };
  TBackupRun run(services);
  EXPECT_EQ(run.DoBackupJob(0, TInteraction::iaQuiet, TThreadPriority::tpNormal, task),
            TBuResult::brError);
  EXPECT_EQ(run.ExitCode(), 4);
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(QDir(root + "/dest").isEmpty());

  QFile args(root + "/tasks/args.txt");
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(args.readAll()), "3\n" + root + "/dest\n" + task + "\n");
  QFile log(state.ProgramLogName);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll())
                  .contains("  ### Error executing: pre.sh 3 " + root + "/dest " + task +
                            " -> Returned errorlevel = 3\r\n"));
}

}  // namespace
