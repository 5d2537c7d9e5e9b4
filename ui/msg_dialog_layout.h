#pragma once
// What the message dialog shows for each of its types, how long a timed one stays and
// how large it is. Pure tables and arithmetic; the dialog (ui/widgets/msg_dialog.h)
// only shows them.
#include <QSize>
#include <QString>
#include <vector>

// The kinds of message; callers pass the ordinals.
enum class TMsgDialogType {
  mdtInformation = 0,
  mdtWarning = 1,
  mdtError = 2,
  mdtConfirm = 3,
  mdtConfirmError = 4,
  mdtConfirmRetry = 5,
  mdtConfirmCancel = 6,
  mdtConfirmYesNo = 7,
  mdtCustom = 8,
};

// The button that a caller asks to be the default; only mbYes, mbNo and mbRetry count.
enum class TMsgDlgBtn { mbYes = 0, mbNo = 1, mbOK = 2, mbCancel = 3, mbAbort = 4, mbRetry = 5 };

// The monitor a dialog opens on when it has no position.
enum class TDefaultMonitor { dmDesktop = 0, dmPrimary = 1, dmMainForm = 2, dmActiveForm = 3 };

// Results of modal windows.
enum TModalResult : int {
  mrNone = 0,  // also: an empty message, which shows nothing
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

enum class TMsgIcon { None, Warning, Error, Information, Question };
// The pictures of the buttons.
enum class TButtonGlyph { Close, Cancel, Yes, No, Retry };

struct TMsgButton {
  const char* caption;  // untranslated, with its accelerator
  int result;
  TButtonGlyph glyph;
  bool isDefault;
};

struct TMsgDialogSpec {
  TMsgIcon icon;
  const char* caption;  // untranslated window caption when the dialog is not timed
  // Left to right; the last one is the cancel button (Esc), when there is one.
  std::vector<TMsgButton> buttons;
};

// Icon, caption and buttons of a type; defaultButton picks the Enter button.
TMsgDialogSpec MsgDialogSpec(TMsgDialogType type, TMsgDlgBtn defaultButton);

// How long a dialog stays before it closes itself, in ms; 0 when it waits for the
// user. A custom message (the hint pop-up) is always timed: 2 s + 120 ms a character.
int MsgDialogInterval(TMsgDialogType type, int delaySeconds, qsizetype textLength);

// The design measures of the dialog, in pixels.
struct TMsgDialogMetrics {
  int textLeft = 45;
  int textTop = 15;
  int iconHeight = 32;
  int gap = 10;
  int buttonHeight = 32;
};

// The client size for a text of extent textSize (widest line, lines x line height)
// and a button row of buttonRowWidth: the text area grows to the text and to the
// button row; the height holds the icon beside it (twice the top margin for a custom
// message, which has none).
QSize MsgDialogClientSize(const QSize& textSize, int buttonRowWidth, bool custom,
                          const TMsgDialogMetrics& m = {});
