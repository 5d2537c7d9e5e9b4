// File-name masks and mask lists: the first line of the input is the mask (or the
// list), each further line a file name as bytes from the disk.
#include "foundation/file_mask.h"
#include "foundation/text_filter.h"
#include "platform/file_name_codec.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<QByteArray> lines = FuzzBytes(data, size).split('\n');
  const QString mask = QString::fromUtf8(lines.first());
  TTextFilter filter(true, true);
  filter.SetMode(TFilterMode::fmInclude);
  try {
    filter.SetFilter(mask);
  } catch (const EFilterError&) {
    // A malformed list is refused and the filter stays usable.
  }
  for (const QByteArray& line : lines.mid(1, 16)) {
    const QString name = DecodeFileName(line);
    MatchMask(mask, name);
    filter.MatchesFilter(name);
  }
  return 0;
}
