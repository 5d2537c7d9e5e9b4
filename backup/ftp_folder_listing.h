#pragma once
// The listing of one remote folder during a backup: read once before the folder's
// files are compared and kept current by the run's own deletions, uploads and
// renames, so that no replaced file costs another listing of the folder.
#include <QSet>
#include <QString>

#include "engine/net/ext_ftp.h"

class TFtpFolderListing final {
 public:
  // Reads the client's current folder afresh. False when it cannot be listed; the
  // listing is then empty.
  bool Read(TExtFtp& ftp);
  // Reads the folder dir (absolute) without entering it (TExtFtp::GetFileListOf).
  // False when the server cannot list it so; the listing is then empty.
  bool ReadOf(TExtFtp& ftp, const QString& dir);
  // Names are in the form the client lists them (TExtFtp::ListedName).
  bool Has(const QString& name) const { return m_names.contains(name); }
  void Added(const QString& name) { m_names.insert(name); }
  void Removed(const QString& name) { m_names.remove(name); }
  const QSet<QString>& Names() const { return m_names; }
  // Sizes and times as read; valid for the names the run has not changed since.
  const TFileList& Files() const { return m_files; }

 private:
  // The names of the files read, or an empty listing after a failed read.
  bool Take(bool read);

  TFileList m_files;
  QSet<QString> m_names;
};
