#include "tests/gallery/sample_home.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

constexpr const char* kHome = "/home/anna";

}  // namespace

QString MakeSampleHome() {
  // A mount namespace of the process's own; its mounts stay private so that the tmpfs
  // over /home never shows in the system's tree.
  if (unshare(CLONE_NEWNS) != 0) return {};
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return {};
  if (mount("kvgallery", "/home", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=256m") != 0)
    return {};
  if (mkdir(kHome, 0700) != 0) return {};
  return QString::fromLatin1(kHome);
}
