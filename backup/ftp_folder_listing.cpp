/*
 * Read and ReadOf let the client fill m_files, then Take rebuilds m_names from it or empties both
 * when the read failed.
 */
#include "backup/ftp_folder_listing.h"

bool TFtpFolderListing::Read(TExtFtp& ftp) {
  ftp.InvalidateListing();
  return Take(ftp.GetFileList(&m_files));
}

bool TFtpFolderListing::ReadOf(TExtFtp& ftp, const QString& dir) {
  return Take(ftp.GetFileListOf(dir, m_files));
}

bool TFtpFolderListing::Take(bool read) {
  m_names.clear();
  if (!read) {
    m_files.Clear();
    return false;
  }
  for (qsizetype i = 0; i < m_files.Count(); ++i) m_names.insert(m_files.Name(i));
  return true;
}
