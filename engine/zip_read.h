#pragma once
// Reads a zip archive (engine/zip_archive.h), also Zip64 and split archives and those
// of other programs (entry comments are skipped; an archive comment is not
// supported): its central directory into Directory(), and single entries extracted
// into files or streams or compared with files through the zip workers
// (engine/zip_threads.h). Every failure raises EZipError with the zip nibble 0x4000.
//
// Entry names are listed as stored with "/" as separator ("\" of other programs
// becomes "/") and without a leading drive. Extraction refuses names that would leave
// a destination folder (absolute, drive letters, ".."), so that no caller builds such
// a path from them.
//
// Calls come from one thread (the UI thread), which waits for each worker with its
// event loop running; Cancel may be called from its event handlers meanwhile.
#include <QHash>
#include <ctime>
#include <functional>

#include "engine/zip_archive.h"
#include "engine/zip_format.h"
#include "platform/archive_store.h"
#include "platform/stall_answer.h"

class QBuffer;
class IFileSystem;
class THandleStream;
class TZipReadThread;

// Whether the local header local tells the same as the central directory's header
// central about how the entry's data are stored: method, encryption, and (unless a data
// descriptor follows the data, when the central values count) both sizes. Data read by
// a header that disagrees would be another entry's or none, so such an entry fails.
bool LocalHeaderAgrees(const TPkHeader& central, const TZipFileInfo& local);

// Reads the small entries of an archive, which lie one after the other: a read that
// starts within or just behind the bytes read last is served from one read of a whole
// window ahead, so that a run of small entries costs a system call per window instead
// of one per entry; a read anywhere else reads just what it asks for, so that a
// restore of a few entries from a large archive reads no more than it needs.
class TReadAhead final {
 public:
  static constexpr qint64 kWindow = 256 * 1024;
  // How far behind the bytes read last a read still counts as going on from them (a
  // data descriptor, a longer local extra field).
  static constexpr qint64 kGap = 4096;
  // Up to count bytes at offset of fd into buffer, without moving fd's position; the
  // bytes given (fewer only at the end of the file), -1 when reading failed.
  qint64 Read(int fd, char* buffer, qint64 count, qint64 offset);

 private:
  QByteArray m_bytes;  // the file's bytes from m_at on
  qint64 m_at = 0;
  bool m_atEnd = false;  // m_bytes reach the end of the file
};

// Told of each entry read: its index and decoded name.
using TDirStat = std::function<void(int n, const QString& s)>;

class TZipRead final : public TZip {
 public:
  // Opens the archive for reading; with a password makes its encryption. Raises
  // EZipError 258 ("Error opening "%s"") when the archive cannot be opened. The
  // archive is read and its entries written on disk, which must outlive the object.
  TZipRead(const QString& zipName, const QByteArray& password, int keyMode, int bufSize,
           IFileSystem& disk = RealFileSystem());
  ~TZipRead() override;

  void ClearFileList() { m_fileList.clear(); }
  // Fills Directory() from the end records and the central directory. Raises
  // EZipError "Error reading from "%s"" with 288 (end records not found, or claims
  // that cannot be true: more entries than the directory has room for, records that
  // do not fill the directory exactly), 292 (a segment missing), 260 (read error),
  // 288 (bad directory signature), 290
  // (unsupported method) or 267 (a name could not be decrypted: the list is filled,
  // undecryptable names as their entry numbers); entries read so far stay listed.
  void ReadDirectory(const TDirStat& callback = {});

  // The entry's name; "" outside the list.
  QString Filename(int index) const;
  // Flag bit 0 of the entry; false outside the list.
  bool IsEncrypted(int index) const;

  // Writes the entry's data to destFilename (replaced when it exists), then sets its
  // time and attributes (without the archive bit when resetArchiveBit). With folder
  // (held open, platform/folder_handle.h) that destFilename lies directly in, the file
  // is made and named in that folder only: a link swapped in for the folder since it
  // was reached is never followed, and a link in the file's place is replaced.
  void ExtractToFile(const TPkHeader& header, const QString& destFilename, bool resetArchiveBit,
                     const TOpenFolder* folder = nullptr);
  void ExtractToFile(int index, const QString& destFilename, bool resetArchiveBit,
                     const TOpenFolder* folder = nullptr);
  // Extracts the unencrypted entry of that name (any case) in the last part into dest
  // and rewinds dest; false when there is no such entry.
  bool ExtractToStream(const QString& fileName, QIODevice& dest);
  // Compares the entry's data with the file refFilename.
  void CompareToFile(const TPkHeader& header, const QString& refFilename);
  void CompareToFile(int index, const QString& refFilename);

  // Where ExtractToFile puts the archive-attribute record of a file whose attributes
  // differ from a new file's only by the cleared archive bit (a member without it,
  // not read-only): with a list, the record is appended to it, for the caller to write
  // together with those of the other files of the folder (TArchiveStore::ClearMany);
  // without one (the default), it is written at once. The list must outlive its use.
  void SetDeferredClearings(QList<TArchiveStore::TClearing>* clearings) { m_deferred = clearings; }

  void Cancel();
  void SetOnReadDirStatus(TDirStat s) { m_onReadDirStatus = std::move(s); }
  qint64 DirectoryOffset() const { return m_dirOffset; }

 private:
  // ExtractToFile of an entry whose name is known to stay below the destination.
  void ExtractSafeName(const TPkHeader& header, const QString& destFilename, bool resetArchiveBit,
                       const TOpenFolder* folder);
  // Moves the directory reading on to segment index (the last one is the archive's
  // stream, the others are opened into segment); false when there is no such segment.
  bool NextSegment(int index, std::unique_ptr<THandleStream>& segment, QIODevice*& current);
  // Replaces the name of an entry whose name is sealed by the one sealed opens to with the
  // encryption object; false when the name is sealed and cannot be opened.
  bool UnsealName(TPkHeader& header, const QByteArray& sealed);
  // Reads the local header of header's entry in s and checks it against header; 0, or
  // kFeRead (unreadable) or kFeHeader (disagreeing).
  std::uint32_t ReadLocal(QIODevice& s, const TPkHeader& header, TZipFileInfo& info);
  // The same for a small entry in the last part, with its data: local header, name,
  // extra field and data in m_entryBytes with one read (two when the local extra field
  // is longer than the central one by more than a margin), the buffer data left at
  // the first byte of the data.
  std::uint32_t ReadSmallEntry(const TPkHeader& header, QBuffer& data, TZipFileInfo& info);
  // Checks the local header info just read against header and takes the central
  // values where a data descriptor follows the data; 0 or kFeHeader.
  std::uint32_t AcceptLocal(const TPkHeader& header, TZipFileInfo& info);
  // What becomes of a file written for an entry besides its data, through its descriptor
  // before it is closed: the write time it gets (none when hasTime is false; timeError
  // tells a failure) and, when wantStatus, its size and write time as the file system
  // keeps them (for DeferClearing).
  struct TFileFinish {
    // The Unix mode the entry holds, which the new file takes before its first byte is
    // written (engine's copies keep modes likewise, platform/file_mode.h); 0: none.
    std::uint32_t mode = 0;
    bool hasTime = false;
    struct timespec mtime {};
    std::uint32_t timeError = 0;
    bool wantStatus = false;
    bool statusRead = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
  };
  // Fills the new file of an entry with its data; 0 or the kind.
  using TFill = std::function<std::uint32_t(THandleStream& dest)>;
  // Writes the entry's file as destFilename, a small one read and checked in memory
  // first (InMemoryEntry), in folder where one is given (ExtractToFile). 0 or the kind,
  // with the system's text in message.
  std::uint32_t PlaceEntryFile(const TPkHeader& header, const QString& destFilename,
                               TFileFinish& finish, QString& message, const TOpenFolder* folder);
  // Whether the entry is small and in the last part and neither the archive nor
  // destFilename's folder may stall: its data are then read and checked in memory on
  // this thread before a file is made for them.
  bool InMemoryEntry(const TPkHeader& header, const QString& destFilename);
  // Creates destFilename anew with the checked data m_entryData, as the fill; removed
  // again when writing fails. exists tells that a file (or anything else) has that name
  // already, and nothing was done.
  std::uint32_t WriteNewFile(const QString& destFilename, TFileFinish& finish, QString& message,
                             bool& exists, const TOpenFolder* folder);
  // Writes the entry's data (fill) to a new file that takes destFilename's place
  // (replacing a file there) only once they are complete and checked, so that a failure
  // (a wrong password) leaves an existing file as it was: a file without a name in its
  // folder, where the file system has them, else one with a name of its own beside it.
  // 0 or the kind, with the system's text in message.
  std::uint32_t WriteEntryFile(const QString& destFilename, const TFill& fill, TFileFinish& finish,
                               QString& message, const TOpenFolder* folder);
  // Gives the file just written (fd) its write time and reads its status, as finish asks;
  // size: the bytes written, -1 when not known.
  static void FinishFile(int fd, IFileSystem& disk, qint64 size, TFileFinish& finish);
  // Gives the new file fd the mode of finish, where the file system keeps modes.
  static void TakeMode(int fd, const TFileFinish& finish);
  // The write time of a DOS time stamp, converted once for a run of entries of one time.
  bool WriteTimeOf(std::uint32_t dosTime, struct timespec& mtime);
  // Moves the entry's data into dest (extraction) or compares them with dest; dest in
  // memory counts as a short move when the archive does not stall.
  std::uint32_t MoveEntry(const TPkHeader& header, QIODevice& dest, bool compare, QString& message);
  // shortJob: the entry is known to take less than a hand-over (it is then moved on
  // this thread).
  std::uint32_t RunWorker(TZipReadThread& worker, bool shortJob, QString& message);
  // Whether moving an entry of info's sizes between the archive and dest is known to
  // be short: small, and neither file on a disk that may stall.
  bool IsShortMove(const TZipFileInfo& info, QIODevice& dest);
  // Whether the file just created as destFilename already reads with the attributes
  // attr: not read-only, archive bit set, and no record of the archive-attribute store
  // under its name (read once per folder). Setting them would then change nothing.
  bool AttributesAsCreated(const QString& destFilename, std::uint32_t attr);
  // Whether the record that clears the archive bit of a new file with the attributes
  // attr may go to the deferred list: that is all that attr changes.
  bool MayDeferClearing(std::uint32_t attr) const;
  // Appends that record for the new file destFilename, of finish's size and time, to
  // the deferred list, when MayDeferClearing; false when it is not.
  bool DeferClearing(const QString& destFilename, std::uint32_t attr, const TFileFinish& finish);
  // Reads the records of destFilename's folder, unless they are those of the last
  // folder; false when the file has no folder or the store cannot be read.
  bool ReadFolderRecords(const QString& destFilename, qsizetype& slash);

  TZipReadThread* m_zipThread = nullptr;
  TStallAnswer m_zipStall, m_destStall;  // of the archive and the last entry's folder
  TDirStat m_onReadDirStatus;
  qint64 m_dirOffset = 0;
  // The archive-attribute records of the last destination folder (AttributesAsCreated).
  QString m_recordsFolder;
  QByteArray m_recordsKey;  // the folder's key in the store
  QHash<QByteArray, TArchiveStore::TRecord> m_records;
  bool m_recordsRead = false;
  QList<TArchiveStore::TClearing>* m_deferred = nullptr;
  QByteArray m_entryBytes;  // ReadSmallEntry's, kept from one entry to the next
  TReadAhead m_readAhead;   // ReadSmallEntry's reads of the last part
  QByteArray m_entryData;   // a small entry's data read into memory, kept likewise
  // WriteTimeOf's last DOS time stamp and its write time (valid with m_lastTimeOk).
  std::uint32_t m_lastDosTime = 0;
  bool m_lastTimeKnown = false;
  bool m_lastTimeOk = false;
  struct timespec m_lastMtime {};
};
