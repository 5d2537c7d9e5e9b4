/*
 * Turns a message type into what its dialog shows, and computes how long the dialog stays and how
 * large it is. The button builders feed the table in MsgDialogSpec, while the interval and size
 * functions stand apart and take the type or a custom flag themselves. Nothing is stored between
 * calls, so their order is free.
 */
#include "ui/msg_dialog_layout.h"

#include <algorithm>

#include "ui/dialog_texts.h"

namespace {

const char* const kClose = DlgText("&Close");
const char* const kCancel = DlgText("Cancel");
const char* const kYes = DlgText("&Yes");
const char* const kNo = DlgText("&No");
const char* const kRetry = DlgText("&Retry");
const char* const kInformation = DlgText("Information");
const char* const kWarning = DlgText("Warning");
const char* const kError = DlgText("Error");
const char* const kConfirm = DlgText("Confirm");

// Gives mrCancel like the Cancel button, and is the default whatever button the caller asked for.
TMsgButton CloseButton() { return {kClose, mrCancel, TButtonGlyph::Close, true}; }
TMsgButton CancelButton() { return {kCancel, mrCancel, TButtonGlyph::Cancel, false}; }

}  // namespace

TMsgDialogSpec MsgDialogSpec(TMsgDialogType type, TMsgDlgBtn d) {
  // In the types that ask a question, a request that matches none of the buttons leaves the dialog
  // without a default: mbOK on mdtConfirm marks neither Yes nor No.
  const bool yes = d == TMsgDlgBtn::mbYes;
  const bool no = d == TMsgDlgBtn::mbNo;
  switch (type) {
    case TMsgDialogType::mdtInformation:
      return {TMsgIcon::Information, kInformation, {CloseButton()}};
    case TMsgDialogType::mdtWarning:
      return {TMsgIcon::Warning, kWarning, {CloseButton()}};
    case TMsgDialogType::mdtError:
      return {TMsgIcon::Error, kError, {CloseButton()}};
    case TMsgDialogType::mdtConfirm:
      return {TMsgIcon::Question,
              kConfirm,
              {{kYes, mrYes, TButtonGlyph::Yes, yes}, {kNo, mrNo, TButtonGlyph::No, no}}};
    case TMsgDialogType::mdtConfirmError:
      // Its "Yes" confirms going on: the caller reads OK.
      return {TMsgIcon::Error, kError, {{kYes, mrOk, TButtonGlyph::Yes, yes}, CancelButton()}};
    case TMsgDialogType::mdtConfirmRetry:
      return {TMsgIcon::Error,
              kError,
              {{kRetry, mrRetry, TButtonGlyph::Retry, d == TMsgDlgBtn::mbRetry}, CancelButton()}};
    case TMsgDialogType::mdtConfirmCancel:
      return {
          TMsgIcon::Question, kConfirm, {{kYes, mrYes, TButtonGlyph::Yes, yes}, CancelButton()}};
    case TMsgDialogType::mdtConfirmYesNo:
      return {TMsgIcon::Question,
              kConfirm,
              {{kYes, mrYes, TButtonGlyph::Yes, yes},
               {kNo, mrNo, TButtonGlyph::No, no},
               CancelButton()}};
    case TMsgDialogType::mdtCustom:
      break;
  }
  return {TMsgIcon::None, kInformation, {}};
}

int MsgDialogInterval(TMsgDialogType type, int delaySeconds, qsizetype textLength) {
  if (delaySeconds > 0) return delaySeconds * 1000;
  if (type != TMsgDialogType::mdtCustom) return 0;
  // The cap keeps the sum inside an int, at most 120002000 ms; 50 characters give 2000 + 6000 =
  // 8000.
  return 2000 + 120 * static_cast<int>(std::min<qsizetype>(textLength, 1000000));
}

QSize MsgDialogClientSize(const QSize& textSize, int buttonRowWidth, bool custom,
                          const TMsgDialogMetrics& m) {
  const int textHeight =
      std::max(textSize.height(), custom ? 2 * m.textTop : m.textTop + m.iconHeight);
  const int textWidth = std::max(textSize.width(), buttonRowWidth);
  // With the default measures, a 120 px text and a 199 px button row: 30 + 45 + 199 = 274 wide.
  return {2 * m.textTop + m.textLeft + textWidth, textHeight + 3 * m.gap + m.buttonHeight};
}
