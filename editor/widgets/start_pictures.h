#pragma once
// The small pictures of the start dialog's status row (how the task's files are
// processed, its automatic schedule, security copies, mail, external programs), drawn
// by the program (ui/widgets/drawn_icon.h) so that they are sharp at any screen scale.
// Their colours read on the light and the dark look alike. Main thread.
#include <QIcon>

#include "editor/start_view.h"

enum class TStartPicture {
  kLock,         // files are encrypted
  kDrive,        // files are compressed
  kLockedDrive,  // files are compressed and encrypted
  kStopped,      // the automatic schedule is inactive
  kRunning,      // the automatic schedule is active
  kCopies,       // security copies are kept
  kMail,         // a mail goes out after the backup
  kCalendar,     // a scheduled task starts the backup
  kComputer,     // external programs run before or after
};

QIcon StartPicture(TStartPicture picture);

// The picture of a status image of the view; kNone has none (a null icon).
QIcon StartImagePicture(TStartImage image);
