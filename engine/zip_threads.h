#pragma once
// The workers that move the data of one zip archive entry (engine/zip_archive.h):
// writing it into the archive, verifying it there, extracting it and comparing it with
// a file. They follow the protocol of the copy workers (engine/copy_thread.h): results
// in ErrorCode() (with the zip nibble 0x4000) and SysErrorMsg() once Done(), pause and
// cancel between buffers, progress on the owner's thread.
//
// The archive stream handed to a worker is not owned by it; the owner does not touch
// it until the worker is done. A file the worker opens itself is closed by it; a
// source stream handed to the write worker is freed by the worker.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

#include "engine/copy_thread.h"
#include "engine/zip_format.h"

class TZipThread : public TGZipThread {
  Q_OBJECT
 public:
  // Counters of the data moved, once Done(): plain bytes, bytes in the archive.
  qint64 BytesRead() const { return UTotal; }
  qint64 BytesWritten() const { return CTotal; }

 protected:
  TZipThread(const QString& sourceName, const QString& destName, TEncryption* encryption,
             bool speedLimit, std::uint32_t bufSize, QThread::Priority priority,
             TFileProgressEvent onProgress);

  bool m_speedLimit;
};

// What the write workers of one archive keep from one entry to the next, so that a
// small entry costs no fresh buffers: the source's data, its deflated form before it is
// encrypted, and the buffer in which the entry is put together (deflating keeps its own state per
// thread, engine/compression_stream.h AppendDeflated). The archive owns it; one worker uses it at a
// time.
class TZipEntryPacker {
 public:
  // Entries of files up to this size are put together in memory and written at once.
  static constexpr qint64 kLimit = 0x100000;

  QByteArray& Input() { return m_input; }
  QByteArray& Deflated() { return m_deflated; }  // before encryption
  QByteArray& Entry() { return m_entry; }

 private:
  QByteArray m_input;
  QByteArray m_deflated;
  QByteArray m_entry;
};

// Writes the entry data of a file, or of a stream, into zStream at its position:
// deflated when compress (and the data are not empty), else stored; with an encryption
// object always deflated and then encrypted.
class TZipWriteThread final : public TZipThread {
  Q_OBJECT
 public:
  TZipWriteThread(const QString& fileName, TEncryption* encryption, QIODevice& zStream,
                  bool compress, bool speedLimit, std::uint32_t bufSize, QThread::Priority priority,
                  TFileProgressEvent onProgress);
  // The stream's data from its position on; the worker frees source (may be nullptr:
  // the result is then 274, "Undefined stream").
  TZipWriteThread(std::unique_ptr<QIODevice> source, TEncryption* encryption, QIODevice& zStream,
                  bool compress, bool speedLimit, std::uint32_t bufSize, QThread::Priority priority,
                  TFileProgressEvent onProgress);

  // A file's entry: the worker writes header (the local header, CRC and sizes 0)
  // before the data. With a packer, an entry whose file holds at most
  // TZipEntryPacker::kLimit bytes is put together in memory with CRC (when crcInHeader)
  // and sizes filled in, and written in one piece; Packed() then tells that the header
  // needs no patching. Call before Start().
  void SetEntry(const QByteArray& header, bool crcInHeader, TZipEntryPacker* packer);
  bool Packed() const { return m_packed; }

 protected:
  std::uint32_t Execute() override;

 private:
  std::uint32_t WritePacked();
  std::uint32_t EncryptInto(QByteArray& entry);
  std::uint32_t StoreInto(QByteArray& entry);

  QIODevice& m_zStream;
  std::unique_ptr<QIODevice> m_givenSource;
  bool m_fromStream;
  QByteArray m_header;
  bool m_crcInHeader = true;
  TZipEntryPacker* m_packer = nullptr;
  bool m_packed = false;
};

// Checks the entry data of length bytes that begin at zStream's position: with an
// encryption object the password and authentication code, else the CRC (and size)
// of the inflated (compress) or stored data. A mismatch gives 268.
class TZipVerifyThread final : public TZipThread {
  Q_OBJECT
 public:
  TZipVerifyThread(TEncryption* encryption, std::uint32_t crc, QIODevice& zStream, qint64 length,
                   qint64 uSize, bool compress, bool speedLimit, std::uint32_t bufSize,
                   QThread::Priority priority, TFileProgressEvent onProgress);

 protected:
  std::uint32_t Execute() override;

 private:
  QIODevice& m_zStream;
  std::uint32_t m_expectedCrc;
  qint64 FLength;
  qint64 FSize;
};

// Extracts entry data at zStream's position into a file or a stream. The data never
// grow beyond the declared size; CRC and size must match (260); an encrypted entry
// needs an encryption object (267).
class TZipReadThread : public TZipThread {
  Q_OBJECT
 public:
  // Into the file fileName (created anew).
  TZipReadThread(QIODevice& zStream, const QString& fileName, TEncryption* encryption,
                 const TZipFileInfo& zipInfo, bool speedLimit, std::uint32_t bufSize,
                 QThread::Priority priority, TFileProgressEvent onProgress);
  // Into dest (not owned; nullptr gives 274).
  TZipReadThread(QIODevice& zStream, QIODevice* dest, TEncryption* encryption,
                 const TZipFileInfo& zipInfo, bool speedLimit, std::uint32_t bufSize,
                 QThread::Priority priority, TFileProgressEvent onProgress);
  // Into dest, without encryption; the worker reads the local header at zStream's
  // position first (260 when it does not read).
  TZipReadThread(QIODevice& zStream, QIODevice* dest, bool speedLimit, std::uint32_t bufSize,
                 QThread::Priority priority, TFileProgressEvent onProgress);

 protected:
  std::uint32_t Execute() override;
  // Opens the destination or reference (file or stream) and reads the local header
  // when asked; 0 or the code.
  std::uint32_t Prepare(bool reference, QIODevice*& target);

  QIODevice& m_zStream;
  QIODevice* m_destStream;
  TZipFileInfo FZipInfo;
  bool RdLocalHeader = false;
};

// Extracts the entry into memory or "gzip.tmp" and compares it with the reference
// file or stream (the destination of the constructors): 277 for another size, 286
// for other contents.
class TZipCompareThread final : public TZipReadThread {
  Q_OBJECT
 public:
  using TZipReadThread::TZipReadThread;

 protected:
  std::uint32_t Execute() override;
};
