#pragma once
// Writes one zip archive (engine/zip_archive.h): created for an archive file and a base
// folder, optionally split into segments of MaxSize bytes and encrypted; the owner
// adds folders, files and streams one at a time, finishes with WriteDirectory and may
// Verify the result. Every failure raises EZipError; a failed addition leaves the
// archive as it was before the entry, except after a failed segment switch (kinds 7
// and 31), after which only DeleteZipFile, RenameZipFile and destruction are used.
//
// Calls come from one thread (the UI thread); the entry data are produced by a worker
// (engine/zip_threads.h) while that thread waits with its event loop running, so
// Cancel, Suspend and Resume may be called from its event handlers meanwhile.
#include <QStringList>
#include <deque>
#include <functional>

#include "engine/copy_thread.h"
#include "engine/zip_archive.h"

class TSpillStream;
class TZipEntryPacker;
class TZipThread;

// What became of a queued entry (TZipWrite::QueueFile): its ratio as AddFile gives it
// and nullptr, or the error its addition raised. Runs on the writer's thread; must not
// throw.
using TEntryDone = std::function<void(int ratio, const EZipError* error)>;

class TZipWrite final : public TZip {
 public:
  // Creates the archive file (an existing one is replaced). maxSize > 0 splits the
  // archive; the first segment then begins with the split signature. A non-empty
  // password encrypts every file entry with AES of keyMode (0: by its length). bufSize
  // <= 0 gives 512 KiB. Raises EZipError 257 ("Error creating "%s""), 263 when the
  // volume has no room for the file.
  // With folder (the folder held that zipName lies directly in) the archive file and
  // its segments are created and named in that folder only, never through a link: a
  // link in the place of one of them is refused (257, or a failed segment switch).
  // The archive is written and its files read on disk, which must outlive the object.
  TZipWrite(const QString& zipName, const QString& basicDirectory, qint64 maxSize,
            const QByteArray& password, int keyMode, int bufSize,
            std::shared_ptr<const TOpenFolder> folder = {}, IFileSystem& disk = RealFileSystem());
  TZipWrite(const QString& zipName, const QString& basicDirectory, const QByteArray& password,
            int keyMode, int bufSize, IFileSystem& disk = RealFileSystem());
  ~TZipWrite() override;

  // Adds a folder entry named after dirName relative to the base folder; nothing when
  // the folder does not exist or is the base folder itself.
  void AddDir(const QString& dirName);
  // When the last entry is a folder, removes it (the archive is cut back) and returns
  // its name; else "".
  QString RemLastDir();

  // Adds a file. The entry's name is fileName, or sourceName relative to the base
  // folder; the directory entry is read unless given. ratio: the compressed size in
  // per mille of the plain size, -1 when stored, empty or not smaller.
  void AddFile(const QString& sourceName, bool compress);
  void AddFile(const QString& sourceName, int& ratio, bool compress);
  void AddFile(const QString& sourceName, const QString& fileName, bool compress);
  void AddFile(const QString& sourceName, const QString& fileName, int& ratio, bool compress);
  void AddFile(const QString& sourceName, const TFileData& fileData, bool compress);
  void AddFile(const QString& sourceName, const QString& fileName, const TFileData& fileData,
               int& ratio, bool compress);
  // Reads sourceName but names the entry after filePath relative to the base folder.
  void AddFileFrom(const QString& sourceName, const QString& filePath, const TFileData& fileData,
                   int& ratio, bool compress);
  // Adds a file as AddFile does, but the entry of a small file (TZipEntryPacker::kLimit
  // bytes or fewer, in an archive that is not split) is put together (read, deflated,
  // encrypted) on a worker while the writer goes on; up to DeflateThreads()
  // (engine/deflate_pool.h) entries are in work at once, and they are written in the
  // order they were queued, with the bytes AddFile would write. Any other file is added
  // at once, after the queue. done runs once the entry is written or failed: during
  // this or a later QueueFile, FlushQueue or any other call that changes the archive,
  // always in queue order.
  void QueueFile(const QString& sourceName, const QString& fileName, const TFileData& fileData,
                 bool compress, TEntryDone done);
  // QueueFile reading sourceName but naming the entry after filePath relative to the
  // base folder, as AddFileFrom does.
  void QueueFileFrom(const QString& sourceName, const QString& filePath, const TFileData& fileData,
                     bool compress, TEntryDone done);
  // Writes every queued entry; each done has run when it returns.
  void FlushQueue();
  // Adds the files of directory that match the ";"-separated masks of filter (an empty
  // part ends the list) under subDir, compressed; counts them. A file that fails does
  // not stop the others; its message is appended to errList when given.
  void AddFiles(const QString& directory, const QString& filter, const QString& subDir, int& count,
                QStringList* errList);
  // Adds the data of source (from its position on) under name, never encrypted; the
  // archive frees source.
  void AddStream(std::unique_ptr<QIODevice> source, const QString& name, bool compress);

  // Closes the full segment, moves it to its segment name and begins a new file under
  // the archive's name. 0 or 31 (the switch failed).
  std::uint32_t NewSegment();
  // The archive file in work becomes the segment file segment. 0 or the error code.
  std::uint32_t MoveToSegment(const QString& segment);
  // The next space bytes do not fit into the current segment.
  bool CheckSegment(qint64 space) const;

  // Writes the central directory and the end records.
  void WriteDirectory();
  // Reads every entry back and checks it; raises EZipError for the first that fails.
  void Verify();
  // Close the archive and delete or move all its files.
  void DeleteZipFile();
  void RenameZipFile(const QString& newName);

  void Cancel();
  void Suspend();
  void Resume();

  qint64 MaxSize() const { return m_maxSize; }
  void SetOnVerifyProgress(TFileProgressEvent e) { m_onVerifyProgress = std::move(e); }

 private:
  struct TQueued;
  struct TWorkerResult {
    std::uint32_t kind = 0;
    QString message;
    qint64 uTotal = 0;
    qint64 cTotal = 0;
    std::uint32_t crc = 0;
  };
  // Starts the worker and waits for its result; WaitForResult only waits, for one
  // started before.
  TWorkerResult RunWorker(TZipThread& worker);
  TWorkerResult WaitForResult(TZipThread& worker);
  // The header of a new entry for fileName before its data are written: name, method,
  // encryption, time, attributes and mode. compress comes back as it will be done.
  TPkHeader EntryHeader(const QString& sourceName, const QString& fileName,
                        const TFileData& fileData, bool& compress);
  // The name bytes and flags of an entry, with the name encrypted when asked.
  void SetEntryName(TPkHeader& header, const QString& name);
  QString RelativeName(const QString& path) const;
  // The local header of an entry: CRC and sizes 0 (0xFFFFFFFF with a Zip64 field of
  // zeros), the AES field when asked, the encrypted-name field when the name is.
  QByteArray LocalHeaderBytes(const TPkHeader& header, bool zip64, bool aesField) const;
  // Sets the entry's offset and segment (a new segment first when the header does
  // not fit and segmentCheck) and writes the header with CRC and sizes still 0.
  std::uint32_t WriteLocalHeader(TPkHeader& header, bool zip64, bool aesField, bool segmentCheck,
                                 QString& message);
  std::uint32_t WriteLocalHeader(TPkHeader& header, const QByteArray& bytes, bool segmentCheck,
                                 QString& message);
  // Writes the header again at the entry's offset, now with CRC and sizes.
  std::uint32_t PatchLocalHeader(const TPkHeader& header, bool zip64, bool aesField,
                                 QString& message);
  // Writes the header, with CRC and sizes, and the data of a split archive's entry
  // from its stage: in one write when it all fits into the current segment, else with
  // the data cut into segments.
  std::uint32_t WriteStagedEntry(TPkHeader& header, bool zip64, TSpillStream& stage,
                                 QString& message);
  std::uint32_t CopyStagedEntry(QIODevice& stage, QString& message);
  std::uint32_t VerifyEntry(const TPkHeader& header, QString& message);
  std::uint32_t RunVerify(const TPkHeader& header, QIODevice& data, QString& message);
  // Cuts the current segment back to the entry's offset when the entry began in it.
  void CutBack(const TPkHeader& header);
  // The error of a failed addition; marks the archive failed by its destination when
  // the kind says so. Fail raises it.
  EZipError Failure(const QString& pattern, std::uint32_t kind, const QString& message);
  [[noreturn]] void Fail(const QString& pattern, std::uint32_t kind, const QString& message);
  // Waits for the oldest queued entry, writes it and reports it to its done.
  void WriteQueued();

  TFileProgressEvent m_onVerifyProgress;
  TZipThread* m_zipThread = nullptr;
  std::unique_ptr<TZipEntryPacker> m_packer;  // made with the first file entry
  // Queued entries, oldest first; their workers have been started.
  std::deque<std::unique_ptr<TQueued>> m_queue;
  bool m_canceled = false;
  qint64 m_maxSize = 0;
  std::shared_ptr<const TOpenFolder> m_folder;  // where the archive's files are made
  // Each queued encrypted entry gets an encryption object of its own.
  QByteArray m_password;
  int m_keyMode = 0;
};
