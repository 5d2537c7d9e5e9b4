#pragma once
// The old copy of a file that a new copy replaces: held open from before the new copy
// is renamed over it until that copy has ended, then let go on one of a few threads
// that the process keeps for this.
//
// Freeing a file's blocks waits for the disk (a volume that passes freed blocks on to
// its device does so before the call returns). When the rename over the old copy
// drops its last reference, that wait falls inside the rename, which holds the
// destination folder locked meanwhile: every other copy that creates or renames a
// file in the folder waits behind it, so the copies of a folder end one after the
// other at the disk's pace whatever the number of workers. Held open here, the old
// copy is freed where it is let go, outside any folder lock, several at once.
//
// Its space is free again a little later than before: when the run has ended its new
// copy, not when the rename was made.
#include <QString>

#include "platform/file_descriptor.h"

class TReplacedCopy final {
 public:
  TReplacedCopy() = default;
  // Lets the held copy go.
  ~TReplacedCopy() { Release(); }
  TReplacedCopy(TReplacedCopy&&) noexcept = default;
  TReplacedCopy& operator=(TReplacedCopy&&) noexcept = default;

  // Holds the file at path open (a link as the link). Nothing is held when it cannot
  // be opened: it is then freed where it always was.
  void Hold(const QString& path);
  bool HeldForTests() const { return m_file.Valid(); }
  // Hands the held copy to a releasing thread.
  void Release();

  // Waits until every copy let go so far has been released.
  static void WaitReleased();
  // Whether a copy let go is still on its way to be released: its space is not free yet.
  static bool AnyUnreleased();

 private:
  TFileDescriptor m_file;
};
