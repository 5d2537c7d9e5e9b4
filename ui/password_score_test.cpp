#include "ui/password_score.h"

#include <gtest/gtest.h>

namespace {

struct TScoreCase {
  const char* pwd;
  int score;
};

TEST(PasswordScoreTest, ScoresFollowTheRating) {
  const TScoreCase cases[] = {
      {"", 0},         {"    ", 0},  // blanks do not count
      {"a", 3},                      // raw 4 - 1 for letters only
      {"Aa1!", 38},     // raw 48: every class, middle digit and sign, four requirements
      {"aaaa", 0},      // repeats
      {"abcd", 0},      // a sequence
      {"dcba", 0},      // a sequence backwards
      {"A a 1 !", 38},  // the same as without blanks
  };
  for (const TScoreCase& c : cases)
    EXPECT_EQ(PasswordScore(QString::fromUtf8(c.pwd)), c.score) << c.pwd;
}

TEST(PasswordScoreTest, RawPointsMapOntoTheScoreCurve) {
  const int raws[] = {0, 50, 100, 200, 300, 400, 500};
  const int scores[] = {0, 40, 64, 87, 96, 99, 100};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ScoreOfRawPoints(raws[i]), scores[i]) << raws[i];
  TPasswordStats s;
  s.length = 200;
  s.others = 200;
  EXPECT_EQ(RatePasswordStats(s), 500);  // clamped
}

TEST(PasswordScoreTest, CaseCountsForRepeatsButNotForSequences) {
  const TPasswordStats mixed = AnalysePassword(QStringLiteral("aBc"));
  EXPECT_EQ(mixed.letterSequences, 1);
  EXPECT_EQ(mixed.repeatPenalty, 0);
  EXPECT_EQ(AnalysePassword(QStringLiteral("aA")).repeatPenalty, 0);
  EXPECT_GT(AnalysePassword(QStringLiteral("aa")).repeatPenalty, 0);
}

TEST(PasswordScoreTest, OnlyTheFirstCharactersAreRated) {
  const QString head = QStringLiteral("Xk9!").repeated(64);  // 256 characters
  EXPECT_EQ(AnalysePassword(head + QStringLiteral("zzzz")).length, 256);
  EXPECT_EQ(PasswordScore(head + QStringLiteral("#")), PasswordScore(head));
}

}  // namespace
