#pragma once
// korvane -edit: the given backup task in the task editor. Without a window to show it
// in (no display) the start says so in one line and ends with exit code 1, the task
// file untouched. Main thread.
#include <QString>

#include "app/global_settings.h"

class IEditorUi;
class IEditorWindow;

// Opens taskArg (a bare name lies in the task folder) in window, asking through ui
// (the quiet answers when null). The exit code: 0 once the window was closed, 1 when
// there is no window.
int RunEditStart(const QString& taskArg, TProgramState& state, TGlobalSettings& settings,
                 IEditorWindow* window, IEditorUi* ui);
