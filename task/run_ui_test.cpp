/*
 * Checks the unattended implementation of the run's user interface together with the numeric codes
 * for what happens after a run. The first three tests drive one TQuietRunUi object through
 * prompts, a cancel request and the final status, and read the effects from collected lines, a
 * recording control or return values. Order matters in the cancel and status tests, because
 * ShowProgress supplies the control and the preselected action that later calls work with.
 */
#include "task/run_ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

class TRecordingControl final : public IRunControl {
 public:
  void PauseRun(bool) override {}
  // Keeps one entry per call, so a test sees both how often a cancel arrived and whether it was
  // meant for all tasks.
  void CancelRun(bool allTasks) override { Cancels.push_back(allTasks); }
  void CancelProgram() override {}
  std::vector<bool> Cancels;
};

TEST(QuietRunUi, PromptsGetTheirNoAnswerAndBecomeLines) {
  QStringList lines;
  TQuietRunUi ui([&](const QString& line) { lines << line; });
  // A non-empty start value shows that a refused password prompt leaves the caller's string alone.
  QString password = QStringLiteral("kept");
  TTimePeriod period;
  EXPECT_FALSE(ui.ConfirmMsg(QStringLiteral("Continue?")));
  EXPECT_FALSE(ui.ConfirmRetryMsg(QStringLiteral("Retry?")));
  EXPECT_FALSE(ui.QueryCryptPassword(QStringLiteral("t"), QStringLiteral("p"), password, 8));
  EXPECT_FALSE(ui.QueryPassword(QStringLiteral("t"), QStringLiteral("p"), password));
  EXPECT_FALSE(ui.ShowTimeSlotDialog(period));
  EXPECT_EQ(ui.ShowSelectDialog(QStringLiteral("t"), QStringLiteral("Insert medium"), {}), -1);
  ui.ErrorMsg(QStringLiteral("Broken"), 0);
  EXPECT_EQ(password, QStringLiteral("kept"));
  // ElementsAre demands exactly these four lines in call order, so the two password prompts and
  // the time slot dialog must add none.
  EXPECT_THAT(lines, testing::ElementsAre(
                         QStringLiteral("  ?  Continue?"), QStringLiteral("  ?  Retry?"),
                         QStringLiteral("  ?  Insert medium"), QStringLiteral("  !  Broken")));
}

TEST(QuietRunUi, CancelRequestReachesTheRunOnceItsWindowIsOpen) {
  TQuietRunUi ui;
  TRecordingControl control;
  ui.CancelFlag().store(true);
  ui.ProcessMessages();
  EXPECT_TRUE(ui.Stopped());
  // The flag was raised before there was a control to tell. Passing the control here lets the next
  // ProcessMessages deliver the cancel, and the single false expected below means one call, for
  // the current task only.
  ui.ShowProgress(&control, {}, {}, {}, {}, 0, -1, false);
  ui.ProcessMessages();
  EXPECT_TRUE(ui.Stopped());
  EXPECT_THAT(control.Cancels, testing::ElementsAre(false));
}

TEST(QuietRunUi, FinalStatusAnswersWithThePreselectedAction) {
  TQuietRunUi ui;
  // Action index 3 corresponds to code 11, which the statuses below return.
  ui.ShowProgress(nullptr, {}, {}, {}, {}, 3, -1, false);
  EXPECT_EQ(ui.ShowStatus(TResultStatus::psOK, {}, {}, {}, 0, -1), 11);
  EXPECT_EQ(ui.ShowStatus(TResultStatus::psCancel, {}, {}, {}, 0, -1), kAfterRunCancelled);
  // The cancelled status in between must not replace the preselected action.
  EXPECT_EQ(ui.Terminate(), 11);
}

TEST(AfterRunCodes, MapToResults) {
  // Code 10 carries kShowLogFlag to show that the flag does not disturb the mapping, and 42 stands
  // for an unknown code, which falls back to brOK.
  const std::pair<int, TBuResult> cases[] = {
      {1, TBuResult::brOK},       {7, TBuResult::brError},
      {9, TBuResult::brShutdown}, {10 | kShowLogFlag, TBuResult::brLogOff},
      {11, TBuResult::brStandby}, {12, TBuResult::brHibernate},
      {13, TBuResult::brRepeat},  {42, TBuResult::brOK}};
  for (const auto& [code, result] : cases)
    EXPECT_EQ(ModalResultToActionIndex(code), result) << code;
  EXPECT_EQ(ActionIndexToModalResult(0), 1);
  EXPECT_EQ(ActionIndexToModalResult(4), 12);
}

}  // namespace
