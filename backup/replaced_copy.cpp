#include "backup/replaced_copy.h"

#include <fcntl.h>

#include <atomic>
#include <memory>

#include "backup/kept_threads.h"
#include "platform/win_error.h"

namespace {

// A few threads are enough for the waits of one folder's copies to overlap.
QThreadPool& ReleaseThreads() {
  static QThreadPool* const pool = NewKeptThreads(4);
  return *pool;
}

// Copies handed to the releasing threads and not yet released.
std::atomic<int> g_unreleased{0};

}  // namespace

void TReplacedCopy::Hold(const QString& path) {
  // Only a reference is wanted: no read access, and nothing of the file is read.
  (void)OpenFileDescriptor(path, O_PATH | O_NOFOLLOW, 0, TErrnoSite::kFile, m_file);
}

void TReplacedCopy::Release() {
  if (!m_file.Valid()) return;
  auto file = std::make_shared<TFileDescriptor>(std::move(m_file));
  g_unreleased.fetch_add(1);
  ReleaseThreads().start([file] {
    file->Close();
    g_unreleased.fetch_sub(1);
  });
}

void TReplacedCopy::WaitReleased() { ReleaseThreads().waitForDone(); }

bool TReplacedCopy::AnyUnreleased() { return g_unreleased.load() > 0; }
