// The FTP listing reader: the lines of a folder listing in the Unix and DOS forms and
// as MLSD facts. No name that could leave the folder may come out of it.
#include <cstdlib>

#include "engine/net/ftp_list.h"
#include "platform/file_name_codec.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray listing = FuzzBytes(data, size);
  const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);
  for (const bool mlsd : {false, true}) {
    for (const TFtpListEntry& entry : ParseFtpListing(listing, mlsd, DecodeFileName, now)) {
      if (entry.name.isEmpty() || entry.name == u"." || entry.name == u".." ||
          entry.name.contains(u'/') || entry.name.contains(u'\n') || entry.name.contains(QChar(0)))
        std::abort();
    }
  }
  return 0;
}
