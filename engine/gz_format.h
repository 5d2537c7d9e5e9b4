#pragma once
// The gzip files of a compressed backup (".gz") and of a compressed and encrypted one
// (".gze"). The header carries an extra field with the 64-bit compressed and
// uncompressed sizes, so that files of 4 GiB and more keep their size:
//
//   offset  size  field
//   0       2     1F 8B
//   2       1     CM 8 (deflate)
//   3       1     FLG: 04 extra field, + 08 name stored, + 20 body encrypted
//   4       4     MTIME: last-write time of the source, Unix seconds (UTC)
//   8       1     XFL 0
//   9       1     OS: 0 when the name is stored in Latin-1, 11 when in UTF-8
//   10      2     XLEN: 20, or 26 with an encrypted body
//   12      20    sub-field 01 00, length 16: compressed size (8), uncompressed size (8)
//   32      6     encrypted only: sub-field "QX", length 2, key mode (1-3)
//   32/38   n+1   the name part of the source, zero-terminated (absent when empty)
//   ...           body: raw deflate data; for ".gze" the encrypted stream of it
//                 (engine/encryption.h)
//   end-8   4     CRC-32 of the uncompressed data (0 for ".gze")
//   end-4   4     uncompressed size modulo 2^32
//
// Both sizes are written as 0 first and patched once the body is complete; the
// compressed size counts the body from the end of the header to the trailer. A ".gz"
// file is standard gzip; a ".gze" file sets a reserved flag and only this program
// reads it. The reader also takes standard gzip files of other programs (sizes then
// come from the file's length and the trailer).
//
// Every routine is used by one thread at a time on its stream and never throws,
// except where it says so.
#include <QIODevice>
#include <QString>
#include <cstdint>

// Header summary of a backup file for restore lists (gzip, encrypted and zip files).
struct TGzFileInfo {
  QString Filename;
  std::uint32_t UnixTime = 0;
  std::uint16_t Attr = 0xFFFF;  // 0xFFFF: not known
  qint64 Count = 0;             // entries in the file, 1 for gzip
  qint64 CSize = 0;
  qint64 USize = 0;
  bool Encrypted = false;
  int EncMode = -1;  // key mode 1-3, or -1
};

inline constexpr std::uint8_t kGzFlagExtra = 0x04;
inline constexpr std::uint8_t kGzFlagName = 0x08;
inline constexpr std::uint8_t kGzFlagEncrypted = 0x20;
inline constexpr std::uint8_t kGzOsLatin1 = 0;
inline constexpr std::uint8_t kGzOsUtf8 = 11;
// Where the two 64-bit sizes lie in the header.
inline constexpr qint64 kGzSizesOffset = 16;
inline constexpr qint64 kGzTrailerSize = 8;

// The header for a source of that name and time; keyMode 1-3 marks an encrypted body,
// anything else a plain one. The name goes in Latin-1 when every character fits, else
// in UTF-8 (a name that is not valid UTF-8 keeps its bytes).
QByteArray GzHeaderBytes(const QString& name, int keyMode, std::uint32_t unixTime);

// Writes that header at the stream's position. 0; 263 when it was written short or
// the disk is full; 261 for another failure, with its text in message.
std::uint32_t WriteGzHeader(QIODevice& dest, const QString& name, int keyMode,
                            std::uint32_t unixTime, QString& message);

// Writes the trailer (crc, uTotal modulo 2^32) at the stream's position, then patches
// cTotal and uTotal into the header at offset 16. The stream is left after the
// trailer. Results as WriteGzHeader.
std::uint32_t WriteGzTrailer(QIODevice& dest, std::uint32_t crc, qint64 uTotal, qint64 cTotal,
                             QString& message);

// The same two steps on a whole file assembled in memory, which begins with its header:
// appends the trailer and puts the sizes into the header.
void CompleteGzFile(QByteArray& file, std::uint32_t crc, qint64 uTotal, qint64 cTotal);

// Reads a header from the stream's position and leaves the stream at the first byte
// of the body. name is the stored name (decoded as UTF-8 when OS is not 0, else as
// Latin-1), empty when none is stored or it is not a plain name (engine/
// header_name.h); unixTime is MTIME; the sizes come from the size sub-field, else the
// compressed size is what lies between header and trailer and the uncompressed size
// the trailer's ISIZE; keyMode is the "QX" value when the body is encrypted (0 when
// that sub-field is missing), else -1.
// Returns 0; 8 ("Illegal file header") when the signature or the extra field is wrong;
// 4 ("Could not read from file") when the stream cannot be read.
std::uint32_t ReadGzHeader(QIODevice& source, QString& name, std::uint32_t& unixTime, qint64& uSize,
                           qint64& cSize, int& keyMode);

// Fills info from the header at the stream's position: Count 1, Attr 0xFFFF, the time
// of the header (the current time when the header has none). False when the header
// cannot be read.
bool ReadGzFileInfo(QIODevice& source, TGzFileInfo& info);
