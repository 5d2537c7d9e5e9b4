/*
 * Builds and parses the gzip header and trailer around a deflate body that other code produces. A
 * header goes out with its two 64-bit sizes still zero. Once the body is done, the trailer is
 * appended and the sizes are filled in, either by seeking back in the destination or inside a byte
 * array holding the whole file. The reader takes the sizes from the header, falls back to the file
 * length and trailer where they are zero, and leaves the stream at the body, where callers carry
 * on reading.
 */
#include "engine/gz_format.h"

#include <QDateTime>
#include <algorithm>
#include <exception>

#include "engine/header_name.h"
#include "engine/record_io.h"
#include "foundation/file_error.h"
#include "platform/file_name_codec.h"

namespace {

constexpr qsizetype kFixedSize = 10;
constexpr std::uint16_t kSizesFieldLength = 16;
constexpr std::uint16_t kKeyFieldLength = 2;
// A stored name longer than this is no file name; such a header is refused.
constexpr qint64 kMaxNameLength = 65536;

// Key modes 1 to 3 mark an encrypted file; anything else, such as the -1 passed when there is no
// encryption, gives a plain header.
bool IsKeyMode(int keyMode) { return keyMode >= 1 && keyMode <= 3; }

// Reads a zero-terminated field and leaves the stream after its zero.
bool ReadZeroTerminated(QIODevice& source, QByteArray& field) {
  // Reading in chunks overshoots the zero, so the start position is kept and the stream is moved
  // back, which needs a seekable source. A 5-byte field starting at 36 has its zero at 41, and the
  // stream ends at 42.
  field.clear();
  const qint64 start = source.pos();
  char chunk[256];
  while (field.size() < kMaxNameLength) {
    const qint64 n = source.read(chunk, sizeof chunk);
    if (n <= 0) return false;
    for (qint64 i = 0; i < n; ++i) {
      if (chunk[i] == 0) return source.seek(start + field.size() + 1);
      field.append(chunk[i]);
    }
  }
  return false;
}

void AppendTrailer(QByteArray& record, std::uint32_t crc, qint64 uTotal) {
  PutLe32(record, crc);
  // The cast keeps the size modulo 2^32, as gzip defines it: 5368709120 bytes are stored as
  // 1073741824. The full value survives only in the header's size field.
  PutLe32(record, static_cast<std::uint32_t>(uTotal));
}

// The content of the size sub-field.
QByteArray SizesBytes(qint64 cTotal, qint64 uTotal) {
  QByteArray sizes;
  PutLe64(sizes, static_cast<std::uint64_t>(cTotal));
  PutLe64(sizes, static_cast<std::uint64_t>(uTotal));
  return sizes;
}

}  // namespace

QByteArray GzHeaderBytes(const QString& name, int keyMode, std::uint32_t unixTime) {
  // One byte per character suffices when all code units are below 0x100; otherwise the name goes
  // through EncodeFileName. The OS byte records which form was used, and ReadGzHeader picks its
  // decoder by it.
  const bool latin1 =
      std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x100; });
  const QByteArray stored = latin1 ? name.toLatin1() : EncodeFileName(name);
  const bool encrypted = IsKeyMode(keyMode);

  QByteArray h;
  h.append('\x1F').append('\x8B').append('\x08');
  h.append(static_cast<char>(kGzFlagExtra | (stored.isEmpty() ? 0 : kGzFlagName) |
                             (encrypted ? kGzFlagEncrypted : 0)));
  PutLe32(h, unixTime);
  h.append('\0').append(static_cast<char>(latin1 ? kGzOsLatin1 : kGzOsUtf8));
  // Length of the whole extra field: 4 bytes of id and length plus 16 of sizes make 20; the key
  // field adds 4 + 2, giving 26. It must change along with the fields below.
  PutLe16(h, encrypted ? 26 : 20);
  h.append('\x01').append('\0');
  PutLe16(h, kSizesFieldLength);
  // Placeholder for the compressed and uncompressed sizes, in that order. It stays ahead of the
  // optional key field and the name, so its offset is the same in every header.
  h.append(16, '\0');
  if (encrypted) {
    h.append("QX", 2);
    PutLe16(h, kKeyFieldLength);
    PutLe16(h, static_cast<std::uint16_t>(keyMode));
  }
  if (!stored.isEmpty()) h.append(stored).append('\0');
  return h;
}

std::uint32_t WriteGzHeader(QIODevice& dest, const QString& name, int keyMode,
                            std::uint32_t unixTime, QString& message) {
  return WriteRecord(dest, GzHeaderBytes(name, keyMode, unixTime), message);
}

std::uint32_t WriteGzTrailer(QIODevice& dest, std::uint32_t crc, qint64 uTotal, qint64 cTotal,
                             QString& message) {
  QByteArray trailer;
  AppendTrailer(trailer, crc, uTotal);
  if (const std::uint32_t rc = WriteRecord(dest, trailer, message)) return rc;
  // The sizes are patched at an absolute offset, so the header must start at position 0 of a
  // seekable destination. The end is remembered to put the position back behind the trailer.
  const qint64 end = dest.pos();
  const QByteArray sizes = SizesBytes(cTotal, uTotal);
  try {
    if (!dest.seek(kGzSizesOffset)) {
      message = dest.errorString();
      return kFeError | kFeWrite;
    }
  } catch (const std::exception& e) {
    message = QString::fromLocal8Bit(e.what());
    return kFeError | kFeWrite;
  }
  if (const std::uint32_t rc = WriteRecord(dest, sizes, message)) return rc;
  try {
    dest.seek(end);
  } catch (const std::exception&) {
  }
  return 0;
}

void CompleteGzFile(QByteArray& file, std::uint32_t crc, qint64 uTotal, qint64 cTotal) {
  AppendTrailer(file, crc, uTotal);
  const QByteArray sizes = SizesBytes(cTotal, uTotal);
  // Replaces 16 bytes by 16, so the body behind them does not move. The array must begin with a
  // header from GzHeaderBytes.
  file.replace(kGzSizesOffset, sizes.size(), sizes);
}

namespace {

// Reads the extra field of a header at source's position: the sizes of our size field
// and the key mode of the encryption field; other fields are skipped. 0, kFeRead when
// it does not read, kFeHeader when a field runs past the extra field's end.
std::uint32_t ReadExtraField(QIODevice& source, qint64& cSize, qint64& uSize, int& keyMode) {
  QByteArray field;
  if (!ReadRecord(source, 2, field)) return kFeRead;
  qint64 left = GetLe16(field, 0);
  while (left >= 4) {
    if (!ReadRecord(source, 4, field)) return kFeRead;
    const QByteArray id = field.left(2);
    const qint64 length = GetLe16(field, 2);
    // The budget is charged before the content is read, so a field claiming more than remains is
    // refused. For an encrypted header it runs 26, 6, 0.
    left -= 4 + length;
    if (left < 0) return kFeHeader;
    if (id == QByteArrayLiteral("\x01\x00") && length >= 16) {
      if (!ReadRecord(source, 16, field)) return kFeRead;
      cSize = static_cast<qint64>(GetLe64(field, 0));
      uSize = static_cast<qint64>(GetLe64(field, 8));
      if (!SkipBytes(source, length - 16)) return kFeRead;
    } else if (id == QByteArrayLiteral("QX") && length >= 2) {
      if (!ReadRecord(source, 2, field)) return kFeRead;
      keyMode = GetLe16(field, 0);
      if (!SkipBytes(source, length - 2)) return kFeRead;
    } else if (!SkipBytes(source, length)) {
      return kFeRead;
    }
  }
  return SkipBytes(source, left) ? 0 : kFeRead;
}

}  // namespace

std::uint32_t ReadGzHeader(QIODevice& source, QString& name, std::uint32_t& unixTime, qint64& uSize,
                           qint64& cSize, int& keyMode) {
  constexpr std::uint32_t kReadFailed = kFeRead;
  constexpr std::uint32_t kIllegal = kFeHeader;
  name.clear();
  unixTime = 0;
  uSize = 0;
  cSize = 0;
  keyMode = -1;
  QByteArray fixed;
  if (!ReadRecord(source, kFixedSize, fixed)) return kReadFailed;
  if (static_cast<std::uint8_t>(fixed[0]) != 0x1F || static_cast<std::uint8_t>(fixed[1]) != 0x8B)
    return kIllegal;
  const auto flags = static_cast<std::uint8_t>(fixed[3]);
  unixTime = GetLe32(fixed, 4);
  const auto os = static_cast<std::uint8_t>(fixed[9]);
  int storedKeyMode = 0;

  QByteArray field;
  // The optional parts must be consumed in gzip's fixed order: extra field, name, comment, header
  // CRC.
  if (flags & kGzFlagExtra) {
    if (const std::uint32_t rc = ReadExtraField(source, cSize, uSize, storedKeyMode)) return rc;
  }
  try {
    if (flags & kGzFlagName) {
      if (!ReadZeroTerminated(source, field)) return kReadFailed;
      name = HeaderFileName(os != kGzOsLatin1 ? DecodeFileName(field) : QString::fromLatin1(field));
    }
    if ((flags & 0x10) && !ReadZeroTerminated(source, field)) return kReadFailed;  // comment
    if ((flags & 0x02) && !SkipBytes(source, 2)) return kReadFailed;               // header CRC
    // The flag alone decides whether a file counts as encrypted; without it keyMode stays -1, even
    // if a key field was present.
    if (flags & kGzFlagEncrypted) keyMode = storedKeyMode;

    const qint64 bodyStart = source.pos();
    if (cSize == 0) cSize = qMax<qint64>(0, source.size() - bodyStart - kGzTrailerSize);
    // The last four bytes of the file hold the size modulo 2^32. An empty original also lands here
    // and simply reads zero again. The seek back matters, as callers take the current position as
    // the body's start.
    if (uSize == 0 && source.size() >= bodyStart + 4) {
      if (!source.seek(source.size() - 4) || !ReadRecord(source, 4, field)) return kReadFailed;
      uSize = GetLe32(field, 0);
      if (!source.seek(bodyStart)) return kReadFailed;
    }
  } catch (const std::exception&) {
    return kReadFailed;
  }
  return 0;
}

bool ReadGzFileInfo(QIODevice& source, TGzFileInfo& info) {
  info.Count = 1;
  info.Attr = 0xFFFF;
  std::uint32_t time = 0;
  if (ReadGzHeader(source, info.Filename, time, info.USize, info.CSize, info.EncMode) != 0)
    return false;
  // A zero time in a gzip header means that none was stored, so the current time stands in.
  info.UnixTime = time != 0 ? time : static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
  info.Encrypted = info.EncMode >= 0;
  return true;
}
