#pragma once
// Linux file names are byte strings; Korvane's text is QString. Every path crosses
// between the two here and nowhere else, so that a backup keeps every name exactly,
// also one that is not valid UTF-8 (names from old systems or FAT media).
//
// Decoding reads the bytes as UTF-8. Each byte that is not part of a valid, shortest
// UTF-8 sequence of a code point outside the surrogate range becomes the lone
// surrogate U+DC80..U+DCFF (0x80..0xFF; bytes below 0x80 are always valid ASCII).
// Encoding writes the UTF-8 of every character and turns each such lone surrogate
// back into its byte, so that EncodeFileName(DecodeFileName(b)) == b for any b.
//
// A QString that did not come from DecodeFileName may hold another lone surrogate
// (U+D800..U+DBFF, U+DC00..U+DC7F); no byte string decodes to it, and it is written
// as U+FFFD.
//
// No file name holds the character U+0000: a system call would take the path only up
// to it, and so reach another file or folder (a parent folder, listed again and again
// by a walk). Such a text is refused: it encodes to no bytes at all, which every
// system call refuses as a missing name. All functions are pure and thread-safe.
#include <QByteArray>
#include <QString>

// The text of a file name or path given as bytes. Never fails.
QString DecodeFileName(const QByteArray& bytes);

// True when every byte of the name is part of valid UTF-8 (no byte would decode to an
// escape U+DC80..U+DCFF).
bool IsUtf8FileName(const QByteArray& bytes);

// False when the text holds U+0000 and therefore names no file.
bool CanEncodeFileName(const QString& name);

// The bytes of a file name or path given as text; empty when CanEncodeFileName is
// false. Never throws.
QByteArray EncodeFileName(const QString& name);
