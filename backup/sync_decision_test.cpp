/*
 * Checks the synchronisation decisions against listings built in memory. The table test turns each
 * row into a task, a source listing, a folder position and one destination entry, then compares
 * the action and reason of the verdict. Separate tests cover what a row cannot express: a source
 * of unknown kind, the flags handed down to subfolders, and source folders that share a
 * destination. The security-copy defaults are passed explicitly, so the results do not hang on the
 * default argument of the function under test.
 */
#include "backup/sync_decision.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/path_utils.h"
#include "platform/file_name_codec.h"

namespace {

using A = TSyncAction;
using R = TSyncReason;

// The strings are matched to the settings by position, so their order here must follow that of
// TKvSecCopySettings.
const TKvSecCopySettings kDefaults{QStringLiteral("~"), QStringLiteral("_"), QStringLiteral("bak"),
                                   QStringLiteral("sync")};
// Used by the tests outside the table; the table places its folder at "/src/sub2" instead.
const QString kSource = QStringLiteral("/src");

// Each test gets a fresh entry because the tests change IncludeDirs and SubDirList, which would
// otherwise leak into later cases.
TExtensionList NewEntry() {
  return TExtensionList(TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal);
}

// One destination entry against a source folder. Each row names what differs from
// mode 1 with plain copies, a source folder holding "a.txt", "c.jpg" and the folder
// "sub", and the subfolder "sub2" of the entry in work. The selection of modes 2 and 3
// leaves out "*.log". In sources, a trailing "/" ends a folder and a leading "@" marks a
// link (to a folder when it also ends in "/").
struct TRow {
  const char* what;
  const char* dest;
  // This alone chooses between the folder rules and the file rules, since the destination's IsLink
  // is left false.
  bool destIsDir = false;
  // Below mode 2 the selection function is not called and listed folders have no effect.
  int mode = 1;
  // The first two are task settings, while encrypted is passed to the TSyncSources constructor.
  // They combine: compress with encrypted expects ".gze", encrypted alone ".enc".
  bool compress = false, zip = false, encrypted = false;
  // The prefixes and suffixes are set for every row, so these switches alone turn protection on.
  // With both off, "a.bak-1.txt" is an ordinary orphan.
  bool bakFiles = false, syncFiles = false;
  // The meaning of listed turns on includeDirs: when that is false the listed folder is excluded,
  // when true it is one of the included ones.
  bool includeDirs = false, listed = false;
  // The value of parentSelected matters only for folders under includeDirs from mode 2 on. It
  // starts as true, so a row must clear it to see an unlisted orphan retained.
  bool isRoot = false, parentSelected = true, mountRoot = false;
  // The change is applied to source names only. Under tcLower the source "Report.TXT" yields
  // "report.txt", so a destination entry still called "Report.TXT" finds no match and goes.
  TTextChange fnMode = TTextChange::tcNone;
  bool replace = false;
  bool junctions = false;  // links to folders are followed
  // A row that sets its own list loses all of these names, so it has to give every source it
  // relies on. The entry "b.log" is there for the rows where the selection rejects an existing
  // file.
  std::vector<const char*> sources = {"a.txt", "c.jpg", "b.log"};
  // The preset verdict is that of an orphan, so a row without action and reason expects removal
  // for a missing source, and a stale-form row needs to change only the reason.
  A action = A::saGoes;
  R reason = R::srSourceMissing;
};

// The initialisers must keep the order in which TRow declares its fields. To trace one row: with
// compress set, the source "a.txt" is entered as "a.txt.gz", so the destination "a.txt" misses the
// present names, is found among the other forms and goes as srStaleForm. The source "c.jpg" has a
// type that is not compressed, so there the plain copy stays and "c.jpg.gz" is the stale one.
const TRow kRows[] = {
    // Plain copies in mode 1.
    {.what = "a copy of an existing source stays",
     .dest = "a.txt",
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "a copy whose source is gone goes", .dest = "gone.txt"},
    {.what = "names are compared exactly", .dest = "A.txt"},
    {.what = "the timestamp file stays",
     .dest = "$TimeStamp.kvu",
     .action = A::saStays,
     .reason = R::srProgramFile},
    {.what = "a link file stays",
     .dest = "x.kvlink",
     .action = A::saStays,
     .reason = R::srProgramFile},
    // Stored forms.
    {.what = "compressed copy of a source stays",
     .dest = "a.txt.gz",
     .compress = true,
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "compressed copy without source goes", .dest = "x.txt.gz", .compress = true},
    {.what = "plain copy left from before compression goes",
     .dest = "a.txt",
     .compress = true,
     .reason = R::srStaleForm},
    {.what = "a type stored uncompressed stays plain",
     .dest = "c.jpg",
     .compress = true,
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "a compressed copy of an uncompressed type is stale",
     .dest = "c.jpg.gz",
     .compress = true,
     .reason = R::srStaleForm},
    {.what = "compressed and encrypted copy stays",
     .dest = "a.txt.gze",
     .compress = true,
     .encrypted = true,
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "compressed copy after encryption was turned on goes",
     .dest = "a.txt.gz",
     .compress = true,
     .encrypted = true,
     .reason = R::srStaleForm},
    {.what = "encrypted copy stays",
     .dest = "a.txt.enc",
     .encrypted = true,
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "plain copy after encryption was turned on goes",
     .dest = "a.txt",
     .encrypted = true,
     .reason = R::srStaleForm},
    {.what = "encrypted copy after encryption was turned off goes",
     .dest = "a.txt.enc",
     .reason = R::srStaleForm},
    {.what = "zip copy stays",
     .dest = "a.txt.zip",
     .zip = true,
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "zip copy without source goes", .dest = "x.txt.zip", .zip = true},
    // Names the backup changes.
    {.what = "lower-case names",
     .dest = "report.txt",
     .fnMode = TTextChange::tcLower,
     .sources = {"Report.TXT"},
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "an upper-case copy under lower-case names goes",
     .dest = "Report.TXT",
     .fnMode = TTextChange::tcLower,
     .sources = {"Report.TXT"}},
    {.what = "replaced characters",
     .dest = "a_b",
     .replace = true,
     .sources = {"a:b"},
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "a name that is not valid UTF-8",
     .dest = "n\xff",
     .sources = {"n\xff"},
     .action = A::saStays,
     .reason = R::srSourceExists},
    // Security copies.
    {.what = "backup security copy of an existing file stays",
     .dest = "a.bak-1.txt",
     .bakFiles = true,
     .action = A::saStays,
     .reason = R::srSecurityCopy},
    {.what = "compressed backup security copy stays",
     .dest = "a.bak-2.txt.gz",
     .compress = true,
     .bakFiles = true,
     .action = A::saStays,
     .reason = R::srSecurityCopy},
    {.what = "backup security copy of a gone file goes", .dest = "x.bak-1.txt", .bakFiles = true},
    {.what = "without BakFiles it is an orphan", .dest = "a.bak-1.txt"},
    {.what = "a sync copy stays with SyncFiles",
     .dest = "x.sync.txt",
     .syncFiles = true,
     .action = A::saStays,
     .reason = R::srSecurityCopy},
    {.what = "the backup security folder stays",
     .dest = "~bak",
     .destIsDir = true,
     .bakFiles = true,
     .action = A::saStays,
     .reason = R::srSecurityFolder},
    {.what = "a folder with the sync prefix stays with SyncFiles",
     .dest = "_old-2020",
     .destIsDir = true,
     .syncFiles = true,
     .action = A::saStays,
     .reason = R::srSecurityFolder},
    {.what = "mount root system folders stay",
     .dest = "lost+found",
     .destIsDir = true,
     .isRoot = true,
     .mountRoot = true,
     .action = A::saStays,
     .reason = R::srSystemFolder},
    {.what = "the volume trash stays",
     .dest = ".Trash-1000",
     .destIsDir = true,
     .mountRoot = true,
     .action = A::saStays,
     .reason = R::srSystemFolder},
    {.what = "lost+found elsewhere is an orphan", .dest = "lost+found", .destIsDir = true},
    // Folders.
    {.what = "a folder whose source exists is entered",
     .dest = "sub",
     .destIsDir = true,
     .sources = {"sub/"},
     .action = A::saEnters,
     .reason = R::srSourceExists},
    {.what = "an orphaned folder goes", .dest = "old", .destIsDir = true, .sources = {"sub/"}},
    {.what = "a source file does not keep a folder", .dest = "a.txt", .destIsDir = true},
    // Links to folders are written as link files unless the task follows them.
    {.what = "a folder whose source became a link goes",
     .dest = "lnk",
     .destIsDir = true,
     .sources = {"@lnk/"}},
    {.what = "a followed link keeps its folder",
     .dest = "lnk",
     .destIsDir = true,
     .junctions = true,
     .sources = {"@lnk/"},
     .action = A::saEnters,
     .reason = R::srSourceExists},
    {.what = "a file named as a link to a folder is stale",
     .dest = "lnk",
     .sources = {"@lnk/"},
     .reason = R::srStaleForm},
    {.what = "a copy of a link to a file stays",
     .dest = "f",
     .sources = {"@f"},
     .action = A::saStays,
     .reason = R::srSourceExists},
    // Modes 2 and 3: selection.
    {.what = "mode 2 keeps an unselected orphan",
     .dest = "x.log",
     .mode = 2,
     .action = A::saStays,
     .reason = R::srRetained},
    {.what = "mode 2 removes a selected orphan", .dest = "x.txt", .mode = 2},
    {.what = "mode 2 keeps an unselected existing file",
     .dest = "b.log",
     .mode = 2,
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "mode 3 removes an unselected existing file",
     .dest = "b.log",
     .mode = 3,
     .reason = R::srNotSelected},
    {.what = "mode 3 removes every file of the root with included folders",
     .dest = "a.txt",
     .mode = 3,
     .includeDirs = true,
     .isRoot = true,
     .reason = R::srDeleteAll},
    {.what = "mode 2 keeps orphans of the root with included folders",
     .dest = "x.txt",
     .mode = 2,
     .includeDirs = true,
     .isRoot = true,
     .action = A::saStays,
     .reason = R::srRetained},
    // Only the entry's own folder is special with included folders.
    {.what = "mode 3 keeps files below the root with included folders",
     .dest = "a.txt",
     .mode = 3,
     .includeDirs = true,
     .action = A::saStays,
     .reason = R::srSourceExists},
    {.what = "mode 2 removes orphans below the root with included folders",
     .dest = "x.txt",
     .mode = 2,
     .includeDirs = true},
    {.what = "mode 2 keeps an excluded folder",
     .dest = "sub",
     .destIsDir = true,
     .mode = 2,
     .listed = true,
     .sources = {"sub/"},
     .action = A::saStays,
     .reason = R::srRetained},
    {.what = "mode 3 removes an excluded folder",
     .dest = "sub",
     .destIsDir = true,
     .mode = 3,
     .listed = true,
     .sources = {"sub/"},
     .reason = R::srNotSelected},
    {.what = "mode 2 enters a folder that is not excluded",
     .dest = "sub",
     .destIsDir = true,
     .mode = 2,
     .sources = {"sub/"},
     .action = A::saEnters,
     .reason = R::srSourceExists},
    {.what = "included: a listed orphan goes",
     .dest = "old",
     .destIsDir = true,
     .mode = 2,
     .includeDirs = true,
     .listed = true,
     .parentSelected = false},
    {.what = "included: an unlisted orphan under an unselected parent stays",
     .dest = "old",
     .destIsDir = true,
     .mode = 2,
     .includeDirs = true,
     .parentSelected = false,
     .action = A::saStays,
     .reason = R::srRetained},
    {.what = "included: mode 3 removes it",
     .dest = "old",
     .destIsDir = true,
     .mode = 3,
     .includeDirs = true,
     .parentSelected = false},
};

TEST(SyncDecision, Table) {
  for (const TRow& row : kRows) {
    // A failed EXPECT does not stop the loop, so the trace is what tells which row a message
    // belongs to.
    SCOPED_TRACE(row.what);
    TBackupTask task(45000);
    task.SyncMode = row.mode;
    task.Compress = row.compress;
    task.CompressAsZip = row.zip;
    // ExtOf compares types without regard to case, so "JPG" also covers "c.jpg".
    task.AktNoComp = QStringList{QStringLiteral("JPG")};
    task.BakFiles = row.bakFiles;
    task.BakSec.DirPrefix = "~";
    // The rows use names with a number in place of "#", such as "a.bak-1.txt" and
    // "a.bak-2.txt.gz".
    task.BakSec.FileSuffix = "bak-#";
    task.SyncFiles = row.syncFiles;
    task.SyncSec.DirPrefix = "_";
    task.SyncSec.FileSuffix = "sync";
    task.FnMode = row.fnMode;
    task.ReplMode = row.replace ? TCharRepl::cpSimple : TCharRepl::cpNot;
    // Set for every row, but FileNameOf uses it only under cpSimple, where the source "a:b"
    // becomes "a_b".
    task.ReplChar = u'_';
    task.UseJunctions = row.junctions;
    TExtensionList entry = NewEntry();
    entry.IncludeDirs = row.includeDirs;
    // The path has to equal the one DecideFolder joins from the folder's SourceDir and the entry
    // name, here "/src/sub2/sub" for "sub". With another parent folder the listed flag would have
    // no effect.
    if (row.listed) entry.SubDirList.Add(JoinPath(QStringLiteral("/src/sub2"), row.dest));

    QList<TSyncEntry> listing;
    for (const char* s : row.sources) {
      TSyncEntry e;
      // Source and destination names pass through the same decoding, so the row with the byte
      // 0xff, which is not valid UTF-8, can still match exactly.
      e.Name = DecodeFileName(s);
      e.IsLink = e.Name.startsWith(u'@');
      // The markers must be removed before the name is used: "@lnk/" becomes "lnk/" here and "lnk"
      // after the trailing slash is cut.
      if (e.IsLink) e.Name.remove(0, 1);
      const bool folder = e.Name.endsWith(u'/');
      if (folder) e.Name.chop(1);
      // A link to a folder keeps IsDir false. The TSyncSources constructor skips its file tables
      // for real folders, and the row that expects a stale "lnk" needs the link to be entered
      // there.
      e.IsDir = folder && !e.IsLink;
      e.LinkToDir = folder && e.IsLink;
      listing << e;
    }
    const TSyncSources sources(listing, task, row.encrypted);
    TSyncEntry dest;
    dest.Name = DecodeFileName(row.dest);
    dest.IsDir = row.destIsDir;
    // Filled by position. DeleteAll is false for all rows, so a srDeleteAll verdict can come only
    // from the mode 3 rule for the root with included folders.
    TSyncFolder folder{QStringLiteral("/src/sub2"), row.isRoot, row.parentSelected, false,
                       row.mountRoot};
    // For a missing source the name arrives without its backup extension, so a rule on ".log" also
    // works for stored forms.
    const TSyncSelect select = [](const QString& name, const TFileInfo*) {
      return !name.endsWith(QLatin1String(".log"));
    };
    const TSyncVerdict v = DecideSyncEntry(dest, sources, folder, task, entry, select, kDefaults);
    EXPECT_EQ(v.Action, row.action);
    // The reason is checked as well because different rules lead to the same action: a stale form
    // and a missing source both go.
    EXPECT_EQ(v.Reason, row.reason);
  }
}

// The unknown "q.txt" is entered only in the table of unknown names, under each stored form and as
// a folder name. The task neither compresses nor encrypts, yet "q.txt.gz" and "q.txt.enc" are
// protected, because these forms do not depend on the task's settings.
TEST(SyncDecision, SourcesOfUnknownKindProtectEveryFormOfTheirName) {
  TBackupTask task(45000);
  task.SyncMode = 1;
  TSyncEntry unknown;
  unknown.Name = QStringLiteral("q.txt");
  unknown.Unknown = true;
  const TSyncSources sources({unknown}, task, false);
  const TSyncSelect all = [](const QString&, const TFileInfo*) { return true; };
  TExtensionList entry = NewEntry();
  for (const char* name : {"q.txt", "q.txt.gz", "q.txt.enc"}) {
    TSyncEntry dest;
    dest.Name = QString::fromLatin1(name);
    // Giving only the source path leaves the folder's flags at their defaults, all false, so no
    // root, mount or delete rule interferes.
    EXPECT_EQ(DecideSyncEntry(dest, sources, {kSource}, task, entry, all, kDefaults).Reason,
              R::srSourceUnknown)
        << name;
  }
  // The same name as a folder takes the other set of rules, which must respect the unknown source
  // too.
  TSyncEntry folder;
  folder.Name = QStringLiteral("q.txt");
  folder.IsDir = true;
  EXPECT_EQ(DecideSyncEntry(folder, sources, {kSource}, task, entry, all, kDefaults).Action,
            A::saStays);
}

TEST(SyncDecision, IncludedFoldersPassTheirSelectionDown) {
  TBackupTask task(45000);
  task.SyncMode = 3;
  TExtensionList entry = NewEntry();
  entry.IncludeDirs = true;
  // This has to be the full source path, because DecideFolder looks up "/src" joined with the
  // entry name.
  entry.SubDirList.Add(QStringLiteral("/src/keep"));
  TSyncEntry keep, other;
  keep.Name = QStringLiteral("keep");
  other.Name = QStringLiteral("other");
  keep.IsDir = other.IsDir = true;
  const TSyncSources sources({keep, other}, task, false);
  const TSyncSelect all = [](const QString&, const TFileInfo*) { return true; };
  // ParentSelected is false, so selection can come only from the list. If it were true, both
  // folders would count as selected and the test could not tell them apart.
  const TSyncFolder root{kSource, true, false, false, false};
  const TSyncVerdict k = DecideSyncEntry(keep, sources, root, task, entry, all, kDefaults);
  const TSyncVerdict o = DecideSyncEntry(other, sources, root, task, entry, all, kDefaults);
  // "keep" is listed and therefore selected, which rules out OrphanIfLeaf even in mode 3.
  EXPECT_TRUE(k.Selected);
  EXPECT_FALSE(k.OrphanIfLeaf);
  // "other" is entered although it is not selected, because its source exists; being unselected in
  // mode 3 then sets OrphanIfLeaf.
  EXPECT_EQ(o.Action, A::saEnters);
  EXPECT_FALSE(o.Selected);
  EXPECT_TRUE(o.OrphanIfLeaf);
}

TEST(SyncDecision, SourcesSharingADestinationFolderAreFound) {
  const struct {
    int destMode;
    std::vector<const char*> sources;  // a leading "-" marks a folder not selected
    bool shares;
  } cases[] = {
      {3, {"/a/x", "/b/x"}, true}, {3, {"/a/x", "/b/y"}, false}, {3, {"/a/x", "-/b/x"}, false},
      {2, {"/a/x", "/b/y"}, true}, {1, {"/a/x", "/b/x"}, false},
  };
  for (const auto& c : cases) {
    TBackupTask task(45000);
    task.DestMode = c.destMode;
    for (const char* s : c.sources) {
      // The task owns its source folders through unique pointers, so each entry is created on the
      // heap and moved in.
      auto entry = std::make_unique<TExtensionList>(NewEntry());
      entry->Selected = s[0] != '-';
      // The marker is skipped, so "-/b/x" is stored as "/b/x". It has the same last folder name as
      // "/a/x" and differs from the first case only in being unselected, which is enough for it
      // not to count.
      entry->SPath = QString::fromLatin1(s[0] == '-' ? s + 1 : s);
      task.Dirs.push_back(std::move(entry));
    }
    // Only the first source is asked about. The message prints the second one, so every case needs
    // at least two sources.
    EXPECT_EQ(SharesDestFolder(task, 0), c.shares) << c.destMode << " " << c.sources[1];
  }
}

}  // namespace
