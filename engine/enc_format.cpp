/*
 * Builds and parses the short header in front of an encrypted stream; the header's length and key
 * mode then tell how many of the file's bytes are data.
 */
#include "engine/enc_format.h"

#include <exception>

#include "engine/gz_format.h"
#include "engine/record_io.h"

namespace {

int SaltLength(int keyMode) { return 4 + 4 * keyMode; }  // 8, 12, 16

}  // namespace

QByteArray EncHeaderBytes(int keyMode, std::uint32_t unixTime, std::uint16_t attributes) {
  QByteArray h("QXE", 3);
  h.append(static_cast<char>(0x43 + 8 * keyMode));
  PutLe32(h, unixTime);
  PutLe16(h, attributes);
  return h;
}

bool ReadEncHeader(QIODevice& source, int& keyMode, TEncHeader& header) {
  header = TEncHeader{};
  keyMode = 0;
  try {
    QByteArray bytes;
    if (!ReadRecord(source, 4, bytes)) return false;
    const auto flags = static_cast<std::uint8_t>(bytes[3]);
    // Goes back to offset 0: in a bare stream these 4 bytes already belong to the salt.
    if (!bytes.startsWith("QXE") || (flags & 0xE6) != 0x42) return source.seek(0);
    keyMode = (flags >> 3) & 3;
    header.Magic = GetLe32(bytes, 0);
    header.Size = 4;
    if (flags & 1) {
      // Replaces the first 4 bytes, so the offsets below count from file offset 4.
      if (!ReadRecord(source, kEncHeaderSize - 4, bytes)) return false;
      header.Time = GetLe32(bytes, 0);
      header.Attr = GetLe16(bytes, 4);
      header.Size = kEncHeaderSize;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadEncFileInfo(QIODevice& source, TGzFileInfo& info) {
  int keyMode = 0;
  TEncHeader header;
  if (!ReadEncHeader(source, keyMode, header) || keyMode == 0) return false;
  info.UnixTime = header.Time;
  info.Attr = header.Attr;
  // With key mode 1, 807 bytes less 10, 8, 2 and 10 give 777; a file shorter than these parts
  // gives 0.
  info.USize = qMax<qint64>(0, source.size() - header.Size - SaltLength(keyMode) - 2 - 10);
  return true;
}
