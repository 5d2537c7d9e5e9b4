// The drawing rules of the main window's schedule lists: where a task's status picture
// lies, how the hint over it is wrapped, and what a row of coming backups is.
#include "app/list_row_rules.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

TEST(ListRowRules, StatusPictureSitsAtTheEndOfTheFirstCell) {
  EXPECT_EQ(StatusPictureRect(QRect(0, 40, 196, 20), 16), QRect(173, 42, 16, 16));
  // A cell narrower than the inset keeps the picture inside it, at its left edge.
  EXPECT_EQ(StatusPictureRect(QRect(10, 0, 12, 16), 16), QRect(10, 0, 16, 16));
}

TEST(ListRowRules, HintIsWrappedAtFiftyCharacters) {
  const struct {
    QString text;
    QString wrapped;
  } cases[] = {
      {"The system cannot find the file specified.", "The system cannot find the file specified."},
      {QString("word ").repeated(12).trimmed(),
       QString("word ").repeated(10).trimmed() + "\n" + QString("word ").repeated(2).trimmed()},
      {QString(60, 'x') + " end", QString(50, 'x') + "\n" + QString(10, 'x') + " end"},
      {"  spaced   out\r\ntext ", "spaced out text"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapHint(c.text), c.wrapped) << c.text.toStdString();
    for (const QString& line : WrapHint(c.text).split('\n')) EXPECT_LE(line.size(), 50);
  }
}

TEST(ListRowRules, RowsOfComingBackups) {
  const struct {
    QString caption;
    int data;
    TScheduleRowKind kind;
    int slot;
    bool active, error;
  } cases[] = {
      {"", 0, TScheduleRowKind::kNone, -1, false, false},  // "No automatic backups configured"
      {"1st", 1, TScheduleRowKind::kTask, 0, false, false},
      {"", 1, TScheduleRowKind::kSchedule, 0, false, false},
      {"", 16 + kScheduleActiveMark, TScheduleRowKind::kSchedule, 15, true, false},
      {"", 3 + kScheduleActiveMark + kScheduleErrorMark, TScheduleRowKind::kSchedule, 2, true,
       true},
      {"", 3 + kScheduleErrorMark, TScheduleRowKind::kSchedule, 2, false, true},
  };
  for (const auto& c : cases) {
    const TScheduleRowLook look = ScheduleRowLook(c.caption, c.data);
    EXPECT_EQ(look.kind, c.kind) << c.data;
    EXPECT_EQ(look.slot, c.slot) << c.data;
    EXPECT_EQ(look.active, c.active) << c.data;
    EXPECT_EQ(look.error, c.error) << c.data;
  }
}

}  // namespace
