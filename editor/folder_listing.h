#pragma once
// What a folder holds, read for the windows that show it: the file-selection list of
// an entry of single files and the folder viewer. Names pass the file layer's
// lossless codec, so that a chosen name finds its file again. Reading may block as
// long as the file system does (a hung mount): windows call it on a worker and may
// give up waiting. Any thread.
#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/file_time.h"

struct TListedEntry {
  QString Name;
  bool IsFolder = false;  // a folder, or a link to one
  std::int64_t Size = 0;
  TFileTime Modified = 0;
};

// The files of folder (hidden ones too), and with withFolders its folders before
// them; each group sorted by name without regard to case. A folder that cannot be read
// lists nothing. Stops early, with what it has, once cancel is set.
std::vector<TListedEntry> ListFolder(const QString& folder, bool withFolders,
                                     const std::atomic<bool>& cancel);
