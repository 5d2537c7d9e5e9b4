/*
 * Collects deferred records per destination folder: BeforeExtract writes the waiting batch when
 * the folder changes and notes the count, and AfterExtract lists the file only if that count has
 * grown.
 */
#include "tools/zip_clearings.h"

#include "foundation/path_utils.h"

void TZipClearings::BeforeExtract(const QString& dest) {
  // Most members follow one in the same folder: that needs no new string.
  const qsizetype length = m_folder.size();
  // With m_folder "/d/a", "/d/a/x.txt" passes; "/d/a/b/x.txt" has a further slash and
  // "/d/ab/x.txt" none after the prefix.
  const bool sameFolder = length > 0 && dest.size() > length + 1 && dest.startsWith(m_folder) &&
                          dest[length] == u'/' && dest.indexOf(u'/', length + 1) < 0;
  if (!sameFolder) {
    const QString folder = GetParentDir(dest);
    if (folder != m_folder) {
      Write();
      m_folder = folder;
    }
  }
  m_before = m_clearings.size();
}

void TZipClearings::AfterExtract(const QString& source, const QString& dest) {
  if (m_clearings.size() > m_before) m_files.append({source, dest});
}

void TZipClearings::Write() {
  if (m_clearings.isEmpty()) return;
  const int rc = ArchiveStore()->ClearMany(m_clearings);
  if (rc != 0 && m_onFailure)
    for (const auto& [source, dest] : m_files) m_onFailure(source, dest, rc);
  m_clearings.clear();
  m_files.clear();
  m_before = 0;
}
