/*
 * Supplies texts the tool runs share and the default scan, which fills the list without asking
 * anybody.
 */
#include "tools/tool_run_ui.h"

#include "foundation/count_texts.h"
#include "foundation/translate.h"

QString NoConfirmationText() { return Tr("The list of files to confirm could not be shown!"); }

QString FoundText(int count) {
  return Tr("Found: ") + FormatCount(Tr("No files"), Tr("1 file"), Tr("%u files"), true, count);
}

TConfirmAnswer IToolRunUi::ScanIntoConfirmFiles(const TConfirmRequest&, TFileTransferList& list,
                                                const TListScanFeed::TScan& scan) {
  TListScanFeed feed(list);
  feed.RunHere(scan);
  // ConfirmGoesOn turns this answer down, so the filled list alone permits nothing.
  return TConfirmAnswer::caNoAnswer;
}
