#pragma once
// The folder tree of an FTP server below the client's current folder, read by entering
// each folder in turn and coming back, for the folder browser of the FTP settings. A
// folder that cannot be entered shows no sub-folders; a lost connection ends the scan
// with what was read so far. UI thread (the client's owner).
#include <QString>
#include <functional>
#include <vector>

class TExtFtp;

struct TFtpFolder {
  QString Name;
  std::vector<TFtpFolder> Children;
};

// between runs after each folder (to keep the window responsive). The scan stops at
// maxDepth levels, so that a server whose folders lead back into themselves ends.
std::vector<TFtpFolder> ScanFtpFolders(TExtFtp& ftp, const std::function<void()>& between,
                                       int maxDepth = 16);
