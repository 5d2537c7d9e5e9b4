/*
 * Uses the running test program as a sample of a real ELF file, and short or foreign files as
 * samples of what must be refused. Damaged input has to give empty answers, not a crash.
 */
#include "platform/elf_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

TEST(ElfFile, TellsProgramsFromLibrariesAndOtherFiles) {
  // The test is itself a dynamically linked Qt program, so its kind and one needed library are
  // known without a sample file.
  const TElfFile self(QStringLiteral("/proc/self/exe"));
  ASSERT_TRUE(self.isElf());
  EXPECT_TRUE(self.isExecutable());
  EXPECT_TRUE(self.neededLibraries().contains(QStringLiteral("libQt6Core.so.6")))
      << self.neededLibraries().join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(self.section(".text").has_value());
  EXPECT_FALSE(self.section(".no_such_section").has_value());

  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("script"));
  ASSERT_TRUE(WriteTestFile(script, "#!/bin/sh\necho hi\n"));
  for (const QString& path : {script, dir.filePath(QStringLiteral("missing"))}) {
    const TElfFile other(path);
    EXPECT_FALSE(other.isElf());
    EXPECT_FALSE(other.isExecutable());
    EXPECT_TRUE(other.neededLibraries().isEmpty());
  }
}

TEST(ElfFile, SurvivesTruncatedAndDamagedHeaders) {
  QFile self(QStringLiteral("/proc/self/exe"));
  ASSERT_TRUE(self.open(QIODevice::ReadOnly));
  const QByteArray head = self.read(4096);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("broken"));
  // 4 and 40 bytes are less than the smallest header; 64 holds a whole 64-bit header, but the
  // section table it points to is gone.
  for (qsizetype cut : {4, 40, 64, 4096}) {
    ASSERT_TRUE(WriteTestFile(path, head.left(cut)));
    const TElfFile broken(path);
    EXPECT_FALSE(broken.section(".text").has_value()) << cut;
    EXPECT_TRUE(broken.neededLibraries().isEmpty()) << cut;
  }
}

}  // namespace
