/*
 * Checks how task names become absolute arguments and how starting a program succeeds or fails,
 * with /bin/sh in place of the real program so that the argument passing can be observed.
 */
#include "foundation/korvane_starter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/file_name_codec.h"
#include "platform/testing/scratch_dir.h"
#include "platform/win_error.h"

namespace {

TEST(KorvaneStarter, TaskArgumentsAreAbsolute) {
  const QString cwd = QDir::currentPath();
  const struct {
    const char* task;
    const char* jobDir;
    QString argument;
  } cases[] = {
      {"/t/a.buj", "/jobs", "/t/a.buj"},
      {"a.buj", "/jobs", "/jobs/a.buj"},
      {"sub/a.buj", "/jobs/", "/jobs/sub/a.buj"},
      // A name that looks like an option stays a file.
      {"-force.buj", "/jobs", "/jobs/-force.buj"},
      {"-force.buj", "", cwd + "/-force.buj"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KorvaneTaskArgument(c.task, c.jobDir), c.argument) << c.task << " in " << c.jobDir;
}

TEST(KorvaneStarter, StartsFromAnArgumentVectorOrSaysWhyNot) {
  std::uint32_t error = 0;
  EXPECT_EQ(StartKorvane(QString(), {}, error), nullptr) << "an empty path is no program on PATH";
  EXPECT_EQ(error, kErrorFileNotFound);
  // Reset so that the next check cannot pass on the code left by the call before.
  error = 0;
  EXPECT_EQ(StartKorvane("/nonexistent/korvane", {}, error), nullptr);
  EXPECT_EQ(error, kErrorFileNotFound);

  // A task name that is not valid UTF-8 reaches the program byte for byte.
  TScratchDir dir;
  ASSERT_TRUE(dir.isValid());
  // The byte 0xFF never occurs in UTF-8, so a lossy conversion on the way to the child would name
  // a different file.
  const QByteArray name = dir.bytes() + "/t\xff.buj";
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  // After the script, sh takes the next argument as $0 and the one after it as $1, so the file
  // name arrives as $1 and the exit code is 0 if that exact file exists.
  auto child = StartKorvane("/bin/sh", {"-c", "test -f \"$1\"", "sh", DecodeFileName(name)}, error);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(error, 0u);
  ASSERT_TRUE(child->waitFor(-1));
  EXPECT_TRUE(child->exitedNormally());
  EXPECT_EQ(child->exitCode(), 0);
}

}  // namespace
