/*
 * Lays out zip record bytes and carries the part of an archive that writing and reading have in
 * common: opening the stream, setting up encryption and moving data on worker threads. The record
 * functions switch from 32-bit to Zip64 fields at 0xFFFFFFFF. Copies between archives and the
 * gathering of an entry from several segments both end in CopyStretch, which runs one worker and
 * waits for it. Results are error kinds with 0 for success; only opening an archive throws here.
 */
#include "engine/zip_archive.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

#include "engine/backup_file_info.h"
#include "engine/copy_stream_thread.h"
#include "engine/copy_thread.h"
#include "engine/record_io.h"
#include "engine/zip_format.h"
#include "foundation/file_error.h"
#include "foundation/handle_stream.h"

namespace {

constexpr qint64 kMax32 = 0xFFFFFFFFLL;
constexpr std::uint32_t kDefaultBufferSize = 0x80000;
// The high byte of "version made by" names the host and the low byte the version: with the default
// PkVersion 20 the field becomes 0x0314.
constexpr std::uint16_t kMadeByUnix = 0x0300;

}  // namespace

// ------------------------------------------------------------------ records

bool TPkHeader::IsDir() const { return (Attr & 0x10) != 0 || FName.endsWith('/'); }

bool TPkHeader::Zip64() const { return Offset >= kMax32 || CSize >= kMax32 || USize >= kMax32; }

TPkHeader TPkHeader::Assign(qint64 offset) const {
  TPkHeader copy = *this;
  copy.Offset = offset;
  return copy;
}

EZipError::EZipError(const QString& errString, std::uint32_t errCode, const QString& sysErrMsg)
    : EStreamError(errString), m_zipError(errCode | kFeZip), m_sysErrorMsg(sysErrMsg) {}

QByteArray ZipAesField(const TPKExtraEncField& field) {
  // The data length 7 counts version (2), "AE" (2), strength (1) and method (2); it leaves out the
  // four bytes of id and length.
  QByteArray r;
  PutLe16(r, kZipExtraAes);
  PutLe16(r, 7);
  PutLe16(r, field.Version);
  r.append("AE", 2);
  r.append(static_cast<char>(field.Mode));
  PutLe16(r, field.Method);
  return r;
}

void PutZipLocalValues(char* header, bool withCrc, std::uint32_t crc, qint64 cSize, qint64 uSize,
                       bool zip64) {
  if (withCrc) qToLittleEndian<quint32>(crc, header + 14);
  if (zip64) {
    // The Zip64 field must be the first extra field: a name of 5 bytes puts its data at 30 + 5 + 4
    // = 39. The uncompressed size comes first here, the reverse of the 32-bit fields.
    char* field = header + 30 + qFromLittleEndian<quint16>(header + 26) + 4;
    qToLittleEndian<quint64>(static_cast<quint64>(uSize), field);
    qToLittleEndian<quint64>(static_cast<quint64>(cSize), field + 8);
  } else {
    qToLittleEndian<quint32>(static_cast<quint32>(cSize), header + 18);
    qToLittleEndian<quint32>(static_cast<quint32>(uSize), header + 22);
  }
}

QByteArray ZipCentralEntryBytes(const TPkHeader& h) {
  const bool u64 = h.USize >= kMax32;
  const bool c64 = h.CSize >= kMax32;
  const bool o64 = h.Offset >= kMax32;
  QByteArray extra;
  // The field holds just the values that overflow, in this fixed order. If only the offset is too
  // large, its length is 8 and a reader knows from the 0xFFFFFFFF markers below which value it
  // got.
  if (u64 || c64 || o64) {
    PutLe16(extra, kZipExtraZip64);
    PutLe16(extra, static_cast<std::uint16_t>(8 * (int(u64) + int(c64) + int(o64))));
    if (u64) PutLe64(extra, static_cast<std::uint64_t>(h.USize));
    if (c64) PutLe64(extra, static_cast<std::uint64_t>(h.CSize));
    if (o64) PutLe64(extra, static_cast<std::uint64_t>(h.Offset));
  }
  if (h.EncMode != 0)
    extra.append(ZipAesField({h.EncVers, static_cast<std::uint8_t>(h.EncMode), h.EncMeth}));
  if (h.GpFlag & kZipFlagEncryptedName) {
    PutLe16(extra, kZipExtraName);
    PutLe16(extra, static_cast<std::uint16_t>(h.EBuffer.size()));
    extra.append(h.EBuffer);
  }
  if (h.FileNameBytes) {
    PutLe16(extra, kZipExtraFileNameBytes);
    PutLe16(extra, 1);
    extra.append('\1');
  }
  // AE-2 entries keep no CRC, so 0 is stored in its place, whatever header.CRC holds.
  const bool noCrc = h.EncMode != 0 && h.EncVers == 2;
  QByteArray r;
  PutLe32(r, kZipCentralSignature);
  PutLe16(r, static_cast<std::uint16_t>(kMadeByUnix | h.PkVersion));
  PutLe16(r, h.PkVersion);
  PutLe16(r, h.GpFlag);
  PutLe16(r, h.CompMethod);
  PutLe32(r, h.TimeStamp);
  PutLe32(r, noCrc ? 0 : h.CRC);
  PutLe32(r, c64 ? std::uint32_t(kMax32) : static_cast<std::uint32_t>(h.CSize));
  PutLe32(r, u64 ? std::uint32_t(kMax32) : static_cast<std::uint32_t>(h.USize));
  PutLe16(r, static_cast<std::uint16_t>(h.FName.size()));
  PutLe16(r, static_cast<std::uint16_t>(extra.size()));
  PutLe16(r, 0);  // comment
  PutLe16(r, h.Segment);
  PutLe16(r, 0);  // internal attributes
  PutLe32(r, (std::uint32_t(h.UnixMode) << 16) | h.Attr);
  PutLe32(r, o64 ? std::uint32_t(kMax32) : static_cast<std::uint32_t>(h.Offset));
  r.append(h.FName).append(extra);
  return r;
}

bool IsSafeZipEntryName(const QString& name) {
  if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\')) return false;
  if (name.size() >= 2 && name[1] == ':' && name[0].isLetter()) return false;
  // A ".." part, between separators of either kind (checked in place: this runs for
  // every entry of an archive).
  const auto separator = [](QChar c) { return c == u'/' || c == u'\\'; };
  const qsizetype n = name.size();
  // In "a/../b" the dots at index 2 stand between separators and the name is refused; in "a..b"
  // the character before them is no separator, so it passes.
  for (qsizetype i = 0; i + 1 < n; ++i)
    if (name[i] == u'.' && name[i + 1] == u'.' && (i == 0 || separator(name[i - 1])) &&
        (i + 2 == n || separator(name[i + 2])))
      return false;
  return true;
}

// ---------------------------------------------------------------------- TZip

TZip::TZip(const QString& zipName, const QByteArray& password, int keyMode, int bufSize,
           bool create, IFileSystem& disk, const TOpenFolder* folder)
    : m_disk(disk),
      m_bufferSize(bufSize > 0 ? std::uint32_t(bufSize) : kDefaultBufferSize),
      m_tmpDir(ProgramTempDir()),
      m_zipName(zipName) {
  if (create && folder) {
    m_stream = std::make_unique<TZipStream>(*folder, zipName);
  } else if (create) {
    m_stream = std::make_unique<TZipStream>(zipName, true, m_disk);
  } else {
    m_stream = std::make_unique<THandleStream>();
    // The throw comes before any encryption is made; the members built so far are released as the
    // constructor unwinds.
    if (const std::uint32_t rc = m_stream->OpenRead(zipName, m_disk))
      throw EExtFileStreamError(m_stream->errorString(), static_cast<std::int32_t>(rc));
  }
  InitEncryption(password, keyMode);
}

TZip::~TZip() = default;

void TZip::InitEncryption(const QByteArray& password, int keyMode) {
  m_encryption.reset();
  m_encrypt = !password.isEmpty();
  if (!m_encrypt) return;
  m_encryption = std::make_unique<TEncryption>(password, keyMode, m_bufferSize);
  // The mode is read back from the encryption because keyMode may be 0, which leaves the choice to
  // it.
  m_pkExtraCrypt.Mode = static_cast<std::uint8_t>(m_encryption->KeyMode());
}

void TZip::SetEncryptNames(bool v) {
  m_encNames = v;
  m_encrypt = v || m_encryption != nullptr;
}

void TZip::SetTempDir(const QString& dir) { m_tmpDir = WorkerTempDir(dir); }

QString TZip::SegmentName(int index) const { return GetZipSegmentName(m_zipName, index); }

// Without useTimeout this returns only when the worker is done. After a time-out a TCopyThread is
// told to cancel, and the pause is lifted so that a paused worker can go on and notice it.
bool TZip::WaitForWorker(TWorkerThread& worker, bool useTimeout) {
  while (!worker.WaitFor(10)) {
    if (useTimeout && m_onTimeout && m_onTimeout()) {
      if (auto* copy = dynamic_cast<TCopyThread*>(&worker)) copy->CancelThread();
      worker.SetPaused(false);
      return false;
    }
  }
  return true;
}

std::uint32_t TZip::CopyStretch(QIODevice& source, QIODevice& dest, qint64 length, bool speedLimit,
                                QString& message) {
  // The worker lives on this stack frame and works on the caller's streams, so the wait must not
  // end early; hence no time-out.
  TCopyStreamThread worker(source, dest, length, speedLimit, m_bufferSize, m_priority);
  worker.SetOnProgress(m_onProgress);
  worker.Start();
  WaitForWorker(worker, false);
  message = worker.SysErrorMsg();
  return worker.ErrorCode() & kFeKindMask;
}

std::uint32_t TZip::CopyToZip(TZip& other, qint64 length, QString& message) {
  if (!m_stream || !other.m_stream) return kFeUndefinedStream;
  return CopyStretch(*m_stream, *other.m_stream, length, !m_isTemp, message);
}

void TZip::ReportProgress(TFileAction action, qint64 count, bool speedLimit) {
  if (!m_onProgress) return;
  m_onProgress(action, count, speedLimit);
  // Without a handler the function returns before this, so the event loop gets its turn only when
  // progress is reported.
  QCoreApplication::processEvents();
}

std::uint32_t TZip::CollectSegments(THandleStream& segment, int index, qint64 length,
                                    QIODevice& stage, QString& message) {
  // With segments of 65,536 bytes, 150,000 bytes that start 62,000 before the end of a segment are
  // taken as 62,000, 65,536 and 22,464.
  qint64 missing = length;
  qint64 piece = std::min(missing, segment.size() - segment.pos());
  std::uint32_t kind = CopyStretch(segment, stage, piece, false, message);
  missing -= piece;
  while (kind == 0 && missing > 0) {
    ++index;
    if (index > m_curSeg) return kFeNextSegment;
    THandleStream next;
    if (next.OpenRead(index == m_curSeg ? m_zipName : SegmentName(index), m_disk) != 0) {
      message = next.errorString();
      return kFeNextSegment;
    }
    piece = std::min(missing, next.size());
    // An empty segment would leave missing unchanged, so it counts as a missing one.
    if (piece <= 0) return kFeNextSegment;
    kind = CopyStretch(next, stage, piece, false, message);
    missing -= piece;
  }
  // Failures of the stage get a code of their own, above the low 8 bits, so that the caller can
  // tell them from failures to read a segment.
  if (kind == kFeWrite || kind == kFeLowDiskSpace) return kFeError | kFeCreate;
  return kind;
}
