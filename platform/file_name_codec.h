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
// as U+FFFD. All functions are pure and thread-safe.
#include <QByteArray>
#include <QString>

// The text of a file name or path given as bytes. Never fails.
QString DecodeFileName(const QByteArray& bytes);

// The bytes of a file name or path given as text. Never fails.
QByteArray EncodeFileName(const QString& name);
