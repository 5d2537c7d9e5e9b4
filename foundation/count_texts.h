#pragma once
// Texts that name a count with the right grammatical number, such as
// "No files", "1 file" and "12,345 files". The texts are catalogue texts (already
// translated by the caller) and are filled through SafeFormat, so a translation
// whose pattern does not fit never crashes. Pure, any thread.
#include <QString>
#include <cstdint>

// n == 1: oneText; n == 0 and zeroText not empty: zeroText; otherwise pattern
// filled with n. With grouping and n > 9999 every "%u" of the pattern (also in its
// index form "%0:u") shows n with the locale's digit grouping.
QString FormatCount(const QString& zeroText, const QString& oneText, const QString& pattern,
                    bool grouping, std::int64_t n);
// As FormatCount with a second, text argument arg: the zero and one texts are
// filled with arg alone, the pattern with n (argument 0) and arg (argument 1), as
// in "%1:s: %0:u schedules" or "%u files totaling %s".
QString FormatCountStr(const QString& zeroText, const QString& oneText, const QString& pattern,
                       bool grouping, const QString& arg, std::int64_t n);
// "1 " + singular for n == 1; otherwise n, a blank and plural, n with the locale's
// digit grouping when grouping is set and n > 9999.
QString CountWithUnit(const QString& singular, const QString& plural, std::int64_t n,
                      bool grouping);
// pattern with each "%u" and "%<index>:u" turned into the grouped-number form "%.0n"
// (keeping the index): filled with double arguments, the counts show with the
// locale's digit grouping.
QString GroupedCountPattern(const QString& pattern);
