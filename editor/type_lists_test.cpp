/*
 * Checks the type-list functions on entries in memory and on real files in temporary folders.
 * Files are tested in both directions: one written here is read by an independent Python parser
 * and then by the program's own reader, and hand-made files in UTF-8 and UTF-16 are read and
 * merged into lists. Each expected list is compared as a whole, so a change to the side that
 * should stay untouched also fails.
 */
#include "editor/type_lists.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Builds a list in the field order of the aggregate: name, mode, included types, excluded types.
TTypeListSetting List(const char* name, TIncludeMode mode, QStringList include,
                      QStringList exclude) {
  return {QString::fromUtf8(name), mode, std::move(include), std::move(exclude)};
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  // The file is closed when f goes out of scope, so the bytes are on disk before a caller reads
  // them. A failed assertion leaves only this helper, not the test that called it.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

TEST(TypeListsTest, ListsTakeAndGiveTheEntrysTypeChoice) {
  TExtensionList entry(TTimePeriod{}, TSubDirMode::sdmNormal);
  entry.InclMode = TIncludeMode::buInclude;
  entry.Include.SetNames({"DOC", "XLS"});
  // The entry is in include mode, so TMP on its inactive side must not reach the list.
  entry.Exclude.SetNames({"TMP"});
  const TTypeListSetting office = TypeListFromEntry("Office", entry);
  EXPECT_EQ(office, List("Office", TIncludeMode::buInclude, {"DOC", "XLS"}, {}));

  TExtensionList other(TTimePeriod{}, TSubDirMode::sdmNormal);
  // The target starts with a type on the other side, an active filter and a count of 7, so each
  // effect of applying the list can be seen.
  other.Exclude.SetNames({"BAK"});
  other.FFilter->SetMode(TFilterMode::fmInclude);
  other.ICount = 7;
  ApplyTypeList(office, other);
  EXPECT_EQ(other.InclMode, TIncludeMode::buInclude);
  EXPECT_EQ(other.Include.Names(), (QStringList{"DOC", "XLS"}));
  EXPECT_TRUE(other.Exclude.isEmpty());
  EXPECT_EQ(other.FFilter->Mode(), TFilterMode::fmOff);
  EXPECT_EQ(other.ICount, 0);
  EXPECT_TRUE(other.DoUpdate);

  const QList<TTypeListSetting> lists = {office, List("Media", TIncludeMode::buExclude, {}, {})};
  EXPECT_EQ(FindTypeList(lists, "mEdIa"), 1);
  // Part of a name is no match.
  EXPECT_EQ(FindTypeList(lists, "Med"), -1);
  // After a deletion: the list before, none after the first, the new last after the last.
  EXPECT_EQ(SelectionAfterDelete(2, 1), 0);
  EXPECT_EQ(SelectionAfterDelete(2, 0), -1);
  EXPECT_EQ(SelectionAfterDelete(2, 2), 1);
  EXPECT_EQ(SelectionAfterDelete(0, 0), -1);
}

TEST(TypeListsTest, WrittenFileIsReadByAnIndependentReader) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Büro lists.but");
  // The name and types hold an umlaut, quotes, a comma and a space to test the quoting. X stands
  // on the inactive side and must not be written.
  const TTypeListSetting list =
      List("Büro, \"neu\"", TIncludeMode::buInclude, {"DOC", "MY EXT", "A,B", "<ohne>"}, {"X"});
  QString error;
  ASSERT_TRUE(WriteTypeListFile(path, list, error)) << error.toStdString();
  // The file is UTF-16 with its byte-order mark: iconv makes it UTF-8 for Python.
  QProcess p;
  // The path goes to the shell as its own argument $1, after "sh" as $0, so its space and umlaut
  // need no quoting in the script.
  p.setProgram("/bin/sh");
  p.setArguments({"-c",
                  "iconv -f UTF-16 -t UTF-8 \"$1\" | /usr/bin/python3 -c '"
                  "import configparser,sys,csv\n"
                  "c=configparser.RawConfigParser(); c.optionxform=str; c.read_file(sys.stdin)\n"
                  "f=c[\"Filter\"]\n"
                  "print(c[\"Unicode\"][\"Program\"]); print(f[\"Name\"]); print(f[\"Mode\"])\n"
                  "print(\"|\".join(next(csv.reader([f[\"Include\"]]))))\n"
                  "print(\"Exclude\" in f)'",
                  "sh", path});
  p.start();
  ASSERT_TRUE(p.waitForFinished(30000));
  // A failure in the Python step shows up here with its error text; the exit code of the pipe is
  // that of its last command.
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Mode 0 stands for include, and the last line False proves that the key of the inactive side is
  // missing from the file.
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
            "Korvane\nBüro, \"neu\"\n0\nDOC|MY EXT|A,B|<ohne>\nFalse\n");

  TTypeListFile read;
  ASSERT_TRUE(ReadTypeListFile(path, read, error));
  EXPECT_EQ(read.Name, list.Name);
  EXPECT_EQ(read.Include, list.Include);
  EXPECT_TRUE(read.Exclude.isEmpty());

  // A folder cannot be written over.
  EXPECT_FALSE(WriteTypeListFile(dir.path(), list, error));
  // The successful calls before left error empty, so the text can only come from the refused
  // write.
  EXPECT_FALSE(error.isEmpty());
}

TEST(TypeListsTest, FilesFromOtherWritersAreReadAndMerged) {
  QTemporaryDir dir;
  struct {
    const char* name;
    QByteArray text;
    bool ok;
    TTypeListSetting before;
    TTypeListSetting after;
  } cases[] = {
      // A UTF-8 file without byte-order mark, mode given.
      {"utf8", "[Filter]\r\nName=Pictures\r\nMode=1\r\nExclude=JPG,\"RAW X\",PNG\r\n", true,
       List("Pictures", TIncludeMode::buInclude, {"DOC"}, {}),
       List("Pictures", TIncludeMode::buExclude, {"DOC"}, {"JPG", "RAW X", "PNG"})},
      // Without Mode the list keeps its own and reads that side.
      {"nomode", "[Unicode]\nEncoding=UTF-8\n[Filter]\nName=X\nInclude=TXT\nExclude=LOG\n", true,
       List("X", TIncludeMode::buInclude, {"OLD"}, {"KEPT"}),
       List("X", TIncludeMode::buInclude, {"TXT"}, {"KEPT"})},
      // No section Filter: refused, the list unchanged.
      {"nofilter", "[Types]\nName=Y\nMode=0\nInclude=TXT\n", false,
       List("Y", TIncludeMode::buExclude, {}, {"A"}),
       List("Y", TIncludeMode::buExclude, {}, {"A"})},
  };
  // The loop variable is no const reference because the merge changes the list in c.before.
  for (auto& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name) + ".but");
    WriteBytes(path, c.text);
    TTypeListFile file;
    QString error;
    EXPECT_EQ(ReadTypeListFile(path, file, error), c.ok) << c.name;
    // The message must be empty exactly when the read succeeds.
    EXPECT_EQ(error.isEmpty(), c.ok) << c.name;
    if (c.ok) MergeTypeListFile(file, c.before);
    EXPECT_EQ(c.before, c.after) << c.name;
  }
  // UTF-16 as another writer may produce it.
  const QString utf16 = dir.filePath("utf16.but");
  QByteArray bytes("\xFF\xFE");
  const QString text = "[Filter]\r\nName=Größe\r\nMode=0\r\nInclude=DOC\r\n";
  // size() counts UTF-16 units of two bytes each, hence the factor 2 for the byte length.
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  WriteBytes(utf16, bytes);
  TTypeListFile file;
  QString error;
  ASSERT_TRUE(ReadTypeListFile(utf16, file, error));
  EXPECT_EQ(file.Name, "Größe");
  EXPECT_EQ(file.Mode, TIncludeMode::buInclude);
  EXPECT_EQ(file.Include, QStringList{"DOC"});
}
