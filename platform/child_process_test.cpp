/*
 * Runs real programs, mostly cat and sh, and compares their output, exit code, signal or start
 * error with what was expected. The tests share nothing, and those that need a folder make their
 * own scratch one.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Bytes that are no valid text, more than a pipe holds many times over.
TEST(ChildProcess, KeepsEveryByteOfALargeOutput) {
  TScratchDir scratch;
  // 3145745 bytes; the odd 17 keep the size from being a multiple of the 64 KiB read buffer.
  QByteArray data(3 * 1024 * 1024 + 17, Qt::Uninitialized);
  // A fixed seed gives the same bytes in every run.
  QRandomGenerator gen(7);
  for (char& c : data) c = static_cast<char>(gen.generate());
  QFile file(scratch.path() + "/data");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
  file.close();

  const TChildResult result = RunChildProcess("cat", {scratch.bytes() + "/data"});
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.exitCode, 0);
  // Not EXPECT_EQ, which would print megabytes on a mismatch.
  EXPECT_TRUE(result.output == data);
}

// A program that leaves a background program behind with the pipe open is done
// when it ends itself.
TEST(ChildProcess, DoesNotWaitForProgramsLeftBehind) {
  // The sleep inherits the pipe, so waiting for the pipe's end would take 1000 seconds.
  const TChildResult result = RunChildProcess("sh", {"-c", "sleep 1000 & echo $!; exit 4"});
  EXPECT_EQ(result.exitCode, 4);
  const pid_t left = result.output.trimmed().toInt();
  ASSERT_GT(left, 0);
  // Success shows that the sleep was still there, and cleans it up.
  EXPECT_EQ(::kill(left, SIGKILL), 0);
}

TEST(ChildProcess, StartsInTheWorkFolderAndTellsSignalsFromExits) {
  TScratchDir scratch;
  TStartStep step;
  int error = 0;
  auto child = TChildProcess::Start(
      {"sh", {"-c", "pwd; kill -TERM $$"}, scratch.bytes(), TChildOutput::kCaptureStdout, true},
      step, error);
  ASSERT_TRUE(child);
  EXPECT_TRUE(child->waitFor(-1));
  EXPECT_EQ(child->output(), scratch.bytes() + "\n");
  EXPECT_FALSE(child->exitedNormally());
  EXPECT_EQ(child->termSignal(), SIGTERM);
}

TEST(ChildProcess, ReportsAProgramThatCannotStart) {
  // Starts at the other value, so the check below proves that Start set it.
  TStartStep step = TStartStep::kPipe;
  int error = 0;
  EXPECT_FALSE(TChildProcess::Start(
      {"/nonexistent/program", {}, {}, TChildOutput::kCaptureBoth, true}, step, error));
  EXPECT_EQ(step, TStartStep::kSpawn);
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(RunChildProcess("no-such-program-korvane", {}).started);
}

}  // namespace
