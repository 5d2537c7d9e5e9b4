#include "platform/folder_handle.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/folder_making.h"
#include "platform/testing/file_fixture.h"
#include "platform/win_error.h"

namespace {

class FolderHandle : public FileFixture {
 protected:
  // A tree below /top with a real folder, a link to a folder outside and a link to a
  // file outside, whose targets hold what must never change.
  void SetUp() override {
    FileFixture::SetUp();
    MkDir("/top");
    MkDir("/top/real");
    MkDir("/outside");
    Write("/outside/kept", "outside");
    Link(Raw("/outside"), "/top/linked");
    Link(Raw("/outside/kept"), "/top/real/planted");
  }
};

}  // namespace

// The walk from the top follows no link below it, wherever the link stands; the top
// itself is the user's choice and is followed.
TEST_F(FolderHandle, TheWalkBelowTheTopRefusesEveryLink) {
  const struct {
    const char* top;
    const char* path;
    std::uint32_t code;
  } cases[] = {
      {"/top", "/top/real", 0},
      {"/top", "/top", 0},
      {"/top/linked", "/top/linked", 0},
      {"/top", "/top/linked", kErrorCantResolveFileName},
      {"/top", "/top/linked/deeper", kErrorCantResolveFileName},
      {"/top", "/top/real/planted", kErrorCantResolveFileName},
      {"/top", "/top/real/missing", kErrorPathNotFound},
      {"/top", "/top/real/../linked", kErrorInvalidName},
  };
  for (const auto& c : cases) {
    TFolderHandle folder;
    EXPECT_EQ(TFolderHandle::OpenBelow(Path(c.top), Path(c.path), folder), c.code) << c.path;
    EXPECT_EQ(folder.Fd.Valid(), c.code == 0) << c.path;
  }
}

// Missing folders are made on the walk from the top; a link on the way is refused and
// nothing is made behind it; a missing top is made as a path.
TEST_F(FolderHandle, FoldersBelowTheTopAreMadeAndNoLinkIsFollowed) {
  const struct {
    const char* top;
    const char* path;
    std::uint32_t code;
  } cases[] = {
      {"/top", "/top/real/new/deeper", 0},
      {"/top", "/top/real", 0},
      {"/top", "/top", 0},
      {"/fresh/top", "/fresh/top/sub", 0},
      {"/top", "/top/linked/made", kErrorCantResolveFileName},
      {"/top", "/top/real/planted/made", kErrorCantResolveFileName},
      {"/top", "/top/real/../made", kErrorInvalidName},
  };
  for (const auto& c : cases) {
    TFolderHandle folder;
    EXPECT_EQ(MakeFolderBelow(Path(c.top), Path(c.path), folder), c.code) << c.path;
    EXPECT_EQ(folder.Fd.Valid(), c.code == 0) << c.path;
    EXPECT_EQ(Exists(c.path), c.code == 0) << c.path;
  }
  EXPECT_FALSE(Exists("/outside/made"));
  EXPECT_FALSE(Exists("/top/made"));
  EXPECT_EQ(Read("/outside/kept"), "outside");
}

// A new file is only ever a new file: a link or a file in its place is refused and
// left as it is; removing a link removes the link.
TEST_F(FolderHandle, NamesInTheFolderAreNeverFollowed) {
  TFolderHandle folder;
  ASSERT_EQ(TFolderHandle::OpenBelow(Path("/top"), Path("/top/real"), folder), 0u);
  Write("/top/real/old", "old");
  TFileDescriptor fd;
  EXPECT_EQ(folder.OpenFile("planted", O_RDWR | O_CREAT | O_TRUNC, 0644, fd),
            kErrorCantResolveFileName);
  EXPECT_EQ(folder.OpenFile("planted", O_RDWR, 0, fd), kErrorCantResolveFileName);
  EXPECT_EQ(folder.OpenFile("old", O_RDWR | O_CREAT | O_TRUNC, 0644, fd), kErrorFileExists);
  EXPECT_EQ(Read("/top/real/old"), "old");
  EXPECT_EQ(folder.OpenFile("new", O_RDWR | O_CREAT, 0644, fd), 0u);
  fd.Reset();
  EXPECT_EQ(folder.Rename("new", folder, "planted", false), kErrorFileExists);
  EXPECT_EQ(folder.Remove("planted"), 0u);
  EXPECT_FALSE(Exists("/top/real/planted"));
  EXPECT_EQ(Read("/outside/kept"), "outside");
  EXPECT_EQ(folder.RealPath(), Raw("/top/real"));
}

// A folder renamed while it is held is still the one meant: its names are reached in
// it, not in whatever took its place.
TEST_F(FolderHandle, AFolderHeldStaysTheOneMeantWhenItIsSwapped) {
  Write("/top/real/file", "mine");
  TFolderHandle folder;
  ASSERT_EQ(TFolderHandle::OpenBelow(Path("/top"), Path("/top/real"), folder), 0u);
  ASSERT_EQ(::rename(Raw("/top/real").constData(), Raw("/moved").constData()), 0);
  Link(Raw("/outside"), "/top/real");
  Write("/outside/file", "outside");
  EXPECT_EQ(folder.Remove("file"), 0u);
  EXPECT_FALSE(Exists("/moved/file"));
  EXPECT_EQ(Read("/outside/file"), "outside");
  TFolderHandle again;
  EXPECT_EQ(TFolderHandle::OpenBelow(Path("/top"), Path("/top/real"), again),
            kErrorCantResolveFileName);
}
