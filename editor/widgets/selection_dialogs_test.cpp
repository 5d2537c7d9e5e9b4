/*
 * Clicks through two dialogs and compares what they leave in the caller's value, both when the
 * choice is confirmed and when it is not. The call that shows a dialog returns only once it is
 * answered, so a TAnswerWhen with the dialog's name is set up before it, and its callback does the
 * checks and clicks that need the open window.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include "editor/widgets/confirm_delete_dialog.h"
#include "editor/widgets/select_list_items_dialog.h"
#include "ui/widgets/testing/dialog_driver.h"

namespace {

// Ticks the entry shown with text in the list dialog w (or unticks it).
void Tick(QWidget& w, const QString& text, bool on) {
  QListWidget* list = Child<QListWidget>(w, "lbItems");
  // Looks entries up by text, since sorting moves them from the order given; a text that is not
  // found changes nothing and fails nothing.
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->text() == text)
      list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

TEST(SelectListItemsDialog, OkRewritesOnlyTheTickOfEachWordAndCancelNothing) {
  const QList<TListItem> given = {{"/b", 4}, {"/a", 4}, {"/c", 3}, {"/d", 0xFFFF}};
  QList<TListItem> items = given;
  TAnswerWhen ok("SelectListItemsDialog", [](QWidget& w) {
    QListWidget* list = Child<QListWidget>(w, "lbItems");
    // Shown sorted, ticked as bit 0 says.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text(), "/a");
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    Tick(w, "/b", true);
    Tick(w, "/c", false);
    Child<QPushButton>(w, "btnOk")->click();
  });
  ASSERT_TRUE(
      ShowSelectListItemsDialog(nullptr, {10, 10}, "Export", "Text", "Directories:", items));
  // Ticking turns 4 into 5 and unticking turns 3 into 2; the order is the one given, not the
  // sorted one.
  EXPECT_EQ(items, (QList<TListItem>{{"/b", 5}, {"/a", 4}, {"/c", 2}, {"/d", 0xFFFF}}));

  items = given;
  TAnswerWhen cancel("SelectListItemsDialog", [](QWidget& w) {
    // Were the ticks written on Cancel, "/b" would come back as 5.
    Child<QPushButton>(w, "btnAll")->click();
    Child<QPushButton>(w, "btnCancel")->click();
  });
  EXPECT_FALSE(ShowSelectListItemsDialog(nullptr, {10, 10}, "Export", "Text", "Dirs", items));
  EXPECT_EQ(items, given);
}

TEST(ConfirmDeleteDialog, YesTakesTheBoxesAndNoKeepsTheBits) {
  // Bit 0 belongs to cbSubDirs and bit 1 to cbRootDirs: 0x7 shows both ticked, and unticking the
  // first leaves 2, with bit 2 gone as well.
  struct Case {
    int given;
    bool toggleSub;
    const char* button;
    bool result;
    int after;
  } cases[] = {
      {2, false, "btnYes", true, 2},   // shown as given, taken unchanged
      {0x7, true, "btnYes", true, 2},  // other bits cleared, the box changed
      {1, true, "btnNo", false, 1},    // "No" leaves the bits alone
  };
  for (const Case& c : cases) {
    int dirs = c.given;
    bool shown[2] = {};
    QString caption;
    TAnswerWhen answer("ConfirmDeleteDialog", [&](QWidget& w) {
      caption = w.windowTitle();
      shown[0] = Child<QCheckBox>(w, "cbSubDirs")->isChecked();
      shown[1] = Child<QCheckBox>(w, "cbRootDirs")->isChecked();
      if (c.toggleSub) Child<QCheckBox>(w, "cbSubDirs")->click();
      Child<QPushButton>(w, c.button)->click();
    });
    EXPECT_EQ(ShowConfirmDeleteDialog(nullptr, "Korvane - task", dirs), c.result) << c.given;
    EXPECT_EQ(dirs, c.after) << c.given;
    EXPECT_EQ(shown[0], (c.given & 1) != 0) << c.given;
    EXPECT_EQ(shown[1], (c.given & 2) != 0) << c.given;
    EXPECT_EQ(caption, "Korvane - task");
  }
}

}  // namespace
