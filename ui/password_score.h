#pragma once
// The strength of a password as a score from 0 (none) to 100, for the quality bar of
// the new-password dialog. Only the first kPasswordScoreLimit characters are rated, so
// that a pasted text of any length costs a bounded time. Pure functions; any thread.
#include <QString>

inline constexpr qsizetype kPasswordScoreLimit = 256;

// What the rating counts in a password without its blanks.
struct TPasswordStats {
  int length = 0;
  int upper = 0, lower = 0, digits = 0, others = 0;
  int consecutiveUpper = 0, consecutiveLower = 0, consecutiveDigits = 0;
  int middle = 0;  // digits and other characters neither first nor last
  int repeatPenalty = 0;
  int letterSequences = 0, digitSequences = 0, symbolSequences = 0;
};

// Counts the classes, repeats and sequences of pwd (blanks removed, first limit
// characters). The repeat count takes time by the square of the length: only the
// benchmark passes a larger limit.
TPasswordStats AnalysePassword(const QString& pwd, qsizetype limit = kPasswordScoreLimit);
// The raw points of the counts, 0..500.
int RatePasswordStats(const TPasswordStats& s);
// The score 0..100 of raw points 0..500.
int ScoreOfRawPoints(int raw);
// The score 0..100 of pwd.
int PasswordScore(const QString& pwd);
