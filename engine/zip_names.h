#pragma once
// The code-page rule of zip entry names. A name whose characters all lie below U+0100
// and whose characters from U+0080 up all have a printable counterpart in the old DOS
// code page (437) is stored in that code page; every other name is stored as its
// file-name bytes, with flag bit 11 when those are valid UTF-8. The two 128-entry tables convert
// between the Western Windows code page (1252, whose upper half equals Latin-1 from 0xA0 up) and
// code page 437.
//
// The single-file zips of the copy workers and the zip archives share these routines.
// All functions are pure and thread-safe.
#include <QByteArray>
#include <QString>
#include <cstdint>

// General-purpose flag bit of a name stored as UTF-8.
inline constexpr std::uint16_t kZipFlagUtf8 = 0x0800;

// True when name may be stored in code page 437: every character below 256, and every
// character from 128 up mapped by the Windows-to-DOS table to a code of 33 or more. The
// control characters U+0014 and U+0015 are not: their codes read as the pilcrow and the
// section sign.
bool IsOemCompatible(const QString& name);

// Converts Windows code-page bytes to code page 437, byte by byte from 0x80 up.
QByteArray AnsiToOemName(const QByteArray& name);

// Converts code page 437 bytes back, byte by byte from 0x80 up, and also turns 0x15
// into 0xA7 (section sign) and 0x14 into 0xB6 (pilcrow).
QByteArray OemToAnsiName(const QByteArray& name);

// The stored bytes of name and whether they are UTF-8 (flag bit 11 to be set). A file
// name that is not valid UTF-8 (platform/file_name_codec.h) keeps its bytes exactly
// and goes without the flag, since the flag would claim UTF-8: a reader by the
// code-page rule gives the same bytes back.
QByteArray EncodeZipName(const QString& name, bool& utf8);

// The stored form of a name as EncodeZipName gives it, and whether it is a file name's
// bytes that are not UTF-8: the archives mark those (engine/zip_archive.h), so that
// their reader takes them as the file name's bytes even where the code-page tables
// would give them back as other characters.
struct TZipStoredName {
  QByteArray Bytes;
  bool Utf8 = false;
  bool FileNameBytes = false;
};
TZipStoredName StoreZipName(const QString& name);

// The text of stored name bytes: UTF-8 when flags carry bit 11, else code page 437
// where the tables convert the bytes back to themselves (AnsiToOemName(OemToAnsiName(
// stored)) == stored). Bytes without the flag that the tables cannot give back are a
// file name kept as its bytes (EncodeZipName) and read through the file-name codec, so
// that a name that is not UTF-8 comes back byte for byte. A name of that kind whose
// bytes the tables do give back reads as code page 437: the format cannot tell the two
// apart. A "\" separator written by other programs becomes "/".
QString DecodeZipName(const QByteArray& stored, std::uint16_t flags);
