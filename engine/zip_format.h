#pragma once
// Records of the zip format as the backup writes and reads them, and the
// single-file zip that the copy workers make of one source file.
//
// A single-file zip holds one entry named after the source's name part, in this order:
// local header, name, Zip64 field (large files only), AES field (encrypted only),
// entry data, central directory header, name, Zip64 field (large files only), AES
// field (encrypted only), Zip64 end record and locator (only when the directory ends
// beyond 4 GiB), end record. It has no data descriptor and no comment; flag bit 7
// marks it as the copy of one file. A large file is one of more than 0xFF000000
// bytes, a margin below 4 GiB decided from the size before reading.
//
// All numbers little-endian. Every routine is used by one thread at a time on its
// stream and never throws.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

inline constexpr std::uint32_t kZipLocalSignature = 0x04034B50;
inline constexpr std::uint32_t kZipCentralSignature = 0x02014B50;
inline constexpr std::uint32_t kZipEndSignature = 0x06054B50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr std::uint32_t kZipSplitSignature = 0x08074B50;

inline constexpr std::uint16_t kZipFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kZipFlagDeflated = 0x0002;
inline constexpr std::uint16_t kZipFlagDescriptor = 0x0008;
inline constexpr std::uint16_t kZipFlagSingleFile = 0x0080;
inline constexpr std::uint16_t kZipFlagEncryptedName = 0x0100;

inline constexpr std::uint16_t kZipMethodStored = 0;
inline constexpr std::uint16_t kZipMethodDeflated = 8;
inline constexpr std::uint16_t kZipMethodAes = 99;

// Files above this size carry the Zip64 field in their local header.
inline constexpr qint64 kZipLargeFileSize = 0xFF000000LL;
// Entries below this size get AES vendor version 2 (no CRC stored), others version 1.
inline constexpr qint64 kZipAe2Limit = 20;

// What a local header tells.
struct TZipFileInfo {
  QString Filename;  // decoded (engine/zip_names.h), "/" as separator
  std::uint16_t Flag = 0;
  std::uint16_t Method = 0;
  std::uint32_t TimeStamp = 0;  // DOS date and time, local
  std::uint32_t Crc = 0;
  qint64 CSize = 0;
  qint64 USize = 0;
  int KeyMode = 0;               // AES strength 1-3; 0 when not encrypted
  std::uint16_t AesVersion = 0;  // AES vendor version (2: no CRC kept), 0 without AES
  std::uint16_t AesMethod = 0;   // method of the data inside the encryption
};

// Calls field(tag, offset of its data, size of its data) for each extra field that lies
// wholly inside extra, in order.
void ForEachZipExtra(
    const QByteArray& extra,
    const std::function<void(std::uint16_t tag, qsizetype data, qsizetype size)>& field);

// Reads the Zip64 values that follow one another in the field at data: each of values
// whose 32-bit field (in fields) holds 0xFFFFFFFF, in order, while data is left.
void ReadZip64Values(const QByteArray& extra, qsizetype data, qsizetype size,
                     std::initializer_list<std::pair<qint64*, std::uint32_t>> values);

// Reads a local header at the stream's position and leaves the stream at the first
// byte of the entry data. Sizes come from the Zip64 field where the 32-bit fields hold
// 0xFFFFFFFF. False when the signature is wrong or the header cannot be read.
bool ReadZipLocalHeader(QIODevice& source, TZipFileInfo& info);

// The number of entries from the end records; -1 when a signature does not match.
// The stream is set back to its start.
qint64 GetZipEntryCount(QIODevice& source);

// Segment files of a split archive before its last part, from the end records; 0 when
// a signature does not match.
int GetZipSegmentCount(QIODevice& lastPart);

// The single entry of a copy, as its writer knows it.
struct TSingleZipEntry {
  QByteArray Name;    // stored bytes (engine/zip_names.h)
  bool Utf8 = false;  // Name is UTF-8 (flag bit 11)
  std::uint32_t DosTime = 0;
  std::uint16_t Attr = 0;  // the source's attributes
  int KeyMode = 0;         // 1-3 when encrypted
  bool Deflated = false;   // the data (inside the encryption) are deflated
  bool Large = false;      // more than kZipLargeFileSize bytes
  std::uint32_t Crc = 0;
  qint64 CSize = 0;
  qint64 USize = 0;

  bool Encrypted() const { return KeyMode > 0; }
  // Encrypted entries below 20 bytes keep CRC 0 (AES vendor version 2).
  bool IsAe2() const { return Encrypted() && USize < kZipAe2Limit; }
  std::uint16_t VersionNeeded() const;
  std::uint16_t Flags() const;
  std::uint16_t Method() const;
};

// The local header with its name and extra fields, CRC and sizes still 0 (or
// 0xFFFFFFFF and zeros in the Zip64 field).
QByteArray ZipLocalHeaderBytes(const TSingleZipEntry& entry);

// Patches CRC and sizes of the local header at offset 0 and moves to the end of the
// stream. 0; 263 for a short write; 261 (with message) for another failure.
std::uint32_t PatchZipLocalHeader(QIODevice& dest, const TSingleZipEntry& entry, QString& message);

// The central directory header and the end records, for a directory that begins at
// directoryOffset.
QByteArray ZipDirectoryBytes(const TSingleZipEntry& entry, qint64 directoryOffset);
