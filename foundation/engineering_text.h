#pragma once
// Real numbers in engineering notation: a value with a given number of significant
// digits and an exponent that is a multiple of 3 ("4.700E-6"), or the same with an
// SI prefix letter ("4.700 µ"), and the reading of such prefixed texts. Used by
// the numeric edit fields. Pure; any thread; nothing throws.
#include <QChar>
#include <QString>

// value with digits significant digits (limited to 2..8) and "E" with the
// exponent, a multiple of 3 from -15 to 12, unless the exponent is 0 or the value
// lies outside 10^-15..10^15. digits 1: value rounded to an integer, without
// exponent; digits 0: 4 significant digits with trailing zeros (and a trailing
// separator) removed. decSep is the decimal separator, the locale's when null.
QString FloatToEngStr(int digits, QChar decSep, double value);
// As FloatToEngStr, but with prefixSep and the SI prefix letter ("f", "p", "n",
// "µ", "m", "k", "M", "G", "T") in place of the exponent; digits 0 counts as 2.
QString FloatToPrefixStr(int digits, const QString& prefixSep, QChar decSep, double value);
// Reads a decimal number (decSep, the locale's when null) with an optional SI
// prefix letter at its end, blanks allowed before the letter: "5 k" gives 5000,
// "5m" 0.005. An empty text gives 0. false for any other text, value unchanged.
bool PrefixStrToFloat(const QString& text, double& value, QChar decSep = QChar());
