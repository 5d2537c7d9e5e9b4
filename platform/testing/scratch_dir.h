#pragma once
// A temporary folder for tests that create names which are not valid UTF-8: unlike
// QTemporaryDir it removes its tree by the names' bytes (links are removed as
// links, never followed) and makes read-only folders writable on the way.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

class TScratchDir final {
 public:
  TScratchDir() {
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/kv-test-XXXXXX";
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TScratchDir() {
    if (m_path.isEmpty()) return;
    // Pre-order pass opens every folder up for removal; the post-order pass removes.
    nftw(
        m_path.constData(),
        [](const char* p, const struct stat* st, int type, FTW*) {
          if (type == FTW_D) chmod(p, (st->st_mode & 07777) | S_IRWXU);
          return 0;
        },
        32, FTW_PHYS);
    nftw(
        m_path.constData(),
        [](const char* p, const struct stat*, int type, FTW*) {
          return (type == FTW_DP ? rmdir(p) : unlink(p)), 0;
        },
        32, FTW_PHYS | FTW_DEPTH);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  bool isValid() const { return !m_path.isEmpty(); }
  // The folder's path; it is plain ASCII, so text and bytes agree.
  QString path() const { return QString::fromLatin1(m_path); }
  QByteArray bytes() const { return m_path; }
  // A path inside the folder.
  QString Path(const QString& rel) const { return path() + QLatin1Char('/') + rel; }
  // Writes a file inside the folder, making its parent folders; false when it fails.
  bool Write(const QString& rel, const QByteArray& bytes) const {
    const QString file = Path(rel);
    if (!QDir().mkpath(file.section(QLatin1Char('/'), 0, -2))) return false;
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  }

 private:
  QByteArray m_path;
};
