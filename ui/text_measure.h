#pragma once
// Measures of texts that the windows size themselves by. The width of a text comes
// from the caller (the font metrics of the control), so that the arithmetic is
// tested without a display. Lines are separated by CR LF or LF. Pure functions.
#include <QString>
#include <QStringList>
#include <functional>

// The pixel width of one line of text in the font of the caller.
using TTextWidth = std::function<int(const QString& line)>;

// The lines of text; a trailing line break gives a last, empty line.
QStringList TextLines(const QString& text);
// 1 + the number of line breaks.
int LineCount(const QString& text);
// The width of the widest line.
int MaxLineWidth(const QString& text, const TTextWidth& width);
// text when it fits into maxWidth; else as many of its first characters as fit with
// "..." behind them, but never fewer than three. Texts of three characters or fewer
// stay as they are.
QString ShortenText(const QString& text, const TTextWidth& width, int maxWidth);
// path shortened like a file path (folders, then the front, replaced by "...") until it
// fits into maxWidth; the shortest form "..." and its last character when nothing fits.
// A width of 0 or less (a field not laid out yet) keeps the whole path.
QString ShortenPathToWidth(const QString& path, const TTextWidth& width, int maxWidth);
