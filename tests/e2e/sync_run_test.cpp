// What korvane -force with synchronisation leaves at the destination: deleted,
// renamed and re-typed sources, synchronisation copies, the trash, dated security
// folders, and everything that must never be deleted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDate>
#include <QDirIterator>

#include "platform/file_name_codec.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// Relative paths of everything below folder (folders end in "/"), the timestamp file
// left out, sorted: what find lists.
QStringList TreeOf(const QString& folder) {
  // %P is the path relative to folder and %y one letter for the type, so a folder "sub" is printed
  // as "subd" and a file "a.txt" as "a.txtf". The exit code is not looked at: a folder that does
  // not exist gives an empty list.
  const TToolResult r = RunTool("find", {folder, "-mindepth", "1", "-printf", "%P%y\\n"});
  QStringList out;
  for (const QByteArray& line : r.out.split('\n')) {
    // The paths are relative, so this leaves out only a timestamp file at the top of the tree, not
    // one in a subfolder.
    if (line.isEmpty() || line.startsWith("$TimeStamp.kvu")) continue;
    const QByteArray path = line.chopped(1);
    // Only folders are marked; a symbolic link is listed like a file, by its bare name.
    out << QString::fromUtf8(path) + (line.endsWith('d') ? "/" : "");
  }
  // Sorting is by character code, which the expected lists follow: "_old/" comes before lower-case
  // names and "~bak/" after them.
  out.sort();
  return out;
}

// A checksum of every file below folder (path and contents; the timestamp file left
// out), by Python.
QByteArray TreeSum(const QString& folder) {
  // The full path goes into the sum, so only sums of the same folder at different times can be
  // compared, never source with destination. Names are handled as bytes and may be invalid UTF-8.
  // A link among the files counts by its path alone, and empty folders do not count; a folder that
  // does not exist gives the sum of no data, without an error.
  const TPythonResult r = RunPython(R"(
import hashlib, os, sys
h = hashlib.sha256()
for root, dirs, files in sorted(os.walk(sys.argv[1].encode())):
    dirs.sort()
    for f in sorted(files):
        if f == b'$TimeStamp.kvu':
            continue
        p = os.path.join(root, f)
        h.update(p + b'\0')
        if not os.path.islink(p):
            h.update(open(p, 'rb').read())
print(h.hexdigest())
)",
                                    {folder});
  EXPECT_TRUE(r.ok()) << r.err.constData();
  return r.out.trimmed();
}

class KorvaneSync : public KorvaneRun {
 protected:
  QString SyncTask(const QStringList& extra, const QString& dest = QStringLiteral("dest")) {
    QStringList global{"Destination=" + Path(dest), "DestMode=2", "SyncMode=1"};
    // Copies are stored plain unless the test sets Compress itself, so the key never stands twice
    // in the task. "NoCompTypes=" does not contain the searched text and leaves the default in
    // place.
    if (!extra.join('\n').contains("Compress=")) global << "Compress=0";
    return Task(global + extra, {Path("src")});
  }
  bool Same(const QString& a, const QString& b) { return RunTool("cmp", {Path(a), Path(b)}).ok(); }
};

TEST_F(KorvaneSync, DestinationFollowsDeletedRenamedAndRetypedSources) {
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("src/b.txt"), "b");
  WriteFile(Path("src/keep.doc"), "k");
  WriteFile(Path("src/sub/c.txt"), "c");
  WriteFile(Path("src/old/d.txt"), "d");
  const QString task = SyncTask({"BakFiles=1"});
  ASSERT_EQ(Korvane(task), 0) << Log();
  // Put there by hand between the runs: it has no source file, and only its place in the security
  // folder protects it.
  WriteFile(Path("dest/~bak/kept.txt"), "security copy");

  ASSERT_TRUE(QFile::remove(Path("src/b.txt")));
  ASSERT_TRUE(QFile::rename(Path("src/a.txt"), Path("src/a2.txt")));
  ASSERT_TRUE(QFile::rename(Path("src/keep.doc"), Path("src/keep.txt")));
  ASSERT_TRUE(QDir(Path("src/old")).removeRecursively());
  ASSERT_EQ(Korvane(task), 0) << Log();

  EXPECT_EQ(TreeOf(Path("dest")),
            (QStringList{"a2.txt", "keep.txt", "sub/", "sub/c.txt", "~bak/", "~bak/kept.txt"}));
  EXPECT_TRUE(Same("src/a2.txt", "dest/a2.txt"));
  EXPECT_TRUE(Same("src/sub/c.txt", "dest/sub/c.txt"));
  // The four are a.txt, b.txt, keep.doc and old/d.txt. A renamed source counts as a deleted one
  // under its old name and a new one under its new name; the folder old is not counted.
  EXPECT_THAT(Log(), HasSubstr("Synchronization: 4 files deleted"));
  EXPECT_THAT(Log(), HasSubstr(("Directory \"" + Path("dest/~bak") +
                                "\" contains security copies and was not deleted")
                                   .toStdString()));
  // The verbose log names each examined file and, on the next line, what became of it.
  const auto examined = [&](const QString& dest, const QString& next) {
    // The path goes into the pattern unescaped, so its dots match any character. The class after
    // the line break covers the time at the start of the next line, which ties the outcome
    // directly to the file examined before it.
    return testing::ContainsRegex(
        ("File at destination is being examined: \"" + Path(dest) + "\"\r\n[0-9:. ]*: +" + next)
            .toStdString());
  };
  EXPECT_THAT(Log(),
              examined("dest/sub/c.txt", "Existing source file: \"" + Path("src/sub/c.txt") + '"'));
  EXPECT_THAT(Log(), examined("dest/b.txt", "File was deleted: \"" + Path("dest/b.txt") + '"'));
  // The synchronisation's count of examined files is kept in the task file.
  const QByteArray taskFile = ReadFile(task);
  // The task file is UTF-16, so half its size in bytes is its number of characters.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(taskFile.constData()),
                                          taskFile.size() / 2);
  EXPECT_THAT(text.toStdString(), HasSubstr("SyncCount=7"));
}

TEST_F(KorvaneSync, CompressedCopiesFollowTheirForm) {
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("src/p.jpg"), "p");
  ASSERT_EQ(Korvane(SyncTask({})), 0) << Log();
  // The second run stores a.txt as a.txt.gz, so the plain a.txt of the first run no longer matches
  // what the backup would write and goes. p.jpg is exempt from compression, with the type matched
  // regardless of case, and stays plain.
  ASSERT_EQ(Korvane(SyncTask({"Compress=1", "NoCompTypes=JPG"})), 0) << Log();
  EXPECT_EQ(TreeOf(Path("dest")), (QStringList{"a.txt.gz", "p.jpg"}));
}

TEST_F(KorvaneSync, SynchronisationCopiesKeepTheirNamesAndStay) {
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("src/b.txt"), "b");
  WriteFile(Path("src/old/d.txt"), "d");
  // A deleted file is kept with the suffix before its extension, b.txt as b.sync.txt. With an
  // empty DirSuffix a deleted folder becomes "_old", and the files in it keep their names.
  const QString task = SyncTask({"SyncFiles=1", "SyncSuffix=sync", "DirSuffix="});
  ASSERT_EQ(Korvane(task), 0) << Log();
  ASSERT_TRUE(QFile::remove(Path("src/b.txt")));
  ASSERT_TRUE(QDir(Path("src/old")).removeRecursively());
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QStringList after = TreeOf(Path("dest"));
  EXPECT_EQ(after, (QStringList{"_old/", "_old/d.txt", "a.txt", "b.sync.txt"}));
  EXPECT_EQ(ReadFile(Path("dest/b.sync.txt")), "b");

  // Neither copy has a source file any more, so a run that did not recognise them would delete
  // them or rename them once more.
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_EQ(TreeOf(Path("dest")), after);
}

TEST_F(KorvaneSync, DatedSecurityFoldersGoPastTheirAge) {
  WriteFile(Path("src/a.txt"), "a");
  const QDate today = QDate::currentDate();
  const auto dated = [&](int days) {
    return "dest/~bak-" + today.addDays(-days).toString("yyyy-MM-dd");
  };
  // The ages lie on both sides of the limit: 14 days is still kept, 15 is the first to go. The
  // folders are made before the first run, so that one run is enough.
  for (int days : {14, 15, 100}) WriteFile(Path(dated(days) + "/x.txt"), "x");
  ASSERT_EQ(Korvane(SyncTask({"BakFiles=1", "BakSecMode=4", "BakSuffix=bak-#1/2/1"})), 0) << Log();
  EXPECT_TRUE(QFile::exists(Path(dated(14) + "/x.txt")));
  EXPECT_FALSE(QFile::exists(Path(dated(15))));
  EXPECT_FALSE(QFile::exists(Path(dated(100))));
}

TEST_F(KorvaneSync, TheTrashListsRemovedItemsUnderTheirPaths) {
  const QString trashList = FindTool({"trash-list"});
  if (trashList.isEmpty()) GTEST_SKIP() << "trash-list is not installed";
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("src/b.txt"), "b");
  WriteFile(Path("src/old/d.txt"), "d");
  // A second volume: a small tmpfs mounted by the test (as root only).
  const bool mounted =
      ::geteuid() == 0 && QDir().mkpath(Path("vol")) &&
      ::mount("tmpfs", QFile::encodeName(Path("vol")).constData(), "tmpfs", 0, "size=4m") == 0;
  // Without root, or when the mount fails, only the destination in the scratch folder is tested.
  const QStringList dests = mounted ? QStringList{"dest", "vol/dest"} : QStringList{"dest"};
  for (const QString& dest : dests)
    ASSERT_EQ(Korvane(SyncTask({"UseRecycler=1"}, dest)), 0) << Log();
  ASSERT_TRUE(QFile::remove(Path("src/b.txt")));
  ASSERT_TRUE(QDir(Path("src/old")).removeRecursively());
  for (const QString& dest : dests)
    ASSERT_EQ(Korvane(SyncTask({"UseRecycler=1"}, dest)), 0) << Log();

  QProcess p;
  // trash-list gets the fixture's environment, because it finds the user's trash through variables
  // such as HOME and XDG_DATA_HOME.
  p.setProcessEnvironment(Environment());
  p.start(trashList, {});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QByteArray listed = p.readAllStandardOutput();
  for (const QString& dest : dests) {
    EXPECT_EQ(TreeOf(Path(dest)), QStringList{"a.txt"});
    EXPECT_THAT(listed.toStdString(), HasSubstr(Path(dest + "/b.txt").toStdString() + "\n"));
    // The deleted folder is one item in the trash, not one per file. The line break after the path
    // makes sure that the entry ends there and is not old/d.txt.
    EXPECT_THAT(listed.toStdString(), HasSubstr(Path(dest + "/old").toStdString() + "\n"));
  }
  if (mounted) {
    // On a volume other than the home's, the trash is a folder .Trash-UID at the volume's top; the
    // number is 0 because the mount needs root.
    EXPECT_TRUE(QFile::exists(Path("vol/.Trash-0/files/b.txt")));
    ::umount2(QFile::encodeName(Path("vol")).constData(), MNT_DETACH);
  }
}

TEST_F(KorvaneSync, EmptiedFoldersGoWithEmptyDirs) {
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("src/sub/b.txt"), "b");
  WriteFile(Path("src/keep/c.txt"), "c");
  const QString task = SyncTask({"EmptyDirs=1"});
  ASSERT_EQ(Korvane(task), 0) << Log();
  // The folder src/sub itself remains, only empty. With EmptyDirs its copy must go all the same.
  ASSERT_TRUE(QFile::remove(Path("src/sub/b.txt")));
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_EQ(TreeOf(Path("dest")), (QStringList{"a.txt", "keep/", "keep/c.txt"}));
}

// Security copies of a deleted file go with it, and a path of a security folder that
// this leaves empty goes too, in the folder itself (BakSecMode 1) and in one security
// folder beside the tree (2); a folder emptied that way goes with EmptyDirs.
TEST_F(KorvaneSync, BackupSecurityCopiesGoWithTheirFile) {
  // A changed file is dated after its backed-up copy however long the earlier runs took.
  const auto change = [&](const QString& rel) {
    const QDateTime later = QDateTime::currentDateTime().addSecs(30);
    WriteFile(Path(rel), "changed");
    QFile touched(Path(rel));
    // ReadWrite opens the file without emptying it, so the new contents stay while the time is set
    // 30 seconds ahead.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(later, QFileDevice::FileModificationTime));
  };
  // For each mode, the security copies that must exist after the second run. Mode 1 puts a ~bak in
  // each folder, so sub/s.txt goes to sub/~bak/s.bak.txt; mode 2 has one ~bak at the top that
  // repeats the folders, so it goes to ~bak/sub/s.bak.txt.
  const struct {
    const char* mode;
    QStringList copies;
  } cases[] = {
      {"1", {"gone/~bak/x.bak.txt", "sub/~bak/s.bak.txt", "~bak/a.bak.txt", "~bak/b.bak.txt"}},
      {"2", {"~bak/a.bak.txt", "~bak/b.bak.txt", "~bak/gone/x.bak.txt", "~bak/sub/s.bak.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Both trees are cleared so that the second mode does not find the first one's copies;
    // removing a folder that does not exist yet also succeeds.
    ASSERT_TRUE(QDir(Path("src")).removeRecursively());
    ASSERT_TRUE(QDir(Path("dest")).removeRecursively());
    for (const char* rel :
         {"src/a.txt", "src/b.txt", "src/sub/s.txt", "src/sub/t.txt", "src/gone/x.txt"})
      WriteFile(Path(rel), "old");
    const QString task = SyncTask(
        {"BakFiles=1", QStringLiteral("BakSecMode=") + c.mode, "BakSuffix=bak", "EmptyDirs=1"});
    ASSERT_EQ(Korvane(task), 0) << Log();
    // sub/t.txt is left unchanged and so gets no security copy; it is there to keep sub from
    // becoming empty later.
    for (const char* rel : {"src/a.txt", "src/b.txt", "src/sub/s.txt", "src/gone/x.txt"})
      change(rel);
    ASSERT_EQ(Korvane(task), 0) << Log();
    for (const QString& copy : c.copies)
      ASSERT_TRUE(QFile::exists(Path("dest/" + copy))) << copy.toStdString();

    for (const char* rel : {"src/a.txt", "src/sub/s.txt", "src/gone/x.txt"})
      ASSERT_TRUE(QFile::remove(Path(rel)));
    ASSERT_EQ(Korvane(task), 0) << Log();
    // Both modes must end alike. b.txt still exists and keeps its security copy, sub stays for
    // t.txt but loses the copy of s.txt, and gone disappears with everything in it.
    EXPECT_EQ(TreeOf(Path("dest")),
              (QStringList{"b.txt", "sub/", "sub/t.txt", "~bak/", "~bak/b.bak.txt"}));
  }
}

TEST_F(KorvaneSync, WhatTheTrashRefusesStaysWithAnErrorLine) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  ASSERT_TRUE(QDir().mkpath(Path("vol")));
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(Path("vol")).constData(), "tmpfs", 0, "size=4m"), 0);
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("src/b.txt"), "b");
  const QString task = SyncTask({"UseRecycler=1"}, "vol/dest");
  // The code is stored and checked only after the unmount: a failed assertion here would leave the
  // test with the volume still mounted.
  const int first = Korvane(task);
  // The volume's trash cannot be made: a file stands in its place.
  WriteFile(Path("vol/.Trash-0"), "not a folder");
  QFile::remove(Path("src/b.txt"));
  Korvane(task);
  const QStringList tree = TreeOf(Path("vol/dest"));
  ::umount2(QFile::encodeName(Path("vol")).constData(), MNT_DETACH);
  EXPECT_EQ(first, 0);
  // b.txt is still there: when the trash refuses an item, the run must not delete it for good
  // instead.
  EXPECT_EQ(tree, (QStringList{"a.txt", "b.txt"}));
  EXPECT_THAT(Log(), HasSubstr("Error deleting file: \"" + Path("vol/dest/b.txt").toStdString()));
}

// ---- What is never deleted ----

TEST_F(KorvaneSync, AnEmptySourceKeepsItsBackup) {
  WriteFile(Path("src/a.txt"), "a");
  const QString task = SyncTask({});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QByteArray before = TreeSum(Path("dest"));
  // The source folder still exists but holds nothing, which looks the same as a source whose
  // contents are out of reach. The run must not take that for a wish to delete the whole backup.
  ASSERT_TRUE(QFile::remove(Path("src/a.txt")));
  Korvane(task);
  EXPECT_EQ(TreeSum(Path("dest")), before);
  EXPECT_THAT(Log(), HasSubstr("is empty: nothing was deleted at the destination"));
  EXPECT_THAT(Log(), HasSubstr("Warning: There were errors during synchronization!"));
}

TEST_F(KorvaneSync, AnUnmountedSourceIsNotAvailable) {
  WriteFile(Path("src/a.txt"), "a");
  const QString task = SyncTask({});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QByteArray before = TreeSum(Path("dest"));
  // The source's disk is listed in the system table but not mounted: its mount point
  // shows the empty folder beneath.
  WriteFile(Path("fstab"), ("none " + Path("src") + " ext4 defaults 0 0\n").toUtf8());
  ASSERT_TRUE(QFile::remove(Path("src/a.txt")));
  // Started by hand rather than through Korvane(), because this run needs KORVANE_FSTAB in its
  // environment to read the test's table instead of the system's.
  QProcess p;
  QProcessEnvironment env = Environment();
  env.insert("KORVANE_FSTAB", Path("fstab"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KORVANE_EXE), {"-force", "-prompt:quiet", task});
  ASSERT_TRUE(p.waitForFinished(300000));
  // Unlike the empty source above, this one is refused as a whole, which the exit code shows.
  EXPECT_EQ(p.exitCode(), 3);
  EXPECT_EQ(TreeSum(Path("dest")), before);
}

TEST_F(KorvaneSync, AnUnreadableSourceFolderKeepsItsCopies) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run korvane as a normal user";
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("src/locked/b.txt"), "b");
  const QString task = SyncTask({});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QByteArray before = TreeSum(Path("dest"));
  // The second run is a normal user's, who may not read the folder.
  AsNobody = true;
  // This has to come before src/locked is closed, or it would open the folder again. It also lets
  // the normal user write to what the first run made as root.
  ASSERT_TRUE(RunTool("chmod", {"-R", "a+rwX", m_root}).ok());
  ASSERT_TRUE(RunTool("chown", {"-R", "65534:65534", Path("runtime")}).ok());
  // Mode 0 would not stop root, which is why the second run needs another user.
  ASSERT_EQ(::chmod(QFile::encodeName(Path("src/locked")).constData(), 0), 0);
  Korvane(task);
  ::chmod(QFile::encodeName(Path("src/locked")).constData(), 0777);
  // The run cannot see src/locked/b.txt, but a folder that could not be read is no proof that its
  // files were deleted, so dest/locked/b.txt stays.
  EXPECT_EQ(TreeSum(Path("dest")), before);
  EXPECT_THAT(Log(), HasSubstr("Warning: There were errors during synchronization!"));
}

TEST_F(KorvaneSync, MountRootSystemFoldersStay) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  ASSERT_TRUE(QDir().mkpath(Path("vol")));
  ASSERT_EQ(::mount("tmpfs", QFile::encodeName(Path("vol")).constData(), "tmpfs", 0, "size=4m"), 0);
  WriteFile(Path("src/a.txt"), "a");
  // None of these folders has a counterpart in the source, so anywhere but at the root of a mount
  // they would be deleted.
  for (const char* d : {"lost+found", ".Trash", ".Trash-1000"})
    WriteFile(Path(QString("vol/") + d + "/f"), "f");
  const QByteArray before = TreeSum(Path("vol"));
  // The destination is the mount point itself, not a folder on the volume.
  const int code = Korvane(SyncTask({}, "vol"));
  const QStringList tree = TreeOf(Path("vol"));
  const QByteArray after = TreeSum(Path("vol"));
  ::umount2(QFile::encodeName(Path("vol")).constData(), MNT_DETACH);
  EXPECT_EQ(code, 0) << Log();
  EXPECT_TRUE(tree.contains("lost+found/f") && tree.contains(".Trash/f") &&
              tree.contains(".Trash-1000/f"))
      << tree.join(' ').toStdString();
  EXPECT_NE(after, before);  // a.txt was added, nothing else changed
  // Three folders, the file f in each of them, and a.txt make seven.
  EXPECT_EQ(tree.size(), 7);
}

TEST_F(KorvaneSync, ChangedNamesAreJudgedByTheNamesTheBackupGives) {
  WriteFile(Path("src/Report.TXT"), "r");
  WriteFile(Path("src/a:b"), "c");
  // The last name ends in the byte FF, which is not valid UTF-8; DecodeFileName gives it the form
  // in which a QString can carry it.
  WriteFile(QString::fromUtf8(m_scratch.bytes()) + "/src/" + DecodeFileName("n\xff"), "n");
  const QString task = SyncTask({"ChangeNames=1", "ReplMode=1", "ReplChar=_"});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QByteArray before = TreeSum(Path("dest"));
  // The copies bear other names than their sources. If the synchronisation looked for source files
  // by the names at the destination, it would take all three for deleted.
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_EQ(TreeSum(Path("dest")), before);
  EXPECT_THAT(Log(), HasSubstr("Synchronization: No files deleted"));
  // One copy for each source file: none was lost, and none was added under a second name by the
  // repeated run.
  EXPECT_EQ(TreeOf(Path("dest")).size(), 3);
}

TEST_F(KorvaneSync, ALinkAtTheDestinationGoesAsALink) {
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("outside/precious.txt"), "p");
  ASSERT_TRUE(QDir().mkpath(Path("dest")));
  // The link leads to a folder outside the destination and has no source, so it must go. A
  // deletion that followed it would remove precious.txt.
  ASSERT_TRUE(QFile::link(Path("outside"), Path("dest/link")));
  const QByteArray before = TreeSum(Path("outside"));
  ASSERT_EQ(Korvane(SyncTask({})), 0) << Log();
  EXPECT_EQ(TreeSum(Path("outside")), before);
  EXPECT_EQ(TreeOf(Path("dest")), QStringList{"a.txt"});
}

}  // namespace
