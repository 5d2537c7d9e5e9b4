/*
 * Builds and reads little-endian binary records in byte arrays and moves them to and from streams.
 * A writer appends fields with the Put functions and hands the whole record to WriteRecord; a
 * reader fills an array with ReadRecord and then picks fields by offset. The stream functions turn
 * exceptions into return values, so callers have only those to check.
 */
#include "engine/record_io.h"

#include <QtEndian>
#include <exception>

#include "engine/file_stream.h"
#include "foundation/file_error.h"
#include "platform/win_error.h"

void PutLe16(QByteArray& record, std::uint16_t value) {
  char b[2];
  // The bytes come out the same on any processor: 0x1234 is stored as 34 12.
  qToLittleEndian(value, b);
  record.append(b, 2);
}

void PutLe32(QByteArray& record, std::uint32_t value) {
  char b[4];
  qToLittleEndian(value, b);
  record.append(b, 4);
}

void PutLe64(QByteArray& record, std::uint64_t value) {
  char b[8];
  qToLittleEndian(value, b);
  record.append(b, 8);
}

std::uint16_t GetLe16(const QByteArray& record, qsizetype offset) {
  // Reads byte by byte, so offset needn't be aligned. Nothing checks the range: offset + 2 must
  // not exceed the record's size.
  return qFromLittleEndian<std::uint16_t>(record.constData() + offset);
}

std::uint32_t GetLe32(const QByteArray& record, qsizetype offset) {
  return qFromLittleEndian<std::uint32_t>(record.constData() + offset);
}

std::uint64_t GetLe64(const QByteArray& record, qsizetype offset) {
  return qFromLittleEndian<std::uint64_t>(record.constData() + offset);
}

std::uint32_t WriteRecord(QIODevice& dest, const QByteArray& record, QString& message) {
  try {
    // THandleStream reports failures by throwing, other devices by the returned count, hence the
    // two paths.
    if (auto* file = dynamic_cast<THandleStream*>(&dest)) {
      file->Write(record.constData(), record.size());
      return 0;
    }
    const qint64 written = dest.write(record);
    if (written < 0) {
      message = dest.errorString();
      return kFeError | kFeWrite;
    }
    return written < record.size() ? kFeError | kFeLowDiskSpace : 0;
  } catch (const EWriteFileStreamError& e) {
    message = e.Message();
    return kFeError | (e.ErrorCode() == kErrorDiskFull ? kFeLowDiskSpace : kFeWrite);
  } catch (const EStreamError& e) {
    message = e.Message();
    return kFeError | kFeWrite;
  } catch (const std::exception& e) {
    message = QString::fromLocal8Bit(e.what());
    return kFeError | kFeWrite;
  }
}

bool ReadRecord(QIODevice& source, qint64 count, QByteArray& record) {
  try {
    // After a failure the array still has count bytes, of which the tail was never filled, so its
    // content must not be used.
    record.resize(count);
    qint64 done = 0;
    while (done < count) {
      const qint64 n = source.read(record.data() + done, count - done);
      // A read may deliver less than asked, so the loop goes on; 0 has to stop it as well, or it
      // would spin at the end of the stream.
      if (n <= 0) return false;
      done += n;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SkipBytes(QIODevice& source, qint64 count) {
  try {
    const qint64 target = source.pos() + count;
    // Some devices let seek() go past the end, so the size is compared first. At position 100 of
    // 150 bytes, skipping 50 works and 51 fails.
    return count >= 0 && target <= source.size() && source.seek(target);
  } catch (const std::exception&) {
    return false;
  }
}
