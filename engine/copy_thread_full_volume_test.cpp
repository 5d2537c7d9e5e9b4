// A copy worker that finds no room for its new file (no inode left, while bytes are)
// reports a full volume, as when a write finds no room, in every form it writes; any
// other failure to create the file stays a failure to create it.
#include <gtest/gtest.h>

#include <QDir>

#include "engine/copy_thread.h"
#include "platform/testing/file_fixture.h"

namespace {

constexpr std::uint32_t kBuf = 4096;

class CopyThreadFullVolume : public FileFixture {
 protected:
  // The copy's result code (without the operation nibble) of src into dest, in the
  // form compress and zip choose.
  std::uint32_t Copy(const QByteArray& dest, bool compress, bool zip) {
    TCopyOptions options{TCopyOption::coTimeStamp, TCopyOption::coAttributes};
    std::uint16_t word = options.ToWordForTests();
    if (compress) word |= 1u << static_cast<int>(TCopyOption::coCompress);
    if (zip) word |= 1u << static_cast<int>(TCopyOption::coZipCompress);
    TWinCopyThread copy(Path("/src"), Path(dest), nullptr, TCopyOptions::FromWord(word), kBuf);
    copy.Start();
    EXPECT_TRUE(copy.WaitFor(60000));
    return copy.ErrorCode() & 0xFFF;
  }
  QStringList Entries(const QByteArray& folder) const {
    return QDir(Path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
};

TEST_F(CopyThreadFullVolume, NoInodeLeftIsAFullVolumeInEveryForm) {
  // The root folder and one file take both inodes: bytes are left, files are not.
  if (!Mount("/full", "tmpfs", "size=16m,nr_inodes=2")) GTEST_SKIP() << "may not mount a tmpfs";
  Write("/full/taken", "x");
  Write("/src", QByteArray(20000, 's'));
  const struct {
    const char* form;
    bool compress, zip;
  } forms[] = {{"plain", false, false}, {"gz", true, false}, {"zip", true, true}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.form);
    EXPECT_EQ(Copy("/full/copy", f.compress, f.zip), kCopyLowDiskSpace);
    EXPECT_EQ(Entries("/full"), QStringList{"taken"});
    // A folder that is not there is no full volume.
    EXPECT_EQ(Copy("/missing/copy", f.compress, f.zip), kCopyCreateFailed);
  }
}

}  // namespace
