// Placeholders in destinations, log and zip names of task files: the input's text
// with the date, cyclic, environment and task placeholders expanded for a fixed
// moment and counter.
#include <QLocale>

#include "foundation/placeholders.h"
#include "foundation/task_placeholders.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(FuzzBytes(data, size));
  const QDateTime now(QDate(2026, 12, 31), QTime(23, 59, 58));
  for (const std::int64_t counter : {std::int64_t{0}, std::int64_t{7}, std::int64_t{1} << 40})
    ExpandDatePlaceholders(text, counter, now, QLocale::c());
  HasDatePlaceholders(text);
  PathBeforePlaceholder(text);
  ExpandEnvVars(text);
  GetEnvVarOfPlaceholder(text);
  TNameContext context;
  context.now = now;
  ExpandTaskPlaceholders(text, QStringLiteral("/backup/%date%"), context);
  ReplaceVolumePlaceholders(text, QStringLiteral("VOL"), 3, context);
  ExpandLogName(text, QStringLiteral("/tasks/task.buj"), QStringLiteral("/backup"), true, context);
  return 0;
}
