/*
 * Reads the folder tree depth first: a level is listed in full, then its names are entered,
 * scanned and left again in turn, so the client's current folder matches the recursion level.
 */
#include "editor/ftp_folder_scan.h"

#include "engine/net/ext_ftp.h"

namespace {

// False once the connection is gone: the scan ends there.
bool ScanLevel(TExtFtp& ftp, const std::function<void()>& between, int depthLeft,
               std::vector<TFtpFolder>& out) {
  TDirectoryList dirs;
  if (!ftp.GetDirList(&dirs)) return ftp.Connected();
  if (between) between();
  for (qsizetype i = 0; i < dirs.Count(); ++i) {
    TFtpFolder folder{dirs.Name(i), {}};
    if (depthLeft > 1 && ftp.ChangeToDir(folder.Name)) {
      const bool alive = ScanLevel(ftp, between, depthLeft - 1, folder.Children);
      // Without a way back up, later names would be looked up in the wrong folder, so what was
      // read is kept and the scan ends.
      if (!alive || !ftp.ChangeOneDirUp()) {
        out.push_back(std::move(folder));
        return false;
      }
    }
    out.push_back(std::move(folder));
    if (!ftp.Connected()) return false;
  }
  return true;
}

}  // namespace

std::vector<TFtpFolder> ScanFtpFolders(TExtFtp& ftp, const std::function<void()>& between,
                                       int maxDepth) {
  std::vector<TFtpFolder> tree;
  ScanLevel(ftp, between, maxDepth, tree);
  return tree;
}
