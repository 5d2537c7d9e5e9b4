/*
 * Tests export and import on real files in a scratch folder. TSetup plays one computer with its
 * own settings file and task folder, so a round trip exports from one setup and imports into
 * another. Exported archives are checked with unzip, bsdtar and Python's zipfile, and Python also
 * builds archives whose entry names the export would not write. Most checks compare folder
 * listings, file contents and the message texts, so stray files and wrong messages both show up.
 */
#include "app/settings_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/global_settings.h"
#include "foundation/program_state.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

using TKind = TArchiveMessage::TKind;

// One computer's settings: its settings file and default task folder below root.
struct TSetup {
  // The defaults and folders are set before LoadFromIni, which here runs on a file that does not
  // exist yet. Loading does not create it, so a test that needs the file on disk calls SaveToIni
  // itself.
  explicit TSetup(const QString& r) : root(r + "/") {
    QDir().mkpath(root);
    SetDefaultSettings(state.ProgramSettings, root + "tasks/");
    settings.ProgramDir = root + "prog/";
    settings.DefTaskDir = root + "tasks/";
    settings.ProgramTemp = root + "tmp/";
    settings.LoadFromIni(root + "Korvane.ini");
  }
  // Read from state at each call, because an import with preferences may change the folder. The
  // path ends in "/", so tests append a file name directly.
  QString Tasks() const { return state.TaskFolder; }
  QString root;
  TProgramState state;
  // Must stay declared after state: members are built in declaration order and this one is built
  // from state.
  TGlobalSettings settings{state};
};

void Write(const QString& name, const QByteArray& data) {
  QDir().mkpath(QFileInfo(name).absolutePath());
  QFile f(name);
  // A failed ASSERT leaves only this helper, not the calling test, and requires the helper to
  // return void. The same holds for SetWriteTime and MakeZip.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

void SetWriteTime(const QString& name, const QDateTime& time) {
  QFile f(name);
  // ReadWrite keeps the content, whereas WriteOnly alone would truncate the file. setFileTime
  // needs the file open.
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

QByteArray Read(const QString& name) {
  QFile f(name);
  // The marker keeps a missing file apart from an empty one in comparisons.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList Files(const QString& folder) {
  // Hidden files are included so that a leftover temporary file with a leading dot would be
  // noticed. Subfolders are not listed.
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList Texts(const TArchiveResult& r) {
  QStringList texts;
  for (const TArchiveMessage& m : r.messages) texts << m.text;
  return texts;
}

class SettingsArchiveTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with its own empty folder.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const QString& name) const { return dir.path() + '/' + name; }
  // An archive made by Python's zipfile with the named entries (name, data).
  void MakeZip(const QString& zip, const QStringList& namesAndData) const {
    // The first argument is the archive, the rest are read in pairs: a name, then its data. Their
    // order becomes the entry order, which matters because import treats the first entry apart.
    const TPythonResult py = RunPython(
        "import sys,zipfile\n"
        "a=sys.argv[2:]\n"
        "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
        "  for i in range(0,len(a),2): z.writestr(a[i],a[i+1])\n",
        QStringList{zip} + namesAndData);
    ASSERT_TRUE(py.ok()) << py.err.constData();
  }
  TScratchDir dir;
};

TEST(ImportTaskNameTest, BaseNamesOnly) {
  // An empty name means that the entry is refused. For "Tasks/sub/deep.buj" the last separator is
  // at index 9, so the name starts at index 10 and the subfolder is dropped.
  struct Case {
    const char* entry;
    const char* name;
  } const cases[] = {
      {"Tasks/daily.buj", "daily.buj"},
      {"Tasks/sub/deep.buj", "deep.buj"},
      {"Tasks\\win.buj", "win.buj"},
      {"Tasks/a b;c.buj", "a b;c.buj"},
      {"Tasks/", ""},
      {"Tasks/.", ""},
      {"Tasks/..", ""},
      {"Tasks/../up.buj", ""},
      {"Tasks\\..\\up.buj", ""},
      {"/Tasks/abs.buj", ""},
      {"", ""},
      {"Tasks", "Tasks"},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportTaskName(c.entry), c.name) << c.entry;
}

TEST_F(SettingsArchiveTest, ExportIsReadByIndependentReaders) {
  TSetup from(Path("from"));
  from.settings.SaveToIni();
  Write(from.Tasks() + "b.rsj", "restore");
  // The name holds a space and a ";", the character that also separates the masks in
  // kExportTaskMasks.
  Write(from.Tasks() + "a b;c.buj", "backup");
  Write(from.Tasks() + "c.dbj", "db");
  // This file matches no mask and the next one lies in a subfolder, so three of the five files are
  // counted.
  Write(from.Tasks() + "notes.txt", "not a task");
  Write(from.Tasks() + "sub/deep.buj", "in a subfolder");
  const QString zip = Path("out/KvSave.zip");
  QDir().mkpath(Path("out"));
  // Not a zip file, so the readers below succeed only if the export replaced it.
  Write(zip, "an older archive");

  const TArchiveResult r = WriteExportArchive(zip, from.settings.IniName, from.Tasks());
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(r.errorText, "");
  EXPECT_EQ(r.messages,
            QList<TArchiveMessage>(
                {{TKind::kInformation, "3 tasks exported to \"" + zip + "\"", {}, {}}}));
  struct stat st {};
  ASSERT_EQ(::stat(zip.toLocal8Bit().constData(), &st), 0);
  // The mask drops the file type bits and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Files(Path("out")), QStringList{"KvSave.zip"});  // no temporary file left

  EXPECT_TRUE(RunTool("unzip", {"-tq", zip}).ok());
  const TToolResult tar = RunTool("bsdtar", {"-tf", zip});
  ASSERT_TRUE(tar.ok()) << tar.err.constData();
  // The settings file first, then the tasks in the order of the masks.
  const QString expected = "Korvane.ini\nTasks/a b;c.buj\nTasks/b.rsj\nTasks/c.dbj\n";
  EXPECT_EQ(QString::fromUtf8(tar.out), expected);
  const TPythonResult py = RunPython(
      "import sys,zipfile\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "print(z.read('Tasks/a b;c.buj').decode(), z.getinfo('Tasks/b.rsj').compress_type)\n",
      {zip});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  // testzip returns None when every checksum fits. The 8 is the zip method number of deflate,
  // which shows that the entry was compressed.
  EXPECT_EQ(py.out, "backup 8\n");
}

TEST_F(SettingsArchiveTest, ExportWithoutTasksAndExportThatFails) {
  TSetup from(Path("from"));
  from.settings.SaveToIni();
  // Having no tasks is reported as an error message, yet the archive is still written with the
  // settings file in it.
  const TArchiveResult empty =
      WriteExportArchive(Path("KvSave.zip"), from.settings.IniName, from.Tasks());
  EXPECT_EQ(Texts(empty), QStringList{"No tasks found in \"" + from.Tasks() + "\"!"});
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("KvSave.zip")}).ok());

  // A settings file that cannot be read stops the export with its error, and the
  // archive that was there stays.
  Write(from.Tasks() + "a.buj", "backup");
  const TArchiveResult failed =
      WriteExportArchive(Path("KvSave.zip"), Path("missing.ini"), from.Tasks());
  EXPECT_NE(failed.errorText, "");
  // Adding the settings file throws before any task is added, so the count is 0: the message about
  // missing tasks comes first, the archive error second.
  ASSERT_EQ(failed.messages.size(), 2);
  EXPECT_TRUE(failed.messages[1].text.startsWith("Error writing to zip archive: "))
      << failed.messages[1].text.toStdString();
  EXPECT_TRUE(RunTool("unzip", {"-tq", Path("KvSave.zip")}).ok());
  // The temporary file of the failed export must be gone; "from" is a folder and so not listed.
  EXPECT_EQ(Files(dir.path()), QStringList{"KvSave.zip"});

  // The folder "none" does not exist, so already the creation of the temporary file fails.
  const TArchiveResult noFolder =
      WriteExportArchive(Path("none/KvSave.zip"), from.settings.IniName, from.Tasks());
  EXPECT_NE(noFolder.errorText, "");
}

TEST_F(SettingsArchiveTest, ImportWithPreferencesReadsTheTaskListsAgain) {
  TSetup from(Path("from"));
  Write(from.Tasks() + "a.buj", "backup a");
  Write(from.Tasks() + "r.rsj", "restore r");
  // The saved lists name both tasks, and the archive carries them inside the settings file.
  from.settings.BackupList = {{"a.buj", false}};
  from.settings.RestoreList = {{"r.rsj", false}};
  from.state.ProgramSettings.OtherSettings.MinPwdLength = 11;
  from.settings.SaveToIni();
  ASSERT_EQ(WriteExportArchive(Path("KvSave.zip"), from.settings.IniName, from.Tasks()).count, 2);

  TSetup to(Path("to"));
  Write(to.Tasks() + "a.buj", "older a");
  // Dates the file well before its archive entry. No question is passed here, so a file that
  // counted as newer would stay and the count would be 1.
  SetWriteTime(to.Tasks() + "a.buj", QDateTime::currentDateTime().addDays(-1));
  const TArchiveResult r = ReadImportArchive(Path("KvSave.zip"), true, to.settings, to.state);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(Texts(r), QStringList{"2 tasks successfully imported from \"" + Path("KvSave.zip") +
                                  "\" to \"" + to.Tasks() + "\""});
  // The settings came from the other setup, but the task folder must still be this one's.
  EXPECT_EQ(to.Tasks(), to.root + "tasks/");
  EXPECT_EQ(Read(to.Tasks() + "a.buj"), "backup a");
  EXPECT_EQ(Files(to.Tasks()), QStringList({"a.buj", "r.rsj"}));
  EXPECT_EQ(to.state.ProgramSettings.OtherSettings.MinPwdLength, 11);
  EXPECT_EQ(to.settings.BackupList, TTaskList({{"a.buj", false}}));
  // r.rsj was not in this folder when the imported settings were first loaded; the second load at
  // the end of the import finds it there.
  EXPECT_EQ(to.settings.RestoreList, TTaskList({{"r.rsj", false}}));
}

TEST_F(SettingsArchiveTest, ANewerTaskFileIsReplacedOnlyWhenTheQuestionSaysSo) {
  TSetup from(Path("from"));
  Write(from.Tasks() + "a.buj", "archived a");
  Write(from.Tasks() + "b.buj", "archived b");
  from.settings.SaveToIni();
  // Dates both entries two days back, far beyond the two seconds of tolerance, so a file written
  // now counts as newer.
  SetWriteTime(from.Tasks() + "a.buj", QDateTime::currentDateTime().addDays(-2));
  SetWriteTime(from.Tasks() + "b.buj", QDateTime::currentDateTime().addDays(-2));
  ASSERT_EQ(WriteExportArchive(Path("KvSave.zip"), from.settings.IniName, from.Tasks()).count, 2);

  for (const bool answer : {false, true}) {
    // Each answer gets its own setup, because an import changes the task folder.
    TSetup to(Path(answer ? "yes" : "no"));
    Write(to.Tasks() + "a.buj", "newer a");
    QStringList asked;
    const TArchiveResult r = ReadImportArchive(Path("KvSave.zip"), false, to.settings, to.state,
                                               [&](const QString& file) {
                                                 asked << file;
                                                 return answer;
                                               });
    // b.buj does not exist in this setup, so the question comes once, for a.buj, with its full
    // path.
    EXPECT_EQ(asked, QStringList{to.Tasks() + "a.buj"});
    EXPECT_EQ(Read(to.Tasks() + "a.buj"), answer ? "archived a" : "newer a");
    EXPECT_EQ(Read(to.Tasks() + "b.buj"), "archived b");
    // A yes imports both files; a no leaves a.buj alone and only b.buj counts.
    EXPECT_EQ(r.count, answer ? 2 : 1);
  }
  // Without a question the newer file stays.
  TSetup quiet(Path("quiet"));
  Write(quiet.Tasks() + "a.buj", "newer a");
  ReadImportArchive(Path("KvSave.zip"), false, quiet.settings, quiet.state);
  EXPECT_EQ(Read(quiet.Tasks() + "a.buj"), "newer a");
}

TEST_F(SettingsArchiveTest, ImportWithoutPreferencesTakesTheTasksOnly) {
  TSetup to(Path("to"));
  to.state.ProgramSettings.OtherSettings.MinPwdLength = 9;
  to.settings.SaveToIni();
  const QByteArray ini = Read(to.settings.IniName);
  // Of the seven entries the settings file is skipped as the first one and "Other/6.buj" for its
  // folder, which leaves five. "tasks" and "TASKS" show that case does not matter. The archived
  // value 3 differs from the 9 set above, so a wrongly loaded settings file would show.
  MakeZip(Path("a.zip"),
          {"Korvane.ini", "[Config]\nMinPwdLength=3\n", "Tasks/1.buj", "1", "tasks/2.rsj", "2",
           "Tasks/3.vfj", "3", "TASKS/4.cuj", "4", "Tasks/5.dbj", "5", "Other/6.buj", "6"});
  const TArchiveResult r = ReadImportArchive(Path("a.zip"), false, to.settings, to.state);
  EXPECT_EQ(r.count, 5);
  EXPECT_EQ(Files(to.Tasks()), QStringList({"1.buj", "2.rsj", "3.vfj", "4.cuj", "5.dbj"}));
  EXPECT_EQ(Read(to.settings.IniName), ini);
  EXPECT_EQ(to.state.ProgramSettings.OtherSettings.MinPwdLength, 9);

  // With preferences, an archive whose first entry is a task imports nothing.
  MakeZip(Path("b.zip"), {"Tasks/7.buj", "7", "Tasks/8.buj", "8"});
  const TArchiveResult none = ReadImportArchive(Path("b.zip"), true, to.settings, to.state);
  EXPECT_EQ(Texts(none), QStringList({"Program preferences not found - Import canceled!",
                                      "No tasks imported from \"" + Path("b.zip") + "\"!"}));
  // 8.buj is the telling one: 7.buj is the first entry, which the task import passes over in any
  // case.
  EXPECT_FALSE(QFile::exists(to.Tasks() + "8.buj"));
  EXPECT_EQ(Read(to.settings.IniName), ini);
}

TEST_F(SettingsArchiveTest, HostileNamesLandOnlyInTheTaskFolder) {
  TSetup to(Path("to"));
  Write(Path("outside.buj"), "outside");
  // The link leads out of the task folder. Writing through it would change outside.buj, while a
  // rename over it replaces the link.
  ASSERT_TRUE(QFile::link(Path("outside.buj"), to.Tasks() + "link.buj"));
  MakeZip(Path("evil.zip"), {"Korvane.ini",
                             "",
                             "Tasks/../../escape.buj",
                             "x",
                             "Tasks\\..\\win-escape.buj",
                             "x",
                             "Tasks/",
                             "x",
                             "Tasks/.",
                             "x",
                             "Tasks/..",
                             "x",
                             "/Tasks/abs.buj",
                             "x",
                             "Tasks/sub/deep.buj",
                             "deep",
                             "Tasks/link.buj",
                             "through the link?",
                             "Tasks/ok.buj",
                             "ok"});
  const TArchiveResult r = ReadImportArchive(Path("evil.zip"), false, to.settings, to.state);
  // A refused name is skipped without an archive error, so the entries after it are still
  // imported.
  EXPECT_EQ(r.errorText, "");
  // Six of the nine task entries are refused or skipped. "/Tasks/abs.buj" already fails the
  // "Tasks" prefix test; deep.buj, link.buj and ok.buj remain.
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(Files(to.Tasks()), QStringList({"deep.buj", "link.buj", "ok.buj"}));
  EXPECT_FALSE(QFileInfo(to.Tasks() + "link.buj").isSymLink());
  EXPECT_EQ(Read(Path("outside.buj")), "outside");
  // The scratch folder and, below, the setup's root are the two levels above the task folder,
  // where a name with ".." could land. The root holds no settings file because this test never
  // saves one.
  EXPECT_EQ(Files(dir.path()), QStringList({"evil.zip", "outside.buj"}));
  EXPECT_EQ(Files(to.root), QStringList());
}

TEST_F(SettingsArchiveTest, CorruptArchiveWritesNothing) {
  TSetup to(Path("to"));
  to.settings.SaveToIni();
  const QByteArray ini = Read(to.settings.IniName);
  MakeZip(Path("good.zip"), {"Korvane.ini", "[Config]\n", "Tasks/a.buj", "a"});
  // Without a comment the end record of a zip file is 22 bytes long, so cutting 30 removes it and
  // the last 8 bytes of the directory before it.
  Write(Path("cut.zip"), Read(Path("good.zip")).chopped(30));
  Write(Path("noise.zip"), QByteArray(4000, '\x5a'));
  for (const char* name : {"cut.zip", "noise.zip", "missing.zip"}) {
    // Preferences are asked for, so the unchanged settings file checked below shows that the error
    // came before anything was replaced.
    const TArchiveResult r = ReadImportArchive(Path(name), true, to.settings, to.state);
    EXPECT_EQ(r.count, 0) << name;
    // The read error comes first, then the message that no tasks were imported, since the count is
    // 0.
    ASSERT_EQ(r.messages.size(), 2) << name;
    EXPECT_TRUE(r.messages[0].text.startsWith("Error reading from zip archive: "))
        << r.messages[0].text.toStdString();
    EXPECT_EQ(r.messages[1].text, "No tasks imported from \"" + Path(name) + "\"!");
    EXPECT_EQ(Files(to.Tasks()), QStringList()) << name;
    EXPECT_EQ(Read(to.settings.IniName), ini) << name;
  }
}

}  // namespace
