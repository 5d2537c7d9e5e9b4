/*
 * Checks each password result against its decision, one table row apiece; kRunPasswordSkip has no
 * case of its own in PasswordAnswer and is answered by the default.
 */
#include "tools/password_answer.h"

#include <gtest/gtest.h>

#include "task/run_ui.h"

TEST(PasswordAnswer, EachDialogAnswerHasItsDecision) {
  const struct {
    int result;
    TPwdAnswer answer;
  } cases[] = {
      {kRunPasswordOk, TPwdAnswer::paGo},
      {kRunPasswordSkip, TPwdAnswer::paSkip},
      {kRunPasswordCancel, TPwdAnswer::paStop},
      {kRunPasswordNoAnswer, TPwdAnswer::paNoAnswer},
      {7, TPwdAnswer::paSkip},  // "No" or anything else the dialog may give
  };
  for (const auto& c : cases) EXPECT_EQ(PasswordAnswer(c.result), c.answer) << c.result;
}
