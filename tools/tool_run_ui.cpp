#include "tools/tool_run_ui.h"

#include "foundation/count_texts.h"
#include "foundation/translate.h"

QString NoConfirmationText() { return Tr("The list of files to confirm could not be shown!"); }

QString FoundText(int count) {
  return Tr("Found: ") + FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, count);
}
