#pragma once
// How the rows of the two schedule lists of the main window are drawn: the status
// picture of a scheduled task at the right end of its name, the hint over it, and the
// look of the rows of the list of coming automatic backups. Pure; any thread.
#include <QRect>
#include <QString>

// Data of the rows of coming backups: the slot number (1-16) plus these marks.
inline constexpr int kScheduleActiveMark = 128;
inline constexpr int kScheduleErrorMark = 256;

// The square of side size in which a scheduled task's row shows the result of its last
// run: 23 px from the end of the first cell, centred in the row.
QRect StatusPictureRect(const QRect& firstCell, int size);

// text broken into lines of at most width characters, at blanks where there are any;
// a longer word stands alone on its line, cut at width.
QString WrapHint(const QString& text, int width = 50);

// What a row of the list of coming backups is, from its caption and its data.
enum class TScheduleRowKind { kNone, kTask, kSchedule };
struct TScheduleRowLook {
  TScheduleRowKind kind = TScheduleRowKind::kNone;
  int slot = -1;        // 0-15; -1 for the row that says there is none
  bool active = false;  // a schedule row of a slot that starts by itself
  bool error = false;   // a schedule row of a slot whose last run failed
};
TScheduleRowLook ScheduleRowLook(const QString& caption, int data);
