#pragma once
// The copy workers of FTP destinations, one file per worker: TWriteFtpThread uploads a
// file plain, as ".gz", ".gze", ".enc" or single-file zip (the format written first to
// a temporary file of the client's TempDir: "gzip.tmp", "encrypt.tmp", "zip.tmp") and
// can read the upload back to compare it; TReadFtpThread downloads a stored file and
// restores it; TCompareFtpThread downloads one and compares it with the local file it
// was made from.
//
// They follow the protocol of the copy workers (engine/copy_thread.h) and transfer
// through the run's client, which the owner does not touch until the worker is done.
// Their local side (the source of an upload, the staged files, a download's new file
// and the reference of a compare) goes through the disk they are given, the real one
// by default. A restored file replaces the local destination only once it is complete.
#include <QString>
#include <cstdint>

#include "engine/copy_thread.h"
#include "engine/net/ext_ftp.h"

class TWriteFtpThread : public TGZipThread {
  Q_OBJECT
 public:
  // Uploads sourceName to destName in destDir (the client's current folder after a
  // reconnection). options: coCompress, coZipCompress and coVerify are used.
  // ftp, encryption (may be nullptr) and disk (nullptr: the real one) are not owned
  // and outlive the worker.
  TWriteFtpThread(TExtFtp* ftp, const QString& sourceName, const QString& destDir,
                  const QString& destName, TEncryption* encryption, TCopyOptions options,
                  std::uint32_t bufSize, QThread::Priority priority = QThread::NormalPriority,
                  IFileSystem* disk = nullptr);
  ~TWriteFtpThread() override;

  // Also ends a running transfer after its current buffer.
  void CancelThread() override;
  // Bytes sent; for a single-file zip the size of the source.
  qint64 DestSize() const { return m_fileSize; }
  // With on, destName is a temporary name of the caller's and the upload is stored
  // under it directly; otherwise it goes through the client's own temporary name.
  // Set before the worker starts.
  void SetStoreDirect(bool on) { m_storeDirect = on; }

 protected:
  std::uint32_t Execute() override;

 private:
  std::uint32_t Upload(QIODevice& stream);
  std::uint32_t ReadBack(QIODevice& uploaded);
  std::uint32_t WriteStaged(const QString& stagedName);

  TExtFtp* m_ftp;
  bool m_zipCompress;
  QString m_destDir;
  QString m_remoteName;
  qint64 m_fileSize = 0;
  bool m_storeDirect = false;
};

class TReadFtpThread : public TGUnZipThread {
  Q_OBJECT
 public:
  // Downloads sourceName (remote, in the client's current folder) of fileSize bytes
  // and restores it into destName; ownership as for TWriteFtpThread.
  TReadFtpThread(TExtFtp* ftp, const QString& sourceName, const QString& destName, qint64 fileSize,
                 TEncryption* encryption, bool compress, bool zipCompress, std::uint32_t bufSize,
                 QThread::Priority priority = QThread::NormalPriority, IFileSystem* disk = nullptr);
  ~TReadFtpThread() override;

  void CancelThread() override;
  // Modification time kept in the downloaded file's header (Unix time); 0 when none.
  std::uint32_t ModTime() const { return m_modTime; }

 protected:
  std::uint32_t Execute() override;
  // Downloads the remote file into the temporary stagedName of TempDir().
  std::uint32_t Download(const QString& stagedName);
  // Downloads a plain file straight into the destination.
  std::uint32_t DownloadPlain();
  QString StagedPath(const QString& stagedName) const { return TempDir() + stagedName; }

  TExtFtp* m_ftp;
  QString m_remoteName;
  qint64 m_fileSize;
  bool m_zipCompress;
  bool m_compressed;
  std::uint32_t m_modTime = 0;
};

// DestName is the local reference file.
class TCompareFtpThread final : public TReadFtpThread {
  Q_OBJECT
 public:
  using TReadFtpThread::TReadFtpThread;

 protected:
  std::uint32_t Execute() override;
};
