// The workers of the backup formats: thin classes over the format objects of
// engine/copy_format.h that choose the form and the operation. TCopyThread's own
// choice of format and encryption (SetFormat, AttachEncryption) is here too, beside
// the workers that make it, so that copy_thread.cpp stays with the steps.
#include <QFileInfo>

#include "engine/copy_format.h"
#include "engine/copy_thread.h"
#include "engine/file_stream.h"

// The object gets the address of a member of this worker, so one that is attached to several
// workers in turn refers to the last of them. Null leaves the worker without encryption.
void TCopyThread::AttachEncryption(TEncryption* encryption) {
  m_crypting = encryption;
  if (m_crypting) m_crypting->SetEvent(&m_event);
}

// Only the address is kept: the worker does not own the format object.
void TCopyThread::SetFormat(TFormatKind kind) { m_format = &CopyFormat(kind); }

TGZipThread::TGZipThread(const QString& sourceName, const QString& destName,
                         TEncryption* encryption, std::uint32_t bufSize, QThread::Priority priority,
                         IFileSystem* disk)
    : TCopyThread(sourceName, destName, bufSize, priority, disk) {
  AttachEncryption(encryption);
  SetFormat(TFormatKind::kGzip);
  m_compress = true;
  // Becomes part of a failed run's code: the tests expect 0x2000 together with 260 from this
  // worker when its source changes size.
  m_errFlag = kFeGzip;
}

TGUnZipThread::TGUnZipThread(const QString& sourceName, const QString& destName,
                             TEncryption* encryption, std::uint32_t bufSize,
                             QThread::Priority priority, IFileSystem* disk)
    : TCopyThread(sourceName, destName, bufSize, priority, disk) {
  AttachEncryption(encryption);
  SetFormat(TFormatKind::kGzip);
  m_errFlag = kFeGunzip;
}

// The format object does the work with the streams and settings of the worker it is given, so the
// restoring workers differ only in what their constructors choose.
std::uint32_t TGUnZipThread::Execute() { return m_format->Restore(*this); }

TUnZipThread::TUnZipThread(const QString& sourceName, const QString& destName,
                           TEncryption* encryption, std::uint32_t bufSize,
                           QThread::Priority priority, IFileSystem* disk)
    : TCopyThread(sourceName, destName, bufSize, priority, disk) {
  AttachEncryption(encryption);
  SetFormat(TFormatKind::kZipEntry);
  // The same flag as for a gzip restore, so the code alone does not tell the two apart.
  m_errFlag = kFeGunzip;
  m_needCrc = true;
}

std::uint32_t TUnZipThread::Execute() { return m_format->Restore(*this); }

TDecryptThread::TDecryptThread(const QString& sourceName, const QString& destName,
                               TEncryption* encryption, std::uint32_t bufSize,
                               QThread::Priority priority, IFileSystem* disk)
    : TCopyThread(sourceName, destName, bufSize, priority, disk) {
  AttachEncryption(encryption);
  // Without an encryption object the worker is a plain copy and reports errors under the copy
  // flag.
  SetFormat(encryption ? TFormatKind::kEncrypted : TFormatKind::kPlain);
  m_errFlag = encryption ? kFeDecrypt : kFeCopy;
}

std::uint32_t TDecryptThread::Execute() { return m_format->Restore(*this); }

// ------------------------------------------------------------- TWinCopyThread

TWinCopyThread::TWinCopyThread(const QString& sourceName, const QString& destName,
                               TEncryption* encryption, TCopyOptions options, std::uint32_t bufSize,
                               QThread::Priority priority, IFileSystem* disk)
    : TGZipThread(sourceName, destName, encryption, bufSize, priority, disk) {
  // Replaces what the base constructor chose: without coCompress, m_compress goes back to false
  // and the gzip format gives way to another.
  Configure(encryption, options);
}

bool TWinCopyThread::Renew(const QString& sourceName, const QString& destName,
                           TEncryption* encryption, TCopyOptions options, std::uint32_t bufSize,
                           QThread::Priority priority, IFileSystem* disk) {
  // The options are touched only once the base class has accepted the new job; on refusal they
  // stay as they were.
  if (!TCopyThread::Renew(sourceName, destName, bufSize, priority, disk)) return false;
  Configure(encryption, options);
  return true;
}

// Assigns each option whether it is present or not, so that a renewed worker keeps none from its
// previous file.
void TWinCopyThread::Configure(TEncryption* encryption, TCopyOptions options) {
  // As TGZipThread's constructor leaves a worker, then the options.
  AttachEncryption(encryption);
  using O = TCopyOption;
  // Together with coZipCompress this decides whether the entry is packed; without it the zip
  // stores the data as they are.
  m_compress = options.contains(O::coCompress);
  m_zipCompress = options.contains(O::coZipCompress);
  m_verify = options.contains(O::coVerify);
  SetOverwrite(options.contains(O::coOverwrite));
  SetCopyStorage(options.contains(O::coStorage));
  SetCopyAltStreams(options.contains(O::coAltStreams));
  SetCopyPermissions(options.contains(O::coPermissions));
  SetCopyAttr(options.contains(O::coAttributes));
  SetCopyTimeStamp(options.contains(O::coTimeStamp));
  SetCopyCreationTime(options.contains(O::coCreationTime));
  SetCheckTime(options.contains(O::coCheckTime));
  SetNoWriteCache(options.contains(O::coNoCache));
  SetResetArchiveBit(options.contains(O::coResetArchive));
  // Zip goes before gzip, and gzip before mere encryption: coCompress with an encryption object
  // gives kFeGzip and an encrypted gzip file. SetFormat() below must follow the same order, or the
  // error flag would name another form than the one written.
  m_errFlag = m_zipCompress ? kFeZip : m_compress ? kFeGzip : m_crypting ? kFeEncrypt : kFeCopy;
  SetFormat(m_zipCompress ? TFormatKind::kZipEntry
            : m_compress  ? TFormatKind::kGzip
            : m_crypting  ? TFormatKind::kEncrypted
                          : TFormatKind::kPlain);
  // Zip headers carry a CRC, and a verified run asks for one too, even when it is a plain copy.
  m_needCrc = m_verify || m_zipCompress;
}

std::uint32_t TWinCopyThread::Execute() {
  // Verification forces this even if coNoCache was not given; Configure() sets it from the options
  // again on a renewal.
  if (m_verify) SetNoWriteCache(true);
  // Zip and encrypted files keep the source's attributes in their headers.
  m_sourceArchive = CopyAttr() || m_zipCompress || (m_crypting && !m_compress);
  const std::uint32_t code = m_format->Write(*this, m_name);
  // A failed write returns at once, so Verify() only runs on a file that was written without
  // error, and its code is then the result.
  return code != 0 || !m_verify ? code : m_format->Verify(*this);
}

// ------------------------------------------------------------- TCompareThread

TCompareThread::TCompareThread(const QString& backupName, const QString& originalName,
                               TEncryption* encryption, bool compress, bool zipCompress,
                               std::uint32_t bufSize, QThread::Priority priority, IFileSystem* disk)
    : TGUnZipThread(backupName, originalName, encryption, bufSize, priority, disk) {
  // The backup's form replaces the gzip settings of the base constructor, in the order zip, gzip,
  // encryption, so zipCompress wins if compress is set too. A plain compare has no flag, and its
  // codes come without one.
  m_errFlag = zipCompress ? kFeZip : compress ? kFeGunzip : encryption ? kFeDecrypt : 0;
  SetFormat(zipCompress  ? TFormatKind::kZipEntry
            : compress   ? TFormatKind::kGzip
            : encryption ? TFormatKind::kEncrypted
                         : TFormatKind::kPlain);
}

std::uint32_t TCompareThread::Execute() {
  // The worker's source is the backup, its destination the original. Both are opened
  // first; only an open that failed asks whether the file is there at all, so that a
  // compare costs the two opens and reads, and no attribute store is read.
  auto original = std::make_unique<THandleStream>();
  // The outcome is kept rather than returned, so that both files can be checked for existence
  // before an open error is reported.
  const bool originalOpen = original->OpenRead(DestNameXL, m_disk) == 0;
  if (!originalOpen && !m_disk.Exists(DestNameXL, TEntryKind::kAny, true)) return kCopyNotFound;
  auto backup = std::make_unique<THandleStream>();
  const bool backupOpen = backup->OpenRead(SourceNameXL, m_disk) == 0;
  if (!backupOpen && !m_disk.Exists(SourceNameXL, TEntryKind::kAny, true))
    return kFeSecondError | kFeNotFound;
  // Reached only when neither file was found missing: a missing backup is therefore reported ahead
  // of an original that exists but does not open.
  if (!originalOpen) {
    // Taken now, as the stream that holds the text ends with this function.
    SetMessage(original->errorString());
    return kCopyOpenFailed;
  }
  if (!backupOpen) {
    SetMessage(backup->errorString());
    return kFeSecondError | kFeOpen;
  }
  // The roles turn round here: the original becomes the source stream and the backup the
  // destination stream, opposite to the worker's file names.
  SetSource(std::move(original));
  SetDest(std::move(backup));
  const std::uint32_t code = m_format->Compare(*this, *Source(), *Dest());
  // Both files are let go whatever the comparison found.
  ReleaseStreams();
  return code;
}
