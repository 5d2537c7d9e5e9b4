#include "editor/selection_preview.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "editor/testing/task_read_back.h"
#include "foundation/path_utils.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "task/date_texts.h"
#include "task/task_file.h"
#include "task/testing/fake_task_services.h"

namespace {

void Write(const QString& path, int size) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(size, 'x'));
}

std::unique_ptr<TExtensionList> EntryOf(const TBackupTask& task, const QString& path) {
  auto entry = std::make_unique<TExtensionList>(task.NewPeriod, TSubDirMode::sdmNormal);
  entry->SPath = entry->VPath = path;
  return entry;
}

QStringList Texts(const TPreviewResult& result) {
  QStringList texts;
  for (const TSelectionLine& line : result.Lines) texts << line.Text.section(u'|', 0, 0);
  return texts;
}

}  // namespace

TEST(SelectionPreviewTest, PlansByKind) {
  TBackupTask task(45000);
  TExtensionList entry(task.NewPeriod, TSubDirMode::sdmNormal);
  entry.IncludeDirs = true;
  entry.TmPeriod.TmRef = TTimeRef::trCreate;
  struct {
    TPreviewKind kind;
    bool excluded, toBackup, exclude, notEmpty, noDirSel;
  } cases[] = {
      {TPreviewKind::pvSelected, false, false, false, false, false},
      {TPreviewKind::pvExcluded, true, false, true, false, false},
      {TPreviewKind::pvToBackup, false, true, false, true, false},
      {TPreviewKind::pvNotToBackup, true, true, false, true, false},
      {TPreviewKind::pvTask, false, true, false, true, true},
  };
  for (const auto& c : cases) {
    const TPreviewPlan plan = PreviewPlan(c.kind, &entry);
    const int k = static_cast<int>(c.kind);
    EXPECT_EQ(plan.Excluded, c.excluded) << k;
    EXPECT_EQ(plan.ToBackup, c.toBackup) << k;
    EXPECT_EQ(plan.Options.Exclude, c.exclude) << k;
    EXPECT_EQ(plan.Options.NotEmpty, c.notEmpty) << k;
    EXPECT_EQ(plan.Options.NoDirSel, c.noDirSel) << k;
    EXPECT_TRUE(plan.Options.ShowCrTm);
  }
  EXPECT_EQ(PreviewPlan(TPreviewKind::pvTask, nullptr).Title, "Preview of files to be backed up");
  EXPECT_EQ(PreviewSummary(0, 0), "No files");
  EXPECT_TRUE(PreviewSummary(1, 10).startsWith("1 file totaling"));
}

TEST(SelectionPreviewTest, TaskPreviewTakesOnlyCheckedEntriesAndCancelStopsIt) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a"), b = dir.filePath("b");
  QDir().mkpath(a + "/sub");
  QDir().mkpath(b);
  Write(a + "/one.txt", 5);
  Write(a + "/sub/two.txt", 7);
  Write(b + "/three.txt", 9);
  TBackupTask task(45000);
  task.AddDir(EntryOf(task, a));
  task.AddDir(EntryOf(task, b)).Selected = false;
  const TPreviewPlan plan = PreviewPlan(TPreviewKind::pvTask, nullptr);
  TPreviewJob job(task, -1, plan, 45000);
  const TPreviewResult result = job.Run();
  EXPECT_EQ(Texts(result), (QStringList{"*" + a + "/", " one.txt", "*" + a + "/sub/", " two.txt"}));
  EXPECT_EQ(result.Files, 2);
  EXPECT_EQ(result.Bytes, 12);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_EQ(job.Status(), a + "/sub/");

  TPreviewJob entryJob(task, 1, PreviewPlan(TPreviewKind::pvSelected, nullptr), 45000);
  EXPECT_EQ(Texts(entryJob.Run()), (QStringList{"*./", " three.txt"}));
  TPreviewJob cancelled(task, -1, plan, 45000);
  cancelled.Cancel();
  const TPreviewResult none = cancelled.Run();
  EXPECT_TRUE(none.Cancelled);
  EXPECT_TRUE(none.Lines.isEmpty());
}

// More entries and subfolders than the scan reads ahead at a time, one entry inside
// another: every file is listed once per entry that holds it, under its own folder, and
// the entries follow one another in their order.
TEST(SelectionPreviewTest, ManyEntriesListEachFolderWithItsOwnFiles) {
  QTemporaryDir dir;
  TBackupTask task(45000);
  for (int e = 0; e < 11; ++e) {
    const QString entry = dir.filePath(QStringLiteral("e%1").arg(e));
    for (int s = 0; s < 10; ++s) {
      const QString folder =
          entry + QStringLiteral("/s%1").arg(s) + (s % 4 ? QString() : QStringLiteral("/deeper"));
      QDir().mkpath(folder);
      Write(folder + QStringLiteral("/e%1s%2.txt").arg(e).arg(s), 1);
    }
    task.AddDir(EntryOf(task, entry));
  }
  task.AddDir(EntryOf(task, dir.filePath("e3/s4")));
  QStringList expected;
  QStringList entries;  // the folders of the entries that lie in no other one
  for (const auto& entry : task.Dirs) {
    if (entries.size() < 11) entries << entry->SPath + u'/';
    QDirIterator files(entry->SPath, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) expected << files.next();
  }
  std::sort(expected.begin(), expected.end());

  const TPreviewResult result =
      TPreviewJob(task, -1, PreviewPlan(TPreviewKind::pvTask, nullptr), 45000).Run();
  QStringList listed;
  QStringList entryOrder;
  QString folder;
  for (const QString& text : Texts(result)) {
    if (text.startsWith(u'*')) {
      folder = text.mid(1);
      if (entries.contains(folder)) entryOrder << folder;
    } else {
      listed << folder + text.mid(1);
    }
  }
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(result.Files, expected.size());
  EXPECT_EQ(entryOrder, entries);
}

namespace {

// A task of two folders, backed up once by the program itself into compressed copies
// below the drive folder; the test then changes files and compares what the preview
// lists with what the next run of the program copies.
class PreviewAgainstRunTest : public testing::Test {
 public:
  void SetUp() override {
    for (int i = 0; i < 12; ++i)
      ASSERT_TRUE(dir.Write(QStringLiteral("Pictures/holiday/img%1.raw").arg(i, 3, 10, QChar(u'0')),
                            QByteArray(3000 + i, 'p')));
    ASSERT_TRUE(dir.Write("Music/a song.txt", "la la la\n"));
    ASSERT_TRUE(dir.Write("Music/Lieder/lied.txt", "lied\n"));
    ASSERT_TRUE(QDir().mkpath(Path("backups")));
    WriteTask(QString());
    RunProgram();
  }
  // The task, with further settings of its own (lines of [Global]).
  void WriteTask(const QString& settings) {
    const QString text = QStringLiteral(
                             "[Global]\nDestination=%1\nDriveId=Drv?\nCompress=1\nDirCount=2\n%4"
                             "[Dir000]\nEnabled=1\nBackupMode=1\nSource=%2\n"
                             "[Dir001]\nEnabled=1\nBackupMode=1\nSource=%3\n")
                             .arg(Path("backups"), Path("Pictures"), Path("Music"), settings);
    ASSERT_TRUE(dir.Write("task.buj", text.toUtf8()));
  }
  QString Path(const QString& rel) const { return dir.Path(rel); }
  // The folder of the copies of a source folder.
  QString CopyFolder(const QString& rel) const { return Path("backups/Drv") + Path(rel); }
  void RunProgram() {
    QString errors;
    ASSERT_EQ(RunWithoutDisplay(QStringLiteral(KV_KORVANE), {"-force", Path("task.buj")}, &errors),
              0)
        << errors.toStdString();
  }
  // Rewrites a source file with other content and a later time.
  void Change(const QString& rel, const QByteArray& content) {
    ASSERT_TRUE(dir.Write(rel, content));
    QFile f(Path(rel));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  }
  // The copies below the backup folder with their size and times: a copy written again
  // with the same content and time still changes its status time.
  QMap<QString, QString> Stamps() const {
    QMap<QString, QString> stamps;
    QDirIterator it(Path("backups"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo info(it.next());
      stamps[info.filePath()] = QString::number(info.size()) + u'@' +
                                QString::number(info.lastModified().toMSecsSinceEpoch()) + u'@' +
                                QString::number(info.metadataChangeTime().toMSecsSinceEpoch());
    }
    return stamps;
  }
  // The source files whose copies the next run of the program writes.
  QStringList CopiedByTheRun() {
    const QMap<QString, QString> before = Stamps();
    RunProgram();
    QStringList copied;
    // Below the drive folder; a run that clears the destination writes its time beside.
    const QString drive = Path("backups/Drv");
    for (const auto& [copy, stamp] : Stamps().asKeyValueRange())
      if (copy.startsWith(drive + u'/') && before.value(copy) != stamp)
        copied << copy.mid(drive.size()).chopped(3);  // ".gz"
    copied.sort();
    return copied;
  }
  // The source files the preview of kind lists for the task as saved (entry -1: all).
  QStringList Previewed(TPreviewKind kind, int entry) {
    TFakeTaskServices services;
    TBackupTask task(45000);
    EXPECT_TRUE(TTaskFile(task, services).LoadTask(Path("task.buj"), true, TInteraction::iaQuiet));
    const TDateTime today = QtToDateTime(QDateTime::currentDateTime());
    const TPreviewResult result = TPreviewJob(task, entry, PreviewPlan(kind, nullptr), today).Run();
    QStringList listed;
    QString folder = entry < 0 ? QString() : task.Dirs[static_cast<size_t>(entry)]->SPath;
    for (const QString& text : Texts(result)) {
      if (text.startsWith(u'*'))
        folder = entry < 0 ? text.mid(1)
                           : JoinPath(task.Dirs[static_cast<size_t>(entry)]->SPath, text.mid(3));
      else
        listed << JoinPath(folder, text.mid(1));
    }
    listed.sort();
    return listed;
  }

  TScratchDir dir;
};

}  // namespace

// After a full run, an update run copies only what changed since: the preview of the
// files to be backed up lists exactly those, over both folders, and the preview of the
// files not to be backed up the rest of a folder.
TEST_F(PreviewAgainstRunTest, TheTaskPreviewListsWhatTheUpdateRunCopies) {
  Change("Pictures/holiday/img000.raw", QByteArray(5000, 'n'));
  Change("Music/a song.txt", "la la la la\n");
  const QStringList previewed = Previewed(TPreviewKind::pvTask, -1);
  EXPECT_EQ(Previewed(TPreviewKind::pvNotToBackup, 0).size(), 11);
  const QStringList copied = CopiedByTheRun();
  EXPECT_EQ(copied, (QStringList{Path("Music/a song.txt"), Path("Pictures/holiday/img000.raw")}));
  EXPECT_EQ(previewed, copied);
  // Nothing changed since: nothing to back up.
  EXPECT_EQ(Previewed(TPreviewKind::pvTask, -1), QStringList());
}

namespace {

// What is done between the first run and the next, and the source files (below the
// scratch folder) that the next run copies: the preview must list exactly those.
struct TRunCase {
  const char* what;
  void (*change)(PreviewAgainstRunTest&);
  QStringList copied;
};
void PrintTo(const TRunCase& c, std::ostream* os) { *os << c.what; }

const QStringList kAllFiles = [] {
  QStringList all{"Music/Lieder/lied.txt", "Music/a song.txt"};
  for (int i = 0; i < 12; ++i)
    all << QStringLiteral("Pictures/holiday/img%1.raw").arg(i, 3, 10, QChar(u'0'));
  return all;
}();

const TRunCase kRunCases[] = {
    // A folder without copies beside folders with copies, before and after them in the
    // walk: its files are all new, the others' only where they changed.
    {"a new folder beside folders with copies",
     [](PreviewAgainstRunTest& f) {
       ASSERT_TRUE(f.dir.Write("Music/Neu/eins.txt", "eins\n"));
       ASSERT_TRUE(f.dir.Write("Music/Neu/zwei.raw", "zwei\n"));
       f.Change("Music/Lieder/lied.txt", "lied lied\n");
     },
     {"Music/Lieder/lied.txt", "Music/Neu/eins.txt", "Music/Neu/zwei.raw"}},
    {"a folder whose copies were removed beside one that keeps them",
     [](PreviewAgainstRunTest& f) {
       for (const QString& name : QDir(f.CopyFolder("Pictures/holiday")).entryList(QDir::Files))
         ASSERT_TRUE(QFile::remove(JoinPath(f.CopyFolder("Pictures/holiday"), name)));
     },
     kAllFiles.mid(2)},
    {"a new file in a folder with copies",
     [](PreviewAgainstRunTest& f) { ASSERT_TRUE(f.dir.Write("Music/b side.txt", "b\n")); },
     {"Music/b side.txt"}},
    // A full backup clears each folder's destination first: every file is copied again,
    // though its copy was up to date.
    {"a full backup",
     [](PreviewAgainstRunTest& f) { f.WriteTask(QStringLiteral("ClearDest=1\nArchBit=1\n")); },
     kAllFiles},
};

class PreviewAgainstRunTableTest : public PreviewAgainstRunTest,
                                   public testing::WithParamInterface<TRunCase> {};

}  // namespace

TEST_P(PreviewAgainstRunTableTest, TheTaskPreviewListsWhatTheNextRunCopies) {
  GetParam().change(*this);
  QStringList expected;
  for (const QString& rel : GetParam().copied) expected << Path(rel);
  expected.sort();
  const QStringList previewed = Previewed(TPreviewKind::pvTask, -1);
  const QStringList copied = CopiedByTheRun();
  EXPECT_EQ(copied, expected) << GetParam().what;
  EXPECT_EQ(previewed, copied) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewAgainstRunTableTest, testing::ValuesIn(kRunCases));
