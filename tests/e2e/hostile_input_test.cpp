// What korvane -force does with hostile input: task files with a NUL character in a
// path, a relative destination or an absurd folder count, file names that are not
// UTF-8 or hold line breaks. Each run must end in time with its documented result.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/testing/python_runner.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class KorvaneHostile : public KorvaneRun {
 protected:
  // Creates the file of that name (bytes) in the folder src.
  void WriteRawName(const QByteArray& name, const QByteArray& data) {
    ASSERT_TRUE(QDir().mkpath(Path("src")));
    const QByteArray path = QFile::encodeName(Path("src")) + "/" + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
  }
};

TEST_F(KorvaneHostile, PathThatNoRunMayUseMakesTheTaskInvalidAndNamesItsKey) {
  WriteFile(Path("src/a.txt"), "a");
  const QString nul(QChar(0));
  const struct {
    QString destination;
    QString source;
    const char* key;
  } cases[] = {
      {Path("out"), Path("src") + nul + "/a.txt", "Source"},
      {Path("out") + nul + "x", Path("src"), "Destination"},
      {"relative-dest", Path("src"), "Destination"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(
        Korvane(Task({"Destination=" + c.destination, "DestMode=2", "Compress=0"}, {c.source})), 6)
        << Log();
    EXPECT_THAT(
        Log(),
        HasSubstr(QStringLiteral("Invalid path in the key \"%1\"").arg(c.key).toStdString()));
    EXPECT_FALSE(QFileInfo::exists(Path("out")));
    EXPECT_FALSE(QFileInfo::exists("relative-dest"));
  }
}

TEST_F(KorvaneHostile, HugeFolderCountReadsTheSectionsThatExist) {
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("task.buj"),
            QStringLiteral("[Global]\nLogFile=3\nLogName=%1\nDestination=%2\nDestMode=2\n"
                           "Compress=0\nDirCount=2147483647\n[Dir000]\nEnabled=1\nBackupMode=1\n"
                           "Source=%3\n")
                .arg(Path("log.txt"), Path("dest"), Path("src"))
                .toUtf8());
  ASSERT_EQ(Korvane(Path("task.buj")), 0) << Log();
  EXPECT_EQ(ReadFile(Path("dest/a.txt")), "a");
}

TEST_F(KorvaneHostile, ZipOfANameThatIsNotUtf8KeepsItsBytesWithoutTheUtf8Flag) {
  const QByteArray name = "caf\xe9 \xff.txt";
  WriteRawName(name, "latin data");
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=1", "CompressAsZip=1"},
                   {Path("src")})),
      0)
      << Log();
  const TPythonResult py = RunPython(
      "import os,sys,zipfile\n"
      "n=bytes.fromhex(sys.argv[2])\n"
      "z=zipfile.ZipFile(open(os.path.join(os.fsencode(sys.argv[1]), n+b'.zip'),'rb'))\n"
      "i=z.infolist()[0]\n"
      "print(i.flag_bits & 0x800, i.filename.encode('cp437')==n, z.testzip(), z.read(i))\n",
      {Path("dest"), QString::fromLatin1(name.toHex())});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  EXPECT_EQ(py.out.trimmed(), "0 True None b'latin data'");
}

TEST_F(KorvaneHostile, NameWithALineBreakCannotFakeALogLine) {
  const QByteArray name = "a\n  *** forged\r.txt";
  WriteRawName(name, "data");
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})), 0)
      << Log();
  EXPECT_THAT(Log(), HasSubstr("a\\x0A  *** forged\\x0D.txt"));
  EXPECT_THAT(Log(), Not(HasSubstr("\n  *** forged")));
  EXPECT_EQ(ReadFile(QFile::decodeName(QFile::encodeName(Path("dest")) + "/" + name)), "data");
}

// A link planted in the destination where the backup expects a folder is never
// followed: it is replaced by a folder, at any level below the base, whether the
// folder is made on entry or only for its first file; the destination the user named
// may itself be a link.
TEST_F(KorvaneHostile, LinkInTheDestinationWhereAFolderBelongsIsReplacedNotFollowed) {
  const QString srcBelowRoot = Path("src").mid(1);  // the full path under DestMode 1
  const struct {
    const char* name;
    QString destMode;
    QString emptyDirs;
    QString link;  // below the base folder
  } cases[] = {
      {"folder made on entry", "2", "0", "sub"},
      {"folder made for its first file", "2", "1", "sub"},
      {"deeper level", "2", "0", "sub/inner"},
      {"first level of the full path", "1", "0", srcBelowRoot.section(u'/', 0, 0)},
  };
  WriteFile(Path("src/sub/inner/f.txt"), "new");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(Path("dest")).removeRecursively();
    QDir(Path("outside")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Path("outside")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Path("dest/") + c.link).absolutePath()));
    ASSERT_TRUE(QFile::link(Path("outside"), Path("dest/") + c.link));
    EXPECT_EQ(Korvane(Task({"Destination=" + Path("dest"), "DestMode=" + c.destMode, "Compress=0",
                            "EmptyDirs=" + c.emptyDirs},
                           {Path("src")})),
              0)
        << Log();
    const QString copy = c.destMode == u"1" ? Path("dest/") + srcBelowRoot + "/sub/inner/f.txt"
                                            : Path("dest/sub/inner/f.txt");
    EXPECT_EQ(ReadFile(copy), "new");
    EXPECT_FALSE(QFileInfo(Path("dest/") + c.link).isSymLink());
    EXPECT_TRUE(
        QDir(Path("outside")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_THAT(Log(), HasSubstr("Link replaced by a directory"));
  }
}

TEST_F(KorvaneHostile, TheDestinationTheUserNamedMayBeALink) {
  WriteFile(Path("src/sub/f.txt"), "data");
  ASSERT_TRUE(QDir().mkpath(Path("real")));
  ASSERT_TRUE(QFile::link(Path("real"), Path("chosen")));
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("chosen"), "DestMode=2", "Compress=0"}, {Path("src")})),
      0)
      << Log();
  EXPECT_EQ(ReadFile(Path("real/sub/f.txt")), "data");
  EXPECT_TRUE(QFileInfo(Path("chosen")).isSymLink());
}

}  // namespace

TEST_F(KorvaneHostile, FoldersPastTheDepthLimitAreReportedAndTheRunGoesOn) {
  // 512 levels below the source are backed up; the 513th is reported and left out.
  QString deepest;
  for (int level = 0; level < 513; ++level) deepest += QStringLiteral("/d");
  const QString last = deepest.left(deepest.size() - 2);
  WriteFile(Path("src/top.txt"), "top");
  WriteFile(Path("src") + last + "/deep.txt", "deep");
  WriteFile(Path("src") + deepest + "/over.txt", "over");
  EXPECT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})), 4)
      << Log();
  EXPECT_THAT(Log(), HasSubstr("Directory lies too deep (more than 512 levels)"));
  EXPECT_EQ(ReadFile(Path("dest/top.txt")), "top");
  EXPECT_EQ(ReadFile(Path("dest") + last + "/deep.txt"), "deep");
  EXPECT_FALSE(QFileInfo::exists(Path("dest") + deepest + "/over.txt"));
}
