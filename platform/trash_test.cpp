/*
 * Moves real files, folders and links into a trash below a temporary folder, then checks the
 * return code, where the item landed and what its info file says. The fixture points XDG_DATA_HOME
 * into that folder and offers a mount table of its own, so a test chooses between home and volume
 * trash by adding a mount. Info files are read back through Python, whose percent decoding is
 * independent of the writer's. The last test needs no fixture and compares the encoded text
 * directly.
 */
#include "platform/trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/file_name_codec.h"
#include "platform/testing/fake_volume_system.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/test_files.h"

namespace {

// Reads every info file of a trash with Python's own percent decoding: one line per item,
// "<name in files/ as hex> <decoded path as hex> <deletion date>".
const char* const kReadTrash = R"(
import configparser, os, sys, urllib.parse
trash = sys.argv[1]
for name in sorted(os.listdir(os.path.join(trash, 'info'))):
    cp = configparser.ConfigParser(interpolation=None)
    cp.read(os.path.join(trash, 'info', name), encoding='ascii')
    info = cp['Trash Info']
    item = name[:-len('.trashinfo')]
    assert os.path.lexists(os.path.join(trash, 'files', item)), item
    print(os.fsencode(item).hex(), urllib.parse.unquote_to_bytes(info['Path']).hex(), info['DeletionDate'])
)";

struct TTrashTest : ::testing::Test {
  TScratchDir dir;
  // Must stay declared after dir, whose path it uses; on destruction the variable is put back
  // before the folder is removed.
  TScopedEnv data{"XDG_DATA_HOME", dir.bytes() + "/data"};
  TFakeVolumeSystem volumes;

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // With only this mount, every item lies on the home trash's mount, so the home trash is chosen
    // until a test adds another.
    volumes.Mount(QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/sda1"));
  }
  QString Path(const QString& relative) const { return dir.path() + u'/' + relative; }
  QList<QByteArray> TrashLines(const QString& trash) const {
    const TPythonResult r = RunPython(QString::fromLatin1(kReadTrash), {trash});
    EXPECT_TRUE(r.ok()) << r.err.constData();
    // Splitting empty output would give a list with one empty entry, so an empty trash is answered
    // with an empty list.
    return r.out.trimmed().isEmpty() ? QList<QByteArray>() : r.out.trimmed().split('\n');
  }
};

TEST_F(TTrashTest, HomeTrashTakesFilesFoldersAndLinksUnderTheirPathBytes) {
  const QByteArray odd = dir.bytes() + "/50% a\xff.txt";  // not valid UTF-8
  // Created with open, so that the name reaches the disk as exactly these bytes, without passing
  // through a QString.
  const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ASSERT_TRUE(QDir().mkpath(Path("tree/sub")));
  ASSERT_TRUE(WriteTestFile(Path("tree/sub/f"), "y"));
  ASSERT_TRUE(WriteTestFile(Path("target"), "keep"));
  ASSERT_TRUE(QFile::link(Path("target"), Path("link")));

  EXPECT_EQ(MoveToTrash(DecodeFileName(odd), volumes), 0);
  // The trailing slash is cut before the path is split; otherwise the entry name would be empty
  // and the move refused with 5.
  EXPECT_EQ(MoveToTrash(Path("tree/"), volumes), 0);
  EXPECT_EQ(MoveToTrash(Path("link"), volumes), 0);

  const QString trash = Path("data/Trash");
  EXPECT_EQ(FileModeOf(trash), 0700u);
  EXPECT_EQ(ReadTestFile(Path("target")), "keep");
  EXPECT_TRUE(QFileInfo(trash + "/files/link").isSymLink());
  EXPECT_EQ(ReadTestFile(trash + "/files/tree/sub/f"), "y");
  const QList<QByteArray> lines = TrashLines(trash);
  ASSERT_EQ(lines.size(), 3);
  // The script sorts by name, so the order is "50% a...", "link", "tree", whatever the order of
  // the moves.
  EXPECT_EQ(QByteArray::fromHex(lines[0].split(' ')[1]), odd);
  EXPECT_EQ(QByteArray::fromHex(lines[0].split(' ')[0]), "50% a\xff.txt");
  EXPECT_EQ(QByteArray::fromHex(lines[1].split(' ')[1]), dir.bytes() + "/link");
  EXPECT_EQ(QByteArray::fromHex(lines[2].split(' ')[1]), dir.bytes() + "/tree");
  EXPECT_EQ(MoveToTrash(Path("link"), volumes), 2);
}

TEST_F(TTrashTest, TrashListShowsTheItemsUnderTheirOriginalPaths) {
  const QString trashList = FindTool({QStringLiteral("trash-list")});
  if (trashList.isEmpty()) GTEST_SKIP() << "trash-list is not installed";
  ASSERT_TRUE(WriteTestFile(Path("a b.txt"), "x"));
  // Uses the system's mount table instead of the fixture's; item and home trash both lie below
  // dir.
  ASSERT_EQ(MoveToTrash(Path("a b.txt")), 0);
  const TToolResult r = RunTool(trashList, {});
  EXPECT_TRUE(r.out.contains(QFile::encodeName(Path("a b.txt")) + '\n')) << r.out.constData();
}

TEST_F(TTrashTest, SameNameGetsANumberAndNothingIsReplaced) {
  // The second round finds same.trashinfo taken, since info files are created exclusively, so try
  // number 2 stores the item as "same.2".
  for (const QByteArray content : {"first", "second"}) {
    ASSERT_TRUE(WriteTestFile(Path("same"), content));
    ASSERT_EQ(MoveToTrash(Path("same"), volumes), 0);
  }
  EXPECT_EQ(ReadTestFile(Path("data/Trash/files/same")), "first");
  EXPECT_EQ(ReadTestFile(Path("data/Trash/files/same.2")), "second");
  EXPECT_EQ(TrashLines(Path("data/Trash")).size(), 2);
}

TEST_F(TTrashTest, AnotherMountUsesItsOwnTrashWithRelativePaths) {
  // The longest mount point holding the item wins, so vol beats "/" here, although on disk it is
  // just a folder.
  volumes.Mount(Path("vol"), QStringLiteral("ext4"), QStringLiteral("/dev/sdb1"));
  ASSERT_TRUE(QDir().mkpath(Path("vol/docs")));
  ASSERT_TRUE(WriteTestFile(Path("vol/docs/old"), "x"));

  ASSERT_EQ(MoveToTrash(Path("vol/docs/old"), volumes), 0);
  const QString trash = Path("vol/.Trash-") + QString::number(::geteuid());
  EXPECT_EQ(FileModeOf(trash), 0700u);
  const QList<QByteArray> lines = TrashLines(trash);
  ASSERT_EQ(lines.size(), 1);
  // The key is the absolute path without the mount point and its slash: <dir>/vol/docs/old becomes
  // docs/old.
  EXPECT_EQ(QByteArray::fromHex(lines[0].split(' ')[1]), "docs/old");
  EXPECT_FALSE(QFile::exists(Path("data/Trash/info/old.trashinfo")));
}

TEST_F(TTrashTest, AVolumeTrashThatIsNoOwnFolderRefusesAndTheItemStays) {
  volumes.Mount(Path("vol"), QStringLiteral("ext4"), QStringLiteral("/dev/sdb1"));
  ASSERT_TRUE(QDir().mkpath(Path("vol")));
  ASSERT_TRUE(QDir().mkpath(Path("elsewhere")));
  const QString trash = Path("vol/.Trash-") + QString::number(::geteuid());
  ASSERT_TRUE(WriteTestFile(Path("vol/item"), "x"));

  // Making the folder fails with EEXIST, which is tolerated; the open with O_NOFOLLOW then refuses
  // the link.
  ASSERT_TRUE(QFile::link(Path("elsewhere"), trash));  // a planted link
  EXPECT_EQ(MoveToTrash(Path("vol/item"), volumes), 5);
  ASSERT_TRUE(QFile::remove(trash));
  ASSERT_TRUE(WriteTestFile(trash, ""));  // no folder at all
  EXPECT_EQ(MoveToTrash(Path("vol/item"), volumes), 5);

  EXPECT_EQ(ReadTestFile(Path("vol/item")), "x");
  EXPECT_TRUE(QDir(Path("elsewhere")).isEmpty());
  // A refused root must end the move before files and info are made, be it at the volume's top or
  // in the working directory.
  EXPECT_FALSE(QFile::exists(Path("vol/files")));
  EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/files/item"));
}

TEST_F(TTrashTest, AVolumeWithASharedStickyTrashGetsTheUsersFolderInIt) {
  volumes.Mount(Path("vol"), QStringLiteral("ext4"), QStringLiteral("/dev/sdb1"));
  const QString uid = QString::number(::geteuid());
  const struct {
    const char* name;
    mode_t sharedMode;  // 0: no shared trash
    bool shared;        // the item goes into .Trash/<uid>
  } cases[] = {
      {"sticky", 01777, true},
      {"not sticky", 0777, false},
      {"none", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case leaves its trash folder behind, so the volume is emptied to keep one case from
    // deciding the next.
    ASSERT_TRUE(QDir(Path("vol")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(Path("vol")));
    if (c.sharedMode != 0) {
      ASSERT_TRUE(QDir().mkpath(Path("vol/.Trash")));
      // mkpath does not set the sticky bit, so the mode is set explicitly.
      ASSERT_EQ(::chmod(EncodeFileName(Path("vol/.Trash")).constData(), c.sharedMode), 0);
    }
    ASSERT_TRUE(WriteTestFile(Path("vol/item"), "x"));
    ASSERT_EQ(MoveToTrash(Path("vol/item"), volumes), 0);
    const QString used = c.shared ? Path("vol/.Trash/") + uid : Path("vol/.Trash-") + uid;
    EXPECT_EQ(ReadTestFile(used + "/files/item"), "x");
    EXPECT_EQ(FileModeOf(used), 0700u);
    ASSERT_EQ(TrashLines(used).size(), 1);
    // The key is relative to the mount point even when the item lies deeper, in .Trash/<uid>.
    EXPECT_EQ(QByteArray::fromHex(TrashLines(used)[0].split(' ')[1]), "item");
  }
}

TEST(TrashInfo, PathBytesArePercentEncoded) {
  const struct {
    QByteArray path;
    QByteArray key;
  } cases[] = {
      {"/home/u/a.txt", "/home/u/a.txt"},
      {"/a b/50%", "/a%20b/50%25"},
      {"/x\xff\n#?", "/x%FF%0A%23%3F"},
      {"r\xc3\xa9sum\xc3\xa9~_-", "r%C3%A9sum%C3%A9~_-"},
  };
  // Works byte by byte: the two UTF-8 bytes of an accented letter give two escapes, and "%" itself
  // becomes %25, so decoding is unambiguous.
  for (const auto& c : cases) EXPECT_EQ(TrashPathEncode(c.path), c.key) << c.path.constData();
  // Already a local time, so toLocalTime leaves it unchanged and the expected text holds in the
  // machine's own zone.
  const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
  EXPECT_EQ(TrashInfoText("/a b", when),
            "[Trash Info]\nPath=/a%20b\nDeletionDate=2026-03-04T05:06:07\n");
}

}  // namespace
