#pragma once
// Text routines shared by every part of the suite: case-insensitive search,
// removal and replacement of characters, padding, digit separators, escaping of
// characters as "%XXXX" and expansion of environment variables.
//
// All texts are UTF-16; positions are 1-based (0 means "not found"), as the
// stored formats and the callers count them. Case-insensitive comparisons fold
// each UTF-16 unit on its own, so positions in the original text stay valid.
// Every routine is pure (except ExpandEnvVariables, which reads the environment),
// never throws and may be called from any thread.
#include <QChar>
#include <QString>
#include <cstdint>

#include "foundation/enum_set.h"

// Case change applied by ChangeTextCase.
enum class TTextChange : std::uint8_t { tcNone = 0, tcLower = 1, tcUpper = 2 };

// Position of sub in s ignoring case; 0 when absent or sub is empty.
qsizetype PosIgnoreCase(const QString& sub, const QString& s);
// As PosIgnoreCase, searching from the 1-based position offset (values below 1
// search from the start).
qsizetype PosIgnoreCaseFrom(const QString& sub, const QString& s, qsizetype offset);
// True when some character of chars occurs in s, ignoring case.
bool ContainsAnyChar(const QString& s, const QString& chars);
// s with every occurrence of each character of chars removed.
QString RemoveChars(const QString& s, const QString& chars);
// s with its first character upper-cased when that is "a".."z".
QString CapitalizeFirst(const QString& s);
QString ChangeTextCase(const QString& s, TTextChange change);

// n blanks (none for n <= 0).
QString SpaceString(qsizetype n);
// s with blanks appended up to length n; never shortened.
QString PadRightBlanks(const QString& s, qsizetype n);
// s without any blank.
QString RemoveBlanks(const QString& s);
// s without the characters below 32.
QString RemoveControlChars(const QString& s);
// s with every character that could break, forge or disguise a line of a text file
// shown escaped, so that a file name cannot fake a log line or hide its real name: the
// control characters (below 32 with the tab, 127, 128..159) as "\x" and two upper-case
// hexadecimal digits; the line and paragraph separators U+2028 and U+2029 and the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069) as
// "\u" and four lower-case hexadecimal digits. s itself when it holds none.
QString EscapeLineControls(const QString& s);
// s with every CR replaced by c and every other character below 32 removed.
QString ReplaceLineBreaks(const QString& s, QChar c);
// n copies of c; n is limited to 0..255.
QString RepeatChar(QChar c, int n);
inline bool IsEmptyStr(const QString& s) { return s.isEmpty(); }
inline bool NotEmptyStr(const QString& s) { return !s.isEmpty(); }
QString ReplaceChar(const QString& s, QChar from, QChar to);
// s without all its leading / trailing c.
QString RemoveLeadingChar(const QString& s, QChar c);
QString RemoveTrailingChar(const QString& s, QChar c);
QString RemoveChar(const QString& s, QChar c);

// 1-based position of the first character at or after start that is not an
// ASCII digit; 0 when only digits follow.
qsizetype FindNonDigit(const QString& s, qsizetype start);

// Groups the digits of the number text s (trimmed) by sep, every three digits:
// the fraction after the locale's decimal separator from the separator on, and,
// unless fracOnly, the integer part from its end. A leading "-" is kept in front.
// An empty s or a null sep gives s unchanged; with fracOnly a text without the
// decimal separator is unchanged too.
// Examples: "1234567" -> "1 234 567"; "-1234,5678" (decimal comma, fracOnly) ->
// "-1234,567 8".
QString InsertDigitSeparators(const QString& s, QChar sep, bool fracOnly);

// Replaces, for each character of chars in order, every occurrence in the text
// so far by "%" and its code as four upper-case hexadecimal digits. A "%" listed
// after other characters therefore also escapes the "%" of earlier escapes.
QString EscapeChars(const QString& s, const QString& chars);
// The value 0..15 of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(QChar c);
// Turns each "%" followed by four hexadecimal digits back into its character;
// any other "%" (such as the one of "100%") is kept.
QString UnescapeChars(const QString& s);

// The rest of s from the first c on (c included); empty when c is absent.
QString CopyFromChar(const QString& s, QChar c);
// Number of occurrences of sub that begin at position 2 or later; overlapping
// occurrences count. The FTP layer gets the depth of "/a/b" this way (1).
// 0 for an empty sub.
qsizetype CountSubStr(const QString& sub, const QString& s);

// Replaces every piece "%NAME%" of s whose environment variable NAME has a
// non-empty value by that value (all occurrences, ignoring case). Pieces are
// taken from s as given, left to right; references without value stay.
QString ExpandEnvVariables(const QString& s);
