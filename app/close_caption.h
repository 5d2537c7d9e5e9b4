#pragma once
// What the main window's quit button and menu item say: with "Keep running in
// background" checked, closing the window moves korvane to the notification area;
// otherwise it ends korvane. Pure; any thread.
#include <QString>

struct TCloseCaption {
  QString button;    // the quit button's caption
  QString hint;      // its hint
  QString menuItem;  // the main menu's quit item, with its accelerator
};

TCloseCaption CloseCaptionOf(bool keepRunning);
