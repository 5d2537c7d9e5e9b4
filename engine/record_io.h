#pragma once
// Reading and writing the small binary records of the backup formats (gzip header and
// trailer, the encrypted-file header, zip records) on a stream. Numbers are
// little-endian. Used by one thread at a time, like the stream.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>

// Appends a little-endian number of N bytes to record.
void PutLe16(QByteArray& record, std::uint16_t value);
void PutLe32(QByteArray& record, std::uint32_t value);
void PutLe64(QByteArray& record, std::uint64_t value);

// The little-endian number at record[offset]; the caller makes sure it is there.
std::uint16_t GetLe16(const QByteArray& record, qsizetype offset);
std::uint32_t GetLe32(const QByteArray& record, qsizetype offset);
std::uint64_t GetLe64(const QByteArray& record, qsizetype offset);

// Writes record at the stream's position. Returns 0; 263 ("Low disk space") when fewer
// bytes were written or the disk is full; 261 ("Could not write to file") for any
// other failure, with the failure's text in message. Never throws.
std::uint32_t WriteRecord(QIODevice& dest, const QByteArray& record, QString& message);

// Reads exactly count bytes into record; false when the stream ends early or fails.
// Never throws.
bool ReadRecord(QIODevice& source, qint64 count, QByteArray& record);

// Moves the stream's position by count bytes forward; false when that would pass its
// end. Never throws.
bool SkipBytes(QIODevice& source, qint64 count);
