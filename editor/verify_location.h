#pragma once
// Where the backup of the task shown in the editor lies, for "Verify backup ...": the
// backup folder or zip archive, the folder of the source files it is compared with,
// and the base folder of layouts that keep the source paths below the destination.
// The inputs are what the editor shows, saved or not. Pure; any thread.
#include <QString>
#include <cstdint>

struct TVerifyInputs {
  int destMode = 0;     // destination layout 0..7
  QString firstSource;  // the path of the first source entry; empty without entries
  QString destination;  // the destination field
  QString zipPattern;   // the zip-name field
  QString runZipName;   // the zip name a run makes of zipPattern
  QString volumeLabel;  // the label of the first entry's volume; empty when unreadable
  std::int64_t backupCount = 0;
  QString driveId;    // drive folder prefix such as "Drv?"
  QString documents;  // the user's documents folder
};

struct TVerifyPlace {
  QString backup;  // the folder or the zip archive to verify
  QString source;  // the folder the backup is compared with
  QString base;    // the backup's base folder; empty for layouts without one

  friend bool operator==(const TVerifyPlace&, const TVerifyPlace&) = default;
};

TVerifyPlace VerifyPlaceOf(const TVerifyInputs& in);
