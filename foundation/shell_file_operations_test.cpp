/*
 * Runs the file operations on real files in a temporary folder and checks both the returned codes
 * and what is on disk afterwards. The base fixture installs no windows; the derived one installs a
 * recorder that logs each window call as a line of text and gives preset answers. Comparing that
 * log shows which windows a set of flags opens, and in what order. Expected codes come in two
 * forms, a negative status from the ShellItem functions and the bare Windows code from the list
 * functions.
 */
#include "foundation/shell_file_operations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "foundation/shell_operation_ui.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/test_files.h"

namespace {

// The marker tells a file that cannot be opened from an empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// GoogleTest builds a new fixture object for each test, so each starts with an empty folder, which
// QTemporaryDir removes again with its content.
class ShellFileOperationsTest : public ::testing::Test {
 protected:
  QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
  QTemporaryDir m_dir;
};

TEST_F(ShellFileOperationsTest, ItemCopyWritesUnderTheDestinationName) {
  ASSERT_TRUE(WriteTestFile(path("source.txt"), "data"));
  // "folder" does not exist yet, so this also checks that the copy creates it.
  EXPECT_EQ(ShellItemCopy(0, path("source.txt"), path("folder/new.txt"), true), 0);
  EXPECT_EQ(ReadAll(path("folder/new.txt")), QByteArray("data"));
  EXPECT_EQ(ReadAll(path("source.txt")), QByteArray("data"));
  EXPECT_EQ(ShellItemCopy(0, path("missing.txt"), path("folder/x.txt"), true),
            static_cast<qint32>(0x80070002));
}

TEST_F(ShellFileOperationsTest, MovesFilesAndFolders) {
  ASSERT_TRUE(WriteTestFile(path("a.txt"), "a"));
  ASSERT_TRUE(QDir().mkpath(path("tree/sub")));
  ASSERT_TRUE(WriteTestFile(path("tree/sub/b.txt"), "b"));
  EXPECT_EQ(ShellItemOperation(0, path("a.txt"), path("moved/a2.txt"), 0, FO_MOVE), 0);
  EXPECT_EQ(ReadAll(path("moved/a2.txt")), QByteArray("a"));
  EXPECT_FALSE(QFileInfo::exists(path("a.txt")));
  // Without FOF_MULTIDESTFILES, "moved" is the folder to move into, so the tree arrives as
  // moved/tree.
  EXPECT_EQ(ShellFileOperation(0, {path("tree")}, {path("moved")}, 0, FO_MOVE, QString()), 0);
  EXPECT_EQ(ReadAll(path("moved/tree/sub/b.txt")), QByteArray("b"));
  // Moving never replaces what is there.
  ASSERT_TRUE(WriteTestFile(path("c.txt"), "c"));
  // 0xB7 is 183, "already exists", in the low bits of the status.
  EXPECT_EQ(ShellItemOperation(0, path("c.txt"), path("moved/a2.txt"), 0, FO_MOVE),
            static_cast<qint32>(0x800700B7));
  EXPECT_EQ(ReadAll(path("moved/a2.txt")), QByteArray("a"));
}

TEST_F(ShellFileOperationsTest, CopiesListsToOneFolderOrToOneDestinationEach) {
  ASSERT_TRUE(WriteTestFile(path("1.txt"), "1"));
  ASSERT_TRUE(WriteTestFile(path("2.txt"), "2"));
  EXPECT_EQ(ShellFileOperation(0, {path("1.txt"), path("2.txt")}, {path("out")}, 0, FO_COPY,
                               QStringLiteral("Copying")),
            0);
  EXPECT_EQ(ReadAll(path("out/2.txt")), QByteArray("2"));
  // ShellCopyFiles pairs the lists by position, so each copy gets a new name in a folder of its
  // own.
  EXPECT_EQ(ShellCopyFiles(0, {path("1.txt"), path("2.txt")}, {path("x/one"), path("y/two")}, true,
                           QString()),
            0);
  EXPECT_EQ(ReadAll(path("x/one")), QByteArray("1"));
  EXPECT_EQ(ReadAll(path("y/two")), QByteArray("2"));
  // Refused at the second name, while the pairs are still being built, so "z" is not written
  // either.
  EXPECT_EQ(ShellCopyFiles(0, {path("1.txt"), path("2.txt")}, {path("z")}, true, QString()),
            87);  // a destination for each name is missing
}

TEST_F(ShellFileOperationsTest, DeletesForGoodOrIntoTheTrash) {
  ASSERT_TRUE(QDir().mkpath(path("data")));
  // The trash lies under XDG_DATA_HOME. Pointing that into the temporary folder keeps the test out
  // of the user's own trash and lets it look for the file in Trash/files.
  TScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(path("data")));
  ASSERT_TRUE(WriteTestFile(path("gone.txt"), "x"));
  ASSERT_TRUE(WriteTestFile(path("kept.txt"), "x"));
  ASSERT_TRUE(QDir().mkpath(path("dir/sub")));
  ASSERT_TRUE(WriteTestFile(path("dir/sub/f"), "x"));

  // Mind the order of the two booleans: ShellDeleteFiles takes Silent and then ToRecycleBin, while
  // ShellItemDeleteFile and ShellItemDeleteDir below take them the other way round.
  EXPECT_EQ(ShellDeleteFiles(0, {path("gone.txt")}, QString(), true, false), 0);
  EXPECT_FALSE(QFileInfo::exists(path("gone.txt")));
  EXPECT_EQ(ShellItemDeleteFile(0, path("kept.txt"), true, true), 0);
  EXPECT_TRUE(QFileInfo::exists(path("data/Trash/files/kept.txt")));
  EXPECT_EQ(ShellItemDeleteDir(0, path("dir"), false, true), 0);
  EXPECT_FALSE(QFileInfo::exists(path("dir")));
  // The folder went with the call before, so this gives "file not found", as a bare 2 because it
  // is a list function.
  EXPECT_EQ(ShellDeleteDir(0, path("dir"), QString(), true, false), 2);
}

// Records what an operation asks of its windows and answers as told.
class TRecordingUi final : public IShellOperationUi {
 public:
  bool confirmAnswer = true;
  // Compared with the step number, which counts from 0; -1 matches no step, so by default nothing
  // is cancelled.
  int cancelAtStep = -1;
  QStringList calls;
  bool ConfirmOperation(int operation, const QStringList& items, bool toTrash) override {
    // "confirm 3 2 0" reads as FO_DELETE, two items, not into the trash.
    calls << QStringLiteral("confirm %1 %2 %3").arg(operation).arg(items.size()).arg(toTrash);
    return confirmAnswer;
  }
  void ProgressStart(int operation, const QString& title, int count) override {
    calls << QStringLiteral("start %1 %2 %3").arg(operation).arg(title).arg(count);
  }
  bool ProgressStep(int done, const QString& item) override {
    // Only the file name is logged, so the expected text does not depend on the temporary folder.
    calls << QStringLiteral("step %1 %2").arg(done).arg(QFileInfo(item).fileName());
    return done != cancelAtStep;
  }
  void ProgressEnd() override { calls << QStringLiteral("end"); }
  void ShowOperationError(const QString& item, std::uint32_t error) override {
    calls << QStringLiteral("error %1 %2").arg(QFileInfo(item).fileName()).arg(error);
  }
};

class ShellOperationWindowsTest : public ShellFileOperationsTest {
 protected:
  void SetUp() override { SetShellOperationUi(&m_ui); }
  // The installed pointer refers to a member of this fixture, so it must be cleared before the
  // fixture is destroyed.
  void TearDown() override { SetShellOperationUi(nullptr); }
  TRecordingUi m_ui;
};

TEST_F(ShellOperationWindowsTest, QuestionsProgressAndErrorsFollowTheFlags) {
  ASSERT_TRUE(WriteTestFile(path("a"), "x"));
  ASSERT_TRUE(WriteTestFile(path("b"), "x"));
  // Declined: nothing is deleted.
  m_ui.confirmAnswer = false;
  EXPECT_EQ(ShellDeleteFiles(0, {path("a"), path("b")}, QStringLiteral("Removing"), false, false),
            1223);
  EXPECT_TRUE(QFileInfo::exists(path("a")));
  // The question is the only call: a refusal returns before the progress starts.
  EXPECT_EQ(m_ui.calls, QStringList({QStringLiteral("confirm 3 2 0")}));
  // Cancelled at the second item: the first is gone, the second stays.
  m_ui.calls.clear();
  m_ui.confirmAnswer = true;
  m_ui.cancelAtStep = 1;
  EXPECT_EQ(ShellDeleteFiles(0, {path("a"), path("b")}, QStringLiteral("Removing"), false, false),
            1223);
  // The cancel comes at step 1, before "b" is deleted. The progress is still closed with "end",
  // and no "error" line follows, because a cancel is not shown as a failure.
  EXPECT_EQ(
      m_ui.calls,
      QStringList({QStringLiteral("confirm 3 2 0"), QStringLiteral("start 3 Removing 2"),
                   QStringLiteral("step 0 a"), QStringLiteral("step 1 b"), QStringLiteral("end")}));
  EXPECT_FALSE(QFileInfo::exists(path("a")));
  EXPECT_TRUE(QFileInfo::exists(path("b")));
  // Silent: no window at all.
  m_ui.calls.clear();
  EXPECT_EQ(ShellDeleteFiles(0, {path("b")}, QString(), true, false), 0);
  EXPECT_TRUE(m_ui.calls.isEmpty());
}

TEST_F(ShellOperationWindowsTest, ACopyAsksOnlyToReplaceAndShowsItsError) {
  ASSERT_TRUE(WriteTestFile(path("s"), "new"));
  ASSERT_TRUE(WriteTestFile(path("d"), "old"));
  m_ui.confirmAnswer = false;
  // FOF_SILENT takes away the progress only, so the question about replacing "d" is still put, and
  // its refusal gives 1223.
  EXPECT_EQ(ShellFileOperation(0, {path("s")}, {path("d")}, FOF_MULTIDESTFILES | FOF_SILENT,
                               FO_COPY, QString()),
            1223);
  EXPECT_EQ(ReadAll(path("d")), QByteArray("old"));
  m_ui.calls.clear();
  // confirmAnswer is still false, so the result 0 also proves that no question was put.
  EXPECT_EQ(ShellFileOperation(0, {path("s")}, {path("e")}, FOF_MULTIDESTFILES | FOF_SILENT,
                               FO_COPY, QString()),
            0);
  EXPECT_TRUE(m_ui.calls.isEmpty());  // a new file: nothing to ask
  EXPECT_EQ(ShellItemCopy(0, path("missing"), path("x"), false), static_cast<qint32>(0x80070002));
  // The error window comes last, after the progress has closed, and names the item with its bare
  // code 2.
  EXPECT_EQ(m_ui.calls.last(), QStringLiteral("error missing 2"));
  m_ui.calls.clear();
  // The same failure with Silent set returns the same status but opens no window.
  EXPECT_EQ(ShellItemCopy(0, path("missing"), path("x"), true), static_cast<qint32>(0x80070002));
  EXPECT_TRUE(m_ui.calls.isEmpty());
}

}  // namespace
