#include "foundation/process_execution.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include "platform/testing/forked_child.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "platform/win_error.h"

namespace {

class TRecordingMessages final : public IProcessMessages {
 public:
  TRecordingMessages() { SetProcessMessages(this); }
  ~TRecordingMessages() override { SetProcessMessages(nullptr); }
  void ShowText(const QString& title, const QString& text) override { shown << title << text; }
  void ShowError(const QString& caption, const QString& text) override { shown << caption << text; }
  QStringList shown;
};

QByteArray ReadFile(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteScript(const QString& name, const QByteArray& body) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n" + body);
  f.close();
  ::chmod(QFile::encodeName(name).constData(), 0755);
}

// A program left running after a time-out or a cancel writes its id into pidFile
// first; it is ended here by that id. The program has been started, so the file
// comes; reading it waits for the program, not for a clock.
void KillByPidFile(const QString& pidFile) {
  QDeadlineTimer patience(60000);
  QByteArray pid;
  while ((pid = ReadFile(pidFile).trimmed()).isEmpty() && !patience.hasExpired())
    QThread::yieldCurrentThread();
  ASSERT_FALSE(pid.isEmpty());
  EXPECT_EQ(::kill(pid.toInt(), SIGKILL), 0);
}

TEST(SplitCommandLine, SplitsFieldsAndQuotes) {
  const struct {
    const char* line;
    QStringList fields;
  } cases[] = {
      {"", {}},
      {"  prog  a\tb ", {"prog", "a", "b"}},
      {R"("/opt/my app/run" "two words" x)", {"/opt/my app/run", "two words", "x"}},
      {R"(a"b c"d "" "say ""hi""")", {"ab cd", "", R"(say "hi")"}},
      {R"(C:\dir\file.txt)", {R"(C:\dir\file.txt)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.fields) << c.line;
}

TEST(JoinCommandLine, SplitGivesBackEveryField) {
  const QStringList cases[] = {
      {},
      {"prog"},
      {"/opt/my app/run", "", "a\tb", R"(say "hi")", "\"", "\"\"", "x\"", "a;touch x", "$(id)"},
  };
  for (const QStringList& fields : cases)
    EXPECT_EQ(SplitCommandLine(JoinCommandLine(fields)), fields)
        << JoinCommandLine(fields).toStdString();
}

TEST(ExecuteConsole, ResultOfTheProgramsEnd) {
  const struct {
    const char* cmd;
    std::uint32_t result;
  } cases[] = {
      {"sh -c \"exit 0\"", 0},
      {"sh -c \"exit 3\"", 3 | kExitCodeFlag},
      {"sh -c \"exit 255\"", 255 | kExitCodeFlag},
      // A program killed by a signal has failed: 128 + the signal, as a shell says.
      {"sh -c \"kill -KILL $$\"", (128 + SIGKILL) | kExitCodeFlag},
      {"sh -c \"kill -TERM $$\"", (128 + SIGTERM) | kExitCodeFlag},
      {"/nonexistent/program", kErrorFileNotFound},
      {"no-such-program-korvane -x", kErrorFileNotFound},
      {"", kErrorFileNotFound},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExecuteConsole(c.cmd, QString(), kExecCaptureOutput, 60000, false, nullptr), c.result)
        << c.cmd;
}

TEST(ExecuteConsole, CapturesTheOutputOfAMegabyteWhileTheProgramRuns) {
  // 1 MiB in lines of 16 bytes: far more than the pipe holds, so the program can
  // only end when its output is read meanwhile. No time-out: the wait ends with it.
  QStringList lines;
  EXPECT_EQ(ExecuteConsole("sh -c \"yes 0123456789abcde | head -c 1048576\"", QString(),
                           kExecCaptureOutput, 0, false, &lines),
            0u);
  ASSERT_EQ(lines.size(), 65536);
  EXPECT_EQ(lines.count(QStringLiteral("0123456789abcde")), 65536);
}

TEST(ExecuteConsole, OutputFlagsWorkFolderAndArguments) {
  TScratchDir scratch;
  QStringList lines{"old"};
  const QString both = "sh -c \"echo out; echo err >&2; printf 'a\\000b\\n'\"";
  EXPECT_EQ(ExecuteConsole(both, QString(), kExecCaptureOutput, 60000, false, &lines), 0u);
  EXPECT_EQ(lines, QStringList({"out", QString::fromUtf8("a\0b", 3)}));  // zero byte kept
  EXPECT_EQ(ExecuteConsole(both, QString(), kExecCaptureOutput | kExecCaptureErrors, 60000, false,
                           &lines),
            0u);
  EXPECT_EQ(lines.mid(0, 2), QStringList({"out", "err"}));

  // The work folder, and an argument with shell characters that stays one argument.
  EXPECT_EQ(ExecuteConsole("sh -c \"pwd; printf '%s|' \"\"$@\"\"\" sh \"a; rm -rf x\" $HOME",
                           scratch.path(), kExecCaptureOutput, 60000, false, &lines),
            0u);
  EXPECT_EQ(lines, QStringList({scratch.path(), "a; rm -rf x|$HOME|"}));

  // The output of a failed program is read too; AppName names the program.
  EXPECT_EQ(ExecuteConsoleProcess("/bin/sh", "sh -c \"echo x; exit 2\"", QString(),
                                  kExecCaptureOutput, 60000, false, &lines, 850),
            2 | kExitCodeFlag);
  EXPECT_EQ(lines, QStringList{"x"});

  // Without a receiver the output goes to the text window when asked, titled by AppName.
  TRecordingMessages messages;
  ExecuteConsoleProcess("/bin/echo", "echo shown", QString(), kExecCaptureOutput | kExecShowOutput,
                        60000, false, nullptr, 850);
  ExecuteConsoleProcess("/bin/echo", "echo quiet", QString(), kExecCaptureOutput, 60000, false,
                        nullptr, 850);
  EXPECT_EQ(messages.shown, QStringList({"/bin/echo", "shown\n"}));
}

TEST(ExecuteConsole, TimeOutLeavesTheProgramRunning) {
  TScratchDir scratch;
  const QString pidFile = scratch.path() + "/pid";
  const QString cmd = "sh -c \"echo partial; echo $$ > " + pidFile + "; exec sleep 1000\"";
  for (const bool always : {false, true}) {
    QStringList lines{"old"};
    QFile::remove(pidFile);
    // A negative time-out counts like the positive one.
    EXPECT_EQ(ExecuteConsole(cmd, QString(), kExecCaptureOutput, -1000, always, &lines),
              always ? (kStillActive | kExitCodeFlag) : kWaitTimeout);
    // With the exit code asked for, the result is an exit code, and what came so far is read.
    EXPECT_EQ(lines, always ? QStringList{"partial"} : QStringList());
    KillByPidFile(pidFile);
  }
}

TEST(ExecuteConsole, OwnConsoleProgramIsEndedAfterTheWait) {
  TScratchDir scratch;
  const QString pidFile = scratch.path() + "/pid";
  QStringList lines{"old"};
  EXPECT_EQ(ExecuteConsole("sh -c \"echo $$ > " + pidFile + "; exec sleep 1000\"", QString(),
                           kExecCaptureOutput | kExecOwnConsole, 100, false, &lines),
            kWaitTimeout);
  EXPECT_TRUE(lines.isEmpty());
  const QByteArray pid = ReadFile(pidFile).trimmed();
  if (!pid.isEmpty()) {  // it may have been ended before it wrote its id
    EXPECT_EQ(::kill(pid.toInt(), 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
}

TEST(ExecuteConsole, CancelEndsTheWaitWithoutTimeOut) {
  TScratchDir scratch;
  const QString pidFile = scratch.path() + "/pid";
  QStringList lines{"old"};
  // The event loop runs while the program is waited for; the timer cancels it there.
  QTimer::singleShot(0, [] { CancelExecute(); });
  EXPECT_EQ(ExecuteConsole("sh -c \"echo partial; echo $$ > " + pidFile + "; exec sleep 1000\"",
                           QString(), kExecCaptureOutput, 0, false, &lines),
            kWaitTimeout);
  EXPECT_TRUE(lines.isEmpty());
  KillByPidFile(pidFile);
  // The next run clears the flag.
  EXPECT_EQ(ExecuteConsole("sh -c \"exit 0\"", QString(), kExecCaptureOutput, 0, false, nullptr),
            0u);
}

TEST(StartProcess, HandleIsWaitedForUntilTheProgramEnds) {
  TProcessHandle handle = StartProcess("sh -c \"exit 4\"", QString());
  EXPECT_EQ(WaitForProcess(handle, -1, false), 4 | kExitCodeFlag);
  EXPECT_FALSE(handle);
  EXPECT_EQ(WaitForProcess(handle, 0, false), kErrorInvalidHandle);

  // A wait that runs out keeps the handle for the next wait.
  handle = StartProcess("sleep 1000", QString());
  EXPECT_EQ(WaitForProcess(handle, 50, false), kWaitTimeout);
  ASSERT_TRUE(handle);
  handle->kill();
  EXPECT_EQ(WaitForProcess(handle, 0, false), (128 + SIGKILL) | kExitCodeFlag);
  EXPECT_FALSE(handle);

  try {
    StartProcess("/nonexistent/program arg", QString());
    ADD_FAILURE() << "no exception";
  } catch (const EProcessError& e) {
    EXPECT_EQ(e.Code(), kErrorFileNotFound);
    EXPECT_STRNE(e.what(), "");
  }
}

TEST(StartProcessAsUser, RunsUnderTheOtherAccount) {
  TScratchDir scratch;
  if (::geteuid() != 0) {
    try {
      StartProcessAsUser("nobody", "", "secret", "true", QString());
      ADD_FAILURE() << "no exception";
    } catch (const EProcessError& e) {
      EXPECT_EQ(e.Code(), kErrorNotSupported);
      EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(" (0x00000032)")) << e.what();
    }
    return;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no account 'nobody'";
  ::chmod(scratch.bytes().constData(), 0777);
  const QString out = scratch.path() + "/id";
  TProcessHandle handle = StartProcessAsUser("nobody", "DOMAIN", "secret",
                                             "sh -c \"id -u > " + out + "\"", scratch.path());
  EXPECT_EQ(WaitForProcess(handle, -1, false), 0u);
  EXPECT_EQ(ReadFile(out).trimmed().toUInt(), nobody->pw_uid);
}

// Stand-ins for pkexec and xdg-open on PATH record how they were called.
class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(m_scratch.bytes().constData(), 0777);
    for (const char* tool : {"pkexec", "xdg-open"})
      WriteScript(bin(tool), "printf '%s|' \"$0\" \"$@\" >> '" + record().toUtf8() +
                                 "'\n"
                                 "[ \"$1\" = sh ] && shift && exec sh \"$@\"\nexit 0\n");
  }
  QString bin(const char* tool) const { return m_scratch.path() + "/" + tool; }
  QString record() const { return m_scratch.path() + "/record"; }
  QString recorded() const {
    return QString::fromUtf8(ReadFile(record())).replace(m_scratch.path() + "/", QString());
  }

  TScratchDir m_scratch;
  TScopedEnv m_path{"PATH", (m_scratch.path() + ":/usr/bin:/bin").toUtf8()};
};

TEST_F(ShellExecuteTest, StartsProgramsAndOpensDocuments) {
  EXPECT_EQ(ShellExecuteWait("sh", "-c \"exit 5\"", QString(), false, 60000, false),
            5 | kExitCodeFlag);
  EXPECT_EQ(ShellExecuteWait("/nonexistent/program", "", QString(), false, 60000, false),
            kErrorFileNotFound);
  EXPECT_EQ(ShellExecuteWait("notes.txt", "", m_scratch.path(), false, 60000, false),
            kErrorFileNotFound);
  // A document is handed to the desktop's opener.
  WriteScript(m_scratch.path() + "/notes.txt", "");
  ::chmod(QFile::encodeName(m_scratch.path() + "/notes.txt").constData(), 0644);
  EXPECT_EQ(ShellExecuteWait("notes.txt", "", m_scratch.path(), false, 60000, false), 0u);
  EXPECT_EQ(recorded(), "xdg-open|notes.txt|");
}

TEST_F(ShellExecuteTest, ElevatesThroughPkexecUnlessElevated) {
  if (::geteuid() == 0) {
    // Already elevated: the program runs as it is, and RunElevated starts nothing.
    EXPECT_EQ(ShellExecuteWait("sh", "-c \"exit 6\"", QString(), true, 60000, false),
              6 | kExitCodeFlag);
    EXPECT_FALSE(RunElevatedHere("sh", "-c true"));
    EXPECT_EQ(recorded(), "");
    // As another user the same call goes through pkexec.
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no account 'nobody'";
    TForkedChild child([&] {
      return ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0 &&
             ShellExecuteWait("sh", "-c \"exit 6\"", QString(), true, 60000, false) ==
                 (6 | kExitCodeFlag);
    });
    EXPECT_TRUE(child.succeeded());
  } else {
    EXPECT_EQ(ShellExecuteWait("sh", "-c \"exit 6\"", QString(), true, 60000, false),
              6 | kExitCodeFlag);
  }
  EXPECT_EQ(recorded(), "pkexec|sh|-c|exit 6|");
}

}  // namespace
