#pragma once
// The decisions of the new-task wizard as pure functions: the checks of the method
// step (unique last folder names, one source drive), the destination on the root of a
// source's drive, a destination inside a source, a destination that is the root of a
// drive, the folder proposed for a chosen drive root and what the schedule step shows
// for each start mode. Destination layouts are the task's DestMode values: 0..3 the
// separate-files layouts, 4..7 the zip layouts. Any thread.
#include <QString>
#include <QStringList>
#include <cstdint>

// The outcome of the method check: ok, or the message and the layout to fall back to.
struct TMethodCheck {
  bool Ok = true;
  QString Message;
  int Fallback = -1;
};

// With two or more source folders: the root-directory layouts (3, 5) need distinct
// last folder names (compared exactly, as the file system does), and the layouts
// other than 0 and 6 need every source on the first one's drive. The fallback is 0 on
// the separate-files page, 6 on the zip page.
TMethodCheck CheckMethod(const QStringList& dirs, int targetMode);

// A local destination in a layout other than 0, 6 and 7 that is the root of a drive or
// lies directly in it while a source lies on that drive.
bool DestOnSourceRoot(const QString& dest, const QStringList& dirs, int targetMode);

// The destination equals a source folder or lies below one, compared folder name by
// folder name ("/data2" does not lie in "/data").
bool DestInsideSource(const QString& dest, const QStringList& dirs);

// The destination asks the root question: a local folder that is the root of its
// drive, or an FTP destination without a folder.
bool IsRootDestination(bool ftp, const QString& dest, const QString& ftpFolder);

// The folder a chosen folder becomes: a drive root gets "Backup" in it.
QString ProposedTargetDir(const QString& chosen);

// The zip-name edit takes a name in every zip layout but the root-directory one.
inline bool ZipNameEnabled(int targetMode) { return targetMode != 5; }

// What the schedule step shows for a start mode (TAutoStart ordinal).
struct TScheduleView {
  bool TimeVisible = false;
  bool TimeIsStart = true;  // label "Start backup at"; else "Start backup not before"
  bool FixedTime = false;   // the time is 08:00 rather than now
  bool DaysVisible = false;
  bool DaysAtDesign = false;   // the weekday list stands at its own place (below the time)
  std::uint32_t Days = 0;      // weekday mask the list is set to, bit 0 Monday
  bool ResumeVisible = false;  // also its tick
};
TScheduleView ScheduleViewOf(int autoMode);
