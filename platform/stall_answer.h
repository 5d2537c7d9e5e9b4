#pragma once
// IFileSystem::MayStall of a path that is asked about again and again (the folder of
// each file of a listing, the archive each entry comes from): the disk is asked when
// the path differs from the one asked before, and the answer is kept for the same
// path. An answer lives as long as the work on that folder or archive, so the holder
// makes a new one (or asks another path) when it moves on.
//
// Belongs to one thread; the disk is not owned.
#include <QString>

#include "platform/file_system.h"

class TStallAnswer final {
 public:
  // disk.MayStall(path), asked only when path is not the path of the last call; the
  // path is copied only then, so that a caller may pass a part of a longer name.
  bool MayStall(IFileSystem& disk, QStringView path);

 private:
  QString m_path;
  bool m_asked = false;
  bool m_mayStall = true;
};
