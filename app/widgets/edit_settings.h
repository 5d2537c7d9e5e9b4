#pragma once
// The preferences of korvane's main window and what follows their confirmation: the
// settings saved (in a new settings folder when one was chosen), the folders in use,
// and the look, applied at once. Main thread.
#include "app/widgets/prefs_dialog.h"

struct TMainWindowContext;

// What the dialog reaches for this program: the user's registry file and
// applications folder, the machine's, the program's own path and folders.
TPrefsEnv MakePrefsEnv(const TMainWindowContext& context);

// The preferences on page (0 view .. 8 other) with env; true when confirmed and
// applied.
bool EditSettings(TMainWindowContext& context, int page, TPrefsEnv env);
