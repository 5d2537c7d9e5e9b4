/*
 * Builds a zip archive in memory and writes it out in one call. Each member adds a local header,
 * its name and its bytes to one buffer, and a matching directory record to a second; the end
 * record then gives the size and start of the directory. Numbers go in low byte first, as the
 * format demands.
 */
#include "restore-program/widgets/testing/sample_zip.h"

#include <zlib.h>

#include <QFile>

namespace {

void Put16(QByteArray& b, quint32 v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, quint32 v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace

bool WriteSampleZip(const QString& path, const QList<std::pair<QString, QByteArray>>& members) {
  // Hour in the top five bits, minutes from bit 5, seconds zero: 18432 + 960 = 0x4BC0.
  constexpr quint32 kDosTime = (9u << 11) | (30u << 5);
  constexpr quint32 kDosDate = ((2026u - 1980u) << 9) | (3u << 5) | 14u;
  QByteArray data, directory;
  for (const auto& [name, bytes] : members) {
    const QByteArray n = name.toUtf8();
    const quint32 crc =
        crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    // Taken before the member is appended, so it points at the member's local header.
    const quint32 offset = quint32(data.size());
    // These 24 bytes are the same in the local header and the directory record.
    QByteArray common;
    Put16(common, 0x0800);  // names in UTF-8
    Put16(common, 0);       // stored
    Put16(common, kDosTime);
    Put16(common, kDosDate);
    Put32(common, crc);
    Put32(common, quint32(bytes.size()));
    Put32(common, quint32(bytes.size()));
    Put16(common, quint32(n.size()));
    Put16(common, 0);
    Put32(data, 0x04034b50);
    Put16(data, 10);
    data += common + n + bytes;
    Put32(directory, 0x02014b50);
    Put16(directory, 10);
    Put16(directory, 10);
    directory += common;
    Put16(directory, 0);  // comment
    Put16(directory, 0);  // disk
    Put16(directory, 0);  // internal attributes
    Put32(directory, n.endsWith('/') ? 0x10 : 0x20);
    Put32(directory, offset);
    directory += n;
  }
  QByteArray end;
  Put32(end, 0x06054b50);
  Put32(end, 0);
  Put16(end, quint32(members.size()));
  Put16(end, quint32(members.size()));
  Put32(end, quint32(directory.size()));
  Put32(end, quint32(data.size()));
  Put16(end, 0);
  QFile file(path);
  // A short write counts as failure too.
  return file.open(QIODevice::WriteOnly) &&
         file.write(data + directory + end) == data.size() + directory.size() + end.size();
}
