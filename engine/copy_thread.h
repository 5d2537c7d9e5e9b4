#pragma once
// The copy workers: one worker thread per file copies, compares, compresses or
// verifies it, reports progress, can be paused and cancelled between buffers, and
// never lets a failure escape. It ends with a file error code (foundation/
// file_error.h) or-ed with its operation nibble, and a system message, which the
// owner reads once Done() is true.
//
// Life of a worker: created by the owner, configured (TempDir, VerifyDelay,
// SetOnProgress, options), Start() (or StartOrRunHere()), WaitFor() until Done(),
// results read, freed. An owner whose worker makes no progress for too long hands it
// to Abandon(). An owner with many files may instead give a worker whose job is done
// the next one (TWinCopyThread::Renew): it then is what a new worker would be, but
// keeps its object, its transfer buffer and its file stream objects, which cost a
// small file more than its copy.
//
// A destination is written as a new file in its folder that gets its final name only
// when the data were written completely: a file without a name, which a failed copy
// leaves nothing of, given the name when it is free and else given a name of its own
// and renamed over the existing file (also where the file system has no files without
// names). A failed copy never spoils an existing file, and a cancelled one puts
// nothing in place.
#include <sys/stat.h>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/compression_stream.h"
#include "engine/copy_format.h"
#include "engine/encryption.h"
#include "engine/worker_thread.h"
#include "foundation/file_error.h"
#include "foundation/file_time.h"
#include "platform/archive_store.h"
#include "platform/file_system.h"

struct TZipFileInfo;
class THandleStream;
class TWriteFileStream;

// A source file that the owner of a copy opened for reading, with its status read from
// the open file.
struct TOpenedSource {
  TFileDescriptor Fd;
  struct statx Status {};
};

// The options of a backup's copy worker; bit n of the stored 16-bit word is value n.
enum class TCopyOption : std::uint8_t {
  coCompress = 0,       // write gzip (with coZipCompress: deflate the zip entry)
  coZipCompress = 1,    // write a single-file zip
  coVerify = 2,         // read the written file back and check it
  coOverwrite = 3,      // replace an existing destination
  coStorage = 4,        // copy the document summary
  coAltStreams = 5,     // copy the extended attributes
  coPermissions = 6,    // copy owner, group, mode and access-control list
  coAttributes = 7,     // copy the attributes
  coTimeStamp = 8,      // copy the time stamps
  coCreationTime = 9,   // include the creation (and access) time
  coCheckTime = 10,     // correct time stamps in the future
  coNoCache = 11,       // write through the cache
  coResetArchive = 12,  // clear the archive attribute on the copy
};

class TCopyOptions final {
 public:
  constexpr TCopyOptions() = default;
  constexpr TCopyOptions(std::initializer_list<TCopyOption> options) {
    for (TCopyOption o : options) m_bits = static_cast<std::uint16_t>(m_bits | Bit(o));
  }
  static constexpr TCopyOptions FromWord(std::uint16_t bits) {
    TCopyOptions o;
    o.m_bits = static_cast<std::uint16_t>(bits & 0x1FFF);
    return o;
  }
  // The word FromWord takes, for tests that combine option sets.
  constexpr std::uint16_t ToWordForTests() const { return m_bits; }
  constexpr bool contains(TCopyOption o) const { return (m_bits & Bit(o)) != 0; }

 private:
  static constexpr std::uint16_t Bit(TCopyOption o) {
    return static_cast<std::uint16_t>(1u << static_cast<int>(o));
  }
  std::uint16_t m_bits = 0;
};

// One directory entry as the workers need it.
struct TFileData {
  QString FileName;  // name part only
  QString FullPath;
  qint64 FileSize = 0;
  std::uint32_t FileAttr = 0x20;
  TFileTimestamps TimeStamps;
  // Empty names, size 0, attributes archive only, no time stamps.
  void Reset();
};

// The temporary folder the program uses (else the user's private one), with a
// trailing "/". WorkerTempDir: dir when it is an existing folder, else that one.
QString ProgramTempDir();
QString WorkerTempDir(const QString& dir);

// Resets data, stores the name part of path and looks the path up (links followed,
// any kind of entry): size, attributes and the three times. False when not found.
bool GetFileData(const QString& path, TFileData& data);

// File kinds by the last extension, without regard to case.
bool IsGzFile(const QString& name);   // ".gz"
bool IsGzeFile(const QString& name);  // ".gze"
bool IsEncFile(const QString& name);  // ".enc"
bool IsZipFile(const QString& name);  // ".zip"

// Result codes of the steps (the owner sees them or-ed with the operation nibble).
inline constexpr std::uint32_t kCopyTerminated = kFeTerminated;                   // 128
inline constexpr std::uint32_t kCopyCreateFailed = kFeError | kFeCreate;          // 257
inline constexpr std::uint32_t kCopyOpenFailed = kFeError | kFeOpen;              // 258
inline constexpr std::uint32_t kCopyReadFailed = kFeError | kFeRead;              // 260
inline constexpr std::uint32_t kCopyWriteFailed = kFeError | kFeWrite;            // 261
inline constexpr std::uint32_t kCopyAttrResetFailed = kFeError | kFeAttributes;   // 262
inline constexpr std::uint32_t kCopyLowDiskSpace = kFeError | kFeLowDiskSpace;    // 263
inline constexpr std::uint32_t kCopyVerifyFailed = kFeError | kFeVerification;    // 268
inline constexpr std::uint32_t kCopyNotFound = kFeError | kFeNotFound;            // 270
inline constexpr std::uint32_t kCopySizeMismatch = kFeError | kFeSizeMismatch;    // 277
inline constexpr std::uint32_t kCopyOpenVerifyFailed = kFeError | kFeOpenVerify;  // 278
inline constexpr std::uint32_t kCopyDifferent = kFeError | kFeDifferent;          // 286
inline constexpr std::uint32_t kCopyRenameFailed = kFeError | kFeRenameTemp;      // 291

// The plain copy worker (also when a copy through the file manager is asked for) and
// the base of the other workers. Operation nibble 0x1000; no verification.
class TCopyThread : public TWorkerThread {
  Q_OBJECT

 public:
  // A worker that copies sourceName to destName with a transfer buffer of bufSize
  // bytes. Not started: the owner calls Start() after configuring it. disk (every file
  // the job opens, creates, writes and names, and the finishing steps on the copy) is
  // not owned, outlives the worker and defaults to the real file system.
  TCopyThread(const QString& sourceName, const QString& destName, std::uint32_t bufSize,
              QThread::Priority priority = QThread::NormalPriority, IFileSystem* disk = nullptr);
  ~TCopyThread() override;

  // Copies a source of sourceSize bytes (as its folder's listing gave it) on the
  // owner's thread when that is known to take less than a hand-over to the worker's
  // thread: it fits the transfer buffer and kInPlaceCopyLimit, and the disk says that
  // neither the source nor the destination's folder may stall (a network mount, a
  // pipe). Else, or when the worker is paused, it is started on its thread. The same
  // steps run either way, with the same checks and results. Answers whether the job
  // ran here (it is then Done()).
  bool StartOrRunHere(qint64 sourceSize);
  // As above for an owner that has asked the disk itself (once for many files, say):
  // cannotStall says that the source is a regular file and that neither it nor the
  // destination's folder lies where reads or writes may stall. Either form passes that
  // on to SetDestCannotStall.
  bool StartOrRunHere(qint64 sourceSize, bool cannotStall);
  static constexpr qint64 kInPlaceCopyLimit = 64 * 1024;

  // Asks the worker to stop after its current buffer; the result is then 128.
  virtual void CancelThread();
  // The cancel test; any thread.
  bool IsCancelled() const { return m_userBreak.load(std::memory_order_relaxed); }

  // Frees the source, then the destination stream; failures while closing are
  // ignored. For an owner whose worker no longer runs.
  void ReleaseStreams();
  // For an owner that keeps this worker, whose job is done, for a later Renew instead
  // of freeing it: lets go now of what freeing it would let go of (the progress
  // callback with the reports not yet delivered; the encryption object, which the
  // owner may hand to another worker). False when it cannot be kept: its job is not
  // done, or it was let go (Abandon).
  bool KeepForReuse();
  // For a worker that exceeded the copy time-out: cancels it, lets go of its files so
  // that a hanging read or write ends, and waits for it at most graceMs. A worker that
  // still runs then is left to end on its own and frees itself.
  static void Abandon(std::unique_ptr<TCopyThread> worker, int graceMs);

  // Reports of the worker and of its encryption object reach the callback on the
  // owner's thread.
  void SetOnProgress(TFileProgressEvent onProgress) override;

  // Results, once Done(): 0 or the code with the operation nibble; the nibble; the
  // message of the failure (empty when none); the compression ratio in per mille (-1
  // when not computed).
  std::uint32_t ErrorCode() const { return m_error; }
  std::uint32_t ErrorType() const { return m_errFlag; }
  const QString& SysErrorMsg() const { return m_sysErrMsg; }
  int Ratio() const { return m_ratio; }

  bool CheckTime() const { return m_checkTime; }
  void SetCheckTime(bool v) { m_checkTime = v; }
  bool CopyAttr() const { return m_copyAttr; }
  void SetCopyAttr(bool v) { m_copyAttr = v; }
  bool CopyCreationTime() const { return m_copyCrTm; }
  void SetCopyCreationTime(bool v) { m_copyCrTm = v; }
  bool CopyPermissions() const { return m_copyAcl; }
  void SetCopyPermissions(bool v) { m_copyAcl = v; }
  bool CopyStorage() const { return m_copyStorage; }
  void SetCopyStorage(bool v) { m_copyStorage = v; }
  bool CopyAltStreams() const { return m_copyAltStreams; }
  void SetCopyAltStreams(bool v) { m_copyAltStreams = v; }
  bool CopyTimeStamp() const { return m_copyTimeStamp; }
  void SetCopyTimeStamp(bool v) { m_copyTimeStamp = v; }
  bool Overwrite() const { return m_overwrite; }
  void SetOverwrite(bool v) { m_overwrite = v; }
  // For an owner that has just found that the destination does not exist: the look
  // for it before the data are copied is left out. A name that appears meanwhile is
  // still never replaced without Overwrite: putting the copy in place refuses it, with
  // the result the look would have given (257, the system error 80).
  void SetDestKnownMissing(bool v) { m_destKnownMissing = v; }
  // For an owner that writes a new copy under a temporary name (the destination name)
  // beside an existing file, target, that the copy is to replace: once the whole job
  // succeeded, verification included, this worker renames its file over target on its
  // own thread, so that the owner's thread waits for no rename. Replaced() says, once
  // Done(), whether it did; if not (the rename failed, the job was cancelled), the copy
  // still has the temporary name and the owner puts it in place as before.
  // With owner's times (SetOwnerTimes) the copy takes them before its rename, so that
  // the owner sets none after it; a copy whose times cannot be set is not renamed: the
  // owner then puts it in place and sets its times (with their warning) itself.
  void SetReplaceTarget(const QString& target) { m_replaceTarget = target; }
  bool Replaced() const { return m_replaced; }
  // For an owner that knows the mode a file created with 0666 in the destination's
  // folder takes (platform/created_file_mode.h; 0: not known): a new copy whose
  // wanted bits are that mode already is not given them once more.
  void SetCreatedMode(mode_t mode) { m_createdMode = mode; }
  // For an owner that knows the destination's folder lies on a file system that cannot
  // stall (platform/stall_free_reads.h): the new copy gets its times while it is still
  // open, before it is named (engine/copy_times.h).
  void SetDestCannotStall(bool v) { m_destCannotStall = v; }
  // For an owner that holds the source's and the destination's folder open
  // (IFileSystem::OpenFolder): the source is opened, and the new copy made and named,
  // through them, so that no path is looked up component by component for each small
  // file. Either may be nullptr; one that is not the folder of its name is not used.
  void SetFolders(std::shared_ptr<const TOpenFolder> source,
                  std::shared_ptr<const TOpenFolder> dest);
  // For an owner that opened the source itself, to learn its facts before the copy: the
  // job reads that file, with that status, instead of opening the name again. The
  // worker owns the file from now on.
  void SetOpenedSource(TOpenedSource source) { m_openedSource = std::move(source); }
  // For an owner that gives the copy these times itself once the worker is done: where
  // they may go on the open copy (engine/copy_times.h), the worker sets them there
  // before the copy is named, and OwnerTimesResult() tells how that went. check and
  // allTimes as for SetFileTimestamps (foundation/disk_times.h).
  void SetOwnerTimes(const TFileTimestamps& times, bool check, bool allTimes) {
    m_ownerTimes = TOwnerTimes{times, check, allTimes};
  }
  // Once Done(): empty when the owner's times were not set (the owner sets them by
  // name), else 0 or the error of setting them.
  std::optional<std::uint32_t> OwnerTimesResult() const { return m_ownerTimesResult; }
  // Once Done(): the permission bits of the new file this worker put in place, as it
  // gave them; 0 when they are not known (another file was placed, the file system
  // took no mode, or owner and access lists were copied after it).
  mode_t PlacedFileMode() const { return m_placedMode; }
  bool ResetArchiveBit() const { return m_resetArchive; }
  void SetResetArchiveBit(bool v) { m_resetArchive = v; }
  // Seconds the verification waits, in all, for the written file to open.
  std::uint32_t VerifyDelay() const { return m_maxWait; }
  void SetVerifyDelay(std::uint32_t seconds) { m_maxWait = seconds; }
  // Folder for temporary files, with a trailing "/". An empty or missing folder gives
  // the program's temporary folder. Only some steps need one: the folder is looked at
  // (and the program's made) on first use, not for every worker. Read by the thread that
  // runs the job, or by the owner while it is not running.
  const QString& TempDir() const;
  void SetTempDir(const QString& dir);
  // True: the destination's data are written to the disk before it is closed.
  void SetNoWriteCache(bool v);

 protected:
  // The member's job, on the worker's thread: returns a result code without nibble.
  virtual std::uint32_t Execute();
  // Stores the result: waits while paused, computes the ratio, the message and the
  // code with the nibble, then marks the worker done.
  virtual void DoneThread(std::uint32_t code);

  // Recording a system error: 0 records nothing and answers false; a code without
  // facility bits gets the Windows facility. Answers true otherwise.
  bool SetSysError(std::uint32_t code);
  void SetMessage(const QString& message) { m_sysErrMsg = message; }

  // The shared steps; each returns 0 or a result code. OpenFiles opens the source,
  // reads its facts into SourceFileData and creates the destination's new file;
  // FinishFile puts that file in place, finishes it as the options say and closes
  // both files.
  std::uint32_t OpenFiles();
  std::uint32_t CopyData(QIODevice& source, QIODevice* dest, bool speedLimit, qint64 length);
  std::uint32_t CompareStreams(QIODevice& first, QIODevice& second, bool speedLimit);
  // seal: applied to the deflate output before it is written.
  std::uint32_t CompressData(QIODevice& source, QIODevice& dest, bool speedLimit,
                             const TOutputSeal& seal = {});
  // Deflates the source into dest encrypted as it goes (salt and verifier, the
  // encrypted deflate data, the authentication code): the deflated data need no stage
  // of their own, and a large file's are encrypted while its next blocks are deflated.
  std::uint32_t CompressEncrypted(QIODevice& source, QIODevice& dest);
  // A small source read whole into input (one byte more is asked for, so a source that
  // grew since its size was read is refused), reported, its CRC taken, and deflated in
  // memory onto the end of out: no deflate set-up of its own and one read.
  std::uint32_t DeflateWhole(QByteArray& input, QByteArray& out, bool speedLimit);
  std::uint32_t UncompressData(QIODevice& source, QIODevice* dest, bool speedLimit, qint64 length);
  std::uint32_t UncompressRest(QIODevice& source, QIODevice* dest, bool speedLimit);
  std::uint32_t FinishFile(bool summary, bool altStreams, std::uint32_t attributes,
                           const TFileTimestamps& timeStamps, bool permissions);
  std::uint32_t FinishCopy(bool summary, bool altStreams, bool permissions);
  // The parts of OpenFiles and FinishFile for a job whose data come from elsewhere:
  // CreateDestFile makes the destination's new file, without a name where the file
  // system allows it, and sets it as Dest(); PlaceDest gives that file (fd, its
  // descriptor) the name DestNameXL, over an existing file only with Overwrite(), or
  // answers 128 for a cancelled job. What is not put in place goes when the job ends.
  std::uint32_t CreateDestFile();
  // Opens the source for reading: through its open folder (SetFolders) where that
  // works, else by name; 0 or the code, with the message in source's errorString().
  std::uint32_t OpenSource(std::unique_ptr<THandleStream>& source);
  std::uint32_t PlaceDest(int fd);
  // Opens the written file as the stream to read back, its cached pages dropped.
  std::uint32_t OpenForVerify(const QString& fileName);

  // The job's kind of file (engine/copy_format.h); a plain copy unless a worker sets another.
  void SetFormat(TFormatKind kind);

  // Readies a worker whose job is done for the job the constructor with these
  // arguments would give a new one: every setting, result and state of the last job
  // goes (the encryption object is let go of), and what outlasts a job stays (the
  // transfer buffer where its size is the same, the file stream objects). False,
  // changing nothing, when the job is not done, was let go (Abandon), or the disk is
  // another one: the owner makes a new worker then. Owner thread.
  bool Renew(const QString& sourceName, const QString& destName, std::uint32_t bufSize,
             QThread::Priority priority, IFileSystem* disk);

  // Takes the job's encryption object (not owned; nullptr: none) and makes its loops
  // wait on this worker's pause event.
  void AttachEncryption(TEncryption* encryption);

  // Shared by the gzip and encrypted forms: the source's write time in Unix seconds.
  std::uint32_t SourceUnixTime() const;
  // Shared by the single-file zips and the zip archives. WriteEntryData writes the
  // source's data (SourceFileData.FileSize bytes) as zip entry data into dest at its
  // position: deflated when compress, and encrypted (always deflated) with an
  // encryption object; UTotal, CTotal and the CRC count them. RestoreZipEntry reads a
  // local header from zip and restores its data; RestoreZipData restores the data that
  // begin at zip's position as info describes them. The data never grow beyond the
  // declared uncompressed size, and CRC (AES vendor version 1 and unencrypted entries)
  // and size must match.
  std::uint32_t WriteEntryData(QIODevice& dest, bool compress);
  std::uint32_t RestoreZipEntry(QIODevice& zip, QIODevice& dest);
  std::uint32_t RestoreZipData(QIODevice& zip, QIODevice& dest, const TZipFileInfo& info);
  // A decryption result as a code: 0, 128 for a cancel, else failure.
  std::uint32_t CheckDecryption(TOpResult result, std::uint32_t failure) const;
  TStatusEvent CancelTest() const;
  // Inflation (UncompressData) fails with 260 once it would produce more than this
  // many bytes; -1: no limit.
  qint64 m_inflateLimit = -1;

  // Streams of the job; set and freed by the worker's thread (a stream replaced is
  // freed, or, when it is one of the worker's own file streams, only closed). The
  // worker notes once, when a stream is set, whether it is a file stream, so that the
  // copy loops and the finishing steps need no look at a stream's type for each file.
  void SetSource(std::unique_ptr<QIODevice> stream);
  void SetDest(std::unique_ptr<QIODevice> stream);
  void SetSourceFile(std::unique_ptr<THandleStream> stream);
  void SetDestFile(std::unique_ptr<THandleStream> stream);
  QIODevice* Source() const { return m_source.get(); }
  QIODevice* Dest() const { return m_dest.get(); }
  // stream as a file stream; nullptr when it is another kind (or nullptr).
  THandleStream* FileStream(QIODevice* stream) const;

  QString SourceName, DestName;
  QString SourceNameXL, DestNameXL;  // the same names as the file system is given them
  TFileData SourceFileData;
  ICopyFormat* m_format = &CopyFormat(TFormatKind::kPlain);
  // The name kept in gzip and zip headers; the source's name part by default.
  QString m_name;
  std::uint32_t m_errFlag = kFeCopy;
  bool m_compress = false;
  bool m_verify = false;
  bool m_needCrc = false;  // the CRC of the data is wanted (verification, formats)
  TZCompressionLevel m_compLevel = TZCompressionLevel::zcDefault;
  std::uint32_t m_crc = 0;
  qint64 UTotal = 0;
  qint64 CTotal = 0;
  TEncryption* m_crypting = nullptr;  // not owned
  IFileSystem& m_disk;
  std::uint32_t m_sysError = 0;  // system error behind the failure, 0 = none
  // Whether OpenFiles looks up the source's archive bit (SourceFileData.FileAttr lacks
  // it otherwise): a job that neither copies attributes nor stores them in a header
  // leaves the archive store alone.
  bool m_sourceArchive = true;

 private:
  // The format objects drive the steps above, and write through WriteChecked.
  friend class TPlainCopyFormat;
  friend class TGzCopyFormat;
  friend class TEncCopyFormat;
  friend class TZipEntryCopyFormat;

  void Run() override;
  // Lets go of the encryption object: its reports and pause event no longer reach
  // this worker. Nothing without one.
  void DetachEncryption();
  // Replaces a stream slot's stream (under m_streamMutex) and lets go of the old one.
  void ReplaceStream(std::unique_ptr<QIODevice>& slot, THandleStream*& fileSlot,
                     std::unique_ptr<QIODevice> stream, THandleStream* file);
  // Frees a stream of the job; the worker's own file streams only close their files
  // and wait for the next one.
  void LetGoOf(std::unique_ptr<QIODevice> stream);
  // The worker's own file stream objects, made on first use; closed until they adopt.
  std::unique_ptr<THandleStream> TakeSourceStream();
  std::unique_ptr<TWriteFileStream> TakeDestStream();
  std::uint32_t WriteChecked(QIODevice* dest, const char* data, qint64 count);
  void AbortStreams();
  void DiscardTempFile();
  // The rename over the replace target, for a job that succeeded.
  void ReplaceTarget();
  // Parts of OpenFiles and FinishFile.
  void ReadSourceData(int sourceFd, const struct statx& status, int destFd);
  std::uint32_t FinishSteps(bool summary, bool altStreams, std::uint32_t attributes,
                            const TFileTimestamps& timeStamps, bool permissions);
  // The times the copy gets on its open file fd (engine/copy_times.h): the owner's, and
  // timeStamps with CopyTimeStamp(); 0 or the error of the latter.
  std::uint32_t SetTimesOnOpenFile(int fd, const TFileTimestamps& timeStamps);
  // The attributes of the copy just put in place, from what this worker gave it where
  // it knows that (placedOwnFile: the file OpenFiles made and gave its mode, nothing
  // changed its mode since), else from the disk; false when they stay unknown.
  bool KnownDestAttributes(std::uint32_t& attributes, bool placedOwnFile) const;
  std::uint32_t m_error = 0;
  QString m_sysErrMsg;
  int m_ratio = -1;
  bool m_checkTime = true;
  bool m_copyAttr = true;
  bool m_copyCrTm = false;
  bool m_copyAcl = false;
  bool m_copyStorage = false;
  bool m_copyAltStreams = false;
  bool m_copyTimeStamp = true;
  bool m_overwrite = false;
  bool m_resetArchive = false;
  std::uint32_t m_maxWait = 5;
  std::uint32_t m_writeMode = 0x08000000;
  QString m_tmpWanted;       // the folder SetTempDir asked for
  mutable QString m_tmpDir;  // empty: not yet looked up
  bool m_destKnownMissing = false;
  QString m_replaceTarget;                                          // SetReplaceTarget()
  bool m_replaced = false;                                          // Replaced()
  mode_t m_createdMode = 0;                                         // SetCreatedMode()
  bool m_destCannotStall = false;                                   // SetDestCannotStall()
  std::shared_ptr<const TOpenFolder> m_sourceFolder, m_destFolder;  // SetFolders()
  std::optional<TOpenedSource> m_openedSource;                      // SetOpenedSource()
  struct TOwnerTimes {
    TFileTimestamps times;
    bool check;
    bool allTimes;
  };
  std::optional<TOwnerTimes> m_ownerTimes;          // SetOwnerTimes()
  std::optional<std::uint32_t> m_ownerTimesResult;  // OwnerTimesResult()
  std::atomic<bool> m_userBreak{false};

  // Every member of this class but m_disk, m_streamMutex and the own streams below
  // belongs to one job: Renew() puts each back as the constructor leaves it (its test
  // runs jobs through a renewed worker and new ones alike).
  //
  // The transfer buffer, made on first use: a copy the kernel makes between two files
  // (most small files) reads nothing through it.
  QByteArray& Buffer() {
    if (m_buffer.isEmpty()) m_buffer = QByteArray(m_bufSize, Qt::Uninitialized);
    return m_buffer;
  }
  qsizetype m_bufSize;
  QByteArray m_buffer;
  std::mutex m_streamMutex;  // stream pointers against AbortStreams()
  std::unique_ptr<QIODevice> m_source;
  std::unique_ptr<QIODevice> m_dest;
  THandleStream* m_sourceFile = nullptr;  // m_source when it is a file stream
  THandleStream* m_destFile = nullptr;    // m_dest when it is a file stream
  QString m_tempName;          // the destination's data while they are written, when named
  bool m_unnamedDest = false;  // the destination's new file has no name yet
  const THandleStream* m_newFile = nullptr;  // that file's stream, while OpenFiles' Dest()
  // The archive store's record of the destination's name, read by OpenFiles when
  // m_destRecordKnown.
  bool m_destRecordKnown = false;
  std::optional<TArchiveStore::TRecord> m_destRecord;
  // The permission bits OpenFiles gave the new file (0: not known), so that its
  // attributes need no look at the disk while nothing else has changed them.
  mode_t m_newFileMode = 0;
  mode_t m_placedMode = 0;  // PlacedFileMode()

  // The worker's own file streams, kept from job to job so that a small file pays for
  // its descriptors only: m_ownSource serves OpenSource, m_ownDest CreateDestFile. Each
  // lies in its spare slot while no job uses it, and is never freed before the worker.
  std::unique_ptr<THandleStream> m_spareSource;
  std::unique_ptr<TWriteFileStream> m_spareDest;
  const QIODevice* m_ownSource = nullptr;
  const QIODevice* m_ownDest = nullptr;
};

// Writes a ".gz" file, or a ".gze" file with an encryption object (engine/
// gz_format.h). Operation nibble 0x2000; no verification.
class TGZipThread : public TCopyThread {
  Q_OBJECT
 public:
  // encryption (not owned, outlives the worker) may be nullptr.
  TGZipThread(const QString& sourceName, const QString& destName, TEncryption* encryption,
              std::uint32_t bufSize, QThread::Priority priority = QThread::NormalPriority,
              IFileSystem* disk = nullptr);

  // The name kept in gzip and zip headers; the source's name part by default.
  const QString& Filename() const { return m_name; }
  TZCompressionLevel CompressionLevel() const { return m_compLevel; }
  void SetCompressionLevel(TZCompressionLevel level) { m_compLevel = level; }
  // CRC-32 of the data written, once Done().
  std::uint32_t Crc() const { return m_crc; }
};

// The backup's copy worker, driven by its options: a single-file zip (coZipCompress),
// a gzip file (coCompress), an encrypted file (an encryption object) or a plain copy,
// each verified from the disk with coVerify.
class TWinCopyThread final : public TGZipThread {
  Q_OBJECT
 public:
  TWinCopyThread(const QString& sourceName, const QString& destName, TEncryption* encryption,
                 TCopyOptions options, std::uint32_t bufSize,
                 QThread::Priority priority = QThread::NormalPriority, IFileSystem* disk = nullptr);

  // Readies this worker, whose job is done, for the job the constructor with these
  // arguments would give a new worker (TCopyThread::Renew); false when it cannot take
  // one. Owner thread.
  bool Renew(const QString& sourceName, const QString& destName, TEncryption* encryption,
             TCopyOptions options, std::uint32_t bufSize,
             QThread::Priority priority = QThread::NormalPriority, IFileSystem* disk = nullptr);

 protected:
  std::uint32_t Execute() override;

 private:
  // What the constructor sets beyond a TCopyThread's job.
  void Configure(TEncryption* encryption, TCopyOptions options);
  bool m_zipCompress = false;
};

// Restores a ".gz" or ".gze" file (sourceName) into destName. Operation nibble 0x3000.
// The restored data go to a new file beside destName, which replaces it only when
// password, authentication code, CRC and size all passed.
class TGUnZipThread : public TCopyThread {
  Q_OBJECT
 public:
  TGUnZipThread(const QString& sourceName, const QString& destName, TEncryption* encryption,
                std::uint32_t bufSize, QThread::Priority priority = QThread::NormalPriority,
                IFileSystem* disk = nullptr);
  std::uint32_t Crc() const { return m_crc; }

 protected:
  std::uint32_t Execute() override;
};

// Restores a single-file zip. Operation nibble 0x3000; replaces destName only after
// all checks passed, like TGUnZipThread.
class TUnZipThread final : public TCopyThread {
  Q_OBJECT
 public:
  TUnZipThread(const QString& sourceName, const QString& destName, TEncryption* encryption,
               std::uint32_t bufSize, QThread::Priority priority = QThread::NormalPriority,
               IFileSystem* disk = nullptr);
  std::uint32_t Crc() const { return m_crc; }

 protected:
  std::uint32_t Execute() override;
};

// Restores an ".enc" file (operation nibble 0x6000); without an encryption object it
// makes a plain copy (0x1000). Replaces destName only after all checks passed.
class TDecryptThread final : public TCopyThread {
  Q_OBJECT
 public:
  TDecryptThread(const QString& sourceName, const QString& destName, TEncryption* encryption,
                 std::uint32_t bufSize, QThread::Priority priority = QThread::NormalPriority,
                 IFileSystem* disk = nullptr);

 protected:
  std::uint32_t Execute() override;
};

// Compares a backup (backupName: plain, gzip, encrypted or single-file zip) with
// the original file it was made from (originalName). Operation nibble 0x4000 zip, 0x3000 gzip,
// 0x6000 encrypted, 0 plain.
class TCompareThread final : public TGUnZipThread {
  Q_OBJECT
 public:
  TCompareThread(const QString& backupName, const QString& originalName, TEncryption* encryption,
                 bool compress, bool zipCompress, std::uint32_t bufSize,
                 QThread::Priority priority = QThread::NormalPriority, IFileSystem* disk = nullptr);

 protected:
  std::uint32_t Execute() override;
};
