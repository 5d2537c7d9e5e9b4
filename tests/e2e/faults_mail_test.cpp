// The fault table of the report mail: a backup run whose mail server floods a reply or
// drips it byte by byte ends its mail with the error line of a failed delivery, holds
// no more memory than a bound allows and no longer than its time-out, and keeps its
// own exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/net/testing/python_server.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// The address space a run may take in the flood: far below the gigabytes a run that
// keeps the whole reply reaches.
constexpr int kMemoryBoundMb = 512;

class FaultsMail : public KorvaneRun {
 protected:
  // A backup of one file with a report mail through the server on port, with the
  // mailer's time-out (ms) set in the task.
  QString MailTask(int port, int timeoutMs) {
    WriteFile(Path("src/a.txt"), "a");
    return Task({"Destination=" + Path("dest"), "DestMode=2", "SendMail=1", "[Mail]",
                 "SMTP=127.0.0.1", QStringLiteral("Port=%1").arg(port), "Sender=kv@example.org",
                 "Recipients=admin@example.org", QStringLiteral("Timeout=%1").arg(timeoutMs)},
                {Path("src")});
  }

  // Runs korvane on the task within the memory bound: the sanitizers' own limit in a
  // sanitized build (their shadow memory takes terabytes of address space), else a
  // limit of the address space. The exit code; -1 when the run was killed.
  int BoundedKorvane(const QString& task) {
    QProcess p;
    QProcessEnvironment env = Environment();
    const QStringList args{"-force", "-prompt:quiet", task};
#if defined(__SANITIZE_ADDRESS__)
    const QString asan = env.value("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") +
                                   QStringLiteral("hard_rss_limit_mb=%1").arg(kMemoryBoundMb));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVANE_EXE), args);
#else
    p.setProcessEnvironment(env);
    p.start("prlimit", QStringList{QStringLiteral("--as=%1").arg(qint64(kMemoryBoundMb) << 20),
                                   QStringLiteral(KORVANE_EXE)} +
                           args);
#endif
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
};

TEST_F(FaultsMail, AFloodedOrDrippedReplyEndsTheMailWithItsErrorLineAndKeepsTheExitCode) {
  // The flood is bounded by the reply's size alone (the default time-out); the drip,
  // which sends its reply within ten seconds, by the time-out of one the task sets.
  const struct {
    const char* mode;
    int timeoutMs;
    const char* reason;
  } cases[] = {{"flood", 30000, "Reply too long"}, {"drip", 1000, "Connection timed out"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TPythonServer server({QStringLiteral(KV_SOURCE_DIR "/tests/e2e/smtp_fault_server.py"), c.mode});
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    QFile::remove(Path("log.txt"));
    EXPECT_EQ(BoundedKorvane(MailTask(server.Port(), c.timeoutMs)), 0) << m_output.toStdString();
    EXPECT_THAT(Log(), HasSubstr("*** Error during mail delivery (SMTP: 127.0.0.1:"));
    EXPECT_THAT(Log(), HasSubstr(c.reason));
  }
}

}  // namespace
