#include "editor/panel_sizes.h"

#include <gtest/gtest.h>

TEST(PanelSizesTest, StoredProportionsWithinTheirBounds) {
  struct {
    int cwidth;
    int width;
  } panes[] = {
      {300, 300},  // 300 beside 700: within a fifth and four fifths of the rest
      {167, 167},  // 167 beside 833: just above a fifth
      {166, 250},  // 166 beside 834: below a fifth, the design proportion
      {444, 444},  // 444 beside 556: just below four fifths
      {445, 250},  // 445 beside 555: above four fifths
      {0, 250},    // nothing stored
  };
  for (const auto& p : panes) EXPECT_EQ(RightPaneWidth(p.cwidth, 1000, 250), p.width) << p.cwidth;

  struct {
    int sheight;
    int height;
  } panels[] = {{250, 250}, {249, 400}, {750, 750}, {751, 400}, {500, 500}};
  for (const auto& p : panels)
    EXPECT_EQ(SelectionPanelHeight(p.sheight, 1000, 400), p.height) << p.sheight;
}

TEST(PanelSizesTest, PerMille) {
  EXPECT_EQ(PerMille(219, 876), 250);
  EXPECT_EQ(PerMille(5, 0), 0);
}
