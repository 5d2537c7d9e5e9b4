#include "restore-program/widgets/detail_info_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Folded at first with only the lines passed in; "Details" unfolds the list and folds it
// back to the height it had; an empty title keeps the caption "Information".
TEST(DetailInfoDialog, FoldsUnfoldsAndShowsOnlyItsOwnLines) {
  TDetailInfoDialog dialog;
  dialog.Prepare(DefaultPos, QString(), "2 files copied - 1 errors", TInfoIcon::iiError,
                 {"first", "   why"});
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Information");
  auto* list = dialog.findChild<QListWidget*>("lbDetails");
  EXPECT_FALSE(list->isVisible());
  const int folded = dialog.height();
  dialog.findChild<QPushButton*>("btDetails")->click();
  EXPECT_TRUE(list->isVisible());
  EXPECT_GT(dialog.height(), folded);
  dialog.findChild<QPushButton*>("btDetails")->click();
  EXPECT_EQ(dialog.height(), folded);
  dialog.Prepare(DefaultPos, "Restore", "1 files copied - 1 errors", TInfoIcon::iiInfo, {"other"});
  EXPECT_EQ(dialog.windowTitle(), "Restore");
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(dialog.findChild<QLabel*>("laInfo")->text(), "1 files copied - 1 errors");
}

}  // namespace
