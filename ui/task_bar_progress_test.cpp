// What the task bar button shows through a run: a table of the progress window's
// calls and the changes that reach the button.
#include "ui/task_bar_progress.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

TEST(TaskBarProgressTest, TheButtonFollowsTheRunAndHearsOnlyChanges) {
  QList<TTaskBarShown> sent;
  TTaskBarProgress bar([&](const TTaskBarShown& s) {
    sent << s;
    return true;
  });
  struct Step {
    int state;  // -1: an update of position of 200
    qint64 position;
    QList<TTaskBarShown> heard;
  } const steps[] = {
      {-1, 50, {}},              // nothing shown before a run begins
      {1, 0, {{0, true}}},       // the run begins: a bar at 0
      {-1, 50, {{0.25, true}}},  // the first figure makes it a normal bar
      {-1, 50, {}},              // the same figure again: nothing sent
      {-1, 300, {{1, true}}},    // beyond the end: full
      {8, 0, {}},                // paused: the bar stands (it looks the same)
      {-1, 100, {}},             // no figures while paused
      {2, 0, {}},                // going on: as it was
      {-1, 100, {{0.5, true}}},
      {0, 0, {{0, false}}},  // the run ends: no bar
      {7, 0, {}},            // an unknown state counts as none
  };
  for (const Step& step : steps) {
    sent.clear();
    if (step.state < 0)
      bar.UpdateTaskBar(step.position, 200);
    else
      bar.SetTaskBarState(step.state);
    EXPECT_EQ(sent, step.heard) << step.state << " " << step.position;
  }
  bar.SetTaskBarState(1);
  sent.clear();
  bar.UpdateTaskBar(5, 0);
  EXPECT_TRUE(sent.isEmpty());
}

// A button that cannot be reached hears the change again with the next call.
TEST(TaskBarProgressTest, AChangeThatDidNotArriveIsSentAgain) {
  int calls = 0;
  bool reachable = false;
  TTaskBarProgress bar([&](const TTaskBarShown&) {
    ++calls;
    return reachable;
  });
  bar.SetTaskBarState(1);
  bar.SetTaskBarState(1);
  EXPECT_EQ(calls, 2);
  reachable = true;
  bar.SetTaskBarState(1);
  bar.SetTaskBarState(1);
  EXPECT_EQ(calls, 3);
}

}  // namespace
