#pragma once
// The decisions behind korvane's icon in the notification area: the texts of its tip
// and balloons during runs, the frames of its animation, the entries of its "Start
// backups" menu and what a click on it does. Pure functions; any thread.
#include <QString>
#include <QStringList>
#include <vector>

#include "foundation/auto_task.h"

// What the notification area holds at most (longer texts are cut).
inline constexpr int kTrayTipLimit = 127;
inline constexpr int kBalloonTextLimit = 255;
inline constexpr int kBalloonTitleLimit = 63;
// The animation's frames per kind and its tick while a run goes on.
inline constexpr int kIconFrames = 6;
inline constexpr int kAnimationMs = 200;

// text cut to limit UTF-16 units.
QString CutTrayText(const QString& text, int limit);

// The balloon of a run: the program title with build, the kind ("Backup task", ...)
// and its tasks, one line each: "#n" is automatic slot n, "#" or "#0" all of them; a
// comma list stops with " ff." at the first name that would reach 245 characters.
QString BuildTaskHint(const QString& kind, const QString& tasks);
// The text appended to the tip during a run: [" - " action][CR LF name] " - " n "%".
QString ProgressInfoText(const QString& action, const QString& name, int progress);

// The version box: the title with its bitness, the version, and the maker's notice.
QString VersionInfoText();

// The idle icon of a kind ("B", "R", "V", "C") is its letter and "IC"; frame n of its
// animation is its letter, "M" and n.
QString IdleIconName(QChar kind);
QString FrameIconName(QChar kind, int frame);
inline int NextIconFrame(int frame) { return (frame + 1) % kIconFrames; }
// The idle tray icon of the choice OldIcon: 0 white arrow "BIC", 1 red "BICA", 2
// old style "BICB"; any other value the white arrow.
QString TrayIconName(int oldIcon);

// One entry of the "Start backups" menu: its text and its tag (0 for all slots "By
// request", else the slot number 1-16).
struct TTaskMenuEntry {
  QString text;
  int tag = 0;
};
// All "By request" first, then each slot with a task, in slot order, numbered in
// lower-case hexadecimal ("a - Mail" for slot 10).
std::vector<TTaskMenuEntry> TaskMenuEntries(const std::vector<TAutoTask>& slots);
// The task list and the name a menu entry starts: "#0" and "all" for tag 0, "#n" and
// the slot's task for a slot with one; false for any other tag.
bool TaskOfMenuTag(int tag, const std::vector<TAutoTask>& slots, QString& taskList, QString& name);

// What a click on the icon does.
enum class TTrayClick {
  kNothing,
  kToggleProgress,   // the progress window shown or hidden (quiet runs)
  kRestore,          // the application restored from its minimised progress window
  kProgressToFront,  // the progress window of the run comes to the front
  kToFront,          // the application comes to the front
  kToBackground,     // the main window closes into the background
  kShowInfo,         // the schedules' pop-up, then the application to the front
  kAskReset,         // the question whether the windows go to their places
  kMenu,             // the tray menu at the mouse
};
// The program's state as a click finds it.
struct TTrayState {
  bool quiet = false;              // a quiet interaction mode
  bool progressMinimized = false;  // the progress window was minimised by its button
  bool taskActive = false;         // a run, or the program ending
  bool mainVisible = false;
  bool ownWindowFirst = false;    // the program's window is the first one on the desktop
  bool keepInBackground = false;  // "Keep running in background"
  bool modalOrProgressInUse = false;
  bool batchWithoutEnd = false;  // started as a batch run without "-end"
  bool windowsVisible = false;   // main window, task editor, restore or clean-up dialog
  bool messageOpen = false;      // a message dialog is open
};
TTrayClick LeftClickAction(const TTrayState& s);
TTrayClick RightClickAction(const TTrayState& s);
