#pragma once
// What a few options of the command line change in the windows of this start: whether
// the progress window stays in front of other windows or opens behind them, whether it
// sounds at the end of a run, and whether the windows are scaled to the monitor's pixel
// density. Pure; any thread.
#include <QStringList>
#include <optional>

struct TCommandLine;

// Whether the progress window stays on top: "-status:ontop" yes, "-status:normal" and
// "-status:behind" no; without the option a child of a parallel start (instance 2 or
// more) is not on top either, and otherwise the preference decides (nullopt).
std::optional<bool> ProgressOnTopOf(const TCommandLine& cmd);

// True for "-status:behind": the progress window opens behind the window that is active
// then, without taking its place (a run started by a watcher of folders does not push
// itself in front of what the user works on).
bool ProgressBehindOf(const TCommandLine& cmd);

// True when the parameters of the program (without its name) hold "-noscale": the
// windows are then drawn at 96 dpi whatever the monitor's density. Read before the
// command line is parsed, since the scaling is fixed when the application is made.
bool AsksNoScale(const QStringList& args);
