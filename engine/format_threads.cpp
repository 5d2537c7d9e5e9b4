// The workers of the backup formats: writing gzip files, restoring gzip, encrypted
// and single-file zip files. Their steps are in gz_steps.cpp, enc_steps.cpp and
// single_zip_steps.cpp.
#include "engine/copy_thread.h"

#include <QFileInfo>

void TCopyThread::AttachEncryption(TEncryption* encryption) {
  m_crypting = encryption;
  if (m_crypting) m_crypting->SetEvent(&m_event);
}

TGZipThread::TGZipThread(const QString& sourceName, const QString& destName,
                         TEncryption* encryption, std::uint32_t bufSize,
                         QThread::Priority priority, ICopyFileOps* fileOps, IFileSystem* disk)
    : TCopyThread(sourceName, destName, bufSize, priority, fileOps, disk),
      m_name(QFileInfo(sourceName).fileName()) {
  AttachEncryption(encryption);
  m_compress = true;
  m_errFlag = kFeGzip;
}

std::uint32_t TGZipThread::Execute() { return WriteGzFile(m_name); }

TGUnZipThread::TGUnZipThread(const QString& sourceName, const QString& destName,
                             TEncryption* encryption, std::uint32_t bufSize,
                             QThread::Priority priority, ICopyFileOps* fileOps, IFileSystem* disk)
    : TCopyThread(sourceName, destName, bufSize, priority, fileOps, disk) {
  AttachEncryption(encryption);
  m_errFlag = kFeGunzip;
}

std::uint32_t TGUnZipThread::Execute() { return RestoreGzFile(); }

TUnZipThread::TUnZipThread(const QString& sourceName, const QString& destName,
                           TEncryption* encryption, std::uint32_t bufSize,
                           QThread::Priority priority, ICopyFileOps* fileOps, IFileSystem* disk)
    : TCopyThread(sourceName, destName, bufSize, priority, fileOps, disk) {
  AttachEncryption(encryption);
  m_errFlag = kFeGunzip;
  m_needCrc = true;
}

std::uint32_t TUnZipThread::Execute() { return RestoreZipFile(); }

TDecryptThread::TDecryptThread(const QString& sourceName, const QString& destName,
                               TEncryption* encryption, std::uint32_t bufSize,
                               QThread::Priority priority, ICopyFileOps* fileOps, IFileSystem* disk)
    : TCopyThread(sourceName, destName, bufSize, priority, fileOps, disk) {
  AttachEncryption(encryption);
  m_errFlag = encryption ? kFeDecrypt : kFeCopy;
}

std::uint32_t TDecryptThread::Execute() { return m_crypting ? RestoreEncFile() : PlainCopy(); }
