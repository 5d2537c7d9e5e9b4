/*
 * Pins the number mappings of the task enumerations in both directions, plus a few display texts.
 * Reading is tried with known codes and with codes that have no value of their own, and a failing
 * table row prints its code. Reading and writing have separate tables, since several codes share
 * one value and do not come back unchanged.
 */
#include "winsched/task_codes.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskCodes, ReadMapsEveryNumber) {
  using S = TWinTaskStatus;
  // 0 and 5 lie just outside the stored states 1 to 4, so the fallback is covered at both ends.
  const std::pair<int, S> status[] = {{0, S::tsUnknown}, {1, S::tsDisabled}, {2, S::tsQueued},
                                      {3, S::tsReady},   {4, S::tsRunning},  {5, S::tsUnknown}};
  for (auto [code, value] : status) EXPECT_EQ(TaskStatusFromCode(code), value) << code;

  using C = TWinTaskCompatibility;
  const std::pair<int, C> compat[] = {{0, C::tcAT},    {1, C::tcXP},    {2, C::tcVista},
                                      {3, C::tcWin7},  {4, C::tcWin10}, {6, C::tcWin10},
                                      {-1, C::tcWin10}};
  for (auto [code, value] : compat) EXPECT_EQ(CompatibilityFromCode(code), value) << code;

  using M = TMultipleInstances;
  const std::pair<int, M> inst[] = {{0, M::miParallel},
                                    {1, M::miQueue},
                                    {2, M::miIgnoreNew},
                                    {3, M::miStopExisting},
                                    {4, M::miParallel}};
  for (auto [code, value] : inst) EXPECT_EQ(MultipleInstancesFromCode(code), value) << code;

  using A = TWinTaskActionType;
  const std::pair<int, A> act[] = {{0, A::taExec}, {1, A::taExec},    {5, A::taCom},
                                   {6, A::taMail}, {7, A::taMessage}, {8, A::taExec}};
  for (auto [code, value] : act) EXPECT_EQ(ActionTypeFromCode(code), value) << code;

  using L = TLogonType;
  // 7 and -1 fall outside 1 to 6, so an unchecked cast would show up here.
  const std::pair<int, L> logon[] = {{0, L::ltNone},          {1, L::ltPassword}, {3, L::ltToken},
                                     {6, L::ltTokenPassword}, {7, L::ltNone},     {-1, L::ltNone}};
  for (auto [code, value] : logon) EXPECT_EQ(LogonTypeFromCode(code), value) << code;

  using P = TThreadPriority;
  // Runs through all eleven levels and one beyond, so a shifted boundary between two groups is
  // caught.
  const std::pair<int, P> prio[] = {{0, P::tpTimeCritical}, {1, P::tpHighest}, {2, P::tpHigher},
                                    {3, P::tpHigher},       {4, P::tpNormal},  {5, P::tpNormal},
                                    {6, P::tpNormal},       {7, P::tpLower},   {8, P::tpLower},
                                    {9, P::tpLowest},       {10, P::tpIdle},   {11, P::tpNormal}};
  for (auto [code, value] : prio) EXPECT_EQ(PriorityFromCode(code), value) << code;

  using T = TWinTaskTriggerType;
  // 10 must not become ttSessionStateChange, although that enumerator has the value 10; its stored
  // number is 11.
  const std::pair<int, T> trig[] = {
      {0, T::ttEvent},   {5, T::ttMonthlyDow},          {9, T::ttLogon},
      {10, T::ttCustom}, {11, T::ttSessionStateChange}, {12, T::ttCustom}};
  for (auto [code, value] : trig) EXPECT_EQ(TriggerTypeFromCode(code), value) << code;

  EXPECT_TRUE(HighestRunLevelFromCode(1));
  EXPECT_FALSE(HighestRunLevelFromCode(0));
  // Only 1 counts as highest, so a test for any non-zero number would fail here.
  EXPECT_FALSE(HighestRunLevelFromCode(2));
}

TEST(TaskCodes, WriteGivesStoredNumbers) {
  using A = TWinTaskActionType;
  EXPECT_EQ(ActionTypeToCode(A::taExec), 0);
  EXPECT_EQ(ActionTypeToCode(A::taCom), 5);
  EXPECT_EQ(ActionTypeToCode(A::taMail), 6);
  EXPECT_EQ(ActionTypeToCode(A::taMessage), 7);
  using P = TThreadPriority;
  // Where several codes read as one value, this fixes which is written: 7 for tpLower, 3 for
  // tpHigher, 5 for tpNormal.
  const std::pair<P, int> prio[] = {{P::tpIdle, 10},       {P::tpLowest, 9}, {P::tpLower, 7},
                                    {P::tpNormal, 5},      {P::tpHigher, 3}, {P::tpHighest, 1},
                                    {P::tpTimeCritical, 0}};
  for (auto [value, code] : prio) EXPECT_EQ(PriorityToCode(value), code);
  EXPECT_EQ(TriggerTypeToCode(TWinTaskTriggerType::ttLogon), 9);
  EXPECT_EQ(TriggerTypeToCode(TWinTaskTriggerType::ttSessionStateChange), 11);
  // ttCustom has the enumerator value 11, so a plain cast would give the code of a session state
  // change.
  EXPECT_EQ(TriggerTypeToCode(TWinTaskTriggerType::ttCustom), 12);
  EXPECT_EQ(CompatibilityToCode(TWinTaskCompatibility::tcWin10), 4);
  EXPECT_EQ(MultipleInstancesToCode(TMultipleInstances::miStopExisting), 3);
  EXPECT_EQ(LogonTypeToCode(TLogonType::ltTokenPassword), 6);
  EXPECT_EQ(HighestRunLevelToCode(true), 1);
}

TEST(TaskCodes, DisplayTexts) {
  // The expected texts are the English source strings, so Tr has to return them unchanged in this
  // test.
  EXPECT_EQ(TaskStatusText(TWinTaskStatus::tsDisabled), QStringLiteral("Disabled"));
  EXPECT_EQ(ActionTypeText(TWinTaskActionType::taMessage), QStringLiteral("Display a message"));
  EXPECT_EQ(CompatibilityText(TWinTaskCompatibility::tcAT), QStringLiteral("deprecated"));
  EXPECT_EQ(TriggerTypeText(TWinTaskTriggerType::ttMonthlyDow), QStringLiteral("Monthly"));
  EXPECT_EQ(TriggerTypeText(TWinTaskTriggerType::ttSessionStateChange),
            QStringLiteral("On session state change"));
  // ttCustom is the last index, so a text dropped from or added to the middle of the table shows
  // here.
  EXPECT_EQ(TriggerTypeText(TWinTaskTriggerType::ttCustom), QStringLiteral("Custom trigger"));
}

}  // namespace
