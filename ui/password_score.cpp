/*
 * Turns a password into a score in three stages, chained by PasswordScore. AnalysePassword
 * shortens the text and counts its features into a TPasswordStats, RatePasswordStats weighs these
 * counts into clamped raw points, and ScoreOfRawPoints bends the points onto a curve that flattens
 * towards 100. No state is kept between calls.
 */
#include "ui/password_score.h"

#include <algorithm>
#include <cmath>

namespace {

enum class TCharClass { Upper, Lower, Digit, Other };

// Only ASCII letters and digits have a class of their own: é is Other, and a character outside the
// BMP counts as two Others, since a QChar is one UTF-16 unit.
TCharClass ClassOf(QChar c) {
  const char16_t u = c.unicode();
  if (u >= 'A' && u <= 'Z') return TCharClass::Upper;
  if (u >= 'a' && u <= 'z') return TCharClass::Lower;
  if (u >= '0' && u <= '9') return TCharClass::Digit;
  return TCharClass::Other;
}

void CountClasses(const QString& p, TPasswordStats& s) {
  const qsizetype n = p.size();
  for (qsizetype i = 0; i < n; ++i) {
    const TCharClass c = ClassOf(p[i]);
    const bool same = i > 0 && ClassOf(p[i - 1]) == c;
    switch (c) {
      case TCharClass::Upper:
        ++s.upper;
        s.consecutiveUpper += same;
        break;
      case TCharClass::Lower:
        ++s.lower;
        s.consecutiveLower += same;
        break;
      case TCharClass::Digit:
        ++s.digits;
        s.consecutiveDigits += same;
        break;
      case TCharClass::Other:
        ++s.others;
        break;
    }
    if ((c == TCharClass::Digit || c == TCharClass::Other) && i > 0 && i < n - 1) ++s.middle;
  }
}

// Each repeated character adds n / distance for every twin; the penalty is spread
// over the characters that are not repeats.
int RepeatPenalty(const QString& p) {
  const qsizetype n = p.size();
  double penalty = 0;
  qsizetype repeats = 0;
  for (qsizetype i = 0; i < n; ++i) {
    bool twin = false;
    for (qsizetype j = 0; j < n; ++j) {
      if (j == i || p[j] != p[i]) continue;
      twin = true;
      penalty += static_cast<double>(n) / static_cast<double>(std::abs(j - i));
    }
    if (!twin) continue;
    ++repeats;
    // The running total is divided at each repeat, not once at the end. For aab: 3 / 2 rounds up
    // to 2, then (2 + 3) / 1 = 5. When every character is a repeat the divisor would be 0, so the
    // total stands: aa gives 4.
    penalty =
        repeats == n ? std::ceil(penalty) : std::ceil(penalty / static_cast<double>(n - repeats));
  }
  return static_cast<int>(penalty);
}

// How many groups of three neighbours of alphabet occur in text, forwards or backwards.
int Sequences(const QString& text, const QString& alphabet) {
  int count = 0;
  for (qsizetype i = 0; i + 3 <= alphabet.size(); ++i) {
    const QString group = alphabet.mid(i, 3);
    QString reversed = group;
    std::reverse(reversed.begin(), reversed.end());
    // A group counts once however often it occurs: abcabc gives 1, abcd gives 2 (abc and bcd).
    if (text.contains(group) || text.contains(reversed)) ++count;
  }
  return count;
}

}  // namespace

TPasswordStats AnalysePassword(const QString& pwd, qsizetype limit) {
  // The cut comes before the blanks go, so blanks among the first limit characters use up part of
  // the limit.
  QString p = pwd.left(limit);
  p.remove(QLatin1Char(' '));
  TPasswordStats s;
  s.length = static_cast<int>(p.size());
  CountClasses(p, s);
  s.repeatPenalty = RepeatPenalty(p);
  const QString lower = p.toLower();
  s.letterSequences = Sequences(lower, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
  s.digitSequences = Sequences(lower, QStringLiteral("0123456789"));
  s.symbolSequences = Sequences(lower, QStringLiteral("!@#$%^&+-/*=?()[]{}~"));
  return s;
}

int RatePasswordStats(const TPasswordStats& s) {
  const int n = s.length;
  const int letters = s.upper + s.lower;
  const bool lettersOnly = letters > 0 && s.digits == 0 && s.others == 0;
  const bool digitsOnly = n > 0 && s.digits == n;
  const int requirements =
      (n >= 8) + (s.upper > 0) + (s.lower > 0) + (s.digits > 0) + (s.others > 0);
  // For abcd: 16 points, less 4 for letters only, 6 for three consecutive lower-case letters and 6
  // for two sequences, is 0.
  int raw = 4 * n;
  if (s.upper > 0 && s.upper < n) raw += 2 * (n - s.upper);
  if (s.lower > 0 && s.lower < n) raw += 2 * (n - s.lower);
  if (s.digits > 0 && s.digits < n) raw += 4 * s.digits;
  raw += 6 * s.others;
  if (!digitsOnly) raw += 2 * s.middle;
  if (requirements >= 4) raw += 2 * requirements;
  raw -= (lettersOnly ? n : 0) + (digitsOnly ? n : 0) + s.repeatPenalty;
  raw -= 2 * (s.consecutiveUpper + s.consecutiveLower + s.consecutiveDigits);
  raw -= 3 * (s.letterSequences + s.digitSequences + s.symbolSequences);
  return std::clamp(raw, 0, 500);
}

// The divisor lets the top be reached: 500 raw points would give 99 without it and give 100 with
// it. Far larger values would round to 101, so raw has to stay within the clamp of
// RatePasswordStats.
int ScoreOfRawPoints(int raw) {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int>(std::nearbyint(100.0 * (1.0 - std::exp(-raw / 100.0)) / 0.993));
}

int PasswordScore(const QString& pwd) {
  return ScoreOfRawPoints(RatePasswordStats(AnalysePassword(pwd)));
}
