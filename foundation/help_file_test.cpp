/*
 * Checks the help lookup against real files in a temporary folder. The first test redirects the
 * global ProgramDir and PATH there and runs a shell script as the desktop viewer; the second calls
 * HelpTarget directly and needs neither.
 */
#include "foundation/help_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/program_environment.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/test_files.h"

namespace {

TEST(Help, OpensTheHelpFileWithTheDesktopViewer) {
  QTemporaryDir dir;
  // ProgramDir is shared by the whole test process, so its value is put back at the end.
  const QString savedDir = ProgramDir;
  ProgramDir = dir.path() + QLatin1Char('/');
  QString path;
  GetHelpFileName(path);
  EXPECT_EQ(path, ProgramDir + QStringLiteral("kve-help.chm"));

  QStringList errors;
  const auto error = [&](const QString& text) { errors << text; };
  // With PATH reduced to the temporary folder, the script written below is the xdg-open that a
  // PATH search finds.
  TScopedEnv searchPath("PATH", QFile::encodeName(dir.path()));
  EXPECT_FALSE(ShowHelp(QStringLiteral("topic.htm"), error));  // no help file
  EXPECT_EQ(errors, QStringList({QStringLiteral("Help is not available on this system!")}));

  ASSERT_TRUE(WriteTestFile(path, "help"));
  // The script's write to the fifo waits for a reader, so ShowHelp has to return while the viewer
  // is still running; waiting for its exit would hang the test.
  const QString fifo = dir.filePath(QStringLiteral("answer"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString viewer = dir.filePath(QStringLiteral("xdg-open"));
  ASSERT_TRUE(
      WriteTestFile(viewer, "#!/bin/sh\necho \"$1\" > '" + QFile::encodeName(fifo) + "'\n"));
  QFile::setPermissions(viewer, QFile::ReadOwner | QFile::ExeOwner);
  ASSERT_TRUE(ShowHelp(QString(), error));
  QFile answer(fifo);
  ASSERT_TRUE(answer.open(QIODevice::ReadOnly));  // blocks until the viewer writes
  // The newline comes from echo.
  EXPECT_EQ(answer.readAll(), QFile::encodeName(path) + '\n');
  // Still the one message from the first call: the successful call added none.
  EXPECT_EQ(errors.size(), 1);
  ProgramDir = savedDir;
}

TEST(Help, ATopicOpensItsPageAtItsAnchorAndOtherwiseTheStartPage) {
  QTemporaryDir dir;
  const QString help = dir.filePath(QStringLiteral("kve-help.chm"));
  const QString page = dir.filePath(QStringLiteral("kve-help/kv-restore.html"));
  EXPECT_EQ(HelpTarget(help, QStringLiteral("kv-restore.html")), QString());  // nothing there
  ASSERT_TRUE(WriteTestFile(help, "help"));
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("kve-help"))));
  ASSERT_TRUE(WriteTestFile(page, "<html>"));
  struct {
    const char* topic;
    QString expected;
  } cases[] = {
      {"kv-restore.html#bak", "file://" + page + "#bak"},
      {"kv-restore.html", "file://" + page},
      {"kv-verify.html", help},  // a page the help lacks: its start page
      {"", help},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HelpTarget(help, QString::fromLatin1(c.topic)), c.expected) << c.topic;
}

}  // namespace
