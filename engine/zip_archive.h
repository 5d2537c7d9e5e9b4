#pragma once
// Zip archives of a backup: the record of one entry, the archive's exception, the
// records of the central directory, and TZip, the part that the writer
// (engine/zip_write.h) and the reader (engine/zip_read.h) share.
//
// Entry names are paths relative to the archive's base folder with "/" as separator;
// folder entries end in "/". A folder is an entry with the folder attribute or a
// trailing "/", never merely an entry of size 0, so empty files stay files.
// External attributes hold the attribute bits (engine/copy_thread.h) in their low 16
// bits and the Unix mode in their high 16 bits, with the Unix host in the "version
// made by", so that other tools restore permissions.
//
// Sizes and offsets of 0xFFFFFFFF or more go into Zip64 fields; the archive gets the
// Zip64 end record and locator when the directory ends at or beyond 0xFFFFFFFF, holds
// 65,535 entries or more, or is that large itself.
//
// A split archive is written under its final name; each full segment is moved to the
// name with the extension ".z01", ".z02", ... (engine/backup_file_info.h
// GetZipSegmentName) and the last part keeps the final name. The first segment starts
// with the split signature; local headers and directory entries never straddle two
// segments; offsets are relative to the segment file that holds the record.
//
// An archive object is used on the thread that created it (the UI thread); its
// entries' data are moved by one worker thread at a time (engine/zip_threads.h) while
// that thread waits with its event loop running.
#include <QByteArray>
#include <QString>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/encryption.h"
#include "engine/file_action.h"
#include "engine/file_stream.h"
#include "foundation/stream_errors.h"

class TWorkerThread;

inline constexpr std::uint16_t kZipExtraZip64 = 0x0001;
inline constexpr std::uint16_t kZipExtraAes = 0x9901;
inline constexpr std::uint16_t kZipExtraName = 0x9909;
// Marks a stored name as a file name's bytes that are not UTF-8 (engine/zip_names.h
// StoreZipName); its data: one byte, the version 1. Other readers pass it over.
inline constexpr std::uint16_t kZipExtraFileNameBytes = 0x564B;
// Entry data that must be staged (split archives, entries spanning segments) stay in
// memory up to this size.
inline constexpr qint64 kZipStageInMemory = 0x3200000;  // 50 MiB

// One entry of an archive's directory.
struct TPkHeader {
  QByteArray FName;    // name bytes as stored; the plain name when it was encrypted
  QByteArray EBuffer;  // data of the encrypted-name field of a written entry
  std::uint32_t ErrCode = 0;
  std::uint32_t TimeStamp = 0;  // DOS date and time, local
  std::uint32_t CRC = 0;
  std::uint16_t PkVersion = 20;  // version needed
  std::uint16_t GpFlag = 0;
  std::uint16_t Attr = 0;      // attribute bits (low 16 bits of the external attributes)
  std::uint16_t UnixMode = 0;  // high 16 bits of the external attributes
  std::uint16_t CompMethod = 0;
  std::uint16_t Tag = 0;
  std::uint16_t DirLength = 0;  // read entries: 46 + name + extra; 0 for written ones
  std::uint16_t Segment = 0;    // disk that holds the local header
  std::uint16_t EncMode = 0;    // AES strength; 0 when the data are not encrypted
  std::uint16_t EncVers = 0;    // AES vendor version
  std::uint16_t EncMeth = 0;    // method inside the encryption
  qint64 Offset = 0;
  qint64 CSize = 0;
  qint64 USize = 0;
  bool IsAE2 = false;
  bool FileNameBytes = false;  // the name is a file name's bytes (kZipExtraFileNameBytes)

  // A folder: the folder attribute or a name ending in "/".
  bool IsDir() const;
  // Offset or a size needs a Zip64 field.
  bool Zip64() const;
  // A copy with another offset.
  TPkHeader Assign(qint64 offset) const;
};

// A failure of an archive operation. ZipError() is the file error code
// (foundation/file_error.h) with the zip operation nibble 0x4000.
class EZipError : public EStreamError {
 public:
  EZipError(const QString& errString, std::uint32_t errCode, const QString& sysErrMsg);
  std::uint32_t ZipError() const { return m_zipError; }
  std::uint32_t SysError() const { return 0; }
  const QString& SysErrorMsg() const { return m_sysErrorMsg; }

 private:
  std::uint32_t m_zipError;
  QString m_sysErrorMsg;
};

// The AES field of one entry.
struct TPKExtraEncField {
  std::uint16_t Version = 2;  // 1: AE-1, 2: AE-2 (no CRC kept)
  std::uint8_t Mode = 1;      // strength 1-3
  std::uint16_t Method = 8;   // method of the data inside the encryption
};

// Record bytes.
QByteArray ZipAesField(const TPKExtraEncField& field);
// Puts CRC (when withCrc) and sizes into the local header that begins at header: the
// 32-bit fields, or with zip64 the Zip64 field that follows the name.
void PutZipLocalValues(char* header, bool withCrc, std::uint32_t crc, qint64 cSize, qint64 uSize,
                       bool zip64);
// The central-directory entry of header (Zip64 field, AES field when EncMode is set,
// encrypted-name field when flag bit 8 is set).
QByteArray ZipCentralEntryBytes(const TPkHeader& header);

// A file name that may be written below a destination folder: not empty, not
// absolute, no drive letter, no ".." part.
bool IsSafeZipEntryName(const QString& name);

// Called while the owner waits for a worker; true ends the wait (the copy time-out).
using TTimeOutEvent = std::function<bool()>;

class TZip {
 public:
  struct TEntry {
    QString Name;  // as the caller gave it (writer) or decoded (reader)
    TPkHeader Header;
    // Reader: the stored name, decoded by its flags alone, stays below a destination
    // folder (IsSafeZipEntryName), checked once as the directory is read.
    bool SafeName = false;
  };

  virtual ~TZip();
  TZip(const TZip&) = delete;
  TZip& operator=(const TZip&) = delete;

  // Frees an earlier encryption; with a non-empty password makes the archive's
  // encryption with that key mode (0: by the password's length).
  void InitEncryption(const QByteArray& password, int keyMode);

  // Copies length bytes from this archive's position into other's at its position.
  // 0 or the error kind; message tells why.
  std::uint32_t CopyToZip(TZip& other, qint64 length, QString& message);

  bool IsTemp() const { return m_isTemp; }
  void SetIsTemp(bool v) { m_isTemp = v; }
  bool EncryptNames() const { return m_encNames; }
  void SetEncryptNames(bool v);
  // The last failure concerned the destination (write failed, low disk space).
  bool ErrorFlag() const { return m_errorFlag; }
  void SetOnProgress(TFileProgressEvent onProgress) { m_onProgress = std::move(onProgress); }
  void SetOnTimeout(TTimeOutEvent onTimeout) { m_onTimeout = std::move(onTimeout); }
  QThread::Priority ThreadPriority() const { return m_priority; }
  const QString& TempDir() const { return m_tmpDir; }
  // An existing folder, else the program's temporary folder.
  void SetTempDir(const QString& dir);
  int NumberOfSegments() const { return m_numSeg; }
  const std::vector<TEntry>& Directory() const { return m_fileList; }
  bool IsEmpty() const { return m_fileList.empty(); }
  qint64 FilePosition() const { return m_stream ? m_stream->pos() : 0; }
  // Moves the archive stream, for tests that write at a chosen place.
  void SetFilePositionForTests(qint64 pos) {
    if (m_stream) m_stream->seek(pos);
  }
  const QString& ZipName() const { return m_zipName; }

 protected:
  // Creates the archive file (create) or opens it for reading; raises
  // EExtFileStreamError. With folder (the folder held that zipName lies directly in) the
  // file is created in it as a new one (THandleStream::CreateIn): never through a link.
  // The archive works on disk, which must outlive it.
  TZip(const QString& zipName, const QByteArray& password, int keyMode, int bufSize, bool create,
       IFileSystem& disk, const TOpenFolder* folder = nullptr);

  // Runs the worker until it is done (event loop, 10 ms steps) or the time-out
  // handler ends the wait (useTimeout); a worker still running then is cancelled.
  // Answers false when the wait was ended by the time-out.
  bool WaitForWorker(TWorkerThread& worker, bool useTimeout);
  // Copies length bytes between the streams' positions on a worker; 0 or the error
  // kind (low 8 bits) with message.
  std::uint32_t CopyStretch(QIODevice& source, QIODevice& dest, qint64 length, bool speedLimit,
                            QString& message);
  // Reports a step of the archive object itself, then lets the event loop run once.
  void ReportProgress(TFileAction action, qint64 count, bool speedLimit);
  // The segment file of index (0-based) of this archive.
  QString SegmentName(int index) const;
  // Gathers length bytes of entry data that start at the position of segment file
  // index and may go on into the following segments (the last one is the archive
  // file) into stage. 0, or the kind: 36 when a segment is missing, 4 for a read
  // failure, 257 when the stage refuses the data.
  std::uint32_t CollectSegments(THandleStream& segment, int index, qint64 length, QIODevice& stage,
                                QString& message);

  IFileSystem& m_disk;
  std::uint32_t m_bufferSize;
  bool m_isTemp = false;
  bool m_encrypt = false;
  bool m_encNames = false;
  bool m_errorFlag = false;
  std::unique_ptr<TEncryption> m_encryption;
  TPKExtraEncField m_pkExtraCrypt;
  TFileProgressEvent m_onProgress;
  TTimeOutEvent m_onTimeout;
  std::unique_ptr<THandleStream> m_stream;  // the current segment (reader: the last part)
  QThread::Priority m_priority = QThread::NormalPriority;
  QString m_tmpDir;
  QString m_baseDir;
  QString m_zipName;
  int m_numSeg = 1;
  int m_curSeg = 0;
  std::vector<TEntry> m_fileList;
};
