#pragma once
// How a text line is cut to fit the width of a printed page: a line narrower than the
// page prints as it is; a wider one is cut into pieces of whole words (a word ends
// after a blank, a backslash or a closing brace, so that paths and settings break at
// their separators), a word wider than the page, or text without such a break, by
// characters. Every piece after the first begins with "* ", so that a reader sees where
// a line goes on. Any thread.
#include <QString>
#include <QStringList>
#include <functional>

// The pieces of line, given width (the printed width of a text) and the printable
// width maxWidth: each piece is narrower than maxWidth unless a single character (after
// "* ") is already as wide. The first piece of a line that fits is the line itself.
QStringList SplitPrintLine(const QString& line, const std::function<double(const QString&)>& width,
                           double maxWidth);
