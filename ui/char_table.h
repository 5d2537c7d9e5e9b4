#pragma once
// The character table's arithmetic: the 256 codes of a Latin-1 font in a 16 x 16 grid,
// and the hexadecimal value typed to pick one. Pure functions; any thread.
#include <QString>

inline constexpr int kCharTableSide = 16;

// The code that a hexadecimal text (blanks around it allowed, no prefix) names, 0 to FF;
// false for any other text, code then unchanged.
bool CharCodeOfHex(const QString& text, int& code);
// The grid cell of code and back (row and column from 0, without the headings).
inline int CharRowOf(int code) { return code / kCharTableSide; }
inline int CharColumnOf(int code) { return code % kCharTableSide; }
inline int CharCodeAt(int row, int column) { return row * kCharTableSide + column; }
// The heading of a row or column: two hexadecimal digits.
QString CharHeading(int index);
