#pragma once
// Integer texts in decimal, hexadecimal, octal and base-2 digits, with widths,
// zero fill and digit groups, and the reverse conversions; as the numeric edit
// fields and the logs show them. Pure; any thread. Only the raising forms
// (HexToInt64, OctToInt64, BinToInt64) throw, EConversionError.
#include <QChar>
#include <QString>
#include <cstdint>

// value in decimal; width 0: plain; otherwise right-aligned with blanks to the
// absolute width, and for a negative width with the locale's thousands separator
// between groups of three digits (the sign stays in front).
QString IntToDecStr(int width, std::int64_t value);
// value in decimal, zero-filled to at least digits digits (after a "-").
QString IntToZeroStr(int digits, std::int64_t value);
// sep inserted every groupLen characters counted from the right; a leading "-"
// stays in front of the first group. text unchanged for groupLen <= 0.
QString InsertGroupSeparator(const QString& text, int groupLen, QChar sep);
// Upper-case hexadecimal, octal or base-2 digits of value, zero-filled to at least
// digits digits, a blank every group digits counted from the right (none for
// group <= 0).
QString IntToHexGroups(std::uint64_t value, int digits, int group);
QString IntToOctStr(std::uint64_t value, int digits, int group);
QString IntToBinStr(std::uint64_t value, int digits, int group);
// zeroFilled: IntToZeroStr(widthOrDigits, value); otherwise
// IntToDecStr(widthOrDigits, value); the digits grouped by blanks every group
// digits (none for group <= 0) before the blanks of the width are put in front.
QString IntToDecGroups(int widthOrDigits, int group, bool zeroFilled, std::int64_t value);

// Reads a hexadecimal text: an optional "-", an optional "$", then hexadecimal
// digits; blanks anywhere are ignored. Up to 64 bits; 16 digits give the two's
// complement pattern ("FFFFFFFFFFFFFFFF" is -1). false for any other text, value
// then unchanged.
bool TryHexToInt64(const QString& text, std::int64_t& value);
// As TryHexToInt64 with the prefix "%" and the digits 0-7.
bool TryOctToInt64(const QString& text, std::int64_t& value);
// As TryHexToInt64 with the prefix "!" and the digits 0 and 1.
bool TryBinToInt64(const QString& text, std::int64_t& value);
// The same, raising EConversionError with "%s is not a valid hex value" (octal,
// binary) when the text is not such a number.
std::int64_t HexToInt64(const QString& text);
std::int64_t OctToInt64(const QString& text);
std::int64_t BinToInt64(const QString& text);

// c put in front of text until it has length characters.
QString PadLeftChars(const QString& text, QChar c, qsizetype length);
// 2^n as a 64-bit pattern, n limited to 0..63 (PowerOf2(63) is the sign bit).
std::int64_t PowerOf2(int n);

// Reads a decimal number with the decimal separator decSep (the locale's when
// null): an optional sign, digits with at most one separator, an optional
// exponent "E" or "e" with digits. No blanks, no group separators. false for any
// other text, value then unchanged.
bool TryReadDecimal(const QString& text, QChar decSep, double& value);
// The locale's decimal separator when decSep is null, else decSep.
QChar DecimalSeparatorOr(QChar decSep);
