#pragma once
// The texts of the number fields: a whole number shown in decimal, hexadecimal,
// octal or binary (with base prefix, width, digit groups, or byte by byte) and read
// back from what the user typed; which typed characters a field takes; the range
// of a range field and its error text; and the texts of the real-number field.
// Pure; any thread.
#include <QChar>
#include <QString>
#include <cstdint>

enum class TNumMode : std::uint8_t {
  nmDecimal = 0,
  nmHex = 1,
  nmOctal = 2,
  nmBin = 3,
  nmZeroDec = 4
};
// The first five are the usual kinds of real-number text (general, exponent, fixed,
// grouped, currency); ffNormalized is engineering notation, ffPrefix a metric prefix.
enum class TNumFloatFormat : std::uint8_t {
  ffGeneral = 0,
  ffExponent = 1,
  ffFixed = 2,
  ffNumber = 3,
  ffCurrency = 4,
  ffNormalized = 5,
  ffPrefix = 6,
};

struct TNumberFormat {
  TNumMode mode = TNumMode::nmDecimal;
  int bits = 32;        // 0 counts as 32
  int digits = 0;       // 0: automatic (decimal: no width)
  int groupDigits = 0;  // a blank every n characters from the right; 0 none
  bool prefix = true;   // "$" hex, "%" octal, "!" binary
  bool bytes = false;   // byte by byte, joined by "_"
};

// The digits shown: Digits in decimal; otherwise Digits, or as many as 2^bits needs
// in the mode's base (32 bits: 8 hex, 11 octal, 32 binary, 10 zero-filled decimal).
int NumberDigitCount(const TNumberFormat& format);
// The text of value in format. Hex, octal and binary show its low 32 bits in fields up
// to 32 bits wide, its low `bits` bits in wider ones (64: all of them, a negative value
// as its two's complement).
QString NumberToText(std::int64_t value, const TNumberFormat& format);
// The mode a text is read in: with the prefix on, its first character decides ("$",
// "%", "!", else decimal); without it, the format's mode.
TNumMode InputModeOf(const QString& trimmedText, const TNumberFormat& format);
// Reads text: empty (or "+" or "-" alone) gives 0 and leaves convertError; otherwise
// each "_" piece is read in the input mode (decimal: 32 bits, 64 in fields wider than
// 32 bits; blanks ignored) and
// result = result x 256 + piece. A piece that cannot be read counts as 0 and sets
// convertError (which is cleared first).
std::int64_t TextToNumber(const QString& text, const TNumberFormat& format, bool& convertError);
// The text reads as no number at all (blank, or a lone "+" or "-"): TextToNumber gives
// 0 and leaves convertError as it was.
bool IsEmptyNumberText(const QString& text);
// Whether a typed character is taken in the input mode: the mode's digits and its
// prefix (decimal and zero-filled: blank, "+", "-", digits), and any code below 33.
bool IsValidNumberChar(QChar c, TNumMode inputMode);

// A range field: min = max means no range.
std::int64_t ClampToRange(std::int64_t value, std::int64_t min, std::int64_t max);
bool IsInRange(std::int64_t value, std::int64_t min, std::int64_t max);
// "Range check error (1 .. 100)"; "($0 .. $FF)" in hex, "%" octal, "!" binary; the
// bounds' low 32 bits, or as NumberToText shows them in fields wider than 32 bits.
QString RangeErrorText(std::int64_t min, std::int64_t max, TNumMode mode, int bits = 32);

// The text of a real number: ffNormalized and ffPrefix in engineering form with
// precision significant digits, the others as that kind with precision and digits
// (decimals), all with the locale's separators.
QString NumFloatToStr(TNumFloatFormat format, int precision, int digits, double value);
// Reads a real-number field: an empty text, a blank, "+" or "-" give stored; ffPrefix
// texts may end in a metric prefix letter; blanks are ignored otherwise. false for a
// text that is no number.
bool TextToFloat(const QString& text, TNumFloatFormat format, double stored, double& value);
// "'%s' is not a valid floating point value" with text.
QString FloatErrorText(const QString& text);
// "+", "-", digits, "E", "e", the decimal separator and codes below 33.
bool IsValidFloatChar(QChar c, QChar decSep);
