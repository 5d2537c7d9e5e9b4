#pragma once
// What the start dialog shows of a backup task file before anything runs: the note,
// the processing, the automatic schedule that uses the file, the marks for external
// programs, mail and security copies, the destination with its zip name, the layout,
// the mode and the last backup. It reads the task file and the program's settings file
// directly, so that it serves a later start before any window of the first one exists.
// Nothing here throws; any thread.
#include <QString>
#include <QStringList>

// The images of the start dialog's status row, by their places in its image list.
enum class TStartImage : int {
  kNone = -1,
  kEncrypt = 0,
  kCompress = 1,
  kCompressEncrypt = 2,
  kScheduleInactive = 3,
  kScheduleActive = 4,
};

struct TStartView {
  QString note;           // "#" read as a double quote
  QStringList noteLines;  // the note's comma-separated parts, one per memo line
  TStartImage process = TStartImage::kNone;
  QString processHint;
  TStartImage schedule = TStartImage::kNone;  // the automatic schedule, kNone: none uses the file
  QString scheduleHint;
  bool external = false;  // an external program runs before or after
  bool mail = false;      // a mail goes out after the backup
  bool security = false;  // security copies are kept
  QString destination;
  QString destinationTip;  // the source folders of the task
  QString method;
  QString mode;
  QString lastBackup;  // empty when the task never ran
};

// The view of taskFile; the automatic schedule is looked up in settingsFile (none when
// that file does not exist). taskFile must exist.
TStartView ReadStartView(const QString& taskFile, const QString& settingsFile);

// The first automatic schedule slot (of the first 16 that the settings file counts)
// whose task is taskFile, compared without case; -1 when none or no such file.
int FindAutoTaskInIni(const QString& settingsFile, const QString& taskFile);

// The dialog's client height: the three panels, and with a note its memo of lineCount
// lines of lineHeight pixels; the margins are scaled by scale (1.0 at 96 dpi).
int StartDialogHeight(int panels, int lineCount, int lineHeight, double scale);
