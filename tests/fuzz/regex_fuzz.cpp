// Regular expressions of task files: the first line of the input is the expression,
// each further line a subject. Every match must end within the match limits, and a
// filter built from the expression must stay usable.
#include "foundation/perl_regex.h"
#include "foundation/text_filter.h"
#include "platform/file_name_codec.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QList<QByteArray> lines = FuzzBytes(data, size).split('\n');
  const QString expression = QString::fromUtf8(lines.first());
  TPerlRegEx regex;
  TTextFilter filter(true, false);
  filter.SetRegular(true);
  filter.SetMode(TFilterMode::fmExclude);
  try {
    filter.SetFilter(expression);
  } catch (const EFilterError&) {
    // Refused as documented; the filter then holds ".".
  }
  for (const bool caseless : {false, true}) {
    if (!regex.Compile(expression, caseless)) continue;
    for (const QByteArray& line : lines.mid(1, 8)) {
      regex.Match(DecodeFileName(line));
      filter.MatchesFilter(DecodeFileName(line));
    }
  }
  return 0;
}
