/*
 * Runs the detection on programs of the system and on small files written to a temporary folder.
 * It therefore needs /bin/ls to be an ELF console program and /proc to be mounted.
 */
#include "foundation/executable_kind.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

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

TEST(ExecutableKind, ReadsTheInterpreterOfAScript) {
  QTemporaryDir dir;
  struct TCase {
    QByteArray text;
    bool found;
    QString interpreter;
    QString argument;
  } const cases[] = {
      {"#!/bin/sh\necho x\n", true, "/bin/sh", ""},
      {"#! /usr/bin/env  python3 -u \r\nprint()\n", true, "/usr/bin/env", "python3 -u"},
      {"#!\t/bin/bash\t-e", true, "/bin/bash", "-e"},
      {"#!\n", false, "", ""},
      {"echo #!/bin/sh\n", false, "", ""},
      {"", false, "", ""},
  };
  // Each case overwrites this same file.
  const QString file = dir.filePath(QStringLiteral("script"));
  for (const TCase& c : cases) {
    ASSERT_TRUE(WriteTestFile(file, c.text));
    // Both start with old text, so the failing cases show that they are cleared and not just left
    // unset.
    QString interpreter = QStringLiteral("old");
    QString argument = QStringLiteral("old");
    EXPECT_EQ(GetScriptInterpreter(file, interpreter, argument), c.found) << c.text.constData();
    EXPECT_EQ(interpreter, c.interpreter) << c.text.constData();
    EXPECT_EQ(argument, c.argument) << c.text.constData();
  }
  QString interpreter, argument;
  EXPECT_FALSE(
      GetScriptInterpreter(dir.filePath(QStringLiteral("missing")), interpreter, argument));
}

}  // namespace
