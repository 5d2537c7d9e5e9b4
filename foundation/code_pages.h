#pragma once
// Code pages by their Windows numbers, as settings and callers name them (850 for the
// encoding of an FTP server's listing, 65001 for UTF-8), decoded through the system's
// character converter (iconv). One table maps each number to the converter's name and
// a readable name; only the entries the converter knows are offered. Any thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One entry of a list of code pages: the text shown and the code page number (0 for an
// entry that stands for automatic detection).
struct TCodePageEntry {
  QString text;
  int codePage = 0;

  friend bool operator==(const TCodePageEntry&, const TCodePageEntry&) = default;
};

// The converter's name of codePage; empty when the table has no such number.
QByteArray CodePageConverterName(int codePage);

// The code pages of the table that the converter knows, each "name - (number)", sorted
// by their texts; a non-empty firstEntry adds " " + firstEntry with 0, which sorts
// first. Empty when the converter knows none of them.
QList<TCodePageEntry> GetCodePageList(const QString& firstEntry);

// Decodes bytes as text in codePage; a leading copy of the code page's byte-order mark
// (for the Unicode ones) is skipped. nullopt when the code page is unknown here or the
// bytes are not valid text in it (a byte sequence it does not define, or one cut off at
// the end).
std::optional<QString> DecodeCodePage(const QByteArray& bytes, int codePage);

// Decodes bytes by their byte-order mark (UTF-8, UTF-16LE, UTF-16BE; the mark is
// skipped), as UTF-8 without one. nullopt when bytes without a mark, or behind a UTF-8
// mark, are no valid UTF-8.
std::optional<QString> DecodeByByteOrderMark(const QByteArray& bytes);

// Decodes bytes as Windows-1252, the code page of last resort: every byte gives one
// character, the five bytes 1252 leaves undefined their Latin-1 control characters.
QString DecodeWindows1252(const QByteArray& bytes);
