// The fault table's links: korvane runs in the zip layouts on a destination where a
// link was planted in the place of a temporary archive or of a segment of a split one.
// The run refuses the link with an error line and a failure exit code, the link stays
// as it was, and what it points at is not written. (A link in the place of a folder of
// the destination is replaced by a folder, its target untouched: not a fault.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// size bytes that do not compress, different for each seed.
QByteArray Noise(qsizetype size, quint32 seed) {
  QByteArray bytes(size, '\0');
  for (char& c : bytes) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// The files below folder with their contents.
QMap<QString, QByteArray> Contents(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    files[path.mid(folder.size() + 1)] = f.open(QIODevice::ReadOnly) ? f.readAll() : "<unreadable>";
  }
  return files;
}

class FaultsLinks : public KorvaneRun {
 protected:
  void SetUp() override {
    KorvaneRun::SetUp();
    // Three files that overflow a segment of 100000 bytes.
    for (int i = 0; i < 3; ++i)
      WriteFile(Path(QStringLiteral("src/sub/n%1.bin").arg(i)), Noise(60000, i));
    WriteFile(Path("outside/precious"), "not to be written");
  }
};

TEST_F(FaultsLinks, ALinkWhereTheRunWritesAnArchiveIsRefusedAndLeftAsItIs) {
  const struct {
    const char* what;
    int layout;
    QStringList more;
    const char* planted;  // the link in the destination folder, to the outside file
  } cases[] = {
      {"the run's archive", 4, {}, "Run.tmp.zip"},
      {"a source's archive", 5, {}, "src-Set.tmp.zip"},
      {"a split archive's segment", 4, {"ZipSize=100000"}, "Run.tmp.z01"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString dest = Path(QStringLiteral("dest/%1").arg(n++));
    const QString link = dest + "/" + QLatin1String(c.planted);
    ASSERT_TRUE(QDir().mkpath(dest));
    ASSERT_TRUE(QFile::link(Path("outside/precious"), link));
    const QMap<QString, QByteArray> before = Contents(Path("outside"));
    const QString task =
        Task(QStringList{"Destination=" + dest, QStringLiteral("DestMode=%1").arg(c.layout),
                         "Compress=1", "ZipDefault=Unused",
                         c.layout == 5 ? "ZipName=-Set" : "ZipName=Run"} +
                 c.more,
             {Path("src")});
    QFile::remove(Path("log.txt"));
    EXPECT_NE(Korvane(task), 0) << Log();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), Path("outside/precious"));
    EXPECT_EQ(Contents(Path("outside")), before);
    EXPECT_THAT(Log(), HasSubstr("***")) << "no error line";
  }
}

}  // namespace
