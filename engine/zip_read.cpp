#include "engine/zip_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/record_io.h"
#include "engine/spill_stream.h"
#include "engine/zip_names.h"
#include "engine/zip_threads.h"
#include "foundation/file_error.h"
#include "foundation/file_time.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "platform/archive_store.h"
#include "platform/file_attributes.h"
#include "platform/file_mode.h"
#include "platform/file_name_codec.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace {

constexpr qint64 kMax32 = 0xFFFFFFFFLL;
constexpr qint64 kEndSize = 22;
constexpr qint64 kLocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;
constexpr std::uint32_t kArchiveOnly = 0x20;
constexpr std::uint32_t kReadOnlyOnly = 0x01;
constexpr int kHostUnix = 3;  // the "version made by" of a Unix archiver
// A central directory up to this size is read into memory at once.
constexpr qint64 kMaxBufferedDirectory = 0x10000000;  // 256 MiB
const QString kZipTmp = QStringLiteral("zip.tmp");

// The name of an entry as the archive's maker meant it: a name marked as a file name's
// bytes is those bytes; a Unix archiver without the UTF-8 flag stores the names in the
// system's character set, UTF-8 here; every other name follows the flag (code page 437
// without it), as the suite's own archives do. byFlags is false where a name was read
// as UTF-8 against its flags: its safety is then judged as DecodeZipName reads it, as
// extraction judges it (a file name's bytes differ from that reading only from U+0080 up).
QString ReadEntryName(const QByteArray& stored, std::uint16_t flags, std::uint16_t madeBy,
                      bool fileNameBytes, bool& byFlags) {
  constexpr std::uint16_t kUtf8Flag = 0x0800;
  if (fileNameBytes && (flags & kUtf8Flag) == 0) {
    byFlags = true;
    return DosPathToUnixPath(DecodeFileName(stored));
  }
  const bool ascii =
      std::all_of(stored.begin(), stored.end(), [](char c) { return (c & 0x80) == 0; });
  byFlags = (madeBy >> 8) != kHostUnix || (flags & kUtf8Flag) || ascii || !IsUtf8FileName(stored);
  return DecodeZipName(stored, byFlags ? flags : kUtf8Flag);
}

// Reads up to count bytes at offset of fd, without moving its position, in one call
// where the system allows; the bytes read (fewer only at the end of the file), -1 when
// reading failed.
qint64 ReadAt(int fd, char* buffer, qint64 count, qint64 offset) {
  qint64 done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, buffer + done, static_cast<size_t>(count - done), offset + done);
    if (n == 0) break;
    if (n < 0 && errno != EINTR) return -1;
    if (n > 0) done += n;
  }
  return done;
}

}  // namespace

qint64 TReadAhead::Read(int fd, char* buffer, qint64 count, qint64 offset) {
  const qint64 end = m_at + m_bytes.size();
  const bool inside = offset >= m_at && offset <= end;
  if (!inside || (offset + count > end && !m_atEnd)) {
    const bool goesOn = !m_bytes.isEmpty() && offset >= m_at && offset <= end + kGap;
    const qint64 want = goesOn ? std::max(count, kWindow) : count;
    m_bytes.resize(want);
    const qint64 got = ReadAt(fd, m_bytes.data(), want, offset);
    if (got < 0) {
      m_bytes.clear();
      m_atEnd = false;
      return -1;
    }
    m_bytes.resize(got);
    m_at = offset;
    m_atEnd = got < want;
  }
  const qint64 n = std::min(count, m_at + m_bytes.size() - offset);
  std::memcpy(buffer, m_bytes.constData() + (offset - m_at), static_cast<size_t>(n));
  return n;
}

namespace {

// Where the central directory lies, as the end records tell.
struct TDirectoryEnd {
  std::uint32_t thisDisk = 0;
  std::uint32_t dirDisk = 0;
  std::uint64_t total = 0;
  std::uint64_t dirSize = 0;
  qint64 dirOffset = 0;
};

// Whether the end records' claims can all be true: every entry takes a directory record
// of at least its fixed part, the directory lies within what a file can hold, and the
// segment numbers and entry indexes fit the reader's counts. A claim of more entries than the
// directory holds bytes for is a damaged archive, never an archive of fewer entries.
bool PlausibleDirectoryEnd(const TDirectoryEnd& dir) {
  constexpr std::uint32_t kMaxSegment = 0x7FFFFFFE;
  constexpr auto kMaxSize = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
  constexpr auto kMaxEntries = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  return dir.thisDisk <= kMaxSegment && dir.dirDisk <= kMaxSegment && dir.dirSize <= kMaxSize &&
         dir.dirOffset >= 0 && dir.total <= dir.dirSize / kCentralSize && dir.total <= kMaxEntries;
}

// Reads the end record at the end of last (and the Zip64 end record where the values
// overflow it); false when a record or its signature is missing or its claims cannot
// be true.
bool ReadDirectoryEnd(QIODevice& last, TDirectoryEnd& dir) {
  const qint64 size = last.size();
  QByteArray end;
  if (size < kEndSize || !last.seek(size - kEndSize) || !ReadRecord(last, kEndSize, end) ||
      GetLe32(end, 0) != kZipEndSignature)
    return false;
  dir.thisDisk = GetLe16(end, 4);
  dir.dirDisk = GetLe16(end, 6);
  dir.total = GetLe16(end, 10);
  dir.dirSize = GetLe32(end, 12);
  dir.dirOffset = GetLe32(end, 16);
  if (dir.dirOffset != kMax32 && dir.dirSize != kMax32 && dir.total != 0xFFFF)
    return PlausibleDirectoryEnd(dir);
  QByteArray locator, record;
  if (size < kEndSize + kLocatorSize || !last.seek(size - kEndSize - kLocatorSize) ||
      !ReadRecord(last, kLocatorSize, locator) || GetLe32(locator, 0) != kZip64LocatorSignature)
    return false;
  const qint64 at = static_cast<qint64>(GetLe64(locator, 8));
  if (at < 0 || !last.seek(at) || !ReadRecord(last, kZip64EndSize, record) ||
      GetLe32(record, 0) != kZip64EndSignature)
    return false;
  dir.thisDisk = GetLe32(record, 16);
  dir.dirDisk = GetLe32(record, 20);
  dir.total = GetLe64(record, 32);
  dir.dirSize = GetLe64(record, 40);
  dir.dirOffset = static_cast<qint64>(GetLe64(record, 48));
  return PlausibleDirectoryEnd(dir);
}

// The central directory header r with its name and extra field, as the reader keeps
// it; sealedName receives the sealed name of the name-encryption field, if any.
TPkHeader CentralHeader(const QByteArray& r, const QByteArray& name, const QByteArray& extra,
                        QByteArray& sealedName) {
  TPkHeader h;
  h.PkVersion = GetLe16(r, 6);
  h.GpFlag = GetLe16(r, 8);
  h.CompMethod = GetLe16(r, 10);
  h.TimeStamp = GetLe32(r, 12);
  h.CRC = GetLe32(r, 16);
  const std::uint32_t c32 = GetLe32(r, 20);
  const std::uint32_t u32 = GetLe32(r, 24);
  const std::uint32_t o32 = GetLe32(r, 42);
  h.CSize = c32;
  h.USize = u32;
  h.Offset = o32;
  h.Segment = GetLe16(r, 34);
  const std::uint32_t external = GetLe32(r, 38);
  h.Attr = static_cast<std::uint16_t>(external);
  // Only a Unix archiver puts a mode there; other systems keep their own bits.
  if ((GetLe16(r, 4) >> 8) == kHostUnix) h.UnixMode = static_cast<std::uint16_t>(external >> 16);
  h.DirLength = static_cast<std::uint16_t>(kCentralSize + name.size() + extra.size());
  ForEachZipExtra(extra, [&](std::uint16_t tag, qsizetype data, qsizetype len) {
    if (tag == kZipExtraZip64) {
      ReadZip64Values(extra, data, len, {{&h.USize, u32}, {&h.CSize, c32}, {&h.Offset, o32}});
    } else if (tag == kZipExtraAes && len >= 7) {
      h.EncVers = GetLe16(extra, data);
      h.EncMode = static_cast<std::uint8_t>(extra[data + 4]);
      h.EncMeth = GetLe16(extra, data + 5);
    } else if (tag == kZipExtraName) {
      sealedName = extra.mid(data, len);
    } else if (tag == kZipExtraFileNameBytes && len >= 1 && extra[data] == 1) {
      h.FileNameBytes = true;
    }
  });
  h.FName = name;
  return h;
}

// Whether the files this process creates get their owner's write bit: the umask, read
// once, leaves it.
bool CreatedFilesWritable() {
  static const bool writable = [] {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("Umask:")) {
        bool ok = false;
        const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
        return ok && (mask & S_IWUSR) == 0;
      }
    return false;
  }();
  return writable;
}

}  // namespace

TZipRead::TZipRead(const QString& zipName, const QByteArray& password, int keyMode, int bufSize,
                   IFileSystem& disk) try
    : TZip(zipName, password, keyMode, bufSize, false, disk) {
  m_numSeg = 0;
} catch (const EStreamError& e) {
  throw EZipError(SafeFormat(Tr("Error opening \"%s\""), zipName), kFeError | kFeOpen, e.Message());
}

TZipRead::~TZipRead() = default;

QString TZipRead::Filename(int index) const {
  return index >= 0 && index < int(m_fileList.size()) ? m_fileList[size_t(index)].Name : QString();
}

bool TZipRead::IsEncrypted(int index) const {
  return index >= 0 && index < int(m_fileList.size()) &&
         (m_fileList[size_t(index)].Header.GpFlag & kZipFlagEncrypted) != 0;
}

bool TZipRead::NextSegment(int index, std::unique_ptr<THandleStream>& segment,
                           QIODevice*& current) {
  if (index > m_curSeg) return false;
  if (index == m_curSeg) {
    segment.reset();
    current = m_stream.get();
    current->seek(0);
    return true;
  }
  segment = std::make_unique<THandleStream>();
  if (segment->OpenRead(SegmentName(index)) != 0) return false;
  current = segment.get();
  return true;
}

bool TZipRead::UnsealName(TPkHeader& h, const QByteArray& sealed) {
  if (!(h.GpFlag & kZipFlagEncryptedName)) return true;
  if (!m_encryption || sealed.isEmpty()) return false;
  QByteArray sealedName = sealed;
  QBuffer source(&sealedName);
  source.open(QIODevice::ReadOnly);
  QBuffer plain;
  plain.open(QIODevice::WriteOnly);
  if (h.EncMode != 0) m_encryption->SetKeyMode(h.EncMode);
  m_encryption->SetOnProgress({});
  const QByteArray& p = plain.data();
  if (!m_encryption->DecryptStream(source, &plain, sealedName.size(), false) || p.size() < 2 ||
      GetLe16(p, 0) > p.size() - 2)
    return false;
  h.FName = p.mid(2, GetLe16(p, 0));
  return true;
}

namespace {

// Reads one record of the central directory with its name and extra field (the
// comment is skipped): 0, or the kind of failure. Adds the record's bytes to read.
std::uint32_t ReadCentralRecord(QIODevice& in, QByteArray& r, QByteArray& name, QByteArray& extra,
                                std::uint64_t& read) {
  if (!ReadRecord(in, kCentralSize, r)) return kFeRead;
  if (GetLe32(r, 0) != kZipCentralSignature) return kFeZipSignature;
  if (const std::uint16_t m = GetLe16(r, 10);
      m != kZipMethodStored && m != kZipMethodDeflated && m != kZipMethodAes)
    return kFeFormat;
  const std::uint16_t comment = GetLe16(r, 32);
  if (!ReadRecord(in, GetLe16(r, 28), name) || !ReadRecord(in, GetLe16(r, 30), extra) ||
      !SkipBytes(in, comment))
    return kFeRead;
  read += static_cast<std::uint64_t>(kCentralSize + name.size() + extra.size() + comment);
  return 0;
}

}  // namespace

void TZipRead::ReadDirectory(const TDirStat& callback) {
  const QString failText = SafeFormat(Tr("Error reading from \"%s\""), m_zipName);
  const auto fail = [&](std::uint32_t kind) {
    throw EZipError(failText, kFeError | kind, QString());
  };
  QIODevice& last = *m_stream;
  TDirectoryEnd dirEnd;
  if (!ReadDirectoryEnd(last, dirEnd)) fail(kFeZipSignature);
  const auto [thisDisk, dirDisk, total, dirSize, dirOffset] = dirEnd;
  m_numSeg = m_curSeg = static_cast<int>(thisDisk);
  ClearFileList();

  std::unique_ptr<THandleStream> segment;
  QIODevice* current = &last;
  int index = m_curSeg;
  std::uint32_t kind = 0;
  if (dirDisk != thisDisk) {
    index = static_cast<int>(dirDisk);
    segment = std::make_unique<THandleStream>();
    if (index > m_curSeg || segment->OpenRead(SegmentName(index)) != 0)
      kind = kFeNextSegment;
    else
      current = segment.get();
  }
  if (kind == 0 && !current->seek(dirOffset)) kind = kFeRead;
  // A directory that lies in the last segment is read in one go: record by record it
  // costs several system calls for each entry.
  QByteArray directory;
  QBuffer buffered(&directory);
  if (kind == 0 && current == &last && last.size() - dirOffset <= kMaxBufferedDirectory) {
    const qint64 length = last.size() - dirOffset;
    directory = last.read(length);
    if (directory.size() != length) kind = kFeRead;
    buffered.open(QIODevice::ReadOnly);
    current = &buffered;
  }
  m_dirOffset = dirOffset;
  // Room for all entries at once (as many as the directory can hold, whatever the end
  // record claims): growing the list step by step moves every entry several times.
  if (current == &buffered)
    m_fileList.reserve(size_t(std::min<qint64>(qint64(total), directory.size() / kCentralSize)));
  bool nameFailed = false;
  std::uint64_t read = 0;  // the bytes of the records read
  QByteArray r, extra;     // refilled for each entry; the name is the entry's own
  for (qint64 i = 0; kind == 0 && i < qint64(total); ++i) {
    if ((i & 0xFF) == 0) QCoreApplication::processEvents();
    if (current->pos() >= current->size() && !NextSegment(++index, segment, current)) {
      kind = kFeNextSegment;
      break;
    }
    QByteArray name;
    kind = ReadCentralRecord(*current, r, name, extra, read);
    if (kind != 0) break;

    QByteArray sealedName;
    TPkHeader h = CentralHeader(r, name, extra, sealedName);
    if (!UnsealName(h, sealedName)) nameFailed = true;
    bool byFlags = true;
    QString decoded = ReadEntryName(h.FName, h.GpFlag, GetLe16(r, 4), h.FileNameBytes, byFlags);
    const bool safe = IsSafeZipEntryName(byFlags ? decoded : DecodeZipName(h.FName, h.GpFlag));
    if (decoded.size() >= 2 && decoded[1] == ':' && decoded[0].isLetter()) decoded.remove(0, 2);
    if (m_onReadDirStatus) m_onReadDirStatus(int(i), decoded);
    if (callback) callback(int(i), decoded);
    m_fileList.push_back({decoded, h, safe});
  }
  segment.reset();
  // Records that do not fill the directory the end records tell of (fewer entries
  // claimed than it holds, or more bytes) are a damaged directory, not a shorter one.
  if (kind == 0 && read != dirSize) kind = kFeZipSignature;
  if (kind == 0 && nameFailed) kind = kFeDecryption;
  if (kind != 0) fail(kind);
}

bool LocalHeaderAgrees(const TPkHeader& central, const TZipFileInfo& local) {
  if (local.Method != central.CompMethod ||
      ((local.Flag ^ central.GpFlag) & kZipFlagEncrypted) != 0)
    return false;
  return (local.Flag & kZipFlagDescriptor) != 0 ||
         (local.CSize == central.CSize && local.USize == central.USize);
}

std::uint32_t TZipRead::AcceptLocal(const TPkHeader& h, TZipFileInfo& info) {
  if (!LocalHeaderAgrees(h, info)) return kFeHeader;
  if (m_encryption && info.KeyMode > 0) m_encryption->SetKeyMode(info.KeyMode);
  if (info.Flag & kZipFlagDescriptor) {
    info.Crc = h.CRC;
    info.CSize = h.CSize;
    info.USize = h.USize;
  }
  return 0;
}

std::uint32_t TZipRead::ReadLocal(QIODevice& s, const TPkHeader& h, TZipFileInfo& info) {
  if (!s.seek(h.Offset) || !ReadZipLocalHeader(s, info)) return kFeRead;
  return AcceptLocal(h, info);
}

std::uint32_t TZipRead::ReadSmallEntry(const TPkHeader& h, QBuffer& data, TZipFileInfo& info) {
  // Room for a local extra field longer than the central one (archivers keep more time
  // stamps there); a longer one costs a second read.
  constexpr qint64 kExtraMargin = 64;
  QByteArray& bytes = m_entryBytes;
  const qint64 guess =
      kLocalSize + std::max<qint64>(0, h.DirLength - kCentralSize) + kExtraMargin + h.CSize;
  bytes.resize(guess);
  const int fd = m_stream->Handle();
  const qint64 got = m_readAhead.Read(fd, bytes.data(), guess, h.Offset);
  if (got < kLocalSize) return kFeRead;
  // The central size counts: a local one that differs fails below, and one followed by a
  // data descriptor is 0.
  const qint64 need = kLocalSize + GetLe16(bytes, 26) + GetLe16(bytes, 28) + h.CSize;
  if (need > got) {
    // Fewer bytes than asked for: the archive ends inside the entry.
    if (got < guess) return kFeRead;
    bytes.resize(need);
    if (m_readAhead.Read(fd, bytes.data() + got, need - got, h.Offset + got) != need - got)
      return kFeRead;
  }
  bytes.truncate(need);
  data.setBuffer(&bytes);
  data.open(QIODevice::ReadOnly);
  if (!ReadZipLocalHeader(data, info)) return kFeRead;
  return AcceptLocal(h, info);
}

bool TZipRead::ReadFolderRecords(const QString& destFilename, qsizetype& slash) {
  slash = destFilename.lastIndexOf(u'/');
  if (slash < 0) return false;
  const QStringView folder = slash == 0 ? QStringView(u"/") : QStringView(destFilename).left(slash);
  if (folder != m_recordsFolder) {
    m_recordsFolder = folder.toString();
    m_recordsKey = ArchiveKey(m_recordsFolder, true);
    m_recordsRead = !m_recordsKey.isEmpty() && ArchiveStore()->ReadFolder(m_recordsKey, m_records);
  }
  return m_recordsRead;
}

bool TZipRead::AttributesAsCreated(const QString& destFilename, std::uint32_t attr) {
  if ((attr & kReadOnlyOnly) != 0 || (attr & kArchiveOnly) == 0 || !CreatedFilesWritable())
    return false;
  qsizetype slash = 0;
  return ReadFolderRecords(destFilename, slash) &&
         !m_records.contains(EncodeFileName(destFilename.mid(slash + 1)));
}

bool TZipRead::MayDeferClearing(std::uint32_t attr) const {
  return m_deferred && (attr & (kReadOnlyOnly | kArchiveOnly)) == 0 && CreatedFilesWritable();
}

bool TZipRead::DeferClearing(const QString& destFilename, std::uint32_t attr,
                             const TFileFinish& finish) {
  qsizetype slash = 0;
  if (!MayDeferClearing(attr) || !finish.statusRead || !ReadFolderRecords(destFilename, slash))
    return false;
  const QByteArray name = EncodeFileName(destFilename.mid(slash + 1));
  const QByteArray key =
      m_recordsKey.endsWith('/') ? m_recordsKey + name : m_recordsKey + '/' + name;
  m_deferred->append(
      {key, static_cast<std::int64_t>(finish.size), static_cast<std::int64_t>(finish.mtimeNs)});
  return true;
}

bool TZipRead::IsShortMove(const TZipFileInfo& info, QIODevice& dest) {
  if (std::max(info.CSize, info.USize) > TCopyThread::kInPlaceCopyLimit) return false;
  IFileSystem& disk = m_disk;
  if (dynamic_cast<const QBuffer*>(&dest)) return !m_zipStall.MayStall(disk, m_zipName);
  const auto* file = dynamic_cast<const THandleStream*>(&dest);
  if (!file || file->FileName().isEmpty()) return false;
  // Asked once for the archive and once for each folder in a row, not for each entry.
  return !m_zipStall.MayStall(disk, m_zipName) &&
         !m_destStall.MayStall(disk, GetParentDir(file->FileName()));
}

std::uint32_t TZipRead::RunWorker(TZipReadThread& worker, bool shortJob, QString& message) {
  m_zipThread = &worker;
  // A paused worker that was to run here has been started on its thread instead.
  const bool ranHere = shortJob && worker.RunHere();
  if (!shortJob) worker.Start();
  const bool inTime = ranHere || WaitForWorker(worker, true);
  while (!worker.WaitFor(10)) {
  }
  m_zipThread = nullptr;
  message = worker.SysErrorMsg();
  return inTime ? worker.ErrorCode() & kFeKindMask : kFeTimeout;
}

std::uint32_t TZipRead::MoveEntry(const TPkHeader& h, QIODevice& dest, bool compare,
                                  QString& message) {
  // A small entry gets a buffer of its size: the full one costs more to set up than
  // the entry takes to move.
  constexpr qint64 kSmallestBuffer = 0x10000;
  const std::uint32_t bufSize = static_cast<std::uint32_t>(
      std::min<qint64>(m_bufferSize, std::max({h.CSize, h.USize, kSmallestBuffer})));
  const auto run = [&](QIODevice& data, const TZipFileInfo& info) {
    std::unique_ptr<TZipReadThread> worker;
    if (compare)
      worker = std::make_unique<TZipCompareThread>(data, &dest, m_encryption.get(), info, !m_isTemp,
                                                   bufSize, m_priority, m_onProgress);
    else
      worker = std::make_unique<TZipReadThread>(data, &dest, m_encryption.get(), info, !m_isTemp,
                                                bufSize, m_priority, m_onProgress);
    return RunWorker(*worker, IsShortMove(info, dest), message);
  };
  TZipFileInfo info;
  const bool lastPart = m_numSeg == 0 || h.Segment >= m_curSeg;
  if (lastPart && h.CSize >= 0 && std::max(h.CSize, h.USize) <= TCopyThread::kInPlaceCopyLimit) {
    QBuffer data;
    if (const std::uint32_t kind = ReadSmallEntry(h, data, info)) return kind;
    return run(data, info);
  }
  if (lastPart) {
    if (const std::uint32_t kind = ReadLocal(*m_stream, h, info)) return kind;
    return run(*m_stream, info);
  }
  THandleStream segment;
  if (segment.OpenRead(SegmentName(h.Segment)) != 0) {
    message = segment.errorString();
    return kFeNextSegment;
  }
  if (const std::uint32_t kind = ReadLocal(segment, h, info)) return kind;
  if (segment.pos() + info.CSize <= segment.size()) return run(segment, info);
  // The data go on in the following segments: gathered first.
  TSpillStream stage(kZipStageInMemory, m_tmpDir + kZipTmp);
  if (const std::uint32_t kind = CollectSegments(segment, h.Segment, info.CSize, stage, message))
    return kind;
  stage.seek(0);
  return run(stage, info);
}

namespace {

// Writes data to dest; 0 or the kind (a full disk apart), with the system's text in message.
std::uint32_t WriteData(THandleStream& dest, const QByteArray& data, QString& message) {
  try {
    dest.Write(data.constData(), data.size());
    return 0;
  } catch (const EWriteFileStreamError& e) {
    message = e.Message();
    return e.ErrorCode() == kErrorDiskFull ? kFeLowDiskSpace : kFeWrite;
  }
}

}  // namespace

void TZipRead::TakeMode(int fd, const TFileFinish& finish) {
  // A file system without permissions keeps its own.
  if (finish.mode != 0) (void)KeepModeOfOpenFile(fd, static_cast<mode_t>(finish.mode));
}

void TZipRead::FinishFile(int fd, IFileSystem& disk, qint64 size, TFileFinish& finish) {
  if (finish.hasTime) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, finish.mtime};
    finish.timeError = disk.SetOpenFileTimes(fd, times);
  }
  // A time of a zip entry falls on a whole second, even, which every file system keeps
  // as it is given: with the size known, the status needs no call.
  if (finish.wantStatus && size >= 0 && finish.hasTime && finish.timeError == 0) {
    finish.statusRead = true;
    finish.size = size;
    finish.mtimeNs = static_cast<qint64>(finish.mtime.tv_sec) * 1000000000 + finish.mtime.tv_nsec;
    return;
  }
  struct statx st {};
  if (finish.wantStatus && disk.Status(fd, st) == 0 && S_ISREG(st.stx_mode)) {
    finish.statusRead = true;
    finish.size = static_cast<qint64>(st.stx_size);
    finish.mtimeNs = static_cast<qint64>(st.stx_mtime.tv_sec) * 1000000000 + st.stx_mtime.tv_nsec;
  }
}

bool TZipRead::WriteTimeOf(std::uint32_t dosTime, struct timespec& mtime) {
  if (!m_lastTimeKnown || dosTime != m_lastDosTime) {
    TFileTime local = 0;
    m_lastTimeOk = DosTimeToLocalFileTime(static_cast<std::int32_t>(dosTime), local);
    if (m_lastTimeOk) {
      std::int64_t seconds = 0;
      std::uint32_t nanos = 0;
      FileTimeToUnixNanos(LocalFileTimeToFileTime(local), seconds, nanos);
      m_lastMtime.tv_sec = static_cast<time_t>(seconds);
      m_lastMtime.tv_nsec = nanos;
    }
    m_lastDosTime = dosTime;
    m_lastTimeKnown = true;
  }
  mtime = m_lastMtime;
  return m_lastTimeOk;
}

std::uint32_t TZipRead::WriteEntryFile(const QString& destFilename, const TFill& fill,
                                       TFileFinish& finish, QString& message,
                                       const TOpenFolder* folder) {
  IFileSystem& disk = m_disk;
  std::uint32_t kind = 0;
  QString tempName;  // of a file beside the destination
  try {
    std::unique_ptr<TWriteFileStream> dest;
    try {
      dest = folder ? TWriteFileStream::CreateUnnamed(*folder, destFilename, kWriteModeSequential,
                                                      disk)
                    : TWriteFileStream::CreateUnnamed(GetParentDir(destFilename), destFilename,
                                                      kWriteModeSequential, disk);
    } catch (const EWriteFileStreamError& e) {
      if (e.ErrorCode() != kErrorNotSupported) throw;
      dest = folder ? TWriteFileStream::CreateBesideIn(*folder, destFilename, kWriteModeSequential,
                                                       disk)
                    : TWriteFileStream::CreateBeside(destFilename, kWriteModeSequential, disk);
      tempName = dest->FileName();
    }
    TakeMode(dest->Handle(), finish);
    kind = fill(*dest);
    if (kind == 0) FinishFile(dest->Handle(), disk, -1, finish);
    if (kind == 0 && tempName.isEmpty()) {
      const int fd = dest->Handle();
      std::uint32_t rc =
          folder ? disk.LinkInFolder(fd, *folder, destFilename) : disk.Link(fd, destFilename);
      if (rc == kErrorFileExists)
        rc = folder ? disk.LinkReplacingInFolder(fd, *folder, destFilename)
                    : disk.LinkReplacing(fd, destFilename);
      if (rc != 0) {
        kind = kFeCreate;
        message = SysErrorText(rc);
      }
    }
    dest->close();
  } catch (const EStreamError& e) {
    message = e.Message();
    kind = kFeCreate;
  }
  if (kind == 0 && !tempName.isEmpty()) {
    const std::uint32_t rc = folder
                                 ? disk.MoveInFolder(*folder, tempName, *folder, destFilename, true)
                                 : disk.Rename(tempName, destFilename, true);
    if (rc != 0) {
      kind = kFeCreate;
      message = SysErrorText(rc);
    }
  }
  if (kind != 0 && !tempName.isEmpty()) {
    if (folder)
      disk.RemoveInFolder(*folder, tempName);
    else
      disk.Remove(tempName);
  }
  return kind;
}

bool TZipRead::InMemoryEntry(const TPkHeader& h, const QString& destFilename) {
  const bool lastPart = m_numSeg == 0 || h.Segment >= m_curSeg;
  if (!lastPart || h.CSize < 0 || std::max(h.CSize, h.USize) > TCopyThread::kInPlaceCopyLimit)
    return false;
  IFileSystem& disk = m_disk;
  return !m_zipStall.MayStall(disk, m_zipName) &&
         !m_destStall.MayStall(disk, GetParentDir(destFilename));
}

std::uint32_t TZipRead::WriteNewFile(const QString& destFilename, TFileFinish& finish,
                                     QString& message, bool& exists, const TOpenFolder* folder) {
  IFileSystem& disk = m_disk;
  std::unique_ptr<TWriteFileStream> dest;
  try {
    dest = folder ? TWriteFileStream::CreateNewIn(*folder, destFilename, kWriteModeSequential, disk)
                  : std::make_unique<TWriteFileStream>(destFilename, false, kWriteModeSequential, 0,
                                                       disk);
  } catch (const EWriteFileStreamError& e) {
    // A link in the name's place is replaced, as a file there is, never written through.
    exists = e.ErrorCode() == kErrorFileExists || e.ErrorCode() == kErrorCantResolveFileName;
    message = e.Message();
    return exists ? 0 : kFeCreate;
  }
  TakeMode(dest->Handle(), finish);
  std::uint32_t kind = WriteData(*dest, m_entryData, message);
  if (kind == 0) FinishFile(dest->Handle(), disk, m_entryData.size(), finish);
  try {
    dest->close();
  } catch (const EStreamError& e) {
    if (kind == 0) message = e.Message();
    if (kind == 0) kind = kFeWrite;
  }
  // The file is this call's own (created anew): one that did not get all its data goes.
  if (kind != 0 && folder)
    disk.RemoveInFolder(*folder, destFilename);
  else if (kind != 0)
    disk.Remove(destFilename);
  return kind;
}

std::uint32_t TZipRead::PlaceEntryFile(const TPkHeader& h, const QString& destFilename,
                                       TFileFinish& finish, QString& message,
                                       const TOpenFolder* folder) {
  if (!InMemoryEntry(h, destFilename))
    return WriteEntryFile(
        destFilename, [&](THandleStream& dest) { return MoveEntry(h, dest, false, message); },
        finish, message, folder);
  // Read, inflated, decrypted and checked (CRC, size, password) before any file is made,
  // so that a failure leaves nothing behind; where nothing has the name yet, the file is
  // then created under it at once.
  m_entryData.truncate(0);  // keeps its room for the next entry
  QBuffer memory(&m_entryData);
  memory.open(QIODevice::WriteOnly);
  if (const std::uint32_t kind = MoveEntry(h, memory, false, message)) return kind;
  bool exists = false;
  if (const std::uint32_t kind = WriteNewFile(destFilename, finish, message, exists, folder);
      kind != 0 || !exists)
    return kind;
  message.clear();
  return WriteEntryFile(
      destFilename, [&](THandleStream& dest) { return WriteData(dest, m_entryData, message); },
      finish, message, folder);
}

void TZipRead::ExtractToFile(const TPkHeader& h, const QString& destFilename, bool resetArchiveBit,
                             const TOpenFolder* folder) {
  if (!IsSafeZipEntryName(DecodeZipName(h.FName, h.GpFlag)))
    throw EZipError(SafeFormat(Tr("Error reading from \"%s\""), m_zipName), kFeError | kFeExtract,
                    QString());
  ExtractSafeName(h, destFilename, resetArchiveBit, folder);
}

void TZipRead::ExtractSafeName(const TPkHeader& h, const QString& destFilename,
                               bool resetArchiveBit, const TOpenFolder* folder) {
  // The folder held, where it holds the file: the file is made and named only there.
  if (folder && (!folder->Fd || !LiesDirectlyIn(*folder, destFilename))) folder = nullptr;
  const auto failText = [this] { return SafeFormat(Tr("Error reading from \"%s\""), m_zipName); };
  std::uint32_t attr = h.Attr & ~0x10u;
  if (resetArchiveBit) attr &= ~kArchiveOnly;
  TFileFinish finish;
  // The permission bits of a Unix archiver's file entry (never wider, engine's copies'
  // rule); the read-only attribute then follows them instead of widening them.
  const mode_t type = h.UnixMode & S_IFMT;
  if ((h.UnixMode & 07777) != 0 && (type == 0 || type == S_IFREG)) {
    finish.mode = h.UnixMode;
    attr = (CopiedMode(h.UnixMode, false) & S_IWUSR) != 0 ? attr & ~kReadOnlyOnly
                                                          : attr | kReadOnlyOnly;
  }
  finish.hasTime = WriteTimeOf(h.TimeStamp, finish.mtime);
  finish.wantStatus = MayDeferClearing(attr);
  QString message;
  if (const std::uint32_t kind = PlaceEntryFile(h, destFilename, finish, message, folder)) {
    m_errorFlag = kind == kFeWrite || kind == kFeLowDiskSpace;
    throw EZipError(failText(), kFeError | kind, message);
  }
  if (finish.timeError != 0)
    throw EZipError(SafeFormat(Tr("Error setting timestamps of \"%s\""), destFilename),
                    kFeWarning | kFeTimestamp, SysErrorText(finish.timeError));
  if (AttributesAsCreated(destFilename, attr) || DeferClearing(destFilename, attr, finish)) return;
  // In the folder held, where the file was placed: a folder on the way swapped for a
  // link since then is not followed.
  const std::uint32_t rc = folder ? m_disk.SetAttributesInFolder(*folder, destFilename, attr)
                                  : ExtFileSetAttr(m_disk, destFilename, attr, false);
  if (rc != 0)
    throw EZipError(SafeFormat(Tr("Error setting attributes of \"%s\""), destFilename),
                    kFeWarning | kFeAttributes, SysErrorText(rc));
}

void TZipRead::ExtractToFile(int index, const QString& destFilename, bool resetArchiveBit,
                             const TOpenFolder* folder) {
  const auto failText = [this] { return SafeFormat(Tr("Error reading from \"%s\""), m_zipName); };
  if (index < 0 || index >= int(m_fileList.size()))
    throw EZipError(failText(), kFeError | kFeRead, QString());
  if (IsEncrypted(index) && !m_encryption)
    throw EZipError(failText(), kFeError | kFeDecryption, QString());
  const TEntry& entry = m_fileList[size_t(index)];
  if (!entry.SafeName) throw EZipError(failText(), kFeError | kFeExtract, QString());
  ExtractSafeName(entry.Header, destFilename, resetArchiveBit, folder);
}

bool TZipRead::ExtractToStream(const QString& fileName, QIODevice& dest) {
  const auto it = std::find_if(m_fileList.begin(), m_fileList.end(), [&](const TEntry& e) {
    return e.Name.compare(fileName, Qt::CaseInsensitive) == 0;
  });
  if (it == m_fileList.end()) return false;
  QString message;
  std::uint32_t kind = kFeRead;
  if (m_stream->seek(it->Header.Offset)) {
    TZipReadThread worker(*m_stream, &dest, !m_isTemp, m_bufferSize, m_priority, m_onProgress);
    kind = RunWorker(worker, false, message);
  }
  dest.seek(0);
  if (kind != 0)
    throw EZipError(SafeFormat(Tr("Error extracting from \"%s\""), m_zipName), kFeError | kind,
                    message);
  return true;
}

void TZipRead::CompareToFile(const TPkHeader& h, const QString& refFilename) {
  std::uint32_t kind = 0;
  QString message;
  if (!ExtFileExists(m_disk, refFilename, true)) {
    kind = kFeNotFound;
  } else {
    THandleStream reference;
    if (reference.OpenRead(refFilename) != 0) {
      message = reference.errorString();
      kind = kFeCreate;
    } else {
      kind = MoveEntry(h, reference, true, message);
    }
  }
  if (kind == 0) return;
  m_errorFlag = kind == kFeVerification;
  throw EZipError(SafeFormat(Tr("Error comparing file from \"%s\" to \"%s\""), m_zipName,
                             QFileInfo(refFilename).fileName()),
                  kFeError | kind, message);
}

void TZipRead::CompareToFile(int index, const QString& refFilename) {
  if (index < 0 || index >= int(m_fileList.size())) return;
  if (IsEncrypted(index) && !m_encryption)
    throw EZipError(SafeFormat(Tr("Error reading from \"%s\""), m_zipName),
                    kFeError | kFeDecryption, QString());
  CompareToFile(m_fileList[size_t(index)].Header, refFilename);
}

void TZipRead::Cancel() {
  if (m_zipThread && !m_zipThread->Done()) m_zipThread->CancelThread();
}
