/*
 * Matches names against wildcard masks without regard to case. Parse turns the mask into tokens or
 * reports it as malformed, and Walk then runs the tokens along the name, asking Accepts about
 * single characters. Both sides are case-folded, the mask in Parse and the name in Walk, so they
 * compare directly.
 */
#include "foundation/file_mask.h"

#include <QList>
#include <optional>
#include <utility>

namespace {

// One position of a parsed mask; each token except kStar consumes one character.
struct TMaskToken {
  enum Kind { kLiteral, kAnyChar, kStar, kSet } kind = kLiteral;
  QChar literal;                          // kLiteral, case-folded
  QList<std::pair<QChar, QChar>> ranges;  // kSet, case-folded bounds
  bool negated = false;                   // kSet
};

QChar Fold(QChar c) { return c.toCaseFolded(); }

std::optional<QList<TMaskToken>> Parse(const QString& mask) {
  QList<TMaskToken> tokens;
  for (qsizetype i = 0; i < mask.size(); ++i) {
    TMaskToken token;
    const QChar c = mask[i];
    if (c == u'*') {
      // A run of stars means the same as one, so "a**b" gives the tokens of "a*b".
      if (!tokens.isEmpty() && tokens.last().kind == TMaskToken::kStar) continue;
      token.kind = TMaskToken::kStar;
    } else if (c == u'?') {
      token.kind = TMaskToken::kAnyChar;
    } else if (c == u'[') {
      token.kind = TMaskToken::kSet;
      qsizetype j = i + 1;
      if (j < mask.size() && mask[j] == u'!') {
        token.negated = true;
        ++j;
      }
      bool closed = false;
      for (; j < mask.size(); ++j) {
        if (mask[j] == u']') {
          closed = true;
          break;
        }
        QChar low = mask[j], high = mask[j];
        // A dash makes a range only between two characters: "[a-c]" covers a to c, while "[a-]"
        // holds "a" and "-".
        if (j + 2 < mask.size() && mask[j + 1] == u'-' && mask[j + 2] != u']') {
          high = mask[j + 2];
          j += 2;
        }
        token.ranges.append({Fold(low), Fold(high)});
      }
      // A set without its closing bracket makes the whole mask malformed.
      if (!closed) return std::nullopt;
      // i now stands on the closing bracket, and the loop's own step moves past it.
      i = j;
    } else {
      token.literal = Fold(c);
    }
    tokens.append(std::move(token));
  }
  return tokens;
}

bool Accepts(const TMaskToken& token, QChar c) {
  switch (token.kind) {
    case TMaskToken::kLiteral:
      return token.literal == c;
    case TMaskToken::kAnyChar:
      return true;
    case TMaskToken::kSet: {
      bool inSet = false;
      for (const auto& [low, high] : token.ranges)
        if (c >= low && c <= high) inSet = true;
      // Negation flips the result, so "[!]" with no ranges accepts any character.
      return inSet != token.negated;
    }
    case TMaskToken::kStar:
      break;
  }
  return false;
}

// Classic wildcard walk: on a mismatch, go back to the last star and let it take one
// more character. Linear in practice, never exponential.
bool Walk(const QList<TMaskToken>& tokens, const QString& name) {
  // For "*ab" and "aab" the star first takes nothing and "a" matches, then "b" meets "a". The walk
  // returns to the token after the star with one more character taken and matches "ab".
  qsizetype t = 0, n = 0, starToken = -1, starName = 0;
  while (n < name.size()) {
    const QChar c = Fold(name[n]);
    if (t < tokens.size() && tokens[t].kind == TMaskToken::kStar) {
      starToken = t++;
      starName = n;
    } else if (t < tokens.size() && Accepts(tokens[t], c)) {
      ++t;
      ++n;
    } else if (starToken >= 0) {
      t = starToken + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == TMaskToken::kStar) ++t;
  // The name is used up, so tokens left over after trailing stars mean no match.
  return t == tokens.size();
}

}  // namespace

TMaskMatch MatchMask(const QString& mask, const QString& name) {
  const auto tokens = Parse(mask);
  if (!tokens) return TMaskMatch::Malformed;
  // Without this an empty mask would match an empty name, as no tokens remain.
  if (mask.isEmpty()) return TMaskMatch::NoMatch;
  // Walk would demand a dot; this mask also matches names such as "README".
  if (mask == QLatin1String("*.*")) return TMaskMatch::Match;
  return Walk(*tokens, name) ? TMaskMatch::Match : TMaskMatch::NoMatch;
}
