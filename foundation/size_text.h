#pragma once
// Byte counts as the logs, status lines and settings show them ("1.50 KiB",
// "2.50 MB") and read back from edit fields ("2 GiB", "1,5M", "700k"). Pure
// except SizeToText, which reads the program's size-unit setting; any thread.
#include <QChar>
#include <QString>
#include <cstdint>

// size as text in units of 1000 ("kB", "MB", "GB") when decimal, else of 1024
// ("KiB", "MiB", "GiB"). Below one unit (and for any negative size) the number of
// bytes and " B". Otherwise the largest unit up to G, with 2 decimals below 10,
// 1 below 100 and none from 100 on (G always with 2; there is no larger unit).
// With trimZeros, decimals that would all be zero are left out ("2 GiB"). decSep
// is the decimal separator, the locale's when null.
QString SizeToStr(bool decimal, bool trimZeros, QChar decSep, std::int64_t size);
// Appends SizeToStr's text to out, for lists of many sizes.
void AppendSizeStr(bool decimal, bool trimZeros, QChar decSep, std::int64_t size, QString& out);
// SizeToStr with the program's size-unit setting (DecimalSizes) and the locale's
// decimal separator.
QString SizeToText(bool trimZeros, std::int64_t size);
// Appends SizeToText's text to out.
void AppendSizeText(bool trimZeros, std::int64_t size, QString& out);
// Reads a size text: a decimal number (decSep, the locale's when null), then
// optionally blanks and a unit letter "K", "M", "G" or "T" (either case), then
// optionally "i" (units of 1024 instead of 1000) and optionally "B". The size is
// the number times the unit, rounded. An empty text is 0. Returns false, size then
// unchanged, for any other text, for a text that is only a unit ("B", "iB") and
// for a size beyond 64 bits.
bool StrToSize(const QString& text, std::int64_t& size, QChar decSep = QChar());
