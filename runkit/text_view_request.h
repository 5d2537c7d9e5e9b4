#pragma once
// What a caller asks of the text viewer: the file, the window's title and place, the
// line to show, which buttons it offers, what its two pairs of jump buttons search for,
// the printer settings and the code page. Core code fills it in; a viewer behind a
// seam (runkit/log_viewing.h) or the window itself (ui/widgets/show_text_dialog.h)
// shows it.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

#include "foundation/enum_set.h"
#include "foundation/settings_types.h"

// Modeless (the viewer stays while the caller goes on) or modal.
enum class TShowDlgType : std::uint8_t { stShow = 0, stModal = 1 };

// The viewer's buttons; a set of them is one byte with bit n for element n, as callers
// store it (255 all, 253 all but sbErase, 207 no jumps, 15 and 5).
enum class TShowDlgBtn : std::uint8_t {
  sbOpen = 0,
  sbErase = 1,
  sbPrint = 2,
  sbSearch = 3,
  sbSection = 4,
  sbError = 5,
  sbFont = 6,
  sbCodepage = 7,
};
using TShowDlgButtons = TEnumSet<TShowDlgBtn>;

struct TShowTextArgs {
  QString Title;      // caption stem, title of the open dialog, printed page header
  QString TextDatei;  // the file shown
  QString PrevCap1, NextCap1, SrchText1;  // hints and search text of the section jumps
  QString PrevCap2, NextCap2, SrchText2;  // the same of the error jumps
  QString Filter;                         // "Log files|*.log|all|*.*" of the open dialog
  QPoint APos{-1, -1};                    // both negative: centred over the main window
  // The line shown first, counted from 1; 0 or less, or not below the number of lines:
  // the end of the text.
  int Line = 0;
  TShowDlgType DlgType = TShowDlgType::stShow;
  TShowDlgButtons Buttons = TShowDlgButtons::FromByte(255);
  std::optional<TPrinterSettings> PrtSettings;  // nullopt: the viewer's own stay
  int CodePage = 0;                             // 0: by byte-order mark, else UTF-8
};
