/*
 * Builds a zip archive, in one file or cut into segments limited by m_maxSize. Entries are added
 * one at a time, or queued with QueueFile(), where workers put small entries together in memory
 * side by side; these reach the archive in the order they were queued. m_stream is the file being
 * written and m_fileList holds the entries written so far. WriteDirectory() turns that list into
 * the central directory and end record, so it has to follow the last entry; Verify() checks the
 * data of the same list. After a failed segment change m_stream is null, and further additions
 * fail.
 */
#include "engine/zip_write.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/backup_file_info.h"
#include "engine/deflate_pool.h"
#include "engine/entry_ratio.h"
#include "engine/record_io.h"
#include "engine/spill_stream.h"
#include "engine/zip_format.h"
#include "engine/zip_names.h"
#include "engine/zip_threads.h"
#include "foundation/file_error.h"
#include "foundation/file_find.h"
#include "foundation/file_mask.h"
#include "foundation/file_time.h"
#include "foundation/long_path.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/translate.h"
#include "platform/dir_reader.h"
#include "platform/folder_handle.h"
#include "platform/win_error.h"

namespace {

constexpr qint64 kMax32 = 0xFFFFFFFFLL;
constexpr qint64 kLocalHeaderSize = 30;
// Bytes of directory entries written at once.
constexpr qsizetype kDirectoryBlock = 0x40000;
// 1 January 1980, midnight, the first DOS date: the high word 0x0021 holds year 0 counted from
// 1980, month 1 in bits 5 to 8 and day 1.
constexpr std::uint32_t kDosTime1980 = 0x00210000;
constexpr std::uint16_t kModeFile = 0100644;
constexpr std::uint16_t kModeFolder = 040755;
const QString kZipTmp = QStringLiteral("zip.tmp");
// A file of the archive could not be moved.
constexpr std::uint32_t kRenameFailed = kFeError | 39;

std::uint32_t DosTimeOf(TFileTime ft) {
  const std::int32_t t = FileTimeToLocalDosTime(ft);
  return t == -1 ? kDosTime1980 : static_cast<std::uint32_t>(t);
}

// The Unix mode of path for the external attributes; fallback when it cannot be read.
std::uint16_t UnixModeOf(const QString& path, std::uint16_t fallback) {
  struct statx st {};
  if (StatPath(path, true, st) != 0) return fallback;
  return static_cast<std::uint16_t>(st.stx_mode);
}

// A worker's transfer buffer need not be larger than the data it moves.
std::uint32_t BufferFor(qint64 size, std::uint32_t bufferSize) {
  // With a bufferSize of 65536, 100 bytes get 4096, 10000 get 10001 and a large file gets 65536.
  // bufferSize has to be at least 4096, the lower bound of the clamp.
  return static_cast<std::uint32_t>(std::clamp<qint64>(size + 1, 4096, bufferSize));
}

// A write result (263 low disk space, 261 other) as an add kind: 7 or 5.
std::uint32_t WriteKind(std::uint32_t rc) {
  return (rc & kFeKindMask) == kFeLowDiskSpace ? kFeLowDiskSpace : kFeWrite;
}

// Moves past a local header at the stream's position; false when it does not read.
bool SkipLocalHeader(QIODevice& s) {
  QByteArray h;
  // The lengths come from the header itself, because the local extra field can differ in length
  // from the central one. A name length of 10 at offset 26 and an extra length of 20 at offset 28
  // mean 30 more bytes to skip.
  return ReadRecord(s, kLocalHeaderSize, h) && GetLe32(h, 0) == kZipLocalSignature &&
         SkipBytes(s, qint64(GetLe16(h, 26)) + GetLe16(h, 28));
}

}  // namespace

// One queued entry: its header, the worker that puts it together, and what the worker
// uses. The worker is declared last, so that it ends before the rest goes.
struct TZipWrite::TQueued {
  TPkHeader header;
  QString name;
  bool compress = true;
  bool crcInHeader = true;
  TEntryDone done;
  QByteArray bytes;  // the whole entry, header first
  // Writes into bytes, which therefore has to be declared first, and keeps its address: the object
  // stays in place on the heap while its unique_ptr moves through the queue.
  QBuffer out{&bytes};
  // A separate object, because several queued workers can encrypt at the same time, while
  // m_encryption serves the calls that run one worker at a time.
  std::unique_ptr<TEncryption> encryption;
  TZipEntryPacker packer;
  std::unique_ptr<TZipWriteThread> worker;
};

// The base class opens the archive, which is why the whole constructor is a try block: failures of
// the initialisers have to leave as EZipError too. The base gets the raw folder pointer before
// m_folder takes over the ownership, since bases are initialised first. A negative maxSize counts
// as 0, one unsplit file.
TZipWrite::TZipWrite(const QString& zipName, const QString& basicDirectory, qint64 maxSize,
                     const QByteArray& password, int keyMode, int bufSize,
                     std::shared_ptr<const TOpenFolder> folder, IFileSystem& disk) try
    : TZip(zipName, password, keyMode, bufSize, true, disk, folder.get()),
      m_maxSize(std::max<qint64>(maxSize, 0)),
      m_folder(std::move(folder)),
      m_password(password),
      m_keyMode(keyMode) {
  // The trailing slash keeps RelativeName() from matching half a name: base /data/a must not claim
  // /data/ab/x.
  m_baseDir = basicDirectory.isEmpty() || basicDirectory.endsWith('/') ? basicDirectory
                                                                       : basicDirectory + '/';
  if (m_maxSize > 0) {
    QByteArray signature;
    PutLe32(signature, kZipSplitSignature);
    QString message;
    if (WriteRecord(*m_stream, signature, message) != 0)
      throw EZipError(SafeFormat(Tr("Error creating \"%s\""), zipName), kFeError | kFeCreate,
                      message);
  }
} catch (const EZipError&) {
  throw;
} catch (const EStreamError& e) {
  // A volume without room for the archive (no block or no inode left) is full.
  const auto* file = dynamic_cast<const EExtFileStreamError*>(&e);
  const bool full = file && static_cast<std::uint32_t>(file->ErrorCode()) == kErrorDiskFull;
  throw EZipError(SafeFormat(Tr("Error creating \"%s\""), zipName),
                  kFeError | (full ? kFeLowDiskSpace : kFeCreate), e.Message());
}

TZipWrite::TZipWrite(const QString& zipName, const QString& basicDirectory,
                     const QByteArray& password, int keyMode, int bufSize, IFileSystem& disk)
    : TZipWrite(zipName, basicDirectory, 0, password, keyMode, bufSize, {}, disk) {}

TZipWrite::~TZipWrite() {
  // Entries still in work are given up: nothing more is written. Each worker ends
  // before what it works on goes; one that does not end in time (a read that hangs)
  // keeps its entry, which then lives until the program ends.
  constexpr int kDropGraceMs = 2000;
  static std::vector<std::unique_ptr<TQueued>> retired;
  for (const auto& q : m_queue) q->worker->CancelThread();
  for (auto& q : m_queue)
    if (!q->worker->WaitFor(kDropGraceMs)) retired.push_back(std::move(q));
  m_queue.clear();
  m_password.fill('\0');
}

// ------------------------------------------------------------------ helpers

EZipError TZipWrite::Failure(const QString& pattern, std::uint32_t kind, const QString& message) {
  // The flag records whether the archive itself could not be written. The error is returned, not
  // thrown, because WriteQueued() hands it to a callback; Fail() throws it.
  kind &= kFeKindMask;
  m_errorFlag = kind == kFeWrite || kind == kFeLowDiskSpace;
  return EZipError(SafeFormat(pattern, m_zipName), kFeError | kind, message);
}

void TZipWrite::Fail(const QString& pattern, std::uint32_t kind, const QString& message) {
  throw Failure(pattern, kind, message);
}

// With base /data/, the path /data/a/b.txt becomes a/b.txt. A path outside the base just loses its
// leading slashes, so /etc/x gives etc/x.
QString TZipWrite::RelativeName(const QString& path) const {
  if (!m_baseDir.isEmpty() && path.startsWith(m_baseDir)) return path.mid(m_baseDir.size());
  QString name = path;
  while (name.startsWith('/')) name.remove(0, 1);
  return name;
}

// Sets the stored name, its flag and FileNameBytes. With encrypted names the real name goes
// encrypted into EBuffer and a number takes its place in FName. GpFlag is assigned here, not added
// to, so callers set further flags afterwards.
void TZipWrite::SetEntryName(TPkHeader& h, const QString& name) {
  TZipStoredName stored = StoreZipName(name);
  h.FName = std::move(stored.Bytes);
  h.GpFlag = stored.Utf8 ? kZipFlagUtf8 : 0;
  h.FileNameBytes = stored.FileNameBytes;
  if (!m_encNames || !m_encryption) return;
  // The plain text: the stored name's length and bytes, padded to 31 bytes with
  // printable random characters so that short names do not show their length.
  QByteArray plain;
  PutLe16(plain, static_cast<std::uint16_t>(h.FName.size()));
  plain.append(h.FName);
  // A 5 byte name gets 26 filler bytes, which makes 2 + 31 = 33 bytes of plain text. The length in
  // front tells where the filler begins; names of 31 bytes or more get none.
  for (qsizetype i = h.FName.size(); i < 31; ++i)
    plain.append(static_cast<char>(0x21 + QRandomGenerator::system()->bounded(64)));
  QBuffer source(&plain);
  source.open(QIODevice::ReadOnly);
  QBuffer sealed;
  sealed.open(QIODevice::WriteOnly);
  m_encryption->SetOnProgress({});
  if (!m_encryption->EncryptStream(source, sealed, false)) return;  // the plain name stays
  h.EBuffer = sealed.data();
  // Numbered in the order of the archive, queued entries included.
  const qulonglong number = m_fileList.size() + m_queue.size() + 1;
  h.FName = QByteArray::number(number, 16).toUpper().rightJustified(8, '0');
  h.GpFlag |= kZipFlagEncryptedName;
}

// Builds the header with CRC 0 and room for the sizes; PutZipLocalValues() later fills these
// places in. The AES field comes from m_pkExtraCrypt, which describes the entry prepared last: a
// header has to be built, or rebuilt for patching, before the next entry is prepared.
QByteArray TZipWrite::LocalHeaderBytes(const TPkHeader& h, bool zip64, bool aesField) const {
  QByteArray extra;
  if (zip64) {
    PutLe16(extra, kZipExtraZip64);
    PutLe16(extra, 16);
    PutLe64(extra, 0);
    PutLe64(extra, 0);
  }
  if (aesField) extra.append(ZipAesField(m_pkExtraCrypt));
  if (h.GpFlag & kZipFlagEncryptedName) {
    PutLe16(extra, kZipExtraName);
    PutLe16(extra, static_cast<std::uint16_t>(h.EBuffer.size()));
    extra.append(h.EBuffer);
  }
  QByteArray r;
  r.reserve(kLocalHeaderSize + h.FName.size() + extra.size());
  PutLe32(r, kZipLocalSignature);
  PutLe16(r, h.PkVersion);
  PutLe16(r, h.GpFlag);
  PutLe16(r, h.CompMethod);
  PutLe32(r, h.TimeStamp);
  PutLe32(r, 0);
  PutLe32(r, zip64 ? std::uint32_t(kMax32) : 0);
  PutLe32(r, zip64 ? std::uint32_t(kMax32) : 0);
  PutLe16(r, static_cast<std::uint16_t>(h.FName.size()));
  PutLe16(r, static_cast<std::uint16_t>(extra.size()));
  r.append(h.FName).append(extra);
  return r;
}

std::uint32_t TZipWrite::WriteLocalHeader(TPkHeader& h, bool zip64, bool aesField,
                                          bool segmentCheck, QString& message) {
  return WriteLocalHeader(h, LocalHeaderBytes(h, zip64, aesField), segmentCheck, message);
}

std::uint32_t TZipWrite::WriteLocalHeader(TPkHeader& h, const QByteArray& r, bool segmentCheck,
                                          QString& message) {
  // A local header never straddles two segments.
  if (segmentCheck && CheckSegment(r.size()))
    if (const std::uint32_t kind = NewSegment()) return kind;
  h.Offset = m_stream->pos();
  h.Segment = static_cast<std::uint16_t>(m_curSeg);
  if (const std::uint32_t rc = WriteRecord(*m_stream, r, message)) return WriteKind(rc);
  return 0;
}

// Rebuilds the header, which is as long as the one already written, and puts it over that one at
// h.Offset. This works while the header lies in the file that m_stream has open.
std::uint32_t TZipWrite::PatchLocalHeader(const TPkHeader& h, bool zip64, bool aesField,
                                          QString& message) {
  QByteArray r = LocalHeaderBytes(h, zip64, aesField);
  // Encryption version 2 (AE-2) keeps the CRC out of the header: the field stays 0 and the
  // authentication code covers the data.
  PutZipLocalValues(r.data(), !(h.EncMode != 0 && h.EncVers == 2), h.CRC, h.CSize, h.USize, zip64);
  const qint64 end = m_stream->pos();
  std::uint32_t rc = m_stream->seek(h.Offset) ? WriteRecord(*m_stream, r, message) : kFeWrite;
  if (rc == 0 && !m_stream->seek(end)) rc = kFeWrite;
  return rc == 0 ? 0 : WriteKind(rc);
}

std::uint32_t TZipWrite::WriteStagedEntry(TPkHeader& h, bool zip64, TSpillStream& stage,
                                          QString& message) {
  QByteArray entry = LocalHeaderBytes(h, zip64, m_encryption != nullptr);
  PutZipLocalValues(entry.data(), !(h.EncMode != 0 && h.EncVers == 2), h.CRC, h.CSize, h.USize,
                    zip64);
  // With a limit of 1000 and position 900, a 40 byte header and 50 bytes of data go out in one
  // write, up to 990. With 80 bytes of data the header is written alone, up to 940, and the data
  // are cut after 60 bytes.
  if (stage.InFile() || CheckSegment(entry.size() + stage.size())) {
    std::uint32_t kind = WriteLocalHeader(h, entry, true, message);
    if (kind == 0) kind = CopyStagedEntry(stage, message);
    return kind;
  }
  // The whole entry fits into the current segment: one write.
  if (m_canceled) return kFeTerminated;
  stage.seek(0);
  entry.append(stage.readAll());
  return WriteLocalHeader(h, entry, false, message);
}

TZipWrite::TWorkerResult TZipWrite::RunWorker(TZipThread& worker) {
  worker.SetTempDir(m_tmpDir);
  worker.Start();
  return WaitForResult(worker);
}

// Publishes the worker as m_zipThread so that Cancel(), Suspend() and Resume() reach it. Results
// are read after it has ended; if the wait timed out, the timeout is the result even when the
// worker finishes later.
TZipWrite::TWorkerResult TZipWrite::WaitForResult(TZipThread& worker) {
  TWorkerResult r;
  m_zipThread = &worker;
  const bool inTime = WaitForWorker(worker, true);
  // Even after a timeout the worker has to be gone before this returns, because the streams and
  // buffers it uses belong to the caller.
  while (!worker.WaitFor(10)) {
  }
  m_zipThread = nullptr;
  r.kind = inTime ? worker.ErrorCode() & kFeKindMask : kFeTimeout;
  r.message = worker.SysErrorMsg();
  r.uTotal = worker.BytesRead();
  r.cTotal = worker.BytesWritten();
  r.crc = worker.Crc();
  return r;
}

void TZipWrite::CutBack(const TPkHeader& h) {
  // Drops an entry by cutting the file at its header. An entry that began in an earlier segment is
  // not cut, because that file is already closed and renamed.
  if (m_stream && h.Segment == m_curSeg) m_stream->SetSize(h.Offset);
}

// Tells whether space more bytes would exceed the segment limit. At position 990 of 1000, 10 bytes
// still fit and 11 do not; without a limit the answer is false.
bool TZipWrite::CheckSegment(qint64 space) const {
  return m_maxSize > 0 && m_stream && m_stream->pos() + space > m_maxSize;
}

// Gives the closed archive file the name of a numbered segment, replacing an older file there;
// returns 0 or a system error. With a folder handle both steps go through that handle instead of
// the full path.
std::uint32_t TZipWrite::MoveToSegment(const QString& segment) {
  if (!m_folder) {
    if (const std::uint32_t rc = ExtDeleteExistingFile(m_disk, segment, true)) return rc;
    return ExtMoveFile(m_disk, m_zipName, segment);
  }
  // A file left under the segment's name goes; a link there stays and is refused.
  const QByteArray name = NameInFolder(*m_folder, segment);
  struct statx st {};
  if (name.isEmpty()) return kErrorInvalidName;
  if (m_folder->Status(name, st) == 0) {
    if (S_ISLNK(st.stx_mode)) return kErrorCantResolveFileName;
    if (const std::uint32_t rc = m_folder->Remove(name)) return rc;
  }
  return m_folder->Rename(NameInFolder(*m_folder, m_zipName), *m_folder, name, false);
}

// Closes the full file, renames it to segment m_curSeg and starts a new one under the archive's
// name, so the last segment keeps m_zipName. The first change turns the file into segment 0 and
// makes m_curSeg 1. On failure m_stream stays null, which later calls take as the sign that the
// archive cannot go on.
std::uint32_t TZipWrite::NewSegment() {
  if (m_maxSize <= 0) return 0;
  m_stream.reset();
  const QString segment = SegmentName(m_curSeg);
  if (MoveToSegment(segment) != 0) return kFeNewSegment;
  try {
    m_stream = m_folder ? std::make_unique<TZipStream>(*m_folder, m_zipName)
                        : std::make_unique<TZipStream>(m_zipName, true);
  } catch (const EStreamError&) {
    return kFeNewSegment;
  }
  ++m_curSeg;
  return 0;
}

// --------------------------------------------------------------- adding

void TZipWrite::AddDir(const QString& dirName) {
  FlushQueue();
  const QString rel = RelativeName(dirName.endsWith('/') ? dirName.chopped(1) : dirName);
  // The root folder / leaves an empty name and is skipped, as is a folder that does not exist;
  // neither raises an error.
  if (!ExtDirectoryExists(m_disk, dirName, true) || rel.isEmpty()) return;
  const auto pattern = [] { return Tr("Error adding directory to \"%s\""); };
  if (!m_stream) Fail(pattern(), kFeNewSegment, QString());
  TPkHeader h;
  SetEntryName(h, rel + '/');
  h.PkVersion = m_encrypt ? 51 : 20;
  TFileTimestamps ts;
  ExtGetDirTimestamps(m_disk, dirName, true, ts);
  h.TimeStamp = DosTimeOf(ts.LastWriteTime);
  h.Attr = static_cast<std::uint16_t>(ExtFileGetAttr(m_disk, dirName, true));
  h.UnixMode = UnixModeOf(dirName, kModeFolder);
  const bool aes = (h.GpFlag & kZipFlagEncryptedName) != 0;
  if (aes) {
    m_pkExtraCrypt.Version = 2;
    m_pkExtraCrypt.Method = 0;
  }
  QString message;
  const std::uint32_t kind = WriteLocalHeader(h, false, aes, true, message);
  if (kind != 0) {
    // A failed segment change leaves no stream to cut, and on low disk space the file is left as
    // it stands.
    if (kind != kFeLowDiskSpace && kind != kFeNewSegment) CutBack(h);
    Fail(pattern(), kind, message);
  }
  m_fileList.push_back({rel + '/', h});
}

// Takes back the last entry when it is a folder and returns its name, else an empty string. If a
// segment change came after it, the header bytes stay in the closed segment and just the list
// forgets the entry.
QString TZipWrite::RemLastDir() {
  FlushQueue();
  if (m_fileList.empty() || !m_fileList.back().Header.IsDir()) return QString();
  CutBack(m_fileList.back().Header);
  QString name = m_fileList.back().Name;
  m_fileList.pop_back();
  return name;
}

void TZipWrite::AddFile(const QString& sourceName, bool compress) {
  int ratio = 0;
  AddFile(sourceName, RelativeName(sourceName), ratio, compress);
}

void TZipWrite::AddFile(const QString& sourceName, int& ratio, bool compress) {
  AddFile(sourceName, RelativeName(sourceName), ratio, compress);
}

void TZipWrite::AddFile(const QString& sourceName, const QString& fileName, bool compress) {
  int ratio = 0;
  AddFile(sourceName, fileName, ratio, compress);
}

void TZipWrite::AddFile(const QString& sourceName, const QString& fileName, int& ratio,
                        bool compress) {
  TFileData data;
  if (!GetFileData(sourceName, data)) {
    // The fault lies with the source, not the archive, so the flag for write errors is cleared.
    m_errorFlag = false;
    const bool missing = !ExtFileExists(m_disk, sourceName, true);
    throw EZipError(SafeFormat(Tr("Error adding file to \"%s\""), m_zipName),
                    kFeError | (missing ? kFeNotFound : kFeRead),
                    missing ? QString() : SysErrorText(kErrorAccessDenied));
  }
  AddFile(sourceName, fileName, data, ratio, compress);
}

void TZipWrite::AddFile(const QString& sourceName, const TFileData& fileData, bool compress) {
  int ratio = 0;
  AddFile(sourceName, RelativeName(sourceName), fileData, ratio, compress);
}

void TZipWrite::AddFileFrom(const QString& sourceName, const QString& filePath,
                            const TFileData& fileData, int& ratio, bool compress) {
  AddFile(sourceName, RelativeName(filePath), fileData, ratio, compress);
}

// Fills in what is known before the data are read and settles compress for the caller: true with
// encryption, false for an empty file without it. It also sets m_pkExtraCrypt, which
// LocalHeaderBytes() reads next, so the two calls belong together.
TPkHeader TZipWrite::EntryHeader(const QString& sourceName, const QString& fileName,
                                 const TFileData& fileData, bool& compress) {
  const qint64 size = fileData.FileSize;
  const bool zip64 = size > kZipLargeFileSize;
  TPkHeader h;
  SetEntryName(h, fileName);
  if (m_encryption) {
    compress = true;
    h.PkVersion = 51;
    h.GpFlag |= kZipFlagEncrypted;
    h.CompMethod = kZipMethodAes;
    // Files below the limit use version 2, which stores no CRC, because the CRC of a few bytes
    // could give them away. Method is the one used beneath the encryption, while CompMethod just
    // says AES.
    m_pkExtraCrypt.Version = size < kZipAe2Limit ? 2 : 1;
    m_pkExtraCrypt.Method = size > 0 ? kZipMethodDeflated : kZipMethodStored;
    h.EncMode = m_pkExtraCrypt.Mode;
    h.EncVers = m_pkExtraCrypt.Version;
    h.EncMeth = m_pkExtraCrypt.Method;
  } else {
    h.PkVersion = zip64 ? 45 : 20;
    compress = compress && size > 0;
    if (compress) {
      h.CompMethod = kZipMethodDeflated;
      h.GpFlag |= kZipFlagDeflated;
    }
  }
  h.TimeStamp = DosTimeOf(fileData.TimeStamps.LastWriteTime);
  h.Attr = static_cast<std::uint16_t>(fileData.FileAttr);
  h.UnixMode = UnixModeOf(sourceName, kModeFile);
  return h;
}

void TZipWrite::AddFile(const QString& sourceName, const QString& fileName,
                        const TFileData& fileData, int& ratio, bool compress) {
  // Translated only for a failure: a catalogue look-up per entry is no small part of
  // the cost of a small entry.
  const auto pattern = [] { return Tr("Error adding file to \"%s\""); };
  FlushQueue();
  if (!m_stream) Fail(pattern(), kFeNewSegment, QString());
  const qint64 size = fileData.FileSize;
  // Decided before reading, because the Zip64 field needs its room in the header from the start.
  const bool zip64 = size > kZipLargeFileSize;
  TPkHeader h = EntryHeader(sourceName, fileName, fileData, compress);

  QString message;
  std::uint32_t kind = 0;
  TWorkerResult r;
  bool packed = false;
  if (m_maxSize <= 0) {
    // The worker writes the header with the data: a small entry goes out whole, with
    // CRC and sizes in place, in one write.
    h.Offset = m_stream->pos();
    h.Segment = static_cast<std::uint16_t>(m_curSeg);
    if (!m_packer) m_packer = std::make_unique<TZipEntryPacker>();
    TZipWriteThread worker(sourceName, m_encryption.get(), *m_stream, compress, true,
                           BufferFor(size, m_bufferSize), m_priority, m_onProgress);
    const bool crcInHeader = !(h.EncMode != 0 && h.EncVers == 2);
    // A Zip64 entry gets no packer, since the packed form fills in 32-bit sizes.
    worker.SetEntry(LocalHeaderBytes(h, zip64, m_encryption != nullptr), crcInHeader,
                    zip64 ? nullptr : m_packer.get());
    r = RunWorker(worker);
    packed = worker.Packed();
  } else {
    // Split archives take the entry's data from a stage, so that they can be cut into
    // segments; it stays in memory while the data are small. The header follows the
    // data with CRC and sizes in place.
    h.Offset = m_stream->pos();
    // Provisional, as WriteLocalHeader() sets both again. Until then they let CutBack() find the
    // present end if the worker fails.
    h.Segment = static_cast<std::uint16_t>(m_curSeg);
    TSpillStream stage(kZipStageInMemory, m_tmpDir + kZipTmp);
    TZipWriteThread worker(sourceName, m_encryption.get(), stage, compress, true,
                           BufferFor(size, m_bufferSize), m_priority, m_onProgress);
    r = RunWorker(worker);
    if (r.kind == 0) {
      h.CRC = r.crc;
      h.USize = r.uTotal;
      h.CSize = r.cTotal;
      if (!zip64 && (h.USize >= kMax32 || h.CSize >= kMax32)) r.kind = kFeSizeMismatch;
      if (r.kind == 0) r.kind = WriteStagedEntry(h, zip64, stage, r.message);
    }
  }
  if (kind == 0) {
    kind = r.kind;
    message = r.message;
  }
  if (kind == 0 && m_maxSize <= 0) {
    h.CRC = r.crc;
    h.USize = r.uTotal;
    h.CSize = r.cTotal;
    // Sizes that grew past 4 GiB while the file was read have no place in a header
    // without the Zip64 field.
    if (!zip64 && (h.USize >= kMax32 || h.CSize >= kMax32)) kind = kFeSizeMismatch;
    // A streamed entry went out with CRC and sizes unset, so its header is rewritten now; a packed
    // one already has them.
    if (kind == 0 && !packed) kind = PatchLocalHeader(h, zip64, m_encryption != nullptr, message);
  }
  if (kind != 0) {
    if (kind != kFeLowDiskSpace && kind != kFeNewSegment) CutBack(h);
    Fail(pattern(), kind, message);
  }
  ratio = ZipEntryRatio(compress, h.CSize, h.USize);
  m_errorFlag = false;
  m_fileList.push_back({fileName, h});
}

// Copies the data behind the header just written, cut at segment ends. With a limit of 1000,
// position 900 and 2500 bytes, 100 go into this segment, then 1000, 1000 and 400 into three new
// ones. The loop runs while more than a full segment remains, so a rest of exactly 1000 is copied
// last and opens no empty segment.
std::uint32_t TZipWrite::CopyStagedEntry(QIODevice& stage, QString& message) {
  stage.seek(0);
  const qint64 total = stage.size();
  if (m_canceled) return kFeTerminated;
  const qint64 room = m_maxSize - m_stream->pos();
  std::uint32_t kind = 0;
  if (total > room) {
    ReportProgress(TFileAction::acCopy, -room, false);
    kind = CopyStretch(stage, *m_stream, room, !m_isTemp, message);
    if (kind == 0) kind = NewSegment();
    qint64 remaining = total - room;
    while (kind == 0 && !m_canceled && remaining > m_maxSize) {
      ReportProgress(TFileAction::acSegmentCopy, -m_maxSize, false);
      kind = CopyStretch(stage, *m_stream, m_maxSize, !m_isTemp, message);
      if (kind == 0) kind = NewSegment();
      remaining -= m_maxSize;
    }
    if (kind == 0 && !m_canceled) {
      ReportProgress(TFileAction::acSegmentCopy, -remaining, false);
      kind = CopyStretch(stage, *m_stream, remaining, !m_isTemp, message);
    }
  } else {
    ReportProgress(TFileAction::acCopy, -total, false);
    kind = CopyStretch(stage, *m_stream, total, false, message);
  }
  // An entry cut short by a cancel has no place in the directory.
  if (kind == 0 && m_canceled) kind = kFeTerminated;
  return kind;
}

// ------------------------------------------------------------- queued entries

void TZipWrite::QueueFile(const QString& sourceName, const QString& fileName,
                          const TFileData& fileData, bool compress, TEntryDone done) {
  // These cases go through AddFile() at once: it flushes the queue first, so the order holds, and
  // done is called before this returns. AddFile() sets ratio after success, so a failure reports
  // -1. The error pointer is valid during the call to done.
  if (m_maxSize > 0 || !m_stream || fileData.FileSize > TZipEntryPacker::kLimit) {
    int ratio = -1;
    try {
      AddFile(sourceName, fileName, fileData, ratio, compress);
    } catch (const EZipError& e) {
      done(ratio, &e);
      return;
    }
    done(ratio, nullptr);
    return;
  }
  auto q = std::make_unique<TQueued>();
  q->compress = compress;
  q->header = EntryHeader(sourceName, fileName, fileData, q->compress);
  q->name = fileName;
  q->done = std::move(done);
  q->crcInHeader = !(q->header.EncMode != 0 && q->header.EncVers == 2);
  if (m_encryption)
    q->encryption = std::make_unique<TEncryption>(m_password, m_keyMode,
                                                  BufferFor(fileData.FileSize, m_bufferSize));
  q->out.open(QIODevice::WriteOnly);
  q->worker = std::make_unique<TZipWriteThread>(
      sourceName, q->encryption.get(), q->out, q->compress, true,
      BufferFor(fileData.FileSize, m_bufferSize), m_priority, m_onProgress);
  // Built right after EntryHeader(), while m_pkExtraCrypt still describes this entry.
  q->worker->SetEntry(LocalHeaderBytes(q->header, false, m_encryption != nullptr), q->crcInHeader,
                      &q->packer);
  q->worker->SetTempDir(m_tmpDir);
  q->worker->Start();
  // At most DeflateThreads() entries stay queued. With 4 threads and an empty queue, the fifth
  // file makes this call wait for the first and write it, so done of an earlier file can be called
  // from here.
  m_queue.push_back(std::move(q));
  while (std::cmp_greater(m_queue.size(), DeflateThreads())) WriteQueued();
}

void TZipWrite::QueueFileFrom(const QString& sourceName, const QString& filePath,
                              const TFileData& fileData, bool compress, TEntryDone done) {
  QueueFile(sourceName, RelativeName(filePath), fileData, compress, std::move(done));
}

// Writes the queued entries, oldest first. Their failures go to their callbacks and are not thrown
// at the caller.
void TZipWrite::FlushQueue() {
  while (!m_queue.empty()) WriteQueued();
}

void TZipWrite::WriteQueued() {
  // Taken off the queue before the wait; Cancel(), Suspend() and Resume() reach the worker through
  // m_zipThread meanwhile.
  const std::unique_ptr<TQueued> q = std::move(m_queue.front());
  m_queue.pop_front();
  TPkHeader& h = q->header;
  TWorkerResult r = WaitForResult(*q->worker);
  if (r.kind == 0) {
    h.CRC = r.crc;
    h.USize = r.uTotal;
    h.CSize = r.cTotal;
    if (h.USize >= kMax32 || h.CSize >= kMax32) r.kind = kFeSizeMismatch;
  }
  // A file that grew past the packing limit went out in the streamed form, its header
  // still without CRC and sizes.
  if (r.kind == 0 && !q->worker->Packed())
    PutZipLocalValues(q->bytes.data(), q->crcInHeader, h.CRC, h.CSize, h.USize, false);
  if (r.kind == 0) {
    // The place in the archive is known just now, after the entries before it have been written;
    // the worker wrote to memory.
    h.Offset = m_stream->pos();
    h.Segment = static_cast<std::uint16_t>(m_curSeg);
    if (const std::uint32_t rc = WriteRecord(*m_stream, q->bytes, r.message)) {
      r.kind = WriteKind(rc);
      CutBack(h);
    }
  }
  // Reported, not thrown: the QueueFile() call this entry belongs to has already returned, and the
  // entries behind it still go on.
  if (r.kind != 0) {
    const EZipError error = Failure(Tr("Error adding file to \"%s\""), r.kind, r.message);
    q->done(-1, &error);
    return;
  }
  m_errorFlag = false;
  m_fileList.push_back({q->name, h});
  q->done(ZipEntryRatio(q->compress, h.CSize, h.USize), nullptr);
}

// Adds the files of one directory, without its subdirectories, that match the masks in filter,
// such as *.txt;*.log. A file that matches two masks is added twice. count grows by the files
// added; failures go to errList, if given, and do not stop the rest.
void TZipWrite::AddFiles(const QString& directory, const QString& filter, const QString& subDir,
                         int& count, QStringList* errList) {
  const QString dir = directory.endsWith('/') ? directory : directory + '/';
  const QString sub = subDir.isEmpty() || subDir.endsWith('/') ? subDir : subDir + '/';
  for (const QString& mask : filter.split(';')) {
    if (mask.isEmpty()) break;
    TSearchRec rec;
    for (std::uint32_t rc = FindFirst(dir + mask, kFaFiles, rec); rc == 0; rc = FindNext(rec)) {
      if ((rec.Attr & 0x10) != 0) continue;
      const QString path = dir + rec.Name;
      TFileData data;
      const auto done = [&count, errList](int, const EZipError* error) {
        if (!error)
          ++count;
        else if (errList)
          errList->append(error->SysErrorMsg());
      };
      if (GetFileData(path, data)) {
        QueueFile(path, sub + rec.Name, data, true, done);
        continue;
      }
      try {
        AddFile(path, sub + rec.Name, true);  // raises the error of a file that cannot be read
        ++count;
      } catch (const EZipError& e) {
        done(0, &e);
      }
    }
    FindClose(rec);
  }
  // Needed before returning, because the callbacks of queued files refer to count and errList.
  FlushQueue();
}

// Adds the rest of a stream in plain form even when the archive is encrypted: neither name nor
// data are encrypted. A null source fails in the worker, and the header written before it is cut
// off again.
void TZipWrite::AddStream(std::unique_ptr<QIODevice> source, const QString& name, bool compress) {
  const auto pattern = [] { return Tr("Error adding stream to \"%s\""); };
  FlushQueue();
  if (!m_stream) Fail(pattern(), kFeNewSegment, QString());
  TPkHeader h;
  TZipStoredName stored = StoreZipName(name);
  h.FName = std::move(stored.Bytes);
  h.GpFlag = stored.Utf8 ? kZipFlagUtf8 : 0;
  h.FileNameBytes = stored.FileNameBytes;
  h.PkVersion = 20;
  compress = compress && source && source->size() - source->pos() > 0;
  if (compress) {
    h.CompMethod = kZipMethodDeflated;
    h.GpFlag |= kZipFlagDeflated;
  }
  h.TimeStamp = DosTimeOf(CurrentFileTime());
  h.Attr = 0x20;
  h.UnixMode = kModeFile;
  QString message;
  std::uint32_t kind = 0;
  // No segment check: a stream goes as one piece into the current segment.
  kind = WriteLocalHeader(h, false, false, false, message);
  if (kind == 0) {
    TZipWriteThread worker(std::move(source), nullptr, *m_stream, compress, true, m_bufferSize,
                           m_priority, m_onProgress);
    const TWorkerResult r = RunWorker(worker);
    kind = r.kind;
    message = r.message;
    h.CRC = r.crc;
    h.USize = r.uTotal;
    h.CSize = r.cTotal;
  }
  // This header has no Zip64 field, so sizes of 0xFFFFFFFF and up cannot be recorded.
  if (kind == 0 && (h.USize >= kMax32 || h.CSize >= kMax32)) kind = kFeSizeMismatch;
  if (kind == 0) kind = PatchLocalHeader(h, false, false, message);
  if (kind != 0) {
    CutBack(h);
    Fail(pattern(), kind, message);
  }
  m_fileList.push_back({name, h});
}

// --------------------------------------------------------------- finishing

void TZipWrite::WriteDirectory() {
  FlushQueue();
  if (!m_stream) throw EZipError(Tr("Error writing end record"), kFeError | kFeWrite, QString());
  const std::uint32_t startSeg = static_cast<std::uint32_t>(m_curSeg);
  qint64 dirOffset = m_stream->size();
  m_stream->seek(dirOffset);
  qint64 dirSize = 0;
  qint64 firstInLast = 0;
  // Entries go out in blocks; a failed block names its first entry.
  QByteArray block;
  qsizetype blockFirst = 0;
  const auto fail = [this](qsizetype i, const QString& message) {
    throw EZipError(
        SafeFormat(Tr("Error writing directory entry: \"%s\""), m_fileList[size_t(i)].Name),
        kFeError | kFeWrite, message);
  };
  const auto flush = [&] {
    QString message;
    if (!block.isEmpty() && WriteRecord(*m_stream, block, message) != 0) fail(blockFirst, message);
    block.truncate(0);
  };
  for (qsizetype i = 0; i < qsizetype(m_fileList.size()); ++i) {
    const QByteArray entry = ZipCentralEntryBytes(m_fileList[size_t(i)].Header);
    dirSize += entry.size();
    // The block counts too, since its bytes are not written yet. It has to be flushed before
    // NewSegment() closes the file. The check keeps a directory entry whole within one segment.
    if (CheckSegment(block.size() + entry.size())) {
      flush();
      if (const std::uint32_t rc = NewSegment())
        fail(i, FileErrorMessage(kFeError | rc, m_zipName, QString()));
      // Remembers which entry opens the last segment: with 100 entries and a change at index 80,
      // onDisk below is 20.
      firstInLast = i;
      if (i == 0) dirOffset = m_stream->pos();
    }
    if (block.isEmpty()) blockFirst = i;
    block.append(entry);
    if (block.size() >= kDirectoryBlock) flush();
  }
  flush();
  // A directory that begins a new segment begins at that segment's start.
  const std::uint32_t dirDisk = firstInLast == 0 ? static_cast<std::uint32_t>(m_curSeg) : startSeg;
  const qint64 count = qint64(m_fileList.size());
  const qint64 onDisk = count - firstInLast;
  const qint64 after = m_stream->pos();
  // Zip64 records are needed once a value reaches its field's limit, 0xFFFF entries or 0xFFFFFFFF
  // bytes, because the limit itself is the mark that sends a reader to the Zip64 record.
  const bool zip64 = after >= kMax32 || count >= 0xFFFF || dirSize >= kMax32;
  QByteArray r;
  if (zip64) {
    PutLe32(r, kZip64EndSignature);
    // Bytes of the record behind this field: two 2-byte, two 4-byte and four 8-byte values, 4 + 8
    // + 32 = 44.
    PutLe64(r, 44);
    PutLe16(r, 45);
    PutLe16(r, 45);
    PutLe32(r, static_cast<std::uint32_t>(m_curSeg));
    PutLe32(r, dirDisk);
    PutLe64(r, static_cast<std::uint64_t>(onDisk));
    PutLe64(r, static_cast<std::uint64_t>(count));
    PutLe64(r, static_cast<std::uint64_t>(dirSize));
    PutLe64(r, static_cast<std::uint64_t>(dirOffset));
    PutLe32(r, kZip64LocatorSignature);
    PutLe32(r, static_cast<std::uint32_t>(m_curSeg));
    // The locator points to the Zip64 end record, which starts where the directory ended. The next
    // field is the number of segments, one more than the last index.
    PutLe64(r, static_cast<std::uint64_t>(after));
    PutLe32(r, static_cast<std::uint32_t>(m_curSeg + 1));
  }
  PutLe32(r, kZipEndSignature);
  PutLe16(r, zip64 ? 0xFFFF : static_cast<std::uint16_t>(m_curSeg));
  PutLe16(r, zip64 ? 0xFFFF : static_cast<std::uint16_t>(dirDisk));
  PutLe16(r, static_cast<std::uint16_t>(std::min<qint64>(onDisk, 0xFFFF)));
  PutLe16(r, static_cast<std::uint16_t>(std::min<qint64>(count, 0xFFFF)));
  PutLe32(r, static_cast<std::uint32_t>(std::min(dirSize, kMax32)));
  PutLe32(r, zip64 ? std::uint32_t(kMax32) : static_cast<std::uint32_t>(dirOffset));
  PutLe16(r, 0);
  QString message;
  if (WriteRecord(*m_stream, r, message) != 0)
    throw EZipError(Tr("Error writing end record"), kFeError | kFeWrite, message);
}

std::uint32_t TZipWrite::RunVerify(const TPkHeader& h, QIODevice& data, QString& message) {
  // Decided by the entry's own flag, since a stream added to an encrypted archive is plain.
  const bool encrypted = (h.GpFlag & kZipFlagEncrypted) != 0;
  TZipVerifyThread worker(encrypted ? m_encryption.get() : nullptr, h.CRC, data, h.CSize, h.USize,
                          h.CompMethod != kZipMethodStored, !m_isTemp, m_bufferSize, m_priority,
                          m_onProgress);
  const TWorkerResult r = RunWorker(worker);
  message = r.message;
  if (r.kind == 0) return 0;
  // The worker's full code is preferred; after a timeout it can be 0, and then the kind from the
  // wait is used.
  return worker.ErrorCode() != 0 ? worker.ErrorCode() : kFeError | r.kind;
}

std::uint32_t TZipWrite::VerifyEntry(const TPkHeader& h, QString& message) {
  if (h.CSize == 0) return 0;
  if (m_maxSize <= 0 || h.Segment == m_curSeg) {
    // Restored after the check, because new entries are written where the stream stands.
    const qint64 end = m_stream->pos();
    std::uint32_t code = kFeError | kFeRead;
    if (m_stream->seek(h.Offset) && SkipLocalHeader(*m_stream))
      code = RunVerify(h, *m_stream, message);
    m_stream->seek(end);
    return code;
  }
  THandleStream segment;
  if (segment.OpenRead(SegmentName(h.Segment)) != 0) {
    message = segment.errorString();
    return kFeError | kFeNextSegment;
  }
  if (!segment.seek(h.Offset) || !SkipLocalHeader(segment)) return kFeError | kFeRead;
  // An entry that ends inside its segment is read in place. One that goes on is first gathered
  // into a stage: 2500 bytes with 100 left in this file need the following segments too.
  if (segment.pos() + h.CSize <= segment.size()) return RunVerify(h, segment, message);
  TSpillStream stage(kZipStageInMemory, m_tmpDir + kZipTmp);
  ReportProgress(TFileAction::acCopy, -h.CSize, false);
  if (const std::uint32_t kind = CollectSegments(segment, h.Segment, h.CSize, stage, message))
    return kFeError | (kind & kFeKindMask);
  stage.seek(0);
  return RunVerify(h, stage, message);
}

void TZipWrite::Verify() {
  FlushQueue();
  const qint64 count = qint64(m_fileList.size());
  if (m_onVerifyProgress) m_onVerifyProgress(TFileAction::acZipVerify, -count, !m_isTemp);
  // Cleared and not set again here: the workers that follow report no progress of their own, while
  // m_onVerifyProgress counts the entries.
  m_onProgress = {};
  if (!m_stream)
    throw EZipError(SafeFormat(Tr("Error reading from \"%s\""), m_zipName), kFeError | kFeRead,
                    QString());
  for (qint64 i = 0; i < count; ++i) {
    const TEntry& e = m_fileList[size_t(i)];
    if (m_onVerifyProgress) m_onVerifyProgress(TFileAction::acZipVerify, i, !m_isTemp);
    QString message;
    if (const std::uint32_t code = VerifyEntry(e.Header, message))
      throw EZipError(SafeFormat(Tr("Error verifying \"%s\""), e.Name), code, message);
    if (m_canceled) break;
  }
}

// Closes the file, then deletes the segments and the archive itself: with m_curSeg 2, segments 0
// and 1 and then m_zipName. It stops at the first failure. Nothing can be added afterwards, since
// m_stream is null.
void TZipWrite::DeleteZipFile() {
  FlushQueue();
  m_stream.reset();
  for (int i = 0; i <= m_curSeg; ++i) {
    const QString name = i < m_curSeg ? SegmentName(i) : m_zipName;
    if (const std::uint32_t rc = ExtDeleteFile(m_disk, name, true))
      throw EZipError(Tr("Error deleting file") + ": " + name, kFeError | kFeDelete,
                      SysErrorText(rc));
  }
}

// Closes the file for good, so directory and verification have to come before. Segment names are
// built from newName. A failure stops the loop, and files already renamed keep their new names.
void TZipWrite::RenameZipFile(const QString& newName) {
  FlushQueue();
  m_stream.reset();
  for (int i = 0; i <= m_curSeg; ++i) {
    const QString from = i < m_curSeg ? SegmentName(i) : m_zipName;
    const QString to = i < m_curSeg ? GetZipSegmentName(newName, i) : newName;
    if (const std::uint32_t rc = ExtMoveFile(m_disk, from, to))
      throw EZipError(Tr("Error renaming file") + ": " + from, kRenameFailed, SysErrorText(rc));
  }
}

// Stops the worker being waited for and those in the queue. m_canceled also ends work done without
// a worker, such as copying a stage between segments.
void TZipWrite::Cancel() {
  if (m_zipThread && !m_zipThread->Done()) m_zipThread->CancelThread();
  for (const auto& q : m_queue) q->worker->CancelThread();
  m_canceled = true;
}

// Queued workers are paused as well, since they run ahead of the one being waited for.
void TZipWrite::Suspend() {
  if (m_zipThread && !m_zipThread->Done()) m_zipThread->SetPaused(true);
  for (const auto& q : m_queue) q->worker->SetPaused(true);
}

void TZipWrite::Resume() {
  if (m_zipThread && !m_zipThread->Done()) m_zipThread->SetPaused(false);
  for (const auto& q : m_queue) q->worker->SetPaused(false);
}
