#include "backup/ftp_folder_listing.h"

bool TFtpFolderListing::Read(TExtFtp& ftp) {
  m_names.clear();
  ftp.InvalidateListing();
  if (!ftp.GetFileList(&m_files)) {
    m_files.Clear();
    return false;
  }
  for (qsizetype i = 0; i < m_files.Count(); ++i) m_names.insert(m_files.Name(i));
  return true;
}
