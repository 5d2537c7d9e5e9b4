// The fault table of task files: folders a run must not take as they are written, and
// file names that must not disguise or forge the lines written about them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDirIterator>

#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class KorvaneTaskFaults : public KorvaneRun {
 protected:
  // Runs korvane with args, quietly, in the folder "work" of the scratch folder; its
  // exit code.
  int RunInWork(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.setWorkingDirectory(Path("work"));
    p.start(QStringLiteral(KORVANE_EXE), QStringList{"-prompt:quiet"} + args);
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // Everything below folder, as paths relative to it with the size of each file, sorted.
  static QStringList TreeOf(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      out << QDir(folder).relativeFilePath(path) + u' ' + QString::number(it.fileInfo().size());
    }
    out.sort();
    return out;
  }
};

// A task file's folder that is not absolute would lie below whatever folder korvane
// was started in: a clean-up would delete there, a restore write there, a backup read
// there. Each such task is refused as invalid (6) with its key named, and the working
// folder is left as it was. Forms that are not relative paths still run.
TEST_F(KorvaneTaskFaults, RelativeFoldersOfTaskFilesAreRefusedAndNamed) {
  WriteFile(Path("work/bk/old.txt"), "a backup file in the working folder");
  WriteFile(Path("work/src/a.txt"), "a source file in the working folder");
  WriteFile(Path("work/orig/old.txt"), "origin");
  WriteFile(Path("backup/a.txt"), "a backup");
  WriteFile(Path("home/src/h.txt"), "home source");
  const QString log = Path("tlog.txt");
  struct TKind {
    const char* option;
    const char* section;
    const char* file;
  };
  const TKind clean{"-clean", "Cleanup", "t.cuj"}, restore{"-restore", "Restore", "t.rsj"},
      verify{"-verify", "Verify", "t.vfj"}, backup{"-force", "Global", "t.buj"};
  const QStringList toDest =
      ("Destination=" + Path("dest") +
       "\nDestMode=2\nCompress=0\nDirCount=1\n[Dir000]\nEnabled=1\nBackupMode=1")
          .split(u'\n');
  const QStringList all{"Mode=0", "TimeCount=1"};
  const struct {
    const char* what;
    TKind kind;
    QStringList lines;
    int code;
    const char* key;  // named in the log; empty: the task runs
  } cases[] = {
      {"clean-up of a relative folder", clean, all + QStringList{"Directory=bk"}, 6, "Directory"},
      {"clean-up synchronised with a relative folder", clean,
       all + QStringList{"Directory=" + Path("backup"), "Sync=2", "SyncDir=orig"}, 6, "SyncDir"},
      {"restore into a relative folder", restore,
       QStringList{"Source=" + Path("backup"), "DestDir=rel-out"}, 6, "DestDir"},
      {"restore from a relative folder", restore,
       QStringList{"Source=bk", "DestDir=" + Path("restored")}, 6, "Source"},
      {"verify of a relative folder", verify,
       QStringList{"Source=bk", "Origin=0", "DestDir=" + Path("backup")}, 6, "Source"},
      {"verify against a relative folder", verify,
       QStringList{"Source=" + Path("backup"), "Origin=0", "DestDir=src"}, 6, "DestDir"},
      {"backup of a relative source", backup, toDest + QStringList{"Source=src"}, 6, "Source"},
      // Not relative: a medium named by its label that is not there, and a source whose
      // placeholder names an absolute folder.
      {"clean-up of a medium by its label", clean, all + QStringList{"Directory=:NO MEDIUM:/bk"}, 3,
       ""},
      {"restore into a medium by its label", restore,
       QStringList{"Source=" + Path("backup"), "DestDir=:NO MEDIUM:/out"}, 3, ""},
      {"backup of a source by its placeholder", backup,
       toDest + QStringList{"Source=%userprofile%/src"}, 0, ""},
  };
  const QStringList before = TreeOf(Path("work"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QString text = QStringLiteral("[%1]\nLogFile=3\nLogName=%2\n").arg(c.kind.section, log);
    for (const QString& line : c.lines) text += line + "\n";
    WriteFile(Path(c.kind.file), text.toUtf8());
    QFile::remove(log);
    EXPECT_EQ(RunInWork({c.kind.option, Path(c.kind.file)}), c.code)
        << ReadFile(log).constData() << m_output.constData();
    const std::string written = ReadFile(log).toStdString();
    if (*c.key) {
      EXPECT_THAT(written, HasSubstr("Invalid task configuration"));
      EXPECT_THAT(
          written,
          HasSubstr(QStringLiteral("Invalid path in the key \"%1\"").arg(c.key).toStdString()));
    } else {
      EXPECT_THAT(written, Not(HasSubstr("Invalid task configuration")));
    }
    EXPECT_EQ(TreeOf(Path("work")), before);
  }
  EXPECT_FALSE(QFileInfo::exists(Path("restored")));
  EXPECT_EQ(ReadFile(Path("dest/h.txt")), "home source");
  EXPECT_FALSE(QFileInfo::exists(Path("dest/a.txt")));
}

// A file name with controls that reorder or break a line as it is shown: the log
// names it with those characters escaped, so that it reads as what it is.
TEST_F(KorvaneTaskFaults, NamesWithBidirectionalControlsOrTabsAreEscapedInTheLog) {
  const struct {
    QByteArray name;
    const char* shown;
  } cases[] = {
      {"invoice\xe2\x80\xaegpj.exe", "invoice\\u202egpj.exe"},
      {"a\tb.txt", "a\\x09b.txt"},
      {"\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9.txt",
       "\\u061c\\u200e\\u200f\\u202a\\u2066\\u2069.txt"},
  };
  for (const auto& c : cases) WriteFile(Path("src/") + QString::fromUtf8(c.name), "x");
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})), 0)
      << Log();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_THAT(Log(), HasSubstr(c.shown));
    EXPECT_THAT(Log(), Not(HasSubstr(c.name.toStdString())));
    EXPECT_EQ(ReadFile(Path("dest/") + QString::fromUtf8(c.name)), "x");
  }
}

}  // namespace
