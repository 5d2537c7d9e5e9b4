#pragma once
// The encrypted single files of a backup (".enc"): a short header of our own followed
// by the encrypted stream of the file's bytes (engine/encryption.h).
//
//   offset  size  field
//   0       3     "QXE"
//   3       1     flags: 0x43 + 8 x key mode (bit 0: time and attributes follow;
//                 bits 1 and 6 set; bits 3-4 the key mode 1-3; bits 2, 5, 7 clear)
//   4       4     last-write time of the source, Unix seconds (UTC)
//   8       2     the source's attributes (Windows bits, low 16)
//   10            salt | verifier (2) | encrypted data | authentication code (10)
//
// A file is taken as having a header when it starts with "QXE" and its flag byte
// AND 0xE6 is 0x42; bit 0 clear means a 4-byte header without time and attributes.
// A file without a header is a bare encrypted stream from offset 0, read with the key
// mode the encryption object already has.
//
// Every routine is used by one thread at a time on its stream and never throws.
#include <QByteArray>
#include <QIODevice>
#include <cstdint>

struct TGzFileInfo;

// The header as read.
struct TEncHeader {
  std::uint32_t Magic = 0;      // the four magic-and-flag bytes, little-endian; 0: none
  std::uint32_t Time = 0;       // 0 when not stored
  std::uint16_t Attr = 0xFFFF;  // 0xFFFF when not stored
  int Size = 0;                 // bytes of header before the encrypted stream: 0, 4 or 10
};

inline constexpr int kEncHeaderSize = 10;

// The 10-byte header for key mode 1-3, the source's time and attributes.
QByteArray EncHeaderBytes(int keyMode, std::uint32_t unixTime, std::uint16_t attributes);

// Reads the header at the start of the stream and leaves the stream at the first
// byte of the encrypted stream (offset 0 when there is no header). keyMode is the
// header's key mode, 0 when the file has no header. False only when reading fails.
bool ReadEncHeader(QIODevice& source, int& keyMode, TEncHeader& header);

// Fills UnixTime, Attr and USize (the stream's size less header, salt, verifier and
// code) of info from the header; the other fields are left as they are. False when
// the stream has no header or cannot be read.
bool ReadEncFileInfo(QIODevice& source, TGzFileInfo& info);
