#pragma once
// File-name masks with the rules users know from Windows:
//
//   *       any run of characters, also none
//   ?       exactly one character
//   [abc]   one character of the set; ranges such as [a-f]; [!abc] one character outside it
//
// Letters compare without regard to case. The whole name must match the mask, with one
// exception kept from Windows: the mask "*.*" matches every name, also one without a dot.
// A mask with an unclosed set is malformed, whatever name it is tried on.
#include <QString>

enum class TMaskMatch { NoMatch, Match, Malformed };

// Matches name against mask. An empty mask matches nothing. Never throws.
TMaskMatch MatchMask(const QString& mask, const QString& name);
