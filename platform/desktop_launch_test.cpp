/*
 * Puts a fake xdg-open first on PATH and lets it report the arguments it was given, then checks
 * that a missing launcher is reported as a failure.
 */
#include "platform/desktop_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"

namespace {

TEST(DesktopLaunch, HandsTheTargetAsOneArgumentWithoutAShell) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(QStringLiteral("answer"));
  // The launcher is not waited for, so a plain file could be read before it is written; a fifo
  // makes the reader wait.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString fake = dir.filePath(QStringLiteral("xdg-open"));
  QFile script(fake);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // Prints the argument count and then each argument, each followed by "|", so a target split in
  // two would begin with "2|".
  script.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + QFile::encodeName(fifo) + "'\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TScopedEnv path("PATH", QFile::encodeName(dir.path()) + ":/usr/bin:/bin");

  // A shell would split this at the spaces and the semicolon and expand $HOME.
  const QString target = QStringLiteral("/help/kve help.html; touch $HOME/pwned");
  ASSERT_TRUE(OpenWithDesktop(target));
  QFile answer(fifo);
  ASSERT_TRUE(answer.open(QIODevice::ReadOnly));  // blocks until the fake program writes
  EXPECT_EQ(QString::fromUtf8(answer.readAll()), QStringLiteral("1|") + target + QLatin1Char('|'));
}

TEST(DesktopLaunch, FailsWhenTheLauncherIsMissing) {
  QTemporaryDir dir;
  TScopedEnv path("PATH", QFile::encodeName(dir.path()));
  EXPECT_FALSE(OpenWithDesktop(QStringLiteral("/tmp")));
}

}  // namespace
