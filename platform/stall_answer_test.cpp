#include "platform/stall_answer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/testing/file_system_wrapper.h"

namespace {

// A disk whose folders below /net may stall, and which counts what it is asked.
class TCountingDisk final : public TFileSystemWrapper {
 public:
  bool MayStall(const QString& path) override {
    asked << path;
    return path.startsWith(QStringLiteral("/net"));
  }
  QStringList asked;
};

}  // namespace

TEST(StallAnswer, DiskIsAskedOnlyWhenTheFolderChanges) {
  // The walk passes each file's folder as a part of the file's own name, which is gone
  // by the next file: the answer must hold the folder itself.
  TCountingDisk disk;
  TStallAnswer answer;
  const struct {
    const char* file;
    bool stalls;
  } files[] = {{"/home/a/f1", false},
               {"/home/a/f2", false},
               {"/net/b/f3", true},
               {"/net/b/f4", true},
               {"/home/a/f5", false}};
  for (const auto& f : files) {
    const QString name = QString::fromLatin1(f.file);
    EXPECT_EQ(answer.MayStall(disk, QStringView(name).left(name.lastIndexOf(u'/'))), f.stalls)
        << f.file;
  }
  EXPECT_EQ(disk.asked, QStringList({"/home/a", "/net/b", "/home/a"}));
}
