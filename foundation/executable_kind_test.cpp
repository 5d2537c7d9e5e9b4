#include "foundation/executable_kind.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

namespace {

TEST(ExecutableKind, TellsConsoleProgramsFromScriptsAndShortcuts) {
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("run.sh"));
  const QString entry = dir.filePath(QStringLiteral("kv.desktop"));
  ASSERT_TRUE(WriteTestFile(script, "#!/bin/sh\necho x\n"));
  ASSERT_TRUE(WriteTestFile(entry, "[Desktop Entry]\nType=Application\nExec=/usr/bin/korvane\n"));
  struct TCase {
    QString file;
    int kind;
  } const cases[] = {
      {QStringLiteral("/bin/ls"), kExeConsole},
      {QStringLiteral("/proc/self/exe"), kExeConsole},  // Qt Core only: no windows
      {script, kExeUnknown},
      {entry, kExeShortcut},
      {dir.filePath(QStringLiteral("missing")), kExeUnknown},
  };
  for (const TCase& c : cases) EXPECT_EQ(GetExeType(c.file), c.kind) << c.file.toStdString();
  EXPECT_TRUE(IsConsoleApp(QStringLiteral("/bin/ls")));
  EXPECT_FALSE(IsConsoleApp(script));
}

}  // namespace
