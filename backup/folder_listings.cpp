#include "backup/folder_listings.h"

#include <system_error>

#include "foundation/lock_file.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"

TSourceFiles::TSourceFiles(const QString& folder, std::size_t ahead)
    : m_code(FindFirst(JoinPath(folder, QStringLiteral("*")), kFaFiles, m_rec)),
      m_ahead(ahead < 1 ? 1 : ahead) {}

TSourceFiles::~TSourceFiles() { FindClose(m_rec); }

void TSourceFiles::ReadAhead() {
  while (m_code == 0 && m_files.size() < m_ahead) {
    if (!(m_rec.Attr & kFileAttributeDirectory) &&
        m_rec.Name.compare(QLatin1String(kLockFileName), Qt::CaseInsensitive) != 0) {
      m_files.push_back(m_rec);
      m_files.back().State.reset();
    }
    m_code = FindNext(m_rec);
  }
}

bool TSourceFiles::Next(TSearchRec& rec) {
  if (m_files.empty()) ReadAhead();
  if (m_files.empty()) return false;
  rec = std::move(m_files.front());
  m_files.pop_front();
  return true;
}

void TSourceFiles::Close() {
  FindClose(m_rec);
  m_files.clear();
  if (m_code == 0) m_code = kErrorNoMoreFiles;  // the entry in hand is not given out either
}

TDestListing::TDestListing(const QString& folder) : m_folder(folder) {
  try {
    m_result = std::async(std::launch::async, [folder] {
      TResult r;
      r.ok = ReadFolderFiles(folder, r.files);
      return r;
    });
  } catch (const std::system_error&) {
    // No thread to be had: Take reads the folder itself.
  }
}

bool TDestListing::Take(QHash<QString, TFileInfo>& files) {
  if (!m_result.valid()) return ReadFolderFiles(m_folder, files);
  TResult r = m_result.get();
  files = std::move(r.files);
  return r.ok;
}
