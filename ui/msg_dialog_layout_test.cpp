/*
 * Checks the button table, the closing times and the client size against fixed expectations. The
 * first test reduces each spec to its results and the index of its default button, so captions and
 * glyphs are not compared. The size test uses the default metrics.
 */
#include "ui/msg_dialog_layout.h"

#include <gtest/gtest.h>

namespace {

struct TSpecCase {
  TMsgDialogType type;
  TMsgDlgBtn defaultButton;
  std::vector<int> results;  // left to right
  int defaultIndex;          // -1: Enter presses nothing
};

TEST(MsgDialogLayoutTest, ButtonsAndDefaultsByType) {
  using T = TMsgDialogType;
  using B = TMsgDlgBtn;
  // mbOK on mdtConfirm and mbYes on mdtConfirmRetry match no button, so Enter has none to press;
  // mdtError keeps its Close button as default even for mbCancel.
  const TSpecCase cases[] = {
      {T::mdtInformation, B::mbYes, {mrCancel}, 0},
      {T::mdtError, B::mbCancel, {mrCancel}, 0},
      {T::mdtConfirm, B::mbYes, {mrYes, mrNo}, 0},
      {T::mdtConfirm, B::mbNo, {mrYes, mrNo}, 1},
      {T::mdtConfirm, B::mbOK, {mrYes, mrNo}, -1},
      {T::mdtConfirmError, B::mbYes, {mrOk, mrCancel}, 0},  // its Yes gives OK
      {T::mdtConfirmRetry, B::mbYes, {mrRetry, mrCancel}, -1},
      {T::mdtConfirmRetry, B::mbRetry, {mrRetry, mrCancel}, 0},
      {T::mdtConfirmCancel, B::mbYes, {mrYes, mrCancel}, 0},
      {T::mdtConfirmYesNo, B::mbNo, {mrYes, mrNo, mrCancel}, 1},
      {T::mdtCustom, B::mbYes, {}, -1},
  };
  for (const TSpecCase& c : cases) {
    const TMsgDialogSpec spec = MsgDialogSpec(c.type, c.defaultButton);
    std::vector<int> results;
    int defaultIndex = -1;
    for (std::size_t i = 0; i < spec.buttons.size(); ++i) {
      results.push_back(spec.buttons[i].result);
      if (spec.buttons[i].isDefault) defaultIndex = static_cast<int>(i);
    }
    EXPECT_EQ(results, c.results) << static_cast<int>(c.type);
    EXPECT_EQ(defaultIndex, c.defaultIndex) << static_cast<int>(c.type);
  }
  EXPECT_EQ(MsgDialogSpec(T::mdtCustom, B::mbYes).icon, TMsgIcon::None);
}

TEST(MsgDialogLayoutTest, TimedDialogs) {
  EXPECT_EQ(MsgDialogInterval(TMsgDialogType::mdtError, 5, 10), 5000);
  EXPECT_EQ(MsgDialogInterval(TMsgDialogType::mdtError, 0, 10), 0);
  EXPECT_EQ(MsgDialogInterval(TMsgDialogType::mdtCustom, 0, 50), 8000);
  // A positive delay wins over the time computed from the 50 characters.
  EXPECT_EQ(MsgDialogInterval(TMsgDialogType::mdtCustom, 3, 50), 3000);
}

TEST(MsgDialogLayoutTest, SizeGrowsWithTextAndButtons) {
  // A short line: 75 px plus the 199 px button row wide, icon height 47 + 3 gaps + 32.
  EXPECT_EQ(MsgDialogClientSize(QSize(120, 14), 199, false), QSize(274, 109));
  // Five lines are 70 px high, more than the 47 of top margin and icon: 70 + 30 + 32 = 132.
  EXPECT_EQ(MsgDialogClientSize(QSize(500, 14 * 5), 199, false), QSize(575, 132));
  // Without an icon the minimum text height is 2 x 15: 30 + 30 + 32 = 92.
  EXPECT_EQ(MsgDialogClientSize(QSize(120, 14), 199, true), QSize(274, 92));
}

}  // namespace
