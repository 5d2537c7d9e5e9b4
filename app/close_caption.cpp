/*
 * Picks one complete set of captions, so button, hint and menu item always agree.
 */
#include "app/close_caption.h"

#include "foundation/translate.h"

TCloseCaption CloseCaptionOf(bool keepRunning) {
  if (keepRunning)
    return {Tr("Standby"), Tr("Move Korvane to background"), Tr("Move &Korvane to background")};
  return {Tr("End"), Tr("Close Korvane"), Tr("Close &Korvane")};
}
