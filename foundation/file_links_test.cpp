/*
 * Checks link detection, target resolution, descriptor names and the replacement of an empty
 * folder by a link, using real entries in a temporary folder. The tests for CreateJunction build
 * on each other: a folder left by one call is the input of the next.
 */
#include "foundation/file_links.h"

#include <QDir>

#include "foundation/file_info.h"
#include "foundation/file_tree.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

using FileLinks = FileFixture;

TEST_F(FileLinks, KindsAndFinalTargets) {
  // hop2 leads to hop1 and that to the real folder, so both must report the same final target.
  MkDir("/real");
  MkDir("/real/caf\xe9");
  Link("real/caf\xe9", "/hop1");
  Link("hop1", "/hop2");
  Link("gone", "/dangling");
  const QString real = Path("/real/caf\xe9");

  struct Case {
    QByteArray path;
    bool reparse;
    std::uint32_t kind;
    QString target;
  };
  const Case cases[] = {
      {"/hop2", true, kLinkKindSymbolic, real},
      {"/hop2/", true, kLinkKindSymbolic, real},  // a trailing "/" changes nothing
      {"/hop1", true, kLinkKindSymbolic, real},
      {"/dangling", true, kLinkKindSymbolic, QString()},
      {"/real", false, kLinkKindNone, QString()},
  };
  for (const Case& c : cases) {
    // Attributes as a listing gives them, for the entry itself.
    QByteArray entry = c.path;
    if (entry.endsWith('/')) entry.chop(1);
    const std::uint32_t attr = FileGetAttr(RealFileSystem(), Path(entry), false);
    // IsReparsePoint does not strip a trailing slash, so "/hop2/" is judged by the folder it leads
    // to, while GetLinkInfo strips it and still sees the link.
    EXPECT_EQ(IsReparsePoint(Path(c.path)), c.reparse && !c.path.endsWith('/'))
        << c.path.constData();
    // Starting values that no case expects, so a result left unwritten would show.
    QString target = "x";
    std::uint32_t kind = 9;
    EXPECT_EQ(GetLinkInfo(Path(c.path), attr, target, kind), c.kind != kLinkKindNone)
        << c.path.constData();
    EXPECT_EQ(kind, c.kind) << c.path.constData();
    EXPECT_EQ(target, c.target) << c.path.constData();
  }
  QString target;
  // All bits set includes the reparse-point bit, so this value must be refused before that bit is
  // tested, even for a real link.
  EXPECT_FALSE(IsLink(Path("/hop1"), kInvalidFileAttributes, target));
  EXPECT_TRUE(target.isEmpty());
  EXPECT_FALSE(GetLinkTarget(Path("/dangling"), target));
  EXPECT_FALSE(GetLinkTarget(Path("/real"), target));
}

TEST_F(FileLinks, NamesOfOpenDescriptors) {
  Write("/caf\xe9.txt", "");
  const int fd = ::open(Raw("/caf\xe9.txt").constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  QString name;
  EXPECT_TRUE(GetFileNameFromHandle(fd, name));  // also for an empty file
  EXPECT_EQ(name, Path("/caf\xe9.txt"));
  ::close(fd);

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The kernel's name for a pipe does not begin with a slash and so is not taken for a path.
  EXPECT_FALSE(GetFileNameFromHandle(pipeFds[0], name));
  EXPECT_TRUE(GetObjectName(pipeFds[0]).startsWith("pipe:"));
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  EXPECT_EQ(GetObjectName(-1), QString());
}

TEST_F(FileLinks, CreateJunctionReplacesOnlyAnEmptyFolder) {
  MkDir("/target");
  MkDir("/full");
  Write("/full/f", "x");
  EXPECT_EQ(CreateJunction(RealFileSystem(), Path("/full"), Path("/target")), kErrorDirNotEmpty);
  EXPECT_FALSE(IsReparsePoint(Path("/full")));

  // A missing target is no error: the folder and its parent are created and stay, and the next
  // call finds an empty folder to replace.
  EXPECT_EQ(CreateJunction(RealFileSystem(), Path("/new/deep"), Path("/missing")), kErrorSuccess);
  EXPECT_TRUE(IsDirectory(Path("/new/deep")));
  EXPECT_FALSE(IsReparsePoint(Path("/new/deep")));

  EXPECT_EQ(CreateJunction(RealFileSystem(), Path("/new/deep"), Path("/target")), kErrorSuccess);
  QString target;
  ASSERT_TRUE(GetLinkTarget(Path("/new/deep"), target));
  EXPECT_EQ(target, Path("/target"));

  // A relative target is taken from the current folder and stored in full.
  const QString oldCurrent = QDir::currentPath();
  // The current folder belongs to the whole process, so it is put back right after the call.
  QDir::setCurrent(m_tmp.path());
  EXPECT_EQ(CreateJunction(RealFileSystem(), Path("/rel"), "target"), kErrorSuccess);
  QDir::setCurrent(oldCurrent);
  char buf[4096];
  // Reads the stored text itself; GetLinkTarget would resolve a relative text too and hide the
  // difference.
  const ssize_t n = ::readlink(Raw("/rel").constData(), buf, sizeof buf);
  EXPECT_EQ(QByteArray(buf, n > 0 ? n : 0), Raw("/target"));
}
