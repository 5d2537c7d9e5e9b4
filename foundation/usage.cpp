/*
 * Joins two lines, product name with version and then the translated usage line, so the text ends
 * in a newline.
 */
#include "foundation/usage.h"

#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

QString ProgramUsageText(const QString& programName, const QString& synopsis) {
  return SafeFormat(QStringLiteral("%s %s\n"), QString::fromUtf8(kv::kProductName),
                    QString::fromUtf8(kv::kVersionText)) +
         SafeFormat(Tr("Usage: %s %s"), programName, synopsis) + QLatin1Char('\n');
}
