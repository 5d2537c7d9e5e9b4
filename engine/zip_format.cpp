/*
 * Builds and reads the records that surround the data of a zip entry. A writer emits
 * ZipLocalHeaderBytes with placeholders, then the data, then calls PatchZipLocalHeader and appends
 * ZipDirectoryBytes, all from one TSingleZipEntry. Its name, Large, Deflated and key mode must not
 * change between these calls, because they fix the header's length and flags. Reading goes two
 * ways: the local header at the current position yields sizes, method and key mode, while the end
 * records at the tail of the file yield entry and part numbers.
 */
#include "engine/zip_format.h"

#include <exception>

#include "engine/record_io.h"
#include "engine/zip_names.h"
#include "foundation/file_error.h"

namespace {

constexpr qint64 kLocalHeaderSize = 30;
constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kLocatorSize = 20;
constexpr std::uint32_t kMax32 = 0xFFFFFFFF;
constexpr std::uint16_t kMax16 = 0xFFFF;
constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraAes = 0x9901;

// Takes 11 bytes, 4 of head and 7 of data, which the extra length in the local header counts on.
// The real method is kept here because the header's own method field only says AES.
void PutAesField(QByteArray& r, const TSingleZipEntry& e) {
  PutLe16(r, kExtraAes);
  PutLe16(r, 7);
  PutLe16(r, e.IsAe2() ? 2 : 1);
  r.append("AE", 2);
  r.append(static_cast<char>(e.KeyMode));
  PutLe16(r, e.Deflated ? kZipMethodDeflated : kZipMethodStored);
}

// A value that does not fit into 32 bits goes into the Zip64 field; 0xFFFFFFFF itself
// is the marker of such a value, so it moves too.
bool Needs64(qint64 value) { return value >= static_cast<qint64>(kMax32); }

struct TEndRecord {
  bool ok = false;
  std::uint16_t thisDisk = 0;
  std::uint16_t total = 0;
  std::uint32_t dirSize = 0;
  std::uint32_t dirOffset = 0;
  bool hasZip64Marker() const {
    return dirOffset == kMax32 || dirSize == kMax32 || total == kMax16;
  }
};

// Looks only at the last 22 bytes, so an end record followed by an archive comment is not found
// and ok stays false.
TEndRecord ReadEndRecord(QIODevice& s) {
  TEndRecord end;
  QByteArray r;
  if (s.size() < kEndRecordSize || !s.seek(s.size() - kEndRecordSize) ||
      !ReadRecord(s, kEndRecordSize, r) || GetLe32(r, 0) != kZipEndSignature)
    return end;
  end.ok = true;
  end.thisDisk = GetLe16(r, 4);
  end.total = GetLe16(r, 10);
  end.dirSize = GetLe32(r, 12);
  end.dirOffset = GetLe32(r, 16);
  return end;
}

// The Zip64 locator before the end record; empty when its signature is wrong.
QByteArray ReadLocator(QIODevice& s) {
  QByteArray r;
  // The locator sits directly before the end record: in a file of 1000 bytes it starts at 1000 -
  // 22 - 20 = 958.
  const qint64 at = s.size() - kEndRecordSize - kLocatorSize;
  if (at < 0 || !s.seek(at) || !ReadRecord(s, kLocatorSize, r) ||
      GetLe32(r, 0) != kZip64LocatorSignature)
    return {};
  return r;
}

}  // namespace

// Passes data as an offset into extra, not a pointer. A field that claims more bytes than remain
// ends the walk, and a tail shorter than 4 bytes is ignored.
void ForEachZipExtra(
    const QByteArray& extra,
    const std::function<void(std::uint16_t tag, qsizetype data, qsizetype size)>& field) {
  for (qsizetype at = 0; at + 4 <= extra.size();) {
    const std::uint16_t tag = GetLe16(extra, at);
    const qsizetype size = GetLe16(extra, at + 2);
    const qsizetype data = at + 4;
    if (data + size > extra.size()) return;
    field(tag, data, size);
    at = data + size;
  }
}

// The field holds only values whose 32-bit counterpart is 0xFFFFFFFF, packed without gaps, so the
// list must follow the field's order. If only the second of two is marked, its value is read from
// the first 8 bytes and the other keeps its 32-bit size.
void ReadZip64Values(const QByteArray& extra, qsizetype data, qsizetype size,
                     std::initializer_list<std::pair<qint64*, std::uint32_t>> values) {
  qsizetype p = data;
  for (const auto& [value, field] : values) {
    if (field != kMax32 || p + 8 > data + size) continue;
    *value = static_cast<qint64>(GetLe64(extra, p));
    p += 8;
  }
}

// On success the source stands at the first byte of the entry's data, where Verify goes on
// reading. Plain 32-bit sizes are set first and replaced if a Zip64 field supplies them.
bool ReadZipLocalHeader(QIODevice& source, TZipFileInfo& info) {
  try {
    QByteArray h;
    if (!ReadRecord(source, kLocalHeaderSize, h) || GetLe32(h, 0) != kZipLocalSignature)
      return false;
    info = TZipFileInfo{};
    info.Flag = GetLe16(h, 6);
    info.Method = GetLe16(h, 8);
    info.TimeStamp = GetLe32(h, 10);
    info.Crc = GetLe32(h, 14);
    const std::uint32_t cSize32 = GetLe32(h, 18);
    const std::uint32_t uSize32 = GetLe32(h, 22);
    info.CSize = cSize32;
    info.USize = uSize32;
    QByteArray name, extra;
    if (!ReadRecord(source, GetLe16(h, 26), name) || !ReadRecord(source, GetLe16(h, 28), extra))
      return false;
    info.Filename = DecodeZipName(name, info.Flag);
    ForEachZipExtra(extra, [&](std::uint16_t tag, qsizetype data, qsizetype size) {
      if (tag == kExtraZip64) {
        ReadZip64Values(extra, data, size, {{&info.USize, uSize32}, {&info.CSize, cSize32}});
      } else if (tag == kExtraAes && size >= 7) {
        info.AesVersion = GetLe16(extra, data);
        info.KeyMode = static_cast<std::uint8_t>(extra[data + 4]);
        info.AesMethod = GetLe16(extra, data + 5);
      }
    });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Gives -1 when the count cannot be found. The source is rewound to 0 afterwards, so the caller's
// position is lost.
qint64 GetZipEntryCount(QIODevice& source) {
  qint64 count = -1;
  try {
    const TEndRecord end = ReadEndRecord(source);
    if (end.ok && !end.hasZip64Marker()) {
      count = end.total;
    } else if (end.ok) {
      const QByteArray locator = ReadLocator(source);
      QByteArray record;
      if (!locator.isEmpty() && source.seek(static_cast<qint64>(GetLe64(locator, 8))) &&
          ReadRecord(source, 56, record) && GetLe32(record, 0) == kZip64EndSignature)
        count = static_cast<qint64>(GetLe64(record, 32));
    }
    source.seek(0);
  } catch (const std::exception&) {
    count = -1;
  }
  return count;
}

// Gives the zero-based number of the last part: 2 for a set of three, 0 for a single file. The
// Zip64 locator stores the total, 3, hence the - 1. Failure gives 0 too.
int GetZipSegmentCount(QIODevice& lastPart) {
  try {
    const TEndRecord end = ReadEndRecord(lastPart);
    if (!end.ok) return 0;
    if (!end.hasZip64Marker()) return end.thisDisk;
    const QByteArray locator = ReadLocator(lastPart);
    if (locator.isEmpty()) return 0;
    return static_cast<int>(GetLe32(locator, 16)) - 1;
  } catch (const std::exception&) {
    return 0;
  }
}

std::uint16_t TSingleZipEntry::VersionNeeded() const {
  if (Encrypted()) return 51;
  return Large ? 45 : 20;
}

std::uint16_t TSingleZipEntry::Flags() const {
  std::uint16_t flags = kZipFlagSingleFile;
  if (Utf8) flags |= kZipFlagUtf8;
  if (Encrypted())
    flags |= kZipFlagEncrypted;
  else if (Deflated)
    flags |= kZipFlagDeflated;
  return flags;
}

std::uint16_t TSingleZipEntry::Method() const {
  if (Encrypted()) return kZipMethodAes;
  return Deflated ? kZipMethodDeflated : kZipMethodStored;
}

QByteArray ZipLocalHeaderBytes(const TSingleZipEntry& e) {
  QByteArray r;
  PutLe32(r, kZipLocalSignature);
  PutLe16(r, e.VersionNeeded());
  PutLe16(r, e.Flags());
  PutLe16(r, e.Method());
  PutLe32(r, e.DosTime);
  PutLe32(r, 0);
  PutLe32(r, e.Large ? kMax32 : 0);
  PutLe32(r, e.Large ? kMax32 : 0);
  PutLe16(r, static_cast<std::uint16_t>(e.Name.size()));
  // 20 is the Zip64 head plus two 8-byte sizes, 11 the AES field; an entry with both has 31.
  PutLe16(r, static_cast<std::uint16_t>((e.Large ? 20 : 0) + (e.Encrypted() ? 11 : 0)));
  r.append(e.Name);
  if (e.Large) {
    PutLe16(r, kExtraZip64);
    PutLe16(r, 16);
    PutLe64(r, 0);
    PutLe64(r, 0);
  }
  if (e.Encrypted()) PutAesField(r, e);
  return r;
}

// CRC, compressed and uncompressed size lie at 14, 18 and 22, so one write covers them. AE-2
// starts at 18 and leaves the CRC 0.
std::uint32_t PatchZipLocalHeader(QIODevice& dest, const TSingleZipEntry& e, QString& message) {
  try {
    const qint64 end = dest.size();
    QByteArray patch;
    qint64 at = 14;
    if (!e.IsAe2())
      PutLe32(patch, e.Crc);
    else
      at = 18;
    if (e.Large) {
      if (!patch.isEmpty()) {
        if (!dest.seek(at)) return kFeError | kFeWrite;
        if (const std::uint32_t rc = WriteRecord(dest, patch, message)) return rc;
        patch.clear();
      }
      // Relies on the Zip64 field coming first among the extras: with a 10-byte name its sizes
      // start at 30 + 10 + 4 = 44. Here the uncompressed size precedes the compressed one, the
      // reverse of the 32-bit fields.
      at = kLocalHeaderSize + e.Name.size() + 4;
      PutLe64(patch, static_cast<std::uint64_t>(e.USize));
      PutLe64(patch, static_cast<std::uint64_t>(e.CSize));
    } else {
      PutLe32(patch, static_cast<std::uint32_t>(e.CSize));
      PutLe32(patch, static_cast<std::uint32_t>(e.USize));
    }
    if (!dest.seek(at)) return kFeError | kFeWrite;
    if (const std::uint32_t rc = WriteRecord(dest, patch, message)) return rc;
    return dest.seek(end) ? 0 : kFeError | kFeWrite;
  } catch (const std::exception& ex) {
    message = QString::fromLocal8Bit(ex.what());
    return kFeError | kFeWrite;
  }
}

QByteArray ZipDirectoryBytes(const TSingleZipEntry& e, qint64 directoryOffset) {
  // Unlike the local header, the directory moves only sizes that do not fit: a Large entry of
  // 5,000,000,000 bytes deflated to 1,000,000 gets an 8-byte field and keeps its compressed size
  // in 32 bits.
  const bool uIn64 = e.Large && Needs64(e.USize);
  const bool cIn64 = e.Large && Needs64(e.CSize);
  QByteArray zip64;
  if (e.Large) {
    PutLe16(zip64, kExtraZip64);
    PutLe16(zip64, static_cast<std::uint16_t>(8 * (int(uIn64) + int(cIn64))));
    if (uIn64) PutLe64(zip64, static_cast<std::uint64_t>(e.USize));
    if (cIn64) PutLe64(zip64, static_cast<std::uint64_t>(e.CSize));
  }
  QByteArray aes;
  if (e.Encrypted()) PutAesField(aes, e);

  QByteArray r;
  PutLe32(r, kZipCentralSignature);
  PutLe16(r, e.VersionNeeded());  // made by: the same number, host 0
  PutLe16(r, e.VersionNeeded());
  PutLe16(r, e.Flags());
  PutLe16(r, e.Method());
  PutLe32(r, e.DosTime);
  PutLe32(r, e.IsAe2() ? 0 : e.Crc);
  PutLe32(r, cIn64 ? kMax32 : static_cast<std::uint32_t>(e.CSize));
  PutLe32(r, uIn64 ? kMax32 : static_cast<std::uint32_t>(e.USize));
  PutLe16(r, static_cast<std::uint16_t>(e.Name.size()));
  PutLe16(r, static_cast<std::uint16_t>(zip64.size() + aes.size()));
  PutLe16(r, 0);  // comment
  PutLe16(r, 0);  // disk start
  PutLe16(r, 0);  // internal attributes
  PutLe32(r, e.Attr);
  PutLe32(r, 0);  // local header offset
  r.append(e.Name).append(zip64).append(aes);

  const qint64 dirSize = r.size();
  const qint64 after = directoryOffset + dirSize;
  // Tests the directory's end, not its start: offset 0xFFFFFFC0 still fits, but with a 100-byte
  // directory the end passes 0xFFFFFFFF and the Zip64 records are written.
  const bool zip64End = after > static_cast<qint64>(kMax32);
  if (zip64End) {
    PutLe32(r, kZip64EndSignature);
    // The record's length without its first 12 bytes, signature and this field: 56 - 12.
    PutLe64(r, 44);
    PutLe16(r, 45);
    PutLe16(r, 45);
    PutLe32(r, 0);
    PutLe32(r, 0);
    PutLe64(r, 1);
    PutLe64(r, 1);
    PutLe64(r, static_cast<std::uint64_t>(dirSize));
    PutLe64(r, static_cast<std::uint64_t>(directoryOffset));
    PutLe32(r, kZip64LocatorSignature);
    PutLe32(r, 0);
    PutLe64(r, static_cast<std::uint64_t>(after));
    PutLe32(r, 1);
  }
  PutLe32(r, kZipEndSignature);
  PutLe16(r, 0);
  PutLe16(r, 0);
  PutLe16(r, 1);
  PutLe16(r, 1);
  PutLe32(r, static_cast<std::uint32_t>(dirSize));
  // This marker alone sends the readers to the Zip64 records, as the size and the count of 1 stay
  // plain.
  PutLe32(r, zip64End ? kMax32 : static_cast<std::uint32_t>(directoryOffset));
  PutLe16(r, 0);
  return r;
}
