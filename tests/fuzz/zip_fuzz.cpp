// The zip reader on an archive of one or more parts: every part before the last (cut
// by kFuzzPartMark) becomes a segment of a split archive, the last part the archive
// itself. Its central directory is read and each entry extracted and compared; the
// last part is also taken as a single-file zip of a copy, summarised for the restore
// list and restored by the copy worker.
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "engine/backup_file_info.h"
#include "engine/gz_format.h"
#include "engine/zip_read.h"
#include "foundation/handle_stream.h"
#include "platform/file_system.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/fuzz_worker.h"

namespace {

// Entries looked at in one archive: enough for every path through the reader.
constexpr int kMaxEntries = 16;
constexpr int kMaxSegments = 16;

void ReadArchive(const QString& archive) {
  try {
    TZipRead zip(archive, kFuzzPassword, 0, 0);
    zip.ReadDirectory();
    const int entries = std::min(static_cast<int>(zip.Directory().size()), kMaxEntries);
    const QString out = FuzzPath(QStringLiteral("entry.out"));
    for (int i = 0; i < entries; ++i) {
      try {
        zip.ExtractToFile(i, out, false);
        zip.CompareToFile(i, out);
      } catch (const EZipError&) {
      }
    }
    if (entries > 0) {
      QBuffer stream;
      stream.open(QIODevice::ReadWrite);
      zip.ExtractToStream(zip.Filename(0), stream);
    }
  } catch (const EZipError&) {
  }
}

void ReadSingleFileZip(const QString& archive) {
  try {
    TGzFileInfo info;
    GetZipFileInfo(RealFileSystem(), archive, info);
    int keyMode = 0;
    IsZipEncrypted(RealFileSystem(), archive, keyMode);
  } catch (const EExtFileStreamError&) {
    // A split archive's first segment that is not there cannot be opened: as documented.
  }
  FuzzRestore<TUnZipThread>(archive);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int segmentsBefore = 0;
  const QList<QByteArray> parts = FuzzParts(FuzzBytes(data, size));
  if (parts.size() > kMaxSegments + 1) return 0;
  const QString archive = FuzzPath(QStringLiteral("archive.zip"));
  const int segments = static_cast<int>(parts.size()) - 1;
  for (int i = segments; i < segmentsBefore; ++i) QFile::remove(GetZipSegmentName(archive, i));
  segmentsBefore = segments;
  for (int i = 0; i < segments; ++i)
    FuzzWriteFile(QFileInfo(GetZipSegmentName(archive, i)).fileName(), parts[i]);
  FuzzWriteFile(QStringLiteral("archive.zip"), parts.last());
  ReadArchive(archive);
  if (segments == 0) ReadSingleFileZip(archive);
  return 0;
}
