/*
 * Exercises the rules that decide whether a task's sources, layout and destination fit together.
 * Most tests walk a table of cases, with a new task for each row where the rule needs one, and the
 * streamed text names the failing row. DestMode holds the layout number, and the same paths can
 * pass under one layout and fail under another. A refusal names its rule in the verdict, by which
 * the last test shows the order in which RunTaskRules applies them.
 */
#include "task/task_rules.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"
#include "task/backup_task.h"

namespace {

struct TSource {
  TSource(const char* p, const char* v = "", TSubDirMode m = TSubDirMode::sdmNormal)
      : path(p), volume(v), mode(m) {}
  QString path;
  QString volume;
  TSubDirMode mode;
};

// Entries keep the order given, so a source's place in the list is the index that tests later pass
// to CheckMethodRules and FindOverlappingDir as the entry to leave out.
std::unique_ptr<TBackupTask> MakeTask(int destMode, std::initializer_list<TSource> sources) {
  auto task = std::make_unique<TBackupTask>(45000);
  task->DestMode = destMode;
  for (const TSource& s : sources) {
    TExtensionList& entry = task->AddDir(std::make_unique<TExtensionList>(task->NewPeriod, s.mode));
    entry.VPath = entry.SPath = s.path;
    entry.VName = s.volume;
  }
  return task;
}

// A bar is refused in a volume label but allowed in a folder name. The empty path is legal here;
// CheckDestination refuses it when there is no FTP login.
TEST(TaskRules, LegalDestinationPaths) {
  const struct {
    QString path;
    bool legal;
  } cases[] = {
      {"", true},
      {"/backup/daily", true},
      {"/backup/a|b*?", true},  // any byte but "/" and NUL names a Linux folder
      {":My Disk:/Backup", true},
      {"//server/share/backup", true},
      {"/back\tup", false},
      {QStringLiteral("/back") + QChar(0x7f) + "up", false},
      {":My|Disk:/Backup", false},
      {":My\nDisk:/Backup", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsLegalDestPath(c.path), c.legal) << c.path.toStdString();
}

// A name of blanks becomes NewDir, while an empty name between two slashes disappears. A leading
// double slash survives only when a share follows.
TEST(TaskRules, NormalizedDestinationPaths) {
  const struct {
    QString in, out;
  } cases[] = {
      {"/", "/"},
      {"/Data/", "/Data"},
      {"/Data/ /x", "/Data/NewDir/x"},
      {"/Data//x", "/Data/x"},
      {"//", "/"},
      {"/Data  /x ", "/Data/x"},
      {":USB:", ":USB:/"},
      {":USB:/Backup/", ":USB:/Backup"},
      {"//server/share", "//server/share"},
      {"//server//share/", "//server/share"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDestPath(c.in), c.out) << c.in.toStdString();
}

// A source under a mount path belongs to a labelled drive through its volume name:
// /media/u/USB/docs with volume USB matches :USB:.
TEST(TaskRules, DestinationOnTheRootOfASourceDrive) {
  const struct {
    int layout;
    QString dest;
    TSource source;
    bool root;
  } cases[] = {
      {1, "/", {"/home/u"}, true},
      {1, "//", {"/home/u"}, true},
      {4, "/", {"/home/u"}, true},
      {7, "/", {"/home/u"}, true},
      {0, "/", {"/home/u"}, false},
      {6, "/", {"/home/u"}, false},
      {1, "/backup", {"/home/u"}, false},
      {1, ":USB:/", {":usb:/docs"}, true},  // labels compare without regard to case
      {1, ":USB:", {"/media/u/USB/docs", "USB"}, true},
      {1, ":USB:/", {"/home/u"}, false},
      {1, ":USB:/x", {":USB:/docs"}, false},
  };
  for (const auto& c : cases) {
    auto task = MakeTask(c.layout, {c.source});
    EXPECT_EQ(DestIsSourceDriveRoot(*task, c.dest), c.root)
        << c.layout << ' ' << c.dest.toStdString();
  }
  auto ftp = MakeTask(1, {{"/home/u"}});
  ftp->BuFtp = true;
  EXPECT_FALSE(DestIsSourceDriveRoot(*ftp, "/"));
}

// A source inside the destination is refused in layouts 1 and 5 but accepted in 0 and 4. A
// destination inside the source is refused in 0 and 4 too, unless the source takes single files
// only.
TEST(TaskRules, SourceAndDestinationOverlap) {
  const struct {
    int layout;
    QString dest;
    TSource source;
    bool overlap;
  } cases[] = {
      {1, "/d/Backup", {"/d/Backup/Docs"}, true},
      {5, "/d/Backup", {"/d/Backup/Docs"}, true},
      {0, "/d/Backup", {"/d/Backup/Docs"}, false},
      {4, "/d/Backup", {"/d/Backup/Docs"}, false},
      {1, "/d/Backup", {"/d/Backup"}, true},
      {4, "/d/Data/Backup", {"/d/Data"}, true},
      {0, "/d/Data/Backup", {"/d/Data"}, true},
      {0, "/d/Data/Backup", {"/d/Data", "", TSubDirMode::sdmFiles}, false},
      {1, "/d/Data2", {"/d/Data"}, false},          // a common prefix is no folder
      {1, "/d/Backup", {"/d/backup/Docs"}, false},  // names are exact
  };
  for (const auto& c : cases) {
    auto task = MakeTask(c.layout, {c.source});
    EXPECT_EQ(!CheckOverlap(*task, c.dest).Ok, c.overlap)
        << c.layout << ' ' << c.dest.toStdString() << ' ' << c.source.path.toStdString();
  }
}

TEST(TaskRules, OverlapIsJudgedOnRealPaths) {
  auto task = MakeTask(1, {{"/home/u/docs"}});
  // Dropping the five characters of /link turns /link/docs/backup into /home/u/docs/backup, inside
  // the source; compared as written, the two paths do not overlap.
  const TRealPathOf real = [](const QString& p) {
    return p.startsWith("/link") ? "/home/u" + p.mid(5) : p;
  };
  EXPECT_TRUE(CheckOverlap(*task, "/link/docs/backup").Ok);
  const TRuleVerdict v = CheckOverlap(*task, "/link/docs/backup", real);
  EXPECT_FALSE(v.Ok);
  EXPECT_EQ(v.Rule, "CheckDestination");
}

TEST(TaskRules, DestinationNeedsSourcesAndAFolderOrAnFtpLogin) {
  auto none = MakeTask(1, {});
  EXPECT_FALSE(CheckDestination(*none, "/backup").Ok);
  auto task = MakeTask(1, {{"/home/u"}});
  EXPECT_FALSE(CheckDestination(*task, "").Ok);
  EXPECT_TRUE(CheckDestination(*task, "/backup").Ok);
  task->BuFtp = true;
  task->FtpPar.Host = "ftp.example";
  EXPECT_FALSE(CheckDestination(*task, "").Ok);
  task->FtpPar.Username = "u";
  EXPECT_TRUE(CheckDestination(*task, "").Ok);
}

TEST(TaskRules, SourcesFitTheLayout) {
  const struct {
    int layout;
    // The list's array lives as long as cases because the row is initialised in place; a copied
    // row would not keep it alive.
    std::initializer_list<TSource> sources;
    QString rule;  // empty: the rules hold
  } cases[] = {
      {3, {{"/a/Docs"}, {"/b/docs"}}, "HasDuplicateLastDirNames"},
      {5, {{"/a/Docs"}, {"/b/docs"}}, "HasDuplicateLastDirNames"},
      {5, {{"/a/Docs"}}, ""},
      {1, {{"/a/Docs"}, {"/b/Docs"}}, ""},
      {3, {{"/"}, {":USB:/"}}, "CheckMethodRules"},  // roots have no last name, but two drives
      {1, {{"/a"}, {":USB:/b"}}, "CheckMethodRules"},
      {7, {{"/a"}, {":USB:/b"}}, "CheckMethodRules"},
      {4, {{":USB:/a"}, {":usb:/b"}}, ""},
      {2, {{"/a", "Stick"}, {":USB:/b", "stick"}}, ""},  // same volume name
      {0, {{"/a"}, {":USB:/b"}}, ""},
      {6, {{"/a"}, {":USB:/b"}}, ""},
  };
  for (const auto& c : cases) {
    auto task = std::make_unique<TBackupTask>(45000);
    task->DestMode = c.layout;
    for (const TSource& s : c.sources) {
      TExtensionList& e = task->AddDir(std::make_unique<TExtensionList>(task->NewPeriod, s.mode));
      e.SPath = s.path;
      e.VName = s.volume;
    }
    const TRuleVerdict v = CheckMethodRules(*task);
    // A null QString equals an empty one in Qt, so an accepted verdict matches the rows with an
    // empty rule.
    EXPECT_EQ(v.Ok ? QString() : v.Rule, c.rule)
        << c.layout << ' ' << c.sources.begin()->path.toStdString();
    if (!v.Ok) {
      EXPECT_FALSE(v.Message.isEmpty());
    }
  }
}

// The last argument is the entry to leave out, or -1 to judge against all. /c/DOCS clashes with
// /a/Docs, but with entry 0 left out only /b/Music remains and it fits.
TEST(TaskRules, AFolderAboutToBeAddedIsJudgedAgainstTheOthers) {
  auto task = MakeTask(3, {{"/a/Docs"}, {"/b/Music"}});
  EXPECT_FALSE(CheckMethodRules(*task, "/c/DOCS", "", -1).Ok);
  EXPECT_TRUE(CheckMethodRules(*task, "/c/DOCS", "", 0).Ok);  // replacing that entry
  EXPECT_TRUE(CheckMethodRules(*task, "/", "", -1).Ok);
  task->DestMode = 1;
  EXPECT_FALSE(CheckMethodRules(*task, ":USB:/x", "", -1).Ok);
  EXPECT_TRUE(CheckMethodRules(*task, "/x", "", -1).Ok);
}

// The result is the index of an overlapping entry or -1. With the flag false, /a/b is found
// because its tree holds /a/b/x. With it true, entries at or below the folder count too: /a finds
// entry 0, or /a/b at 1 when 0 is left out.
TEST(TaskRules, OverlappingEntriesForTheEditor) {
  auto task = MakeTask(1, {{"/a", "", TSubDirMode::sdmFiles}, {"/a/b"}, {"/c"}});
  EXPECT_EQ(FindOverlappingDir(*task, "/a/b/x", false, -1), 1);
  EXPECT_EQ(FindOverlappingDir(*task, "/a/b/x", false, 1), -1);  // /a takes single files only
  EXPECT_EQ(FindOverlappingDir(*task, "/a", false, -1), -1);
  EXPECT_EQ(FindOverlappingDir(*task, "/a", true, -1), 0);
  EXPECT_EQ(FindOverlappingDir(*task, "/a", true, 0), 1);
  EXPECT_EQ(FindOverlappingDir(*task, "/d", true, -1), -1);
}

// Labels that differ in case are two drives here, although CheckMethodRules takes :USB: and :usb:
// as one in layout 4. Volume names still match without regard to case.
TEST(TaskRules, SourcesOnOneDriveCompareDrivesExactly) {
  EXPECT_TRUE(SourcesOnOneDrive(*MakeTask(1, {{"/a"}, {"/b"}})));
  EXPECT_FALSE(SourcesOnOneDrive(*MakeTask(1, {{":USB:/a"}, {":usb:/b"}})));
  EXPECT_TRUE(SourcesOnOneDrive(*MakeTask(1, {{"/a", "Stick"}, {":USB:/b", "STICK"}})));
}

TEST(TaskRules, CriticalOptionsToConfirm) {
  auto task = MakeTask(4, {{"/a"}});
  EXPECT_TRUE(CriticalOptionQuestions(*task, "Save?").isEmpty());
  task->DeleteFile = true;
  task->SetBackupModeIndex(1);
  const QStringList zip = CriticalOptionQuestions(*task, "Save?");
  // ASSERT ends the test on a wrong size, so zip[0] below is not read from an empty list.
  ASSERT_EQ(zip.size(), 1);  // a zip layout empties no destination folder
  EXPECT_TRUE(zip[0].contains("Delete source files") && zip[0].endsWith("Save?"));
  task->DestMode = 3;
  EXPECT_EQ(CriticalOptionQuestions(*task, "Save?").size(), 2);
}

TEST(TaskRules, ZipNamesThatNameOneFile) {
  for (const QString& bad : {QString(), QString("."), QString(".."), QString("a/b.zip"),
                             QString(".zip"), QString("...ZIP")})
    EXPECT_FALSE(CheckZipName(bad).Ok) << bad.toStdString();
  EXPECT_TRUE(CheckZipName("KV-Zip-2024-03-05.zip").Ok);
  EXPECT_TRUE(CheckZipName("..x.zip").Ok);
}

// The clash of Docs and docs under layout 5 is there from the start, yet the first three calls
// report other rules, so those come earlier. The destination / also holds both sources, which
// shows the root rule running before the overlap check.
TEST(TaskRules, TheRunAppliesItsRulesInOrder) {
  auto task = MakeTask(5, {{"/a/Docs"}, {"/b/docs"}});
  EXPECT_EQ(RunTaskRules(*task, "/x\x01", "/x\x01", {}).Rule, "IsLegalDestPath");
  EXPECT_EQ(RunTaskRules(*task, "/", "/", {}).Rule, "DestIsSourceDriveRoot");
  EXPECT_EQ(RunTaskRules(*task, "/a/Docs/b", "/a/Docs/b", {}).Rule, "CheckDestination");
  EXPECT_EQ(RunTaskRules(*task, "/backup", "/backup", {}).Rule, "HasDuplicateLastDirNames");
  task->Dirs.back()->SPath = "/b/Music";
  EXPECT_EQ(RunTaskRules(*task, "/backup", "/backup", {"Docs.zip", ".."}).Rule, "ZipName");
  EXPECT_TRUE(RunTaskRules(*task, "/backup", "/backup", {"Docs.zip", "Music.zip"}).Ok);
  task->DestMode = 3;  // names of archives matter only where archives are written
  EXPECT_TRUE(RunTaskRules(*task, "/backup", "/backup", {".."}).Ok);
}

}  // namespace
