/*
 * Runs the source scan, the selection scan and the subfolder masks over small real folder trees
 * and checks the counts, lines and tags they leave. The fixture builds its tree anew for each test
 * in a scratch folder; a test then adds an entry to m_task, changes its rules, puts a scanner on
 * the task and the fake services, and scans. Two tests run both scans on one tree and expect the
 * same totals. The links in the tree lead to a folder beside the root and back to the root itself,
 * so wrongly followed ones would show in the numbers.
 */
#include "task/source_scan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <tuple>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "task/testing/fake_task_services.h"

namespace {

// root/ a.txt(10) b.TXT(20) c.log(5) noext(7)
//       sub/ d.txt(1)  sub/loop -> root
//       skip/ e.txt(3)
//       out -> <outside>/ f.txt(4)
class SourceScanTest : public ::testing::Test {
 protected:
  // The folders come before the files, because opening a file for writing does not create its
  // folder. A fatal failure here, also one inside Write, keeps the test body from running.
  // QFile::link takes the target first: sub/loop points up to the root, out to the tree beside it.
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    m_root = m_scratch.path() + "/root";
    m_outside = m_scratch.path() + "/outside";
    for (const QString& dir : {m_root + "/sub", m_root + "/skip", m_outside})
      ASSERT_TRUE(QDir().mkpath(dir));
    Write("a.txt", 10);
    Write("b.TXT", 20);
    Write("c.log", 5);
    Write("noext", 7);
    Write("sub/d.txt", 1);
    Write("skip/e.txt", 3);
    Write("../outside/f.txt", 4);
    ASSERT_TRUE(QFile::link(m_root, m_root + "/sub/loop"));
    ASSERT_TRUE(QFile::link(m_outside, m_root + "/out"));
  }

  // Makes a file of size bytes; name is relative to the root and may lead out of it with "../",
  // but its folder must exist. The file is flushed and closed when f goes out of scope, so a
  // following scan sees its full size. ASSERT_TRUE leaves just this helper: the caller runs on
  // after a failed open, though the test counts as failed.
  void Write(const QString& name, int size) {
    QFile f(m_root + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
  }

  // Gives the task an entry on the root with the rules the tests start from: type LOG excluded,
  // and skip listed as a subfolder, which leaves it out as long as IncludeDirs is off. What
  // remains is a.txt, b.TXT, noext and sub/d.txt, 10 + 20 + 7 + 1 = 38 bytes. The task owns the
  // entry.
  TExtensionList& AddEntry() {
    auto& entry =
        m_task.AddDir(std::make_unique<TExtensionList>(m_task.NewPeriod, TSubDirMode::sdmNormal));
    entry.SPath = m_root;
    entry.Exclude.Add("LOG");
    entry.SubDirList.Add(m_root + "/skip");
    return entry;
  }

  // What the selection of folder (excluded: its excluded files instead) lists.
  struct TSelected {
    QList<TSelectionLine> lines;
    std::int64_t size = 0;
    int count = 0;
  };
  // Scans without a forecast and with an empty real path, as for a folder not reached through a
  // link. The parameter all is handed on as fullPaths: false gives lines such as "*./sub/", true
  // the full path. The totals start at 0 because ScanSelection adds to them.
  static TSelected Select(TSourceScanner& scanner, const QString& folder,
                          const TExtensionList& entry, bool all = false, bool excluded = false) {
    TSelected s;
    scanner.ScanSelection(folder, QString(), entry, s.lines, s.size, s.count, nullptr, all,
                          excluded, false, QString());
    return s;
  }

  TScratchDir m_scratch;
  QString m_root, m_outside;
  TBackupTask m_task{45000};
  TFakeTaskServices m_services;
};

// c.log is the one excluded file, and skip/e.txt counts on neither side because its folder is left
// out. TXT covers a.txt, b.TXT and d.txt, 10 + 20 + 1 = 31 bytes, so case does not matter. Names
// without a type are counted under "<ohne>". The first field of the data is the type's index in
// its list.
TEST_F(SourceScanTest, CountsIncludedAndExcludedTypesAndSkipsLinks) {
  TExtensionList& entry = AddEntry();
  TSourceScanner scanner(m_task, m_services);
  ASSERT_TRUE(scanner.ScanDirEntry(entry, false));
  EXPECT_EQ(entry.TCount, 5);
  EXPECT_EQ(entry.ICount, 4);
  EXPECT_EQ(entry.IBytes, 38);
  EXPECT_EQ(entry.ECount, 1);
  EXPECT_EQ(entry.EBytes, 5);
  ASSERT_EQ(entry.Include.IndexOf("TXT") >= 0, true);
  EXPECT_EQ(entry.Include.at(entry.Include.IndexOf("TXT")).Data,
            (TExtListData{static_cast<int>(entry.Include.IndexOf("TXT")), 3, 31}));
  EXPECT_EQ(entry.Include.at(entry.Include.IndexOf("<ohne>")).Data.SizeCount, 7);
  EXPECT_EQ(entry.Exclude.at(0).Data, (TExtListData{0, 1, 5}));
}

// With links followed, out adds f.txt: 4 + 1 files and 38 + 4 = 42 bytes. sub/loop leads to a
// folder already on the way down and adds nothing. The second scan meets a longer loop, from the
// root through out and back to the root, and still finds 5 files.
TEST_F(SourceScanTest, FollowedLinksEndAtLoopsAndCountTheirTargetsOnce) {
  m_task.UseJunctions = true;
  TExtensionList& entry = AddEntry();
  TSourceScanner scanner(m_task, m_services);
  ASSERT_TRUE(scanner.ScanDirEntry(entry, false));
  EXPECT_EQ(entry.ICount, 5);
  EXPECT_EQ(entry.IBytes, 42);

  // A second link into the outside tree, and one from there back into the root.
  ASSERT_TRUE(QFile::link(m_root, m_outside + "/back"));
  ASSERT_TRUE(scanner.ScanDirEntry(entry, false));
  EXPECT_EQ(entry.ICount, 5);
}

// With IncludeDirs on, the list names what is taken: the files directly in the root drop out and
// sub/d.txt remains. OLD stood in the list before the scan, but no file has that type, so the
// refreshed list no longer holds it.
TEST_F(SourceScanTest, IncludedSubfoldersAndTypeFilter) {
  TExtensionList& entry = AddEntry();
  entry.IncludeDirs = true;
  entry.SubDirList.Clear();
  entry.SubDirList.Add(m_root + "/sub");
  entry.EFilter->SetMode(TFilterMode::fmInclude);
  entry.EFilter->SetFilter("T*");
  entry.Include.Add("OLD");
  TSourceScanner scanner(m_task, m_services);
  ASSERT_TRUE(scanner.ScanDirEntry(entry, false));
  EXPECT_EQ(entry.TCount, 1);
  EXPECT_EQ(entry.ICount, 1);
  EXPECT_EQ(entry.Include.Names(), QStringList{"TXT"});
}

// Files of up to 6 bytes count on neither side, whatever their type. Of the rest, noext (7) has a
// type that is not listed, so "<ohne>" is appended to Exclude; LOG stays there with 0 files.
TEST_F(SourceScanTest, IncludeModeListsNewTypesAsExcluded) {
  TExtensionList& entry = AddEntry();
  entry.InclMode = TIncludeMode::buInclude;
  entry.Include.Add("TXT");
  entry.SizeLimits = {TSizeMode::szLarger, 6, 0};
  TSourceScanner scanner(m_task, m_services);
  ASSERT_TRUE(scanner.ScanDirEntry(entry, false));
  EXPECT_EQ(entry.ICount, 2);  // a.txt, b.TXT; d.txt is too small
  EXPECT_EQ(entry.ECount, 1);  // noext; c.log is too small
  EXPECT_EQ(entry.Exclude.Names(), (QStringList{"LOG", "<ohne>"}));
  EXPECT_EQ(entry.Exclude.at(0).Data.FileCount, 0);
}

// 77 files and the type KEEP are values that no scan of this tree gives, so a half-applied result
// would show. The first scan is stopped by the services, the second fails on its missing folder.
TEST_F(SourceScanTest, FailedOrStoppedScanLeavesTheEntryAsItWas) {
  TExtensionList& entry = AddEntry();
  entry.ICount = 77;
  entry.Include.Add("KEEP");
  m_services.StopAfter = 2;
  TSourceScanner scanner(m_task, m_services);
  EXPECT_FALSE(scanner.ScanDirEntry(entry, true));
  EXPECT_EQ(entry.ICount, 77);
  EXPECT_EQ(entry.Include.Names(), QStringList{"KEEP"});

  entry.SPath = m_root + "/missing";
  m_services.StopAfter = -1;
  EXPECT_FALSE(scanner.ScanDirEntry(entry, false));
  EXPECT_EQ(entry.ICount, 77);
}

// The entries are scanned in order: first succeeds, which clears DoUpdate and SyncCount; broken
// fails, keeps its mark and ends the run; last is not reached. The 9 makes the reset of SyncCount
// visible.
TEST_F(SourceScanTest, ScanDirEntriesStopsAtTheFirstFailure) {
  TExtensionList& first = AddEntry();
  TExtensionList& broken = AddEntry();
  TExtensionList& last = AddEntry();
  broken.SPath = m_root + "/missing";
  for (TExtensionList* e : {&first, &broken, &last}) {
    e->DoUpdate = true;
    e->SyncCount = 9;
  }
  TSourceScanner(m_task, m_services).ScanDirEntries(false, false);
  EXPECT_FALSE(first.DoUpdate);
  EXPECT_EQ(first.SyncCount, 0u);
  EXPECT_TRUE(broken.DoUpdate);
  EXPECT_TRUE(last.DoUpdate);
  EXPECT_EQ(last.ICount, 0);
}

// A line's first character tells its kind: a blank for a file, "*" for a folder whose files
// follow, "#" for a subfolder left out as a whole. Sorting by character code puts the three kinds
// in the order blank, "#", "*". The root's own line counts 3 files, as d.txt belongs to the line
// of sub.
TEST_F(SourceScanTest, SelectionListsFilesAndWholeFolders) {
  TExtensionList& entry = AddEntry();
  TSourceScanner scanner(m_task, m_services);
  const TSelected files = Select(scanner, m_root, entry);
  EXPECT_EQ(files.count, 4);
  EXPECT_EQ(files.size, 38);
  QStringList shown;
  for (const auto& line : files.lines) shown << line.Text.section(u'|', 0, 0);
  shown.sort();
  EXPECT_EQ(shown,
            (QStringList{" a.txt", " b.TXT", " d.txt", " noext", "#./skip/", "*./", "*./sub/"}));
  for (const auto& line : files.lines)
    if (line.Text == "*./") {
      EXPECT_EQ(line.FileCount, 3);
    }

  const TSelected excluded = Select(scanner, m_root, entry, true, true);
  EXPECT_EQ(excluded.count, 1);  // c.log; the excluded folder skip is shown as a whole
  EXPECT_EQ(excluded.size, 5);
  EXPECT_TRUE(excluded.lines.contains(TSelectionLine{"#" + m_root + "/skip/", 0}));
  EXPECT_TRUE(excluded.lines.contains(TSelectionLine{"*" + m_root + "/", 1}));
}

TEST_F(SourceScanTest, AWideTreeListsEveryFolderOnceWithItsOwnFiles) {
  // More subfolders than are read ahead at a time, some with a folder below: each folder
  // line is followed by the one file named after it, and the selection finds what the
  // counting scan, which reads every folder itself, counts.
  QStringList folders;
  // A deep folder under w00, w03 and so on up to w18 makes 20 + 7 = 27 folders. They are added in
  // ascending order, so the sorted list of what was found can be compared with folders as it
  // stands.
  for (int i = 0; i < 20; ++i) {
    const QString wide = QStringLiteral("w%1").arg(i, 2, 10, QLatin1Char('0'));
    folders << wide;
    if (i % 3 == 0) folders << wide + QStringLiteral("/deep");
  }
  for (const QString& folder : folders) {
    ASSERT_TRUE(QDir().mkpath(m_root + "/" + folder));
    Write(folder + "/" + QString(folder).replace(u'/', u'-') + ".txt", 2);
  }
  TExtensionList& entry = AddEntry();
  TSourceScanner scanner(m_task, m_services);
  const auto [lines, size, count] = Select(scanner, m_root, entry);
  QStringList listed;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (!lines[i].Text.startsWith(QStringLiteral("*./w"))) continue;
    const QString folder = lines[i].Text.mid(3).chopped(1);  // "*./" + folder + "/"
    listed << folder;
    ASSERT_EQ(lines[i].FileCount, 1) << folder.toStdString();
    // The next check reads lines[i + 1], so the test has to end here if the folder line is the
    // last one.
    ASSERT_LT(i + 1, lines.size());
    EXPECT_EQ(lines[i + 1].Text.section(u'|', 0, 0),
              u' ' + QString(folder).replace(u'/', u'-') + ".txt");
  }
  listed.sort();
  EXPECT_EQ(listed, folders);
  ASSERT_TRUE(scanner.ScanDirEntry(entry, false));
  EXPECT_EQ(count, entry.ICount);
  EXPECT_EQ(size, entry.IBytes);
  EXPECT_EQ(count, 4 + folders.size());
}

TEST_F(SourceScanTest, ALongListKeepsEveryLineAfterTheOnesBeforeIt) {
  // Folders whose files make the list grow past the length from which it is moved into
  // larger storage, twice; a second scan appends to the same list, as the task preview
  // does for its entries. Every folder line is followed by exactly its own files.
  constexpr int kFolders = 4;
  constexpr int kFilesEach = 6000;
  QStringList expected;
  for (int i = 0; i < kFilesEach; ++i) expected << QStringLiteral("%1.dat").arg(i);
  // Sorted as text, "10.dat" comes before "2.dat"; the names found are sorted the same way before
  // they are compared.
  expected.sort();
  for (int f = 0; f < kFolders; ++f) {
    ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/long%1").arg(f)));
    for (const QString& name : expected) Write(QStringLiteral("long%1/").arg(f) + name, 0);
  }
  TExtensionList& entry = AddEntry();
  TSourceScanner scanner(m_task, m_services);
  QList<TSelectionLine> lines;
  std::int64_t size = 0;
  int count = 0;
  scanner.ScanSelection(m_root, QString(), entry, lines, size, count, nullptr, false, false, false,
                        QString());
  const qsizetype firstScan = lines.size();
  // The list and both totals are passed on as the first scan left them. Full paths let the checks
  // below tell the lines of this scan from those before.
  scanner.ScanSelection(m_root, QString(), entry, lines, size, count, nullptr, true, false, false,
                        QString());
  // 2 * (4 + 4 * 6000) = 48008 files.
  EXPECT_EQ(count, 2 * (4 + kFolders * kFilesEach));
  EXPECT_EQ(lines.size(), 2 * firstScan);

  // The folders of lines [from, to) named below shown, each with the names of its files.
  const auto folders = [&lines](qsizetype from, qsizetype to, const QString& shown) {
    QMap<QString, QStringList> found;
    // The body moves at itself: one step for the folder line, then one for each file line it
    // announces. A wrong FileCount would therefore put a file line where a folder line is
    // expected.
    for (qsizetype at = from; at < to;) {
      const TSelectionLine& head = lines[at++];
      if (head.Text.startsWith(u'#')) continue;
      EXPECT_TRUE(head.Text.startsWith(u'*' + shown)) << head.Text.toStdString();
      QStringList& names = found[head.Text.mid(1 + shown.size())];
      for (int i = 0; i < head.FileCount && at < to; ++i, ++at) {
        EXPECT_TRUE(lines[at].Text.startsWith(u' ')) << lines[at].Text.toStdString();
        names << lines[at].Text.section(u'|', 0, 0).mid(1);
      }
      names.sort();
    }
    return found;
  };
  for (const auto& [from, to, shown] : {std::tuple{qsizetype{0}, firstScan, QStringLiteral("./")},
                                        std::tuple{firstScan, lines.size(), m_root + u'/'}}) {
    const QMap<QString, QStringList> found = folders(from, to, shown);
    // The root, sub and the four long folders make 6 keys; the root's key is empty, since nothing
    // follows its prefix.
    EXPECT_EQ(found.size(), 2 + kFolders) << shown.toStdString();
    EXPECT_EQ(found.value(QString()), (QStringList{"a.txt", "b.TXT", "noext"}));
    for (int f = 0; f < kFolders; ++f)
      EXPECT_EQ(found.value(QStringLiteral("long%1/").arg(f)), expected) << f;
  }
}

TEST_F(SourceScanTest, EveryFileOfAFolderIsJudgedByItsOwnType) {
  // Types that change from file to file, whatever order the folder lists them in:
  // excluded LOG in any case, and names without a type or with an empty one.
  const QString folder = m_root + "/mixed";
  ASSERT_TRUE(QDir().mkpath(folder));
  // Names with x are those the LOG rule has to leave out, names with y those it has to take, so
  // the expected lists follow from the first letter. In y5.log.txt the last dot decides.
  const QStringList names{"x1.log", "y1.txt", "x2.LOG", "y2",     "x3.Log",
                          "y3.",    "x4.log", "y4.txt", "x5.log", "y5.log.txt"};
  for (const QString& name : names) Write("mixed/" + name, 1);
  TExtensionList& entry = AddEntry();
  entry.SPath = folder;
  TSourceScanner scanner(m_task, m_services);
  for (const bool excluded : {false, true}) {
    QStringList shown;
    for (const auto& line : Select(scanner, folder, entry, false, excluded).lines)
      if (line.Text.startsWith(u' ')) shown << line.Text.section(u'|', 0, 0).mid(1);
    shown.sort();
    QStringList expected;
    for (const QString& name : names)
      if (name.startsWith(excluded ? u'x' : u'y')) expected << name;
    expected.sort();
    EXPECT_EQ(shown, expected) << excluded;
  }
}

TEST_F(SourceScanTest, DirectoryMasksMarkWholeSubtrees) {
  ASSERT_TRUE(QDir().mkpath(m_root + "/sub/cache/deep"));
  TExtensionList& entry = AddEntry();
  entry.SubDirList.Clear();
  entry.DirMask = QStringList{"sk*", "#^cach", "[bad", "#(open"};
  EXPECT_EQ(SetDirFilter(entry, true), (QStringList{"[bad", "#(open"}));
  EXPECT_EQ(entry.SubDirList.Paths(), (QStringList{m_root + "/skip", m_root + "/sub/cache"}));
  EXPECT_TRUE(entry.SubDirList.at(0).ByMask);

  entry.DirMask = QStringList{"*/sub/cache/"};
  SetDirFilter(entry, false);
  EXPECT_EQ(entry.SubDirList.Paths(), QStringList{m_root + "/skip"});
}

}  // namespace

TEST_F(SourceScanTest, ALinkToAFileIsJudgedByTheFileItPointsTo) {
  // The run copies the file a link points to: the selection looks at that file's size.
  Write("../outside/big.bin", 5000);
  ASSERT_TRUE(QFile::link(m_outside + "/big.bin", m_root + "/big-link.bin"));
  TExtensionList& entry = AddEntry();
  entry.SizeLimits = {TSizeMode::szLarger, 1000, 0};
  TSourceScanner scanner(m_task, m_services);
  const TSelected files = Select(scanner, m_root, entry);
  EXPECT_EQ(files.count, 1);
  EXPECT_EQ(files.size, 5000);
  ASSERT_TRUE(scanner.ScanDirEntry(entry, false));
  EXPECT_EQ(entry.ICount, 1);
  EXPECT_EQ(entry.IBytes, 5000);
}
